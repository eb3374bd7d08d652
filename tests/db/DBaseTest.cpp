// The drawing database: its stream (whole and selected), refusal of broken streams without
// harm, layers and their ids, drawing by visibility, and the references others keep into it.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include <unistd.h>

#include "DbTestSupport.h"
#include "db/DbImage.h"
#include "platform/afx/RecordingDC.h"
#include "platform/vurode/Dib.h"
#include "support/ArchiveBytes.h"
#include "support/BoundedRun.h"

namespace {

using namespace archive_bytes;

class DBaseTest : public DbTest {
 protected:
  // Notes, two layers, four entities on them, switches and a work area that differ from the
  // defaults.
  void Fill(CDBase& db) {
    db.SetNotes(CString(L"Job 7 \u2013 \u6ce8\u610f"));
    db.InitLayer();
    auto* second = new CLayer(CString(L"Page2"));
    second->SetColor(RGB(0, 0, 255));
    db.AddLayer(second);
    const int id0 = db.GetLayerIDByIndex(0), id1 = db.GetLayerIDByIndex(1);
    CDbEntity* es[] = {MakeLine(0, 0, 3, 4), MakeRect(-2, -2, 2, 2), MakeLine(5, 5, 6, 8),
                       new CDbCurve3d()};
    for (int i = 0; i < 4; ++i) {
      es[i]->SetLayerID(i % 2 ? id1 : id0);
      es[i]->SetColor(RGB(i, 0, 0));
      db.AddTail(es[i]);
    }
    db.SetGridFlag(1);
    db.SetGridWord(3);
    db.SetGridKind(1);
    db.SetDbAidLineVisibility(0);
    db.GetWorkArea().SetSpaceDx(2.5);
    _tagBox2D page = {{0, 0}, {420, 297}};
    db.GetWorkArea().SetPageSize(page);
  }
  static Bytes Save(CDBase& db) {
    return Store([&](CArchive& ar) { db.Serialize(ar); });
  }
};

}  // namespace

TEST_F(DBaseTest, DocumentStreamLoadsBackAndResavesIdentically) {
  CDBase db;
  Fill(db);
  const Bytes bytes = Save(db);

  CDBase back;
  Load(bytes, [&](CArchive& ar) { back.Serialize(ar); });
  EXPECT_EQ(back.GetNotes(), db.GetNotes());
  ASSERT_EQ(back.GetLayerCount(), 2);
  EXPECT_EQ(back.GetLayerAt(1)->GetName(), CString(L"Page2"));
  EXPECT_EQ(back.GetLayerAt(1)->GetColor(), RGB(0, 0, 255));
  EXPECT_EQ(back.GetLayerIDByIndex(0), db.GetLayerIDByIndex(0));
  ASSERT_EQ(back.GetCount(), 4);
  const auto a = Entities(db), b = Entities(back);
  for (size_t i = 0; i < a.size(); ++i) {
    EXPECT_EQ(b[i]->GetRuntimeClass(), a[i]->GetRuntimeClass()) << i;
    EXPECT_EQ(b[i]->GetColor(), a[i]->GetColor()) << i;
    EXPECT_EQ(b[i]->GetLayerID(), a[i]->GetLayerID()) << i;
  }
  EXPECT_EQ(back.GetCountOnLayerIndex(1), 2);
  EXPECT_EQ(back.GetGridFlag(), 1);
  EXPECT_EQ(back.GetGridWord(), 3);
  EXPECT_EQ(back.GetGridKind(), 1);
  EXPECT_EQ(back.GetDbAidLineVisibility(), 0);
  EXPECT_EQ(back.GetWorkArea().GetSpaceDx(), 2.5);
  _tagBox2D page;
  back.GetWorkArea().GetPageSize(&page);
  EXPECT_EQ(page.max[0], 420.0);
  EXPECT_EQ(Save(back), bytes);
}

