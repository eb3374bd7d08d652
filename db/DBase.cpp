/*
 * Keeps the drawing's entities in one owned list in drawing order. Every member that adds or
 * removes an entity also updates, in the same call, a hash map from entity to list position and a
 * box index for area queries. Layers sit in a second owned list, and IsShown applies the display
 * switches to every drawing pass. Before entities or layers are freed, ForgetReferences empties
 * the undo history and drops this database's entities from the selection. Loading reads the whole
 * stream into temporaries before swapping it in.
 */
#include "db/DBase.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "db/Action.h"
#include "db/DbAccess.h"
#include "db/Selector.h"

namespace {

// Entities or layers read from a stream, freed unless adopted.
template <class T>
void FreeList(CTypedPtrList<CObList, T*>& list) {
  while (!list.IsEmpty()) delete list.RemoveHead();
}

// A stored layer: the tag of a class read before, colour, id and flags, and at least the
// length byte of its name.
constexpr UINT kLayerMinStoredBytes = 2 + 3 * 4 + 1;

}  // namespace

// Grid off, guide lines and toolpaths shown, no filter bits, and the 3D display lists counted as
// stale.
CDBase::CDBase()
    : m_bGrid(0),
      m_nGridWord(0),
      m_nGridKind(0),
      m_bAidLineVisible(1),
      m_bPathVisible(1),
      m_nFilterMask(0),
      m_bListDone(0) {}

CDBase::~CDBase() {
  // Runs before anything is freed, since undo actions and the selection still point at these
  // entities and layers.
  ForgetReferences();
  if (gGetDBase() == this) gSetDBase(nullptr);
  m_Index.clear();
  m_BoxIndex.Clear();
  FreeList(m_EntityList);
  FreeList(m_LayerList);
}

void CDBase::ForgetReferences() {
  // Actions and the selection hold pointers into this database.
  if (CActManager* manager = gGetActManager()) manager->Reset();
  if (CSelector* selector = gGetSelector()) {
    // Entities are gathered first and taken out after the walk, so the selection's list is not
    // changed while it is stepped through; entities of another database stay selected.
    std::vector<CDbEntity*> mine;
    for (POSITION pos = selector->GetList().GetHeadPosition(); pos;) {
      CDbEntity* e = selector->GetList().GetNext(pos);
      if (Contains(e)) mine.push_back(e);
    }
    for (CDbEntity* e : mine) selector->Remove(e);
  }
}

// ---- layers ----

void CDBase::InitLayer() {
  if (m_LayerList.IsEmpty()) m_LayerList.AddTail(new CLayer(CString(L"Page1")));
  // Example: counter 5 and layers with ids 3 and 7 give wanted = max(5, 4, 8) = 8; an id of
  // INT32_MAX gives INT32_MAX + 1, held in 64 bits until the clamp below.
  int64_t wanted = CLayer::m_nMaxID.load();
  for (POSITION pos = m_LayerList.GetHeadPosition(); pos;)
    wanted = std::max<int64_t>(wanted, int64_t(m_LayerList.GetNext(pos)->GetID()) + 1);
  // A file may carry any id: the counter stops at the largest int rather than wrapping.
  const int next = int(std::min<int64_t>(wanted, INT32_MAX));
  // Only ever raised, so layers of another drawing keep unique ids as well.
  int cur = CLayer::m_nMaxID.load();
  // On failure compare_exchange_weak reloads cur, so the loop ends once the counter is at or past
  // next, whoever set it.
  while (cur < next && !CLayer::m_nMaxID.compare_exchange_weak(cur, next)) {
  }
}

void CDBase::DeleteAllLayers() {
  // Entities keep their layer ids; until a layer with that id returns, IsShown and IsEditable
  // treat them as on no known layer.
  ForgetReferences();
  FreeList(m_LayerList);
}

CLayer* CDBase::GetLayerAt(int index) const {
  if (index < 0 || index >= m_LayerList.GetCount()) return nullptr;
  return m_LayerList.GetAt(m_LayerList.FindIndex(index));
}

int CDBase::GetLayerIDByIndex(int index) const {
  const CLayer* layer = GetLayerAt(index);
  return layer ? layer->GetID() : -1;
}

int CDBase::GetLayerIndexByID(int id) const {
  int i = 0;
  for (POSITION pos = m_LayerList.GetHeadPosition(); pos; ++i)
    if (m_LayerList.GetNext(pos)->GetID() == id) return i;
  return -1;
}

int CDBase::GetCountOnLayerIndex(int index) const {
  const CLayer* layer = GetLayerAt(index);
  if (!layer) return 0;
  int n = 0;
  for (POSITION pos = m_EntityList.GetHeadPosition(); pos;)
    if (m_EntityList.GetNext(pos)->GetLayerID() == layer->GetID()) ++n;
  return n;
}

