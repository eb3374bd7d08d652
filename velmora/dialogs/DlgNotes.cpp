/*
 * Edits the drawing's notes text. The constructor registers the dialog template once. OnInitDialog
 * loads the database's notes into the member, data exchange moves it to and from the rich edit,
 * and OnOK checks the length before storing it back.
 */
#include "velmora/dialogs/DlgNotes.h"

#include "db/DBase.h"
#include "platform/afx/Control.h"
#include "platform/afx/DataExchange.h"
#include "platform/afx/DocView.h"
#include "platform/afx/DialogTemplate.h"
#include "platform/vurode/Accessors.h"
#include "platform/win/MessageBox.h"
#include "platform/win/Messages.h"

IMPLEMENT_DYNAMIC(CDlgNotes, CDialog)

void RegisterNotesTemplate() {
  AfxDialogTemplate t;
  t.id = CDlgNotes::IDD;
  t.caption = L"notes";
  t.cx = 400;
  t.cy = 300;
  // A multi-line rich edit takes the upper part of the dialog, with OK and Cancel side by side
  // below it on the right.
  t.items = {
      {kRichEditClass, CDlgNotes::kTextID, L"", RECT{8, 8, 392, 254},
       ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN | WS_BORDER | WS_VSCROLL | WS_TABSTOP},
      {kButtonClass, IDOK, L"OK", RECT{222, 264, 302, 290}, BS_DEFPUSHBUTTON | WS_TABSTOP},
      {kButtonClass, IDCANCEL, L"Cancel", RECT{312, 264, 392, 290}, BS_PUSHBUTTON | WS_TABSTOP},
  };
  AfxRegisterDialogTemplate(t);
}

CDlgNotes::CDlgNotes(CWnd* pParent) : CDialog(IDD, pParent) {
  // A function-local static registers the template on the first construction only; later dialogs
  // reuse it.
  static const bool registered = (RegisterNotesTemplate(), true);
  (void)registered;
}

void CDlgNotes::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Text(pDX, kTextID, m_strNotes);
}

BOOL CDlgNotes::OnInitDialog() {
  // The notes are set before the base initialisation, whose data exchange puts m_strNotes into the
  // edit control.
  if (const CDBase* db = gGetDBase()) m_strNotes = db->GetNotes();
  return CDialog::OnInitDialog();
}

void CDlgNotes::OnOK() {
  // A failed data exchange keeps the dialog open.
  if (!UpdateData(TRUE)) return;
  // A drawing stores a bounded notes text; a longer one could not be saved.
  if (m_strNotes.ToUtf16().size() > DB_MAX_NOTES_UNITS) {
    AfxMessageBox(L"The notes are too long: a drawing holds at most 1048576 characters.", MB_OK | MB_ICONSTOP);
    return;
  }
  // Without a database the dialog still closes with IDOK, and nothing is stored.
  if (CDBase* db = gGetDBase()) db->SetNotes(m_strNotes);
  EndDialog(IDOK);
}
