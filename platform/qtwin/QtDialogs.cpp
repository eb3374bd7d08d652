// The common dialogs: message boxes, file and colour dialogs as Qt's, owned by the window's
// top-level peer.
#include "platform/qtwin/QtBackendImpl.h"

#include "platform/win/MessageBox.h"
#include "platform/win/Window.h"

#include <QColor>
#include <QColorDialog>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFileDialog>
#include <QMessageBox>
#include <QStringList>

#include <algorithm>
#include <string>
#include <vector>

namespace velmora::qtwin {

// The colour goes both in and out: it seeds the dialog and is overwritten only when the user
// accepts a valid colour.
bool CQtWindowBackend::ColorDialog(HWND hWnd, COLORREF& color) {
  const QColor initial(GetRValue(color), GetGValue(color), GetBValue(color));
  QColorDialog dlg(initial, m_impl->Get(hWnd));
  if (RunModal(dlg) != QDialog::Accepted) return false;
  const QColor chosen = dlg.selectedColor();
  if (!chosen.isValid()) return false;
  color = RGB(chosen.red(), chosen.green(), chosen.blue());
  return true;
}

int CQtWindowBackend::MessageBox(HWND hWnd, LPCWSTR text, LPCWSTR caption, UINT type) {
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  // The icon is in bits 4..7 of type and the button set in bits 0..3. Unrecognised values give no
  // icon and a single OK button.
  switch (type & 0xF0) {
    case MB_ICONSTOP: icon = QMessageBox::Critical; break;
    case MB_ICONQUESTION: icon = QMessageBox::Question; break;
    case MB_ICONWARNING: icon = QMessageBox::Warning; break;
    case MB_ICONINFORMATION: icon = QMessageBox::Information; break;
    default: break;
  }
  QMessageBox::StandardButtons buttons = QMessageBox::Ok;
  switch (type & 0xF) {
    case MB_OKCANCEL: buttons = QMessageBox::Ok | QMessageBox::Cancel; break;
    case MB_YESNOCANCEL: buttons = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel; break;
    case MB_YESNO: buttons = QMessageBox::Yes | QMessageBox::No; break;
    default: break;
  }
  QWidget* owner = m_impl->Get(hWnd);
  // A null caption or text shows as empty. The box is parented to the owner's top-level window, or
  // to none when the handle maps to no widget.
  QMessageBox box(icon, QString::fromWCharArray(caption ? caption : L""), QString::fromWCharArray(text ? text : L""),
                  buttons, owner ? owner->window() : nullptr);
  // The box's result is the standard button that was pressed, translated here to the matching ID.
  switch (RunModal(box)) {
    case QMessageBox::Yes: return IDYES;
    case QMessageBox::No: return IDNO;
    case QMessageBox::Cancel: return IDCANCEL;
    case QMessageBox::Ok: return IDOK;
    // Closed without a button: cancel when offered, else the box's only answer.
    default: return (type & 0xF) == MB_YESNO ? IDNO : (type & 0xF) == MB_OK ? IDOK : IDCANCEL;
  }
}

// Shows the dialog application-modal without Qt's exec, then runs the model's own GetMessage loop
// until the dialog hides, so the program's messages keep flowing. Returns the dialog's result
// code.
int RunModal(QDialog& dialog) {
  dialog.setWindowModality(Qt::ApplicationModal);
  // Ending the dialog wakes the loop, which may be waiting for the model's next message.
  const QMetaObject::Connection wake =
      QObject::connect(&dialog, &QDialog::finished, &dialog, [] { ::PostMessageW(nullptr, WM_NULL, 0, 0); });
  dialog.show();
  while (dialog.isVisible()) {
    MSG msg;
    const BOOL r = ::GetMessageW(&msg, nullptr, 0, 0);
    if (r == 0) {
      // The quit belongs to the loop outside.
      ::PostQuitMessage(static_cast<int>(msg.wParam));
      // Disconnecting before rejecting keeps the close from posting a wake message behind the
      // re-posted quit.
      QObject::disconnect(wake);
      dialog.reject();
      break;
    }
    if (r == -1) {
      // No window of the model to wait on (a box before the frame shows): wait on the toolkit.
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
      continue;
    }
    ::DispatchMessageW(&msg);
  }
  QObject::disconnect(wake);
  // For a plain QDialog this is Accepted or Rejected. A quit ends the dialog as rejected.
  return dialog.result();
}

// Turns a bar-separated filter such as "Text|*.txt;*.log|All|*.*||" into Qt name filters: "Text
// (*.txt *.log)" and "All (*.*)".
std::vector<std::wstring> CQtWindowBackend::NameFilters(const std::wstring& filter) {
  std::vector<std::wstring> parts;
  size_t start = 0;
  // Using <= keeps the empty piece after a trailing bar, so "a|b|" splits into a, b and an empty
  // string.
  while (start <= filter.size()) {
    const size_t bar = filter.find(L'|', start);
    parts.push_back(filter.substr(start, bar == std::wstring::npos ? std::wstring::npos : bar - start));
    if (bar == std::wstring::npos) break;
    start = bar + 1;
  }
  std::vector<std::wstring> out;
  // Pieces are read as description/pattern pairs. An unpaired last piece adds nothing, and an
  // empty filter string gives an empty list.
  for (size_t i = 0; i + 1 < parts.size(); i += 2) {
    if (parts[i].empty() && parts[i + 1].empty()) break;  // the "||" that ends the list
    std::wstring patterns = parts[i + 1];
    for (wchar_t& c : patterns)
      if (c == L';') c = L' ';
    out.push_back(parts[i] + L" (" + patterns + L")");
  }
  return out;
}

bool CQtWindowBackend::FileDialog(win::FileDialogRequest& request) {
  QWidget* owner = m_impl->Get(request.owner);
  QFileDialog dlg(owner ? owner->window() : nullptr, QString::fromStdWString(request.title));
  dlg.setAcceptMode(request.open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
  // Opening requires an existing file; saving accepts any name.
  dlg.setFileMode(request.open ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
  QStringList filters;
  for (const std::wstring& f : NameFilters(request.filter)) filters << QString::fromStdWString(f);
  if (!filters.isEmpty()) {
    dlg.setNameFilters(filters);
    // filterIndex is one-based, and out-of-range values are clamped: 0 selects the first filter,
    // and 9 with three filters selects the last.
    const int index = std::clamp(request.filterIndex, 1, static_cast<int>(filters.size())) - 1;
    dlg.selectNameFilter(filters[index]);
  }
  if (!request.defaultExt.empty()) dlg.setDefaultSuffix(QString::fromStdWString(request.defaultExt));
  if (!request.initialPath.empty()) dlg.selectFile(QString::fromStdWString(request.initialPath));
  // Cancelling, or accepting with nothing selected, leaves the request unchanged.
  if (RunModal(dlg) != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return false;
  request.chosenPath = dlg.selectedFiles().front().toStdWString();
  // The chosen filter is returned one-based. A selected filter not found in the list (indexOf
  // gives -1) becomes 1.
  request.filterIndex = filters.isEmpty() ? 1 : static_cast<int>(filters.indexOf(dlg.selectedNameFilter())) + 1;
  if (request.filterIndex < 1) request.filterIndex = 1;
  return true;
}

}  // namespace velmora::qtwin