void CDBase::AddLayer(CLayer* layer) {
  if (!layer) return;
  m_LayerList.AddTail(layer);
  dbNotifyChange();
}

// ---- entities ----

void CDBase::AddTail(CDbEntity* entity) {
  if (!entity || Contains(entity)) return;
  // The stored position lets Remove and InsertBefore reach the entity without walking the list;
  // the Contains check keeps duplicates out of the list and both indexes.
  m_Index.emplace(entity, m_EntityList.AddTail(entity));
  m_BoxIndex.Insert(entity);
}

void CDBase::InsertBefore(CDbEntity* before, CDbEntity* entity) {
  if (!entity || Contains(entity)) return;
  const auto at = before ? m_Index.find(before) : m_Index.end();
  if (at == m_Index.end())
    m_Index.emplace(entity, m_EntityList.AddTail(entity));
  else
    m_Index.emplace(entity, m_EntityList.InsertBefore(at->second, entity));
  m_BoxIndex.Insert(entity);
}

BOOL CDBase::Remove(CDbEntity* entity, CDbEntity** next) {
  const auto at = entity ? m_Index.find(entity) : m_Index.end();
  if (at == m_Index.end()) return FALSE;
  POSITION pos = at->second;
  // pos is advanced on a copy before RemoveAt invalidates the original. Example: in A, B, C,
  // removing B sets *next to C; removing C sets it to null.
  m_EntityList.GetNext(pos);
  if (next) *next = pos ? m_EntityList.GetAt(pos) : nullptr;
  m_EntityList.RemoveAt(at->second);
  m_Index.erase(at);
  m_BoxIndex.Erase(entity);
  if (CSelector* selector = gGetSelector()) selector->Remove(entity);
  return TRUE;
}

BOOL CDBase::Contains(const CDbEntity* entity) const { return entity && m_Index.count(entity) != 0; }

void CDBase::NoteEntityChanged(const CDbEntity* entity) {
  // Insert drops the old placement and places the entity by its new box; entities not held are
  // ignored, so the box index never gains one outside the list.
  if (Contains(entity)) m_BoxIndex.Insert(entity);
}

void CDBase::DeleteAllEntity() {
  ForgetReferences();
  m_Index.clear();
  m_BoxIndex.Clear();
  FreeList(m_EntityList);
}

int CDBase::GetInvisibleCount() const {
  int n = 0;
  for (POSITION pos = m_EntityList.GetHeadPosition(); pos;)
    if (!m_EntityList.GetNext(pos)->IsVisible()) ++n;
  return n;
}

int CDBase::GetCountOfBaseType(int mask) const {
  int n = 0;
  for (POSITION pos = m_EntityList.GetHeadPosition(); pos;)
    if (m_EntityList.GetNext(pos)->GetBaseType() & mask) ++n;
  return n;
}

void CDBase::GetBox(_tagBox2D* box) const {
  if (!box) return;
  BOX2D_Init0(box);
  for (POSITION pos = m_EntityList.GetHeadPosition(); pos;) {
    CDbEntity* e = m_EntityList.GetNext(pos);
    if (!e->IsVisible()) continue;
    _tagBox2D b;
    e->GetBox(&b);
    // Boxes that are not valid, such as the empty one a guide line reports, never widen the union.
    if (BOX2D_IsValid(&b)) BOX2D_Union(box, &b);
  }
}

bool CDBase::IsShown(const CDbEntity* e) const {
  // The entity must not be null; IsEditable checks this before calling here.
  if (!e->IsVisible()) return false;
  if ((e->GetBaseType() & DB_BASE_PATH) && !m_bPathVisible) return false;
  if (e->GetType() == DB_ENT_AIDLINE && !m_bAidLineVisible) return false;
  const int index = GetLayerIndexByID(e->GetLayerID());
  // An entity whose layer id matches no layer counts as shown.
  return index < 0 || GetLayerAt(index)->IsVisible();
}

bool CDBase::IsEditable(const CDbEntity* e) const {
  if (!e || e->IsLocked() || !IsShown(e)) return false;
  const int index = GetLayerIndexByID(e->GetLayerID());
  return index < 0 || !GetLayerAt(index)->IsLocked();
}

namespace {
void DrawOne(CDbEntity* e, CDC* dc, int mode) { e->Draw(dc, mode); }
void DrawOne(CDbEntity* e, COpenGLDC* dc, int mode) { e->DrawGL(dc, mode); }
bool IsImage(const CDbEntity* e) { return e->GetType() == DB_ENT_IMAGE; }
}  // namespace

