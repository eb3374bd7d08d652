/*
 * Shows one report row per layer and keeps a heap Row record of colour, lock, visibility, current
 * flag and count as each row's item data. AddRow creates the record; DeleteRow, FreeRows and the
 * destructor delete it. A click on a cell changes the record and passes it at once to the layer
 * tab window. Names are changed through an in-place CListCellEdit, whose end the parent hands back
 * to OnEndLabelEdit. OnCustomDraw paints the markers and colour swatch over each cell. After
 * FreeRows, clicks and custom drawing find no record and do nothing.
 */
#include "velmora/commands/KxLayerList.h"

#include "geometry/shapes2d/Layer.h"
#include "platform/afx/ColorDialog.h"
#include "platform/afx/DC.h"
#include "platform/afx/GdiObject.h"
#include "platform/afx/PaintDC.h"
#include "platform/vurode/Accessors.h"
#include "platform/win/MessageBox.h"
#include "platform/win/Messages.h"
#include "velmora/commands/LayerTabs.h"
#include "velmora/commands/ListCellEdit.h"

#include <algorithm>
#include <cmath>
#include <vector>

IMPLEMENT_DYNAMIC(CKxLayerList, CListCtrl)

BEGIN_MESSAGE_MAP(CKxLayerList, CListCtrl)
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONDBLCLK()
ON_WM_DESTROY()
END_MESSAGE_MAP()

namespace {
constexpr int kIconSize = 16;
constexpr int kScrollBarRoom = 18;
constexpr int kFrameRoom = 4;
constexpr int kNameWidth = 42, kCountWidth = 36;

// The five markers as 16 x 16 pictures: a green dot (current), a closed and an open padlock,
// an open and a crossed-out eye.
std::vector<COLORREF> IconPixels(int icon) {
  std::vector<COLORREF> px(kIconSize * kIconSize, CLR_NONE);
  auto set = [&](int x, int y, COLORREF c) {
    if (x >= 0 && y >= 0 && x < kIconSize && y < kIconSize) px[size_t(y * kIconSize + x)] = c;
  };
  const COLORREF dark = RGB(64, 64, 64);
  switch (icon) {
    case CKxLayerList::kIconCurrent:
      // A green disc of radius 5.5 about the centre (7.5, 7.5) of the 16-pixel square.
      for (int y = 0; y < kIconSize; ++y)
        for (int x = 0; x < kIconSize; ++x)
          if (std::hypot(x - 7.5, y - 7.5) <= 5.5) set(x, y, RGB(0, 160, 0));
      break;
    case CKxLayerList::kIconLocked:
    case CKxLayerList::kIconUnlocked: {
      const bool closed = icon == CKxLayerList::kIconLocked;
      // The lock body fills x 3 to 12 and y 8 to 14: gold when locked, grey when open.
      for (int y = 8; y < 15; ++y)
        for (int x = 3; x < 13; ++x) set(x, y, closed ? RGB(200, 150, 0) : RGB(150, 150, 150));
      // The shackle; an open lock has it raised on one side.
      for (int y = 2; y < 8; ++y) {
        set(5, y - (closed ? 0 : 2), dark);
        set(10, y, dark);
      }
      // The shackle's top bar joins the posts at x 5 and 10. It sits at y 2 when closed and at y 0
      // when open, where the raised left post ends.
      for (int x = 5; x <= 10; ++x) set(x, closed ? 2 : 0, dark);
      break;
    }
    case CKxLayerList::kIconVisible:
    case CKxLayerList::kIconHidden:
      for (int y = 0; y < kIconSize; ++y)
        for (int x = 0; x < kIconSize; ++x) {
          // e is 1 on an ellipse of half-widths 7 and 4. Inside it is white, the pupil (e at most
          // 0.25) is dark, and a band within 0.25 of 1 is dark as the outline.
          const double e = std::pow((x - 7.5) / 7.0, 2) + std::pow((y - 7.5) / 4.0, 2);
          if (e <= 1.0) set(x, y, e <= 0.25 ? dark : RGB(255, 255, 255));
          if (std::fabs(e - 1.0) < 0.25) set(x, y, dark);
        }
      if (icon == CKxLayerList::kIconHidden)
        for (int i = 1; i < 15; ++i) set(i, 15 - i, RGB(200, 0, 0));
      break;
    default:
      break;
  }
  return px;
}
}  // namespace

