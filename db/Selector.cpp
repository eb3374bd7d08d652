/*
 * Holds the current selection as an ordered list plus a hash index from each entity to its list
 * position, so membership tests and removals need no walk of the list. Every add or remove also
 * sets or clears the entity's selected flag. The selection box is cached and changes only when
 * CalcBox runs.
 */
#include "db/Selector.h"

#include "db/DBase.h"
#include "db/DbAccess.h"

#include <vector>

CSelector::CSelector() { BOX2D_Init0(&m_box); }

CSelector::~CSelector() {
  // The selector stops being the global one before it goes, and the entities it still holds lose
  // their selected flag.
  if (gGetSelector() == this) gSetSelector(nullptr);
  RemoveAll(1);
}

BOOL CSelector::Add(CDbEntity* entity) {
  // A null or already-held entity is refused with FALSE.
  if (!entity || Contains(entity)) return FALSE;
  // The position from AddTail is kept so that Remove can unlink the node directly.
  m_Index.emplace(entity, m_List.AddTail(entity));
  entity->SetSelected(1);
  return TRUE;
}

BOOL CSelector::Remove(CDbEntity* entity) {
  const auto at = entity ? m_Index.find(entity) : m_Index.end();
  if (at == m_Index.end()) return FALSE;
  m_List.RemoveAt(at->second);
  m_Index.erase(at);
  entity->SetSelected(0);
  return TRUE;
}

BOOL CSelector::Contains(const CDbEntity* entity) const { return entity && m_Index.count(entity) != 0; }

// With bClearFlags zero, the entities keep their selected flag.
void CSelector::RemoveAll(int bClearFlags) {
  m_Index.clear();
  while (!m_List.IsEmpty()) {
    CDbEntity* e = m_List.RemoveHead();
    if (bClearFlags) e->SetSelected(0);
  }
}

void CSelector::ClearAll(CDC* pDC) {
  // Entities are redrawn in normal mode before they are dropped, which paints over their selection
  // marking.
  if (pDC)
    for (POSITION pos = m_List.GetHeadPosition(); pos;) m_List.GetNext(pos)->Draw(pDC, DB_DRAW_NORMAL);
  RemoveAll(1);
}

void CSelector::SetSelection(const CDbEntityList& list) {
  RemoveAll(1);
  // Add skips repeats, so an entity listed twice is selected once.
  for (POSITION pos = list.GetHeadPosition(); pos;) Add(list.GetNext(pos));
}

// Add and Remove do not touch m_box, so GetBox returns the old box until this runs.
void CSelector::CalcBox() {
  BOX2D_Init0(&m_box);
  for (POSITION pos = m_List.GetHeadPosition(); pos;) {
    _tagBox2D b;
    m_List.GetNext(pos)->GetBox(&b);
    if (BOX2D_IsValid(&b)) BOX2D_Union(&m_box, &b);
  }
}

void CSelector::GetBox(_tagBox2D* box) const {
  if (box) *box = m_box;
}

int CSelector::GetSizeOfBType(int mask) const {
  int n = 0;
  for (POSITION pos = m_List.GetHeadPosition(); pos;)
    if (m_List.GetNext(pos)->GetBaseType() & mask) ++n;
  return n;
}

int CSelector::IsLocked() const {
  for (POSITION pos = m_List.GetHeadPosition(); pos;)
    if (m_List.GetNext(pos)->IsLocked()) return 1;
  return 0;
}

void CSelector::Draw(CDC* pDC, int nMode) {
  if (!pDC) return;
  for (POSITION pos = m_List.GetHeadPosition(); pos;) m_List.GetNext(pos)->Draw(pDC, nMode);
}

void CSelector::DrawGL(COpenGLDC* pDC, int nMode) {
  if (!pDC) return;
  for (POSITION pos = m_List.GetHeadPosition(); pos;) m_List.GetNext(pos)->DrawGL(pDC, nMode);
}

int CSelector::DropProtected(const CDBase& db) {
  // Entities are collected first and removed afterwards, so the list is not unlinked while it is
  // being walked; the count removed is returned.
  std::vector<CDbEntity*> out;
  for (POSITION pos = m_List.GetHeadPosition(); pos;)
    if (CDbEntity* e = m_List.GetNext(pos); !db.IsEditable(e)) out.push_back(e);
  for (CDbEntity* e : out) Remove(e);
  return int(out.size());
}
