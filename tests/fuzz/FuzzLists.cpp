// Loads the stored lists of a drawing, built from the input as shapes of null entries, real
// entries, references back to an object read before and entries of the wrong class, under any
// claimed count, possibly repeated into hundreds of thousands of entries: the database's entity
// and layer lists, a curve list's curves, a path group's units, the members of a composite 2D
// and 3D curve, a clipboard payload's entities and an imported drawing's. A refused stream
// changes nothing and hands out nothing; an accepted one holds no null entity, layer, curve of a
// curve list or path unit; and no load takes more memory than a small multiple of its stream.
//
// Input: where (which list), flags (bit 0: the count is the number of entries written, else
// the claimed one; bit 1: the database's own tail follows, else the rest of the input), the
// claimed count (32 bits), a repeat (16 bits), the length of the pattern, the pattern (each
// byte an entry: null, real, back-reference or wrong class), then the rest of the input.
#include "db/DBase.h"
#include "db/DbAidLine.h"
#include "db/DbCurve.h"
#include "db/DbPathGroup.h"
#include "geometry/shapes2d/GeCombCurve.h"
#include "geometry/shapes2d/GeLine.h"
#include "geometry/shapes2d/Layer.h"
#include "geometry/shapes3d/GeCombCurve3d.h"
#include "geometry/shapes3d/GeLine3d.h"
#include "platform/afx/Archive.h"
#include "platform/afx/Exception.h"
#include "platform/afx/MemFile.h"
#include "platform/vurode/Accessors.h"
#include "platform/win/MessageBox.h"
#include "tests/fuzz/HeapBound.h"
#include "velmora/printing/PreviewDlg.h"
#include "velmora/shell/DraftonDoc.h"
#include "velmora/shell/ImportExportCmds.h"

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