template <class DC, class Take>
void CDBase::DrawShown(DC* pDC, int nMode, Take take) {
  if (!pDC) return;
  for (POSITION pos = m_EntityList.GetHeadPosition(); pos;) {
    CDbEntity* e = m_EntityList.GetNext(pos);
    // The filter runs before IsShown; list order is drawing order, so later entities land over
    // earlier ones.
    if (take(e) && IsShown(e)) DrawOne(e, pDC, nMode);
  }
}

void CDBase::DrawAll(CDC* pDC, int nMode) {
  DrawShown(pDC, nMode, [](const CDbEntity*) { return true; });
}

void CDBase::DrawAll(COpenGLDC* pDC, int nMode) {
  DrawShown(pDC, nMode, [](const CDbEntity*) { return true; });
}

void CDBase::DrawImagesFirst(CDC* pDC, int nMode) {
  // Pictures always use the normal mode, whatever nMode is; this costs two passes over the list.
  DrawShown(pDC, DB_DRAW_NORMAL, IsImage);
  DrawShown(pDC, nMode, [](const CDbEntity* e) { return !IsImage(e); });
}

void CDBase::SetPathVisible(int visible) {
  m_bPathVisible = visible ? 1 : 0;
  for (POSITION pos = m_EntityList.GetHeadPosition(); pos;) {
    CDbEntity* e = m_EntityList.GetNext(pos);
    // Each toolpath's own flag is overwritten, so switching on also shows toolpaths that were
    // hidden one by one.
    if (e->GetBaseType() & DB_BASE_PATH) e->SetVisible(m_bPathVisible);
  }
}

void CDBase::SetDbAidLineVisibility(int visible) {
  m_bAidLineVisible = visible ? 1 : 0;
  for (POSITION pos = m_EntityList.GetHeadPosition(); pos;) {
    CDbEntity* e = m_EntityList.GetNext(pos);
    if (e->GetType() == DB_ENT_AIDLINE) e->SetVisible(m_bAidLineVisible);
  }
}

// ---- stream ----

void CDBase::Serialize(CArchive& ar) {
  if (ar.IsStoring())
    Store(ar, false);
  else
    Load(ar);
}

void CDBase::SerializeSelected(CArchive& ar) {
  if (ar.IsStoring())
    Store(ar, true);
  else
    Load(ar);
}

void CDBase::Store(CArchive& ar, bool selectedOnly) {
  AfxWriteBoundedString(ar, m_strNotes, DB_MAX_NOTES_UNITS);
  ar << DB_STREAM_VERSION;
  std::vector<CDbEntity*> stored;
  for (POSITION pos = m_EntityList.GetHeadPosition(); pos;) {
    CDbEntity* e = m_EntityList.GetNext(pos);
    // Collected before writing, so the count written matches the objects that follow.
    if (!selectedOnly || e->IsSelected()) stored.push_back(e);
  }
  ar.WriteCount(DWORD_PTR(stored.size()));
  for (CDbEntity* e : stored) ar << static_cast<const CObject*>(e);
  m_LayerList.Serialize(ar);
  ar << m_bGrid << m_nGridWord << m_nGridKind << m_bAidLineVisible << m_bPathVisible;
  m_WorkArea.Serialize(ar);
}

void CDBase::Load(CArchive& ar) {
  CString notes;
  int version = 0;
  AfxReadBoundedString(ar, notes, DB_MAX_NOTES_UNITS);
  ar >> version;
  // Checked before anything is kept, so a wrong version throws with the database untouched.
  if (version != DB_STREAM_VERSION) AfxThrowArchiveException(CArchiveException::badSchema);
  CDbEntityList entities;
  CLayerList layers;
  try {
    dbReadEntityList(ar, entities);
    AfxReadOwnedObjects<CLayer>(ar, layers, AfxNullEntry::refuse, kLayerMinStoredBytes);
    int grid = 0, gridWord = 0, gridKind = 0, aid = 0, path = 0;
    ar >> grid >> gridWord >> gridKind >> aid >> path;
    CWorkArea area;
    area.Serialize(ar);

    // Everything read: the old content goes, the new one comes in.
    DeleteAllEntity();
    // DeleteAllEntity has already cleared the history and selection, so the old layers can be
    // freed directly.
    FreeList(m_LayerList);
    while (!entities.IsEmpty()) AddTail(entities.RemoveHead());
    m_LayerList.AddTail(&layers);
    // The temporary is emptied without deleting, so the catch below never frees layers the
    // database now owns.
    layers.RemoveAll();
    m_strNotes = notes;
    m_bGrid = grid ? 1 : 0;
    m_nGridWord = gridWord;
    m_nGridKind = gridKind;
    m_bAidLineVisible = aid ? 1 : 0;
    m_bPathVisible = path ? 1 : 0;
    m_WorkArea = area;
    m_bListDone = 0;
  } catch (...) {
    // Whatever was read so far is freed, and the exception passes on.
    FreeList(entities);
    FreeList(layers);
    throw;
  }
}
