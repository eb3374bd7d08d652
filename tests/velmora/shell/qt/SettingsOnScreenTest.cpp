// The settings sheet on Qt's offscreen platform: the General page and its controls get widgets
// that are shown where the page lays them out, and every page's texts read whole.
#include "db/DBase.h"
#include "db/DbAccess.h"
#include "db/Selector.h"
#include "platform/afx/Control.h"
#include "platform/afx/Dialog.h"
#include "platform/qtwin/QtBackend.h"
#include "platform/vurode/Accessors.h"
#include "platform/vurode/KXGlobal.h"
#include "platform/win/MessageBox.h"
#include "platform/win/WindowBackend.h"
#include "velmora/shell/SettingsPages.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>
#include <QWidget>

#include <gtest/gtest.h>

TEST(SettingsOnScreen, GeneralPageIsShownWithItsControls) {
  int argc = 1;
  char name[] = "test_velmora_shell_qt";
  char* argv[] = {name, nullptr};
  QApplication app(argc, argv);
  velmora::qtwin::CQtWindowBackend backend;
  velmora::win::WindowBackend* prev = velmora::win::SetWindowBackend(&backend);
  gNewKXGlobal();
  CDBase db;
  CSelector sel;
  gSetDBase(&db);
  gSetSelector(&sel);
  kxCreateAllManager();
  gGetKXGlobal()->SetUnit(0);
  gSetCurveDicTol(0.02);

  int ran = 0;
  auto prevDriver = CDialog::SetModalDriver([&](CDialog& d) {
    // A failed check must not leave the modal run waiting for input that never comes.
    struct EndUnlessClosed {
      CDialog& dialog;
      bool closed = false;
      ~EndUnlessClosed() {
        if (!closed) dialog.EndDialog(IDABORT);
      }
    } guard{d};
    ++ran;
    auto* sheet = dynamic_cast<CKxPropertySheet*>(&d);
    ASSERT_NE(sheet, nullptr);
    sheet->Light(3);
    CWnd* page = sheet->GetPage(3);
    QWidget* sheetPeer = backend.Peer(sheet->m_hWnd);
    QWidget* pagePeer = page ? backend.Peer(page->m_hWnd) : nullptr;
    EXPECT_NE(sheetPeer, nullptr);
    ASSERT_NE(pagePeer, nullptr);
    QApplication::processEvents();
    EXPECT_TRUE(pagePeer->isVisible());
    // Every control of the General page is on screen inside the page (the pick radius edit
    // gave its place to the slider).
    for (UINT id : {setid::kTol, setid::kAng, setid::kPickSlider, setid::kMM, setid::kFeet, setid::kAutoSave,
                    setid::kMinutes, setid::kMAxis, setid::kShowUnit, setid::kSmooth, setid::kDefault}) {
      SCOPED_TRACE(id);
      CWnd* item = page->GetDlgItem(int(id));
      ASSERT_NE(item, nullptr);
      QWidget* w = backend.Peer(item->m_hWnd);
      ASSERT_NE(w, nullptr);
      EXPECT_TRUE(w->isVisible());
      EXPECT_TRUE(pagePeer->rect().contains(w->geometry()));
    }
    CString tol;
    page->GetDlgItem(setid::kTol)->GetWindowText(tol);
    EXPECT_EQ(tol, CString(L"0.02000 mm"));
    // The other pages stay hidden while General is shown.
    QWidget* guidePeer = backend.Peer(sheet->GetPage(1)->m_hWnd);
    ASSERT_NE(guidePeer, nullptr);
    EXPECT_FALSE(guidePeer->isVisible());
    guard.closed = AfxUserClick(sheet->GetDlgItem(IDCANCEL)->m_hWnd);
  });
  EXPECT_EQ(RunSettingsSheet(nullptr), IDCANCEL);
  EXPECT_EQ(ran, 1);
  CDialog::SetModalDriver(prevDriver);
  kxClearAllManager();
  gSetSelector(nullptr);
  gSetDBase(nullptr);
  gRestoreVurodeDefaults();
  velmora::win::SetWindowBackend(prev);
}

// Every label, check box and radio button of every page is wide (and, for a text that breaks
// into lines, tall) enough for its text in the font it is shown in: nothing is cut off.
TEST(SettingsOnScreen, EveryPagesTextsReadWhole) {
  int argc = 1;
  char name[] = "test_velmora_shell_qt";
  char* argv[] = {name, nullptr};
  QApplication app(argc, argv);
  velmora::qtwin::CQtWindowBackend backend;
  velmora::win::WindowBackend* prev = velmora::win::SetWindowBackend(&backend);
  gNewKXGlobal();
  CDBase db;
  CSelector sel;
  gSetDBase(&db);
  gSetSelector(&sel);
  kxCreateAllManager();
  int checked = 0;
  auto prevDriver = CDialog::SetModalDriver([&](CDialog& d) {
    auto* sheet = dynamic_cast<CKxPropertySheet*>(&d);
    ASSERT_NE(sheet, nullptr);
    for (int page = 0; page < 4; ++page) {
      SCOPED_TRACE(page);
      sheet->Light(page);
      QApplication::processEvents();
      QWidget* pagePeer = sheet->GetPage(page) ? backend.Peer(sheet->GetPage(page)->m_hWnd) : nullptr;
      ASSERT_NE(pagePeer, nullptr);
      for (QWidget* w : pagePeer->findChildren<QWidget*>()) {
        if (auto* label = qobject_cast<QLabel*>(w)) {
          SCOPED_TRACE(label->text().toStdString());
          if (label->wordWrap())
            EXPECT_LE(label->heightForWidth(label->width()), label->height());
          else
            EXPECT_LE(label->sizeHint().width(), label->width());
          ++checked;
        } else if (qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w)) {
          SCOPED_TRACE(static_cast<QAbstractButton*>(w)->text().toStdString());
          EXPECT_LE(w->sizeHint().width(), w->width());
          ++checked;
        }
      }
    }
    AfxUserClick(sheet->GetDlgItem(IDCANCEL)->m_hWnd);
  });
  RunSettingsSheet(nullptr);
  EXPECT_GT(checked, 20);
  CDialog::SetModalDriver(prevDriver);
  kxClearAllManager();
  gSetSelector(nullptr);
  gSetDBase(nullptr);
  gRestoreVurodeDefaults();
  velmora::win::SetWindowBackend(prev);
}