CKxLayerList::CKxLayerList() {
  m_icons.Create(kIconSize, kIconSize, ILC_COLOR24 | ILC_MASK, 5, 1);
  // Added in Icon order, so each Icon value is its picture's index in m_icons.
  for (int i = 0; i < 5; ++i) m_icons.Add(IconPixels(i));
}

CKxLayerList::~CKxLayerList() { FreeRows(); }

void CKxLayerList::Setup(CImageList* pSmallImages) {
  SetExtendedStyle(GetExtendedStyle() | LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
  SetImageList(pSmallImages, LVSIL_SMALL);
  const struct {
    const wchar_t* text;
    int width;
  } columns[] = {{L"", 0},  {L"Current Layer", 19}, {L"Name", kNameWidth}, {L"", 17}, {L"", 17},
                 {L"", 17}, {L"Count", kCountWidth}};
  // Column 0 is kColNone with width 0; EditCell refuses it, as it refuses any column 4 pixels wide
  // or less.
  for (int i = 0; i < 7; ++i) InsertColumn(i, columns[i].text, LVCFMT_LEFT, columns[i].width);
  FitColumns();
}

void CKxLayerList::FitColumns() {
  if (!m_hWnd) return;
  // The count's header reads whole; the names take the room the other columns leave (less the
  // list's frame, and a scroll bar's width once the rows need one), so that they read whole
  // where they can.
  {
    CClientDC dc(this);
    // The count column is as wide as its header text plus 12, never under kCountWidth.
    SetColumnWidth(kColCount, std::max(kCountWidth, int(dc.GetTextExtent(L"Count").cx) + 12));
  }
  CRect client;
  GetClientRect(&client);
  // For example, with a 200-pixel client and a 36-pixel count column, others is 4 + 19 + 3 × 17 +
  // 36 = 110, so names get 90. With a scroll bar they get 72.
  int others = kFrameRoom + (GetItemCount() > GetCountPerPage() ? kScrollBarRoom : 0);
  for (int i = 0; i < 7; ++i)
    if (i != kColName) others += GetColumnWidth(i);
  SetColumnWidth(kColName, std::max(kNameWidth, client.Width() - others));
}

CKxLayerList::Row* CKxLayerList::RowAt(int index) const {
  if (!m_hWnd || index < 0 || index >= GetItemCount()) return nullptr;
  return reinterpret_cast<Row*>(GetItemData(index));
}

const CKxLayerList::Row* CKxLayerList::GetRow(int index) const { return RowAt(index); }

int CKxLayerList::AddRow(const CString& name, int current, int locked, int visible, COLORREF colour, int count) {
  if (!m_hWnd) return -1;
  const int row = InsertItem(GetItemCount(), L"");
  if (row < 0) return -1;
  // The list owns this record from here until DeleteRow or FreeRows deletes it.
  auto* rec = new Row{colour, locked, visible, current, count};
  SetItemData(row, reinterpret_cast<DWORD_PTR>(rec));
  SetItemText(row, kColCurrent, L"");
  SetItemText(row, kColName, name);
  CString n;
  n.Format(L"%d", count);
  SetItemText(row, kColCount, n);
  if (current) m_nCurRow = row;
  // The row that brings a scroll bar narrows the names.
  FitColumns();
  return row;
}

BOOL CKxLayerList::DeleteRow(int index) {
  const int n = m_hWnd ? GetItemCount() : 0;
  // At least one row always remains, matching the tab window, which refuses to delete its last
  // layer.
  if (n <= 1 || index < 0 || index >= n) return FALSE;
  Row* rec = RowAt(index);
  const bool wasCurrent = rec && rec->current;
  delete rec;
  SetItemData(index, 0);
  DeleteItem(index);
  // Indices after the deleted row move up one, so the clicked and current rows are renumbered to
  // stay on the same layers.
  if (m_nClickRow == index) m_nClickRow = -1;
  else if (m_nClickRow > index) --m_nClickRow;
  // For example, with row 2 current, deleting row 1 leaves row 1 current (the same layer);
  // deleting row 2 itself makes row 0 current.
  if (wasCurrent) {
    SetCurrentRow(0);
  } else if (m_nCurRow > index) {
    --m_nCurRow;
  }
  FitColumns();
  return TRUE;
}

void CKxLayerList::SetCurrentRow(int index) {
  for (int i = 0, n = m_hWnd ? GetItemCount() : 0; i < n; ++i)
    if (Row* r = RowAt(i)) r->current = i == index ? 1 : 0;
  m_nCurRow = RowAt(index) ? index : -1;
  if (m_hWnd) Invalidate();
}

void CKxLayerList::FreeRows() {
  for (int i = 0, n = m_hWnd ? GetItemCount() : 0; i < n; ++i) {
    // Item data is zeroed after each delete, so a later FreeRows, DeleteRow or RowAt finds no
    // record to delete twice.
    delete RowAt(i);
    SetItemData(i, 0);
  }
}

void CKxLayerList::ApplyOnClose() {
  FreeRows();
  CLayerTabs* tabs = gGetLayerTabs();
  if (!tabs) return;
  int visible = 0;
  for (int i = 0, n = tabs->GetLayerCount(); i < n; ++i) {
    CLayer layer;
    if (tabs->GetLayerAt(i, layer) >= 0 && layer.IsVisible()) ++visible;
  }
  // Mode 1 is set when fewer than two layers are visible, 0 otherwise; in mode 1, making a layer
  // current hides the others.
  tabs->SetCurLayerOnly(visible < 2 ? 1 : 0);
}

void CKxLayerList::OnDestroy() {
  FreeRows();
  Default();
}

void CKxLayerList::Refresh(CLayerTabs* tabs) {
  if (tabs) tabs->RefreshView(TRUE);
}

void CKxLayerList::WriteBack(int row) {
  const Row* rec = RowAt(row);
  CLayerTabs* tabs = gGetLayerTabs();
  if (!rec || !tabs) return;
  CLayer layer;
  // A fresh CLayer is built from the row's name text and record, so every attribute written comes
  // from the list.
  layer.SetName(GetItemText(row, kColName));
  layer.SetLock(rec->locked);
  rec->visible ? layer.SetVisible() : layer.SetInVisible();
  layer.SetColor(rec->colour);
  tabs->SetLayerAt(row, layer);
  // The list's current row is made current again, which in the tab window leaves it unlocked and
  // visible.
  tabs->SetCurLayer(m_nCurRow);
  Refresh(tabs);
}

void CKxLayerList::OnLButtonDown(UINT, CPoint point) {
  // The list's own click handling runs first; the cell under the point is then found and acted on.
  Default();
  LVHITTESTINFO hit{};
  hit.pt = point;
  if (SubItemHitTest(&hit) < 0) return;
  ClickCell(hit.iItem, hit.iSubItem);
}

void CKxLayerList::ClickCell(int row, int column) {
  Row* rec = RowAt(row);
  if (!rec) return;
  m_nClickRow = row;
  CLayerTabs* tabs = gGetLayerTabs();
  CWnd* view = gGetView();
  switch (column) {
    case kColCurrent: {
      if (rec->current) return;
      if (view) view->SetFocus();
      if (::MessageBoxW(nullptr, L"are you sure to modify the current layer? ", L"Current Layer", MB_YESNO) != IDYES)
        return;
      SetCurrentRow(row);
      rec->locked = 0;
      rec->visible = 1;
      if (tabs) {
        tabs->SetCurLayer(row);
        Refresh(tabs);
      }
      return;
    }
    case kColName:
      EditCell(row, kColName);
      return;
    case kColLock:
    case kColVisible:
      // The current row's lock and visibility are refused, because the current layer must stay
      // unlocked and visible.
      if (rec->current) {
        if (view) view->SetFocus();
        ::MessageBoxW(nullptr, L"Current layer must be unlock and visible", L"Layer", MB_OK);
        return;
      }
      if (column == kColLock)
        rec->locked = !rec->locked;
      else
        rec->visible = !rec->visible;
      RedrawItems(row, row);
      WriteBack(row);
      return;
    case kColColor: {
      CColorDialog dlg(rec->colour, CC_RGBINIT, this);
      if (dlg.DoModal() != IDOK) return;
      rec->colour = dlg.GetColor();
      RedrawItems(row, row);
      WriteBack(row);
      return;
    }
    default:
      return;
  }
}

CListCellEdit* CKxLayerList::EditCell(int row, int column) {
  if (!m_hWnd || !EnsureVisible(row, TRUE)) return nullptr;
  // Hidden or nearly hidden columns (at most 4 pixels, such as column 0) get no editor.
  if (column < 0 || column >= GetColumnCount() || GetColumnWidth(column) <= 4) return nullptr;
  CRect cell;
  if (!GetSubItemRect(row, column, LVIR_BOUNDS, cell)) return nullptr;
  CRect client;
  GetClientRect(&client);
  // Column 0's bounds are the whole row: its own cell ends where column 1 starts.
  if (column == 0) cell.right = cell.left + GetColumnWidth(0);
  // The editor sits 4 pixels inside the cell's left edge and 3 inside its right, clipped to the
  // list's client area.
  CRect rect(cell.left + 4, cell.top, cell.right - 3, cell.bottom);
  rect.left = std::max(rect.left, client.left);
  rect.right = std::min(rect.right, client.right);
  LVCOLUMN col{};
  col.mask = LVCF_FMT;
  GetColumn(column, &col);
  const DWORD align = (col.fmt & LVCFMT_JUSTIFYMASK) == LVCFMT_RIGHT    ? ES_RIGHT
                      : (col.fmt & LVCFMT_JUSTIFYMASK) == LVCFMT_CENTER ? ES_CENTER
                                                                        : ES_LEFT;
  // Once Start succeeds, the editor deletes itself when its window goes, so the returned pointer
  // holds only while the edit runs.
  auto* edit = new CListCellEdit(row, column, GetItemText(row, column));
  if (!edit->Start(this, rect, align, kEditID)) {
    delete edit;
    return nullptr;
  }
  return edit;
}

void CKxLayerList::OnEndLabelEdit(NMHDR* pNMHDR, LRESULT* pResult) {
  *pResult = 0;
  auto* info = reinterpret_cast<NMLVDISPINFO*>(pNMHDR);
  // A null text is an edit ended with Escape, and nothing changes.
  if (!info || !info->item.pszText) return;
  const int row = info->item.iItem;
  const CString text(info->item.pszText);
  if (!RowAt(row)) return;
  // Layer names are compared exactly; the row's own name is no conflict.
  for (int i = 0, n = GetItemCount(); i < n; ++i)
    if (i != row && GetItemText(i, kColName) == text) {
      if (CWnd* view = gGetView()) view->SetFocus();
      ::MessageBoxW(nullptr, L"Layer name conflict", L"Layer", MB_OK);
      return;
    }
  CLayerTabs* tabs = gGetLayerTabs();
  if (!tabs) return;
  // The tab window's layer is renamed first; the list's cell then takes the same text.
  tabs->RenameLayer(row, text);
  Refresh(tabs);
  SetItemText(row, info->item.iSubItem, text);
}

void CKxLayerList::OnCustomDraw(NMHDR* pNMHDR, LRESULT* pResult) {
  auto* cd = reinterpret_cast<NMLVCUSTOMDRAW*>(pNMHDR);
  *pResult = CDRF_DODEFAULT;
  // Item, then subitem notifications are asked for, and each subitem asks for a post-paint stage,
  // so the drawing below goes over the list's default painting of each cell.
  switch (cd->nmcd.dwDrawStage) {
    case CDDS_PREPAINT:
      *pResult = CDRF_NOTIFYITEMDRAW;
      return;
    case CDDS_ITEMPREPAINT:
      *pResult = CDRF_NOTIFYSUBITEMDRAW;
      return;
    case CDDS_ITEMPREPAINT | CDDS_SUBITEM:
      *pResult = CDRF_NOTIFYPOSTPAINT;
      return;
    case CDDS_ITEMPOSTPAINT | CDDS_SUBITEM:
      break;
    default:
      return;
  }
  const int row = int(cd->nmcd.dwItemSpec);
  const Row* rec = RowAt(row);
  CDC* dc = CDC::FromHandle(cd->nmcd.hdc);
  if (!rec || !dc) return;
  CRect cell;
  if (!GetSubItemRect(row, cd->iSubItem, LVIR_BOUNDS, cell)) return;
  cell.DeflateRect(1, 1);
  const CPoint at(cell.left, cell.top);
  switch (cd->iSubItem) {
    case kColCurrent:
      if (rec->current) {
        m_icons.Draw(dc, kIconCurrent, at, ILD_TRANSPARENT);
        // Painting also resyncs m_nCurRow to the row whose record is marked current.
        m_nCurRow = row;
      }
      break;
    case kColLock:
      m_icons.Draw(dc, rec->locked ? kIconLocked : kIconUnlocked, at, ILD_TRANSPARENT);
      break;
    case kColVisible:
      m_icons.Draw(dc, rec->visible ? kIconVisible : kIconHidden, at, ILD_TRANSPARENT);
      break;
    case kColColor: {
      dc->Rectangle(&cell);
      CRect inside = cell;
      inside.DeflateRect(1, 1);
      dc->FillSolidRect(inside, rec->colour);
      break;
    }
    default:
      break;
  }
}