TEST_F(DBaseTest, StreamStartsWithNotesVersionAndTheEntityList) {
  // What a document import reads: the notes, a 32-bit value, then a plain object list.
  CDBase db;
  Fill(db);
  const Bytes bytes = Save(db);
  Load(bytes, [&](CArchive& ar) {
    CString notes;
    int value = 0;
    ar >> notes >> value;
    EXPECT_EQ(notes, db.GetNotes());
    EXPECT_EQ(value, DB_STREAM_VERSION);
    CObList list;
    list.Serialize(ar);
    EXPECT_EQ(list.GetCount(), 4);
    while (!list.IsEmpty()) delete list.RemoveHead();
  });
}

TEST_F(DBaseTest, SelectedStreamHoldsOnlyTheSelectionInDrawingOrder) {
  CDBase db;
  Fill(db);
  CSelector sel;
  const auto es = Entities(db);
  sel.Add(es[2]);
  sel.Add(es[0]);
  const Bytes bytes = Store([&](CArchive& ar) { db.SerializeSelected(ar); });
  CDBase back;
  Load(bytes, [&](CArchive& ar) { back.Serialize(ar); });
  ASSERT_EQ(back.GetCount(), 2);
  const auto b = Entities(back);
  EXPECT_EQ(b[0]->GetColor(), RGB(0, 0, 0));
  EXPECT_EQ(b[1]->GetColor(), RGB(2, 0, 0));
  EXPECT_FALSE(b[0]->IsSelected());
  EXPECT_EQ(back.GetNotes(), db.GetNotes());
}

TEST_F(DBaseTest, BrokenStreamsThrowAndLeaveTheDatabaseAsItWas) {
  CDBase good;
  Fill(good);
  const Bytes whole = Save(good);
  // Notes, version, then an entity list holding a layer.
  CLayer stray(CString(L"stray"));
  const Bytes header = Store([&](CArchive& ar) { ar << good.GetNotes() << DB_STREAM_VERSION; });
  const Bytes layerInList = Cat({header, Store([&](CArchive& ar) {
                                   ar.WriteCount(1);
                                   ar << static_cast<const CObject*>(&stray);
                                 })});
  const Bytes wrongVersion = Store([&](CArchive& ar) { ar << CString(L"n") << 99; });
  const Bytes hugeCount = Cat({header, Bytes{0xFF, 0xFF}, Le32(0x10000000)});
  // An entity list whose entries are nulls; a layer list likewise, after a sound entity list.
  auto nulls = [](uint32_t count, size_t present) {
    return Cat({Bytes{0xFF, 0xFF}, Le32(count), Bytes(2 * present, 0)});
  };
  const Bytes noEntities = Store([](CArchive& ar) { ar.WriteCount(0); });
  // Room for a million nulls, not for a million entities.
  const Bytes nullEntities = Cat({header, nulls(1000000, 1000000)});
  const Bytes oneNullEntity = Cat({header, nulls(1, 1), Bytes(64, 0)});
  const Bytes nullLayer = Cat({header, noEntities, nulls(1, 1), Bytes(64, 0)});
  struct Case {
    const char* name;
    Bytes bytes;
  };
  const Case cases[] = {
      {"a layer in the entity list", layerInList},
      {"unknown version", wrongVersion},
      {"count beyond the file", hugeCount},
      {"count of null entities", nullEntities},
      {"a null entity", oneNullEntity},
      {"a null layer", nullLayer},
      {"cut after the entities", Bytes(whole.begin(), whole.begin() + whole.size() / 2)},
      {"cut in the work area", Bytes(whole.begin(), whole.end() - 4)},
  };
  for (const Case& c : cases) {
    CDBase db;
    Fill(db);
    const Bytes before = Save(db);
    EXPECT_THROW(Load(c.bytes, [&](CArchive& ar) { db.Serialize(ar); }), CArchiveException) << c.name;
    EXPECT_EQ(Save(db), before) << c.name;
  }
}

