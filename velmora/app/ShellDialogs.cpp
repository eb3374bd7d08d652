/*
 * Supplies Qt versions of the Tip of the Day and About dialogs and registers them as the
 * presenters that CAboutboxHelpPrompt and CKxAboutBox call. RunTips builds a modal dialog that
 * takes everything from the prompt object. Its buttons call the prompt's OnPrev, OnNext and
 * OnClose and then refresh the text. A 40 ms timer repaints the picture from the prompt's current
 * frame and updates its cursor. RunAbout shows a picture rendered from an embedded SVG above the
 * box's text lines. InstallShellDialogs sets both presenters before the shell runs, and
 * RemoveShellDialogs clears them afterwards.
 */
#include "velmora/app/ShellDialogs.h"

#include "platform/afx/WinApp.h"
#include "platform/qtwin/QtBackend.h"
#include "velmora/dialogs/AboutBox.h"
#include "velmora/dialogs/AboutboxHelpPrompt.h"

#include <QCheckBox>
#include <QDialog>
#include <QEvent>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QSvgRenderer>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

namespace velmora::app {

namespace {

// The string's own length is passed, so the conversion does not depend on a terminating null.
QString ToQ(const CString& s) { return QString::fromWCharArray(s.GetString(), s.GetLength()); }

// Clicks on the picture play it again.
class ClickFilter : public QObject {
 public:
  // The prompt is held by reference. The filter is parented to the picture label, so it is
  // destroyed with the dialog inside RunTips, while that prompt is still in use.
  ClickFilter(QObject* parent, CAboutboxHelpPrompt& prompt) : QObject(parent), m_prompt(prompt) {}
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() == QEvent::MouseButtonPress) m_prompt.OnPictureClicked();
    // The base result is returned, so the press still reaches the label and the filter only
    // observes it.
    return QObject::eventFilter(o, e);
  }

 private:
  CAboutboxHelpPrompt& m_prompt;
};

// Returns 1 when the dialog was accepted through Close, and 2 for any other ending.
INT_PTR RunTips(CAboutboxHelpPrompt& prompt) {
  // At start-up the tip comes before the loop's first idle pass, in which the bars, rulers and
  // status line take their state: the window under the tip shows complete from the start.
  if (CWinApp* app = AfxGetApp(); app && app->m_pMainWnd) app->OnIdle(0);
  // The widgets and layouts are parented to this stack dialog and go with it when RunTips returns.
  QDialog dlg;
  dlg.setWindowTitle(QStringLiteral("Tip of the Day"));
  auto* layout = new QVBoxLayout(&dlg);
  auto* row = new QHBoxLayout;
  auto* text = new QTextEdit(&dlg);
  text->setReadOnly(true);
  // The text can be neither selected nor clicked, so a click in it does nothing.
  text->setTextInteractionFlags(Qt::NoTextInteraction);
  auto* picture = new QLabel(&dlg);
  picture->setObjectName(QStringLiteral("tipPicture"));
  picture->installEventFilter(new ClickFilter(picture, prompt));
  // A stretch factor of 1 gives the text all the spare width, and the picture keeps its own size.
  row->addWidget(text, 1);
  row->addWidget(picture);
  layout->addLayout(row);
  auto* buttons = new QHBoxLayout;
  auto* check = new QCheckBox(QStringLiteral("Show tips at start"), &dlg);
  // The check box starts from the prompt's setting and is written back only when the dialog
  // closes.
  check->setChecked(prompt.m_bStartup);
  auto* prev = new QPushButton(QStringLiteral("Prev"), &dlg);
  auto* next = new QPushButton(QStringLiteral("Next"), &dlg);
  auto* close = new QPushButton(QStringLiteral("Close"), &dlg);
  buttons->addWidget(check);
  buttons->addStretch();
  buttons->addWidget(prev);
  buttons->addWidget(next);
  buttons->addWidget(close);
  layout->addLayout(buttons);

  // These lambdas capture RunTips' locals by reference. They run only while RunModal runs, so
  // those locals are still alive. Only the width follows the prompt; the height is always 240.
  auto show = [&] {
    text->setPlainText(ToQ(prompt.GetTipText()).trimmed());
    picture->setVisible(prompt.IsPictureShown());
    dlg.resize(prompt.GetWidth(), 240);
  };
  // The frame's pixels are 32-bit values with rows of size.cx * 4 bytes (a 100 x 80 frame gives
  // 400-byte rows). QImage wraps the vector without copying, so image.copy() must be taken before
  // pixels is freed at the end of the lambda. An empty frame leaves the last pixmap in place.
  auto paint = [&] {
    CPictureEx& pic = prompt.GetPicture();
    const CSize size = pic.GetSize();
    std::vector<uint32_t> pixels = pic.GetImage();
    if (size.cx <= 0 || pixels.empty()) return;
    QImage image(reinterpret_cast<const uchar*>(pixels.data()), size.cx, size.cy, size.cx * 4, QImage::Format_RGB32);
    picture->setPixmap(QPixmap::fromImage(image.copy()));
  };
  // The hand over a picture that a click would play; while it plays, the plain arrow.
  auto cursor = [&] {
    const Qt::CursorShape want = prompt.CursorFor(IDC_TIP_PICTURE) == IDC_HAND_CURSOR
                                     ? Qt::PointingHandCursor
                                     : Qt::ArrowCursor;
    // The timer fires 25 times a second, so the cursor is set only when the shape changes.
    if (picture->cursor().shape() != want) picture->setCursor(want);
  };
  QObject::connect(prev, &QPushButton::clicked, &dlg, [&] {
    prompt.OnPrev();
    show();
  });
  QObject::connect(next, &QPushButton::clicked, &dlg, [&] {
    prompt.OnNext();
    show();
  });
  // The check box is stored before OnClose, so OnClose sees the final choice.
  QObject::connect(close, &QPushButton::clicked, &dlg, [&] {
    prompt.m_bStartup = check->isChecked();
    prompt.OnClose();
    dlg.accept();
  });
  // At 40 ms the picture and cursor update 25 times a second. The timer runs in RunModal's event
  // loop and stops when it is destroyed at return.
  QTimer frames;
  QObject::connect(&frames, &QTimer::timeout, &dlg, [&] {
    paint();
    cursor();
  });
  frames.start(40);
  // These first calls fill the dialog before it appears, instead of waiting 40 ms for the first
  // tick.
  show();
  paint();
  cursor();
  const int rc = velmora::qtwin::RunModal(dlg);
  // IsClosed is still false only when Close was not pressed, so OnClose runs exactly once either
  // way.
  if (!prompt.IsClosed()) {
    // Closed by the window manager: the check box counts as with Close.
    prompt.m_bStartup = check->isChecked();
    prompt.OnClose();
  }
  return rc == QDialog::Accepted ? 1 : 2;
}

