// The snap bar on a real display: every check box shows its box and its whole label, and the
// "All" button its label, in the bar's font as the controls paint with it, without running under
// the next control; with the toolkit's default font and with it a quarter larger (as a 125%
// display setting makes it).
#include "platform/afx/PaintDC.h"
#include "velmora/commands/CommandIds.h"
#include "velmora/shell/KXSnapBar.h"

// Last: its X11 headers define names that Qt and our own headers use.
#include "ProgramOnScreen.h"

#include <QFont>

namespace screen_test {
namespace {

class SnapBarOnScreenTest : public ProgramOnScreenTest {
 protected:
  void SetUp() override {
    ProgramOnScreenTest::SetUp();
    m_font = QApplication::font();
  }
  void TearDown() override {
    QApplication::setFont(m_font);
    ProgramOnScreenTest::TearDown();
  }
  QFont m_font;
};

TEST_P(SnapBarOnScreenTest, EveryLabelReadsWholeAtTheDefaultFontAndAQuarterLarger) {
  for (const double scale : {1.0, 1.25}) {
    SCOPED_TRACE(scale);
    QFont font = m_font;
    if (font.pointSizeF() > 0) font.setPointSizeF(m_font.pointSizeF() * scale);
    else font.setPixelSize(int(m_font.pixelSize() * scale + 0.5));
    QApplication::setFont(font);
    ASSERT_TRUE(Start({}));
    CKXSnapBar* bar = frame->GetSnapBar();
    ASSERT_NE(bar, nullptr);
    // Shown from its menu item (the bar layout of the last run may have it shown already).
    if (!bar->IsWindowVisible()) frame->PostMessage(WM_COMMAND, ID_VIEW_SNAP_SETTINGS, 0);
    Settle();
    ASSERT_TRUE(WaitFor([&] { return bar->IsWindowVisible() != FALSE; }));
    int lastRight = -1;
    int widest = 0;
    for (const CKXSnapBar::Slot& s : CKXSnapBar::Slots()) {
      SCOPED_TRACE(CString(s.label).ToUtf8());
      CSnapButton* control = bar->GetControl(s.id);
      ASSERT_NE(control, nullptr);
      CRect r;
      control->GetWindowRect(&r);
      bar->ScreenToClient(&r);
      // Measured as the control paints its label, in its font.
      ASSERT_NE(control->GetFont(), nullptr);
      CClientDC dc(control);
      dc.SelectObject(control->GetFont());
      const int text = int(dc.GetTextExtent(s.label).cx);
      widest = std::max(widest, text);
      if (control->IsCheckBox())
        EXPECT_LE(CSnapButton::kLabelLeft + text, r.Width()) << "the label runs past the box";
      else EXPECT_LE(text + 4, r.Width()) << "the button's label is cut";
      EXPECT_LE(lastRight, r.left) << "under the control before";
      lastRight = r.right;
    }
    EXPECT_GT(widest, 30) << "measured in a real font";
  }
}

INSTANTIATE_TEST_SUITE_P(View, SnapBarOnScreenTest, ::testing::Values(false),
                         [](const auto& info) { return info.param ? "OpenGL" : "TwoD"; });

}  // namespace
}  // namespace screen_test