TEST_F(DBaseTest, LayersGetUniqueIdsAfterLoading) {
  CDBase empty;
  empty.InitLayer();
  ASSERT_EQ(empty.GetLayerCount(), 1);
  EXPECT_EQ(empty.GetLayerAt(0)->GetName(), CString(L"Page1"));
  EXPECT_EQ(empty.GetLayerIDByIndex(-1), -1);
  EXPECT_EQ(empty.GetLayerIDByIndex(1), -1);
  EXPECT_EQ(empty.GetLayerAt(1), nullptr);
  EXPECT_EQ(empty.GetCountOnLayerIndex(5), 0);

  // A drawing whose layers carry high ids: the next new layer takes an id above them all.
  CDBase db;
  auto* high = new CLayer;
  high->SetID(CLayer::m_nMaxID.load() + 40);
  db.AddLayer(high);
  db.InitLayer();
  EXPECT_EQ(db.GetLayerCount(), 1);
  CLayer fresh(CString(L"next"));
  EXPECT_GT(fresh.GetID(), high->GetID());
  EXPECT_EQ(db.GetLayerIndexByID(high->GetID()), 0);
  EXPECT_EQ(db.GetLayerIndexByID(fresh.GetID()), -1);
}

TEST_F(DBaseTest, DrawAllShowsVisibleEntitiesOnVisibleLayersAndPathsWhenOn) {
  CDBase db;
  db.InitLayer();
  db.AddLayer(new CLayer(CString(L"hidden")));
  db.GetLayerAt(1)->SetInVisible();
  CDbEntity* shown = MakeLine(0, 0, 5, 5);
  CDbEntity* offLayer = MakeLine(1, 0, 5, 5);
  offLayer->SetLayerID(db.GetLayerIDByIndex(1));
  CDbEntity* hidden = MakeLine(2, 0, 5, 5);
  hidden->SetVisible(0);
  shown->SetLayerID(db.GetLayerIDByIndex(0));
  hidden->SetLayerID(db.GetLayerIDByIndex(0));
  for (CDbEntity* e : {shown, offLayer, hidden}) db.AddTail(e);
  EXPECT_EQ(db.GetInvisibleCount(), 1);

  CRecordingDC dc;
  db.DrawAll(&dc, DB_DRAW_NORMAL);
  EXPECT_EQ(dc.Count(CRecordingDC::Kind::Polyline), 1u);

  // The box counts visible entities only.
  _tagBox2D box;
  db.GetBox(&box);
  EXPECT_EQ(box.min[0], 0.0);
  EXPECT_EQ(box.max[0], 5.0);
  db.DrawAll(static_cast<CDC*>(nullptr), 0);
}

// The 2D view lays pictures under the curves: the pictures go first, always as pictures
// (mode 0), whatever the list order and the mode the others take.
TEST_F(DBaseTest, DrawImagesFirstPutsPicturesUnderTheOtherEntities) {
  CDBase db;
  db.InitLayer();
  CDbEntity* line = MakeLine(0, 0, 5, 5);
  const double origin[2] = {1, 1};
  auto* picture = new CDbImage(nullptr, origin);  // no pixels: it shows its rectangle
  ASSERT_TRUE(picture->SetSize(3, 2));
  picture->SetColor(RGB(10, 20, 30));
  for (CDbEntity* e : {line, static_cast<CDbEntity*>(picture)}) db.AddTail(e);
  for (int mode : {DB_DRAW_NORMAL, DB_DRAW_PREVIEW}) {
    CRecordingDC dc;
    db.DrawImagesFirst(&dc, mode);
    const auto& calls = dc.GetCalls();
    ASSERT_EQ(calls.size(), 2u) << mode;
    EXPECT_EQ(calls[0].points.size(), 5u) << "the picture's rectangle first";
    EXPECT_EQ(calls[0].rop2, R2_COPYPEN);
    EXPECT_EQ(calls[0].penColor, RGB(10, 20, 30));
    EXPECT_EQ(calls[1].points.size(), 2u) << "then the line";
    EXPECT_EQ(calls[1].rop2, mode == DB_DRAW_PREVIEW ? R2_NOTXORPEN : R2_COPYPEN);
  }
}