// The About box's picture (image 100): a cutter over the spiral path it follows.
constexpr char kAboutPicture[] =
    "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 96 96' fill='none' stroke-linecap='round' "
    "stroke-linejoin='round'><rect x='2' y='2' width='92' height='92' rx='10' fill='#f3f6f9' stroke='#24476b' "
    "stroke-width='2'/><path d='M48 48m-6 0a6 6 0 1 1 12 0a12 12 0 1 1-24 0a18 18 0 1 1 36 0a24 24 0 1 1-48 0"
    "a30 30 0 1 1 60 0' stroke='#d9692c' stroke-width='2.5'/><path d='M70 14v22l4 6-4 6' stroke='#24476b' "
    "stroke-width='3'/><rect x='64' y='6' width='12' height='10' rx='2' fill='#24476b'/></svg>";

// The SVG is drawn into a size x size image. Rendering fills the whole image, so size 96 maps the
// 96-unit viewBox one unit to a pixel.
QPixmap AboutPicture(int size) {
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  // A new QImage holds undefined pixels, so it is cleared to transparent before drawing. Whatever
  // the drawing leaves unpainted stays see-through.
  image.fill(Qt::transparent);
  QSvgRenderer renderer{QByteArray(kAboutPicture)};
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  renderer.render(&painter);
  return QPixmap::fromImage(image);
}

// Always returns 1, however the box is closed.
INT_PTR RunAbout(CKxAboutBox& box) {
  QDialog dlg;
  dlg.setWindowTitle(QStringLiteral("About Velmora"));
  auto* layout = new QVBoxLayout(&dlg);
  // The picture only where the OpenGL context is fully supported, as the box decided.
  if (box.IsPictureShown()) {
    auto* picture = new QLabel(&dlg);
    picture->setObjectName(QStringLiteral("aboutPicture"));
    picture->setPixmap(AboutPicture(96));
    layout->addWidget(picture, 0, Qt::AlignHCenter);
  }
  // Each text line gets its own label, in the order Lines() gives them.
  for (const CString& line : CKxAboutBox::Lines()) layout->addWidget(new QLabel(ToQ(line), &dlg));
  auto* ok = new QPushButton(QStringLiteral("OK"), &dlg);
  QObject::connect(ok, &QPushButton::clicked, &dlg, &QDialog::accept);
  layout->addWidget(ok);
  velmora::qtwin::RunModal(dlg);
  return 1;
}

}  // namespace

// Hands both classes the functions above. main does this inside the program session and before
// AfxWinMain, so any tip or About request uses these dialogs.
void InstallShellDialogs() {
  CAboutboxHelpPrompt::SetPresenter(&RunTips);
  CKxAboutBox::SetPresenter(&RunAbout);
}

// Clears both presenters once the shell's run is over, so neither class keeps pointers into this
// file.
void RemoveShellDialogs() {
  CAboutboxHelpPrompt::SetPresenter(nullptr);
  CKxAboutBox::SetPresenter(nullptr);
}

}  // namespace velmora::app
