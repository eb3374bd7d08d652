// The document's "Notes..." command: the notes dialog, and changed notes mark the document
// changed so that closing it offers to save them.
#include "ShellFixture.h"

#include "platform/afx/Control.h"
#include "platform/afx/Dialog.h"
#include "velmora/dialogs/DlgNotes.h"

namespace {

TEST_F(ShellTest, NotesCommandEditsTheDrawingsNotesAndMarksTheDocument) {
  Start();
  ASSERT_TRUE(started);
  doc->SetModifiedFlag(FALSE);
  auto drive = [](const wchar_t* typed, UINT button) {
    CDialog::SetModalDriver([=](CDialog& dlg) {
      AfxUserEditText(dlg.GetDlgItem(CDlgNotes::kTextID)->GetSafeHwnd(), typed);
      AfxUserClick(dlg.GetDlgItem(int(button))->GetSafeHwnd());
    });
  };
  drive(L"cut at 3 mm", IDCANCEL);
  EXPECT_TRUE(Command(ID_FILE_NOTES));
  EXPECT_TRUE(gGetDBase()->GetNotes().IsEmpty());
  EXPECT_FALSE(doc->IsModified());
  drive(L"cut at 3 mm", IDOK);
  Command(ID_FILE_NOTES);
  EXPECT_EQ(gGetDBase()->GetNotes(), CString(L"cut at 3 mm"));
  EXPECT_TRUE(doc->IsModified());
  // The same text again is no change.
  doc->SetModifiedFlag(FALSE);
  Command(ID_FILE_NOTES);
  EXPECT_FALSE(doc->IsModified());
  // Notes longer than a drawing holds are refused with a word (a save could not write them)
  // and the dialog stays open.
  const std::wstring tooLong(DB_MAX_NOTES_UNITS + 1, L'x');
  backend.boxes.clear();
  CDialog::SetModalDriver([&](CDialog& dlg) {
    AfxUserEditText(dlg.GetDlgItem(CDlgNotes::kTextID)->GetSafeHwnd(), tooLong.c_str());
    AfxUserClick(dlg.GetDlgItem(IDOK)->GetSafeHwnd());
    AfxUserClick(dlg.GetDlgItem(IDCANCEL)->GetSafeHwnd());
  });
  Command(ID_FILE_NOTES);
  EXPECT_EQ(gGetDBase()->GetNotes(), CString(L"cut at 3 mm"));
  EXPECT_FALSE(doc->IsModified());
  ASSERT_EQ(backend.boxes.size(), 1u);
  EXPECT_EQ(backend.boxes[0].rfind(L"The notes are too long", 0), 0u);
  CDialog::SetModalDriver(nullptr);
}

}  // namespace