namespace {

// The stream is built no larger than this, however large the repeat: enough for a null list
// that would cost several times the bound if its nulls were held twice over.
constexpr ULONGLONG kMaxStream = ULONGLONG(128) << 10;

enum Where { kEntities, kLayers, kCurveListCurves, kPathUnits, kCompositeMembers, kComposite3dMembers, kClipboard,
             kImport, kWhereCount };
enum Entry { kNull, kReal, kBackReference, kWrongClass };

struct Input {
  const uint8_t* p;
  size_t n;
  uint32_t Take(int bytes) {
    uint32_t v = 0;
    for (int i = 0; i < bytes && n > 0; ++i, ++p, --n) v |= uint32_t(*p) << (8 * i);
    return v;
  }
};

CDbCurve* Line(double x0, double x1) {
  const double a[2] = {x0, 0}, b[2] = {x1, 1};
  return new CDbCurve(new CGeLine(a, b));
}
CGeLine3d* Line3d() {
  const double a[3] = {0, 0, 0}, b[3] = {1, 2, 3};
  return new CGeLine3d(a, b);
}

// A real entry and one of the wrong class for each list.
CObject* MakeEntry(Where where, bool real, int i) {
  switch (where) {
    case kLayers: return real ? static_cast<CObject*>(new CLayer(CString(L"L"))) : new CDbAidLine(i, 0, 1);
    case kCurveListCurves:
    case kCompositeMembers: {
      const double a[2] = {0, 0}, b[2] = {1, double(i)};
      return real ? static_cast<CObject*>(new CGeLine(a, b)) : Line3d();
    }
    case kComposite3dMembers: {
      const double a[2] = {0, 0}, b[2] = {1, 1};
      return real ? static_cast<CObject*>(Line3d()) : new CGeLine(a, b);
    }
    case kPathUnits: {
      if (!real) return new CDbAidLine(i, 1, 1);
      auto* unit = new CDbPathUnit;
      unit->m_pCurve = new CGeCombCurve3d;
      unit->m_pCurve->AddTail(Line3d());
      return unit;
    }
    default:
      if (!real) return new CLayer(CString(L"stray"));
      return i % 2 ? static_cast<CObject*>(new CDbAidLine(i, 0, 1)) : Line(0, i);
  }
}

// The object whose list is the last thing it stores, stored with that list empty.
CObject* MakeOwner(Where where) {
  switch (where) {
    case kCurveListCurves: return new CDbCurveList;
    case kPathUnits: return new CDbPathGroup;
    case kCompositeMembers: return new CDbCurve(new CGeCombCurve);
    case kComposite3dMembers: return new CDbCurve3d(new CGeCombCurve3d);
    default: return nullptr;
  }
}

// The database's stream after its entity list: layers, switches, work area.
void DatabaseTail(CArchive& ar, bool withLayers) {
  if (withLayers) {
    CLayerList layers;
    CLayer layer(CString(L"0"));
    layers.AddTail(&layer);
    layers.Serialize(ar);
    layers.RemoveAll();
  }
  ar << 0 << 0 << 0 << 1 << 1;
  CWorkArea area;
  area.Serialize(ar);
}

std::vector<BYTE> Build(Where where, uint32_t flags, uint32_t claimed, uint32_t repeat, const std::vector<uint8_t>& pattern,
                        const uint8_t* rest, size_t restSize) {
  CMemFile file;
  std::vector<std::unique_ptr<CObject>> keep;  // the archive refers to what it stored until it closes
  {
    CArchive ar(&file, CArchive::store);
    if (where == kClipboard) {
      ar << 1.0 << 2.0;
    } else {
      if (where == kImport) {
        CPreviewDlg preview;
        preview.BitmapSerialize(ar);
      }
      ar << CString(L"notes") << int(DB_STREAM_VERSION);
    }
    if (where == kLayers) ar.WriteCount(0);
    CObject* last = nullptr;
    if (CObject* owner = MakeOwner(where)) {
      keep.emplace_back(owner);
      ar.WriteCount(1);
      ar << static_cast<const CObject*>(owner);
      // Its empty list's count gives way to the list built here.
      ar.Flush();
      file.SetLength(file.GetLength() - 2);
      file.SeekToEnd();
      last = owner;
    }
    const uint64_t entries = uint64_t(repeat) * pattern.size();
    ar.WriteCount((flags & 1) ? DWORD(std::min<uint64_t>(entries, 0xFFFFFFFFu)) : claimed);
    for (uint64_t i = 0; i < entries; ++i) {
      if ((i & 255) == 0) {
        ar.Flush();
        if (file.GetLength() > kMaxStream) break;
      }
      switch (pattern[i % pattern.size()] % 4) {
        case kNull: ar << static_cast<const CObject*>(nullptr); break;
        case kBackReference:
          if (last) {
            ar << static_cast<const CObject*>(last);
            break;
          }
          [[fallthrough]];
        case kReal:
        case kWrongClass: {
          CObject* e = MakeEntry(where, pattern[i % pattern.size()] % 4 != kWrongClass, int(i));
          keep.emplace_back(e);
          ar << static_cast<const CObject*>(e);
          last = e;
          break;
        }
      }
    }
    if (where != kClipboard && where != kImport && (flags & 2)) DatabaseTail(ar, where != kLayers);
    if (restSize) ar.Write(rest, UINT(restSize));
    ar.Close();
  }
  std::vector<BYTE> bytes(size_t(file.GetLength()));
  file.SeekToBegin();
  if (!bytes.empty()) file.Read(bytes.data(), UINT(bytes.size()));
  return bytes;
}

bool NoNulls(const CObList& list) {
  for (POSITION pos = list.GetHeadPosition(); pos;)
    if (!list.GetNext(pos)) return false;
  return true;
}

// No null entity, nor a null in the lists entities keep only real members in (a composite
// curve's nulls break its chain and stay, a run of them loaded as one).
bool SoundEntities(const CDbEntityList& entities) {
  if (!NoNulls(entities)) return false;
  for (POSITION pos = entities.GetHeadPosition(); pos;) {
    CDbEntity* e = entities.GetNext(pos);
    if (auto* list = dynamic_cast<CDbCurveList*>(e); list && !NoNulls(list->GetCurveList())) return false;
    if (auto* group = dynamic_cast<CDbPathGroup*>(e); group && !NoNulls(group->m_UnitList)) return false;
  }
  return true;
}

// Loads the stream as its reader does; false when what the reader did breaks its promise.
bool Load(Where where, const std::vector<BYTE>& bytes) {
  if (where == kClipboard) {
    double centre[2] = {0, 0};
    CDbEntityList entities;
    const BOOL accepted = CDraftonDoc::LoadClipboardPayload(bytes.data(), bytes.size(), centre, entities);
    const bool sound = accepted ? SoundEntities(entities) : entities.IsEmpty();
    while (!entities.IsEmpty()) delete entities.RemoveHead();
    return sound;
  }
  std::vector<BYTE> copy = bytes;
  CMemFile file(copy.data(), UINT(copy.size()));
  if (where == kImport) {
    CString notes;
    CDbEntityList entities;
    bool sound = true;
    try {
      CArchive ar(&file, CArchive::load);
      CImportCmd::ReadDocument(ar, notes, entities);
      sound = SoundEntities(entities);
    } catch (const CException&) {
      sound = entities.IsEmpty();
    }
    while (!entities.IsEmpty()) delete entities.RemoveHead();
    return sound;
  }
  // Into a database that holds a drawing of one line on one layer.
  CDBase db;
  db.InitLayer();
  db.AddTail(Line(0, 1));
  db.SetNotes(CString(L"kept"));
  try {
    CArchive ar(&file, CArchive::load);
    db.Serialize(ar);
  } catch (const CException&) {
    return db.GetCount() == 1 && db.GetNotes() == CString(L"kept") && db.GetLayerCount() == 1;
  }
  return SoundEntities(db.GetEntityList()) && NoNulls(db.GetLayerList());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  velmora::win::SetMessageBoxHandler([](HWND, LPCWSTR, LPCWSTR, UINT) { return int(IDOK); });
  heap_bound::Install();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in{data, size};
  const Where where = Where(in.Take(1) % kWhereCount);
  const uint32_t flags = in.Take(1);
  const uint32_t claimed = in.Take(4);
  const uint32_t repeat = in.Take(2);
  const size_t length = 1 + in.Take(1) % 32;
  std::vector<uint8_t> pattern;
  for (size_t i = 0; i < length; ++i) pattern.push_back(uint8_t(in.Take(1)));
  gRestoreVurodeDefaults();
  const std::vector<BYTE> bytes = Build(where, flags, claimed, repeat, pattern, in.p, in.n);
  const bool sound = heap_bound::Counted([&] { return Load(where, bytes); });
  if (!sound) std::abort();  // a reader broke its promise
  // No more heap than the bound for the stream's bytes (a kept null costs its list node).
  if (!heap_bound::Within(bytes.size())) std::abort();  // memory beyond the content
  gRestoreVurodeDefaults();
  return 0;
}