TEST_F(DBaseTest, RemovedEntitiesLeaveTheSelectionAndDeleteAllForgetsTheHistory) {
  CDBase db;
  CSelector sel;
  gSetDBase(&db);
  gSetSelector(&sel);
  kxCreateAllManager();
  CDbEntity* a = MakeLine(0, 0, 1, 1);
  CDbEntity* b = MakeLine(0, 0, 2, 2);
  auto* add = new CAction(1, CString(L"Add"));
  add->AddNewEnt(a);
  add->AddNewEnt(b);
  kxInsertActionIntoManager(add);
  EXPECT_EQ(db.GetCount(), 2);
  sel.Add(a);
  sel.Add(b);
  CDbEntity* next = nullptr;
  EXPECT_TRUE(db.Remove(a, &next));
  EXPECT_EQ(next, b);
  EXPECT_EQ(sel.GetCount(), 1);
  EXPECT_FALSE(a->IsSelected());
  EXPECT_FALSE(db.Remove(a));
  delete a;  // the caller took it out; the history must not reach it any more
  db.DeleteAllEntity();
  EXPECT_TRUE(sel.IsEmpty());
  EXPECT_TRUE(db.IsEmpty());
  EXPECT_FALSE(gGetActManager()->CanUndo());
}

// A drawing's notes and layer names are bounded: a longer one is refused before its text is
// read, whatever the file backs it with. The 2 GB file here is sparse (a few KB on disk) and
// claims 10^9 characters of notes; it must be refused in bounded time and memory.
TEST_F(DBaseTest, NotesAndLayerNamesLongerThanADrawingHoldsAreRefusedCheaply) {
  const std::string path = ::testing::TempDir() + "sparse_notes.vlm";
  {
    const Bytes head = Cat({Bytes{0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF}, Le32(1000000000u)});
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(head.data(), 1, head.size(), f);
    std::fclose(f);
    ASSERT_EQ(::truncate(path.c_str(), 2'100'000'000), 0);
  }
  const BoundedRun run = RunBounded([&] {
    CFile file;
    if (!file.Open(CString::FromUtf8(path), CFile::modeRead)) return 2;
    CArchive ar(&file, CArchive::load);
    CDBase db;
    try {
      db.Serialize(ar);
    } catch (const CArchiveException& e) {
      return e.m_cause == CArchiveException::genericException ? 0 : 3;
    }
    return 4;
  });
  std::remove(path.c_str());
  EXPECT_EQ(run.exitCode, 0) << run.Describe();
  EXPECT_LT(run.cpuSeconds, CpuAllowance(2.0)) << run.Describe();
  EXPECT_LT(run.extraKb, 256 * 1024) << run.Describe();

  // At the bound a text loads; one unit more is refused. A layer name likewise.
  auto notesOf = [](size_t units) {
    return Store([&](CArchive& ar) { ar << CString(std::wstring(units, L'n').c_str()) << DB_STREAM_VERSION; });
  };
  EXPECT_THROW(Load(notesOf(DB_MAX_NOTES_UNITS + 1), [](CArchive& ar) { CDBase().Serialize(ar); }),
               CArchiveException);
  CString notes;
  Load(notesOf(DB_MAX_NOTES_UNITS), [&](CArchive& ar) { AfxReadBoundedString(ar, notes, DB_MAX_NOTES_UNITS); });
  EXPECT_EQ(notes.GetLength(), int(DB_MAX_NOTES_UNITS));
  CLayer named(CString(std::wstring(CLayer::kMaxNameUnits, L'l').c_str()));
  CLayer back;
  LoadFields(back, Fields(named));
  EXPECT_EQ(back.GetName(), named.GetName());
  named.SetName(named.GetName() + L"l");
  EXPECT_THROW(Fields(named), CArchiveException);  // never written, as it could not be read
}
