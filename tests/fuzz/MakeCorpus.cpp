// Writes the fuzz targets' seed corpus: real objects stored by the classes themselves (one of
// each serial class, plain and with content), real drawings (the sample drawing, and one of
// each entity kind) as files and clipboard payloads, shapes of stored lists, small pictures
// written by the PNG and JPEG libraries and by hand for BMP, and text files in the encodings the
// text readers tell apart.
// Usage: fuzz_corpus <corpus folder>; files are named after what they hold and are rewritten
// byte for byte the same on every run.
#include "db/DBase.h"
#include "db/DbAidLine.h"
#include "db/DbCurve.h"
#include "db/DbImage.h"
#include "db/DbPathGroup.h"
#include "geometry/grid/GeGrid.h"
#include "geometry/shapes2d/GeArc.h"
#include "geometry/shapes2d/GeBezier.h"
#include "geometry/shapes2d/GeCircle.h"
#include "geometry/shapes2d/GeCombCurve.h"
#include "geometry/shapes2d/GeEllipse.h"
#include "geometry/shapes2d/GeLine.h"
#include "geometry/shapes2d/GeLoop.h"
#include "geometry/shapes2d/GePolyline.h"
#include "geometry/shapes2d/Layer.h"
#include "geometry/shapes3d/GeCombCurve3d.h"
#include "geometry/shapes3d/GeLine3d.h"
#include "geometry/shapes3d/GeNrbCrv3d.h"
#include "geometry/shapes3d/GePoint3d.h"
#include "geometry/shapes3d/GePolyline3d.h"
#include "geometry/surfaces/GeMesh.h"
#include "platform/afx/Archive.h"
#include "platform/afx/MemFile.h"
#include "platform/afx/StdioFile.h"
#include "platform/numora/Bcrv.h"
#include "platform/vurode/Accessors.h"
#include "platform/vurode/Tool.h"
#include "sockwell/StdioFileEx.h"
#include "velmora/commands/CommandTable.h"
#include "velmora/ordvale/Ordvale.h"
#include "velmora/shell/KxTabWnd.h"
#include "velmora/printing/PreviewDlg.h"
#include "velmora/shell/CommandConfig.h"
#include "velmora/shell/ShellCommands.h"

#include "SerialClasses.h"
#include "tests/support/JpegEncode.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <cmath>
#include <fstream>
#include <functional>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include <png.h>

namespace fs = std::filesystem;

namespace {

// The corpus folder named on the command line; each Save writes under gRoot/<target>/<name>, and
// Text uses gRoot/.scratch as its scratch file.
fs::path gRoot;

// Creates the target's folder and any parents, then writes the bytes whole, truncating any earlier
// file of the same name, so a rerun rewrites every seed in place.
void Save(const char* target, const std::string& name, const std::vector<uint8_t>& bytes) {
  const fs::path dir = gRoot / target;
  fs::create_directories(dir);
  std::ofstream(dir / name, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Stores ob through operator<<, which writes its class ahead of its data, so a reader can create
// the object from the stream alone.
void SaveObject(const std::string& name, const CObject* ob) {
  CMemFile file;
  {
    // The archive lives in its own scope and is closed before the length is read, so its buffered
    // bytes are already in the memory file.
    CArchive ar(&file, CArchive::store);
    ar << ob;
    ar.Close();
  }
  std::vector<uint8_t> bytes(static_cast<size_t>(file.GetLength()));
  file.SeekToBegin();
  file.Read(bytes.data(), static_cast<UINT>(bytes.size()));
  Save("archive", name, bytes);
}

// One of each 2D curve class, as a drawing holds them.
std::vector<std::pair<std::string, std::function<CGeCurve*()>>> Curves2d() {
  // Static, so the capture-less factories below can use these points; every curve built here
  // shares the same four corners.
  static const double a[2] = {0, 0}, b[2] = {10, 0}, c[2] = {10, 5}, d[2] = {2, 7};
  // Kept as a lambda so the composite curve below can capture it and get a fresh arc on each call.
  auto arc = [] {
    auto* r = new CGeArc;
    r->CreateCSEAngle(c, 3, 0.2, 1.7);
    return r;
  };
  // Each entry pairs the class name, which becomes the seed's file name, with a factory that
  // returns a new object on every call, owned by the caller.
  return {
      {"CGeLine", [] { return new CGeLine(a, b); }},
      {"CGeArc", arc},
      {"CGeCircle", [] { return new CGeCircle(c, 4, 1); }},
      {"CGeEllipse", [] { return new CGeEllipse(c, 4, 2, 0.3, -1); }},
      {"CGePolyline",
       [] {
         auto* poly = new CGePolyline(4);
         // i runs 0 to 3 alongside the points a, b, c, d, filling the polyline's four slots.
         for (int i = 0; const double* p : {a, b, c, d}) poly->SetPoint(i++, p);
         return poly;
       }},
      {"CGeBezier",
       [] {
         const double pts[4][2] = {{0, 0}, {3, 4}, {6, 1}, {9, 5}};
         auto* bez = new CGeBezier;
         bez->Create(4, pts);
         return bez;
       }},
      {"CGeCombCurve",
       [arc] {
         auto* comb = new CGeCombCurve;
         comb->AddTail(new CGeLine(a, b), 1);
         comb->AddTail(new CGeLine(b, c), 1);
         comb->AddTail(arc(), 1);
         return comb;
       }},
      {"CGeLoop",
       [] {
         // A closed triangle: a to b, b to c, then c back to a.
         auto* loop = new CGeLoop;
         loop->AddTail(new CGeLine(a, b), 1);
         loop->AddTail(new CGeLine(b, c), 1);
         loop->AddTail(new CGeLine(c, a), 1);
         return loop;
       }},
  };
}

// One of each 3D curve class that a drawing's 3D curves are.
std::vector<std::pair<std::string, std::function<CGeCurve3d*()>>> Curves3d() {
  // Static for the same reason as in Curves2d: the lambdas below capture nothing.
  static const double p[3] = {0, 0, 0}, q[3] = {5, 1, 2}, r[3] = {7, 6, 3};
  return {
      {"CGeLine3d", [] { return new CGeLine3d(p, q); }},
      {"CGePolyline3d",
       [] {
         const double pts[3][3] = {{0, 0, 0}, {5, 1, 2}, {7, 6, 3}};
         auto* poly = new CGePolyline3d;
         poly->Create(3, pts);
         return poly;
       }},
      {"CGeCombCurve3d",
       [] {
         auto* comb = new CGeCombCurve3d;
         comb->AddTail(new CGeLine3d(p, q));
         comb->AddTail(new CGeLine3d(q, r));
         return comb;
       }},
      {"CGeNrbCrv3d", [] { return new CGeNrbCrv3d(BCRV_CreConic(p, q, r, 0.7)); }},
  };
}

// Sets one pixel so the picture isn't uniform; AddRef takes a reference on the picture before the
// image entity is given it.
CDbImage* Image(int w, int h) {
  auto* dib = new CDib;
  dib->Create(w, h);
  dib->SetPixel(1, 1, 0x00336699);
  dib->AddRef();
  const double at[2] = {0, 0};
  return new CDbImage(dib, at);
}

CDbPathGroup* PathGroup() {
  const double p[3] = {0, 0, 0}, q[3] = {5, 1, 2}, r[3] = {7, 6, 3};
  auto* group = new CDbPathGroup;
  auto* unit = new CDbPathUnit;
  unit->m_pCurve = new CGeCombCurve3d;
  unit->m_pCurve->AddTail(new CGeLine3d(p, q));
  unit->m_pCurve->AddTail(new CGeLine3d(q, r));
  group->m_UnitList.AddTail(unit);
  return group;
}

// One entity of every kind a drawing holds, each curve class of a curve entity apart.
std::vector<std::pair<std::string, std::function<CDbEntity*()>>> EntityKinds() {
  std::vector<std::pair<std::string, std::function<CDbEntity*()>>> kinds;
  // The vector from Curves2d() is a temporary that dies at the end of the loop, so each factory is
  // copied into its lambda rather than referred to.
  for (auto& [name, make] : Curves2d()) kinds.emplace_back("curve-" + name, [make = make] { return new CDbCurve(make()); });
  // One curve-list entity that holds one curve of every 2D class.
  kinds.emplace_back("curvelist", [] {
    auto* list = new CDbCurveList;
    for (auto& [name, make] : Curves2d()) list->AddCurve(make());
    return list;
  });
  for (auto& [name, make] : Curves3d()) kinds.emplace_back("curve3d-" + name, [make = make] { return new CDbCurve3d(make()); });
  kinds.emplace_back("image", [] { return Image(3, 2); });
  kinds.emplace_back("aidline", [] { return new CDbAidLine(12.5, CDbAidLine::VERTICAL, 1); });
  kinds.emplace_back("pathgroup", [] { return PathGroup(); });
  return kinds;
}

// Each serial class is created through its runtime class and stored with its default state as
// "<class>-empty"; the stores further down add seeds of the same classes with content.
void Archives() {
  for (const char* name : kSerialClasses) {
    if (std::strcmp(name, "CObList") == 0) continue;  // never loaded as a whole stream
    std::unique_ptr<CObject> ob(CRuntimeClass::FromName(name)->CreateObject());
    SaveObject(std::string(name) + "-empty", ob.get());
  }
  for (auto& [name, make] : Curves2d()) SaveObject(name, std::unique_ptr<CGeCurve>(make()).get());
  {
    CLayer layer(CString(L"Contours"));
    layer.SetColor(0x00FF8000);
    layer.SetID(3);
    SaveObject("CLayer", &layer);
  }
  SaveObject("CGePoint3d", std::make_unique<CGePoint3d>(1.0, 2.0, 3.0).get());
  for (auto& [name, make] : Curves3d()) SaveObject(name, std::unique_ptr<CGeCurve3d>(make()).get());
  {
    // A 3 x 3 vertex grid with two triangles per cell, 8 faces in all; at j = 0, i = 0, v = 0
    // gives faces {0, 1, 4} and {0, 4, 3}.
    CGeMesh mesh;
    const int n = 3;
    for (int j = 0; j < n; ++j)
      for (int i = 0; i < n; ++i) mesh.vertices.emplace_back(float(i), float(j), float(i * j));
    for (int j = 0; j + 1 < n; ++j)
      for (int i = 0; i + 1 < n; ++i) {
        const int v = j * n + i;
        mesh.faces.push_back({{v, v + 1, v + n + 1}});
        mesh.faces.push_back({{v, v + n + 1, v + n}});
      }
    SaveObject("CGeMesh", &mesh);
  }
  {
    // The loops below fill 4 columns by 3 rows with height col + row, from 0 at (0, 0) to 5 at (3,
    // 2).
    CGeGrid grid;
    float origin[3] = {0, 0, 0};
    grid.Create(origin, 0.5f, 4, 3, 1.0f);
    for (int row = 0; row < 3; ++row)
      for (int col = 0; col < 4; ++col) grid.SetZHeight(col, row, float(col + row));
    SaveObject("CGeGrid", &grid);
  }
  {
    // A rectangle on layer 2, a curve list of the first two 2D curves (the line and the arc), and
    // a path unit stored from inside a live group, so the group still owns it.
    const double a[2] = {0, 0}, c[2] = {10, 5}, p[3] = {0, 0, 0}, q[3] = {5, 1, 2};
    std::unique_ptr<CDbCurve> rect(dbGenRect(a, c));
    rect->SetLayerID(2);
    SaveObject("CDbCurve", rect.get());
    CDbCurveList list;
    list.AddCurve(Curves2d()[0].second());
    list.AddCurve(Curves2d()[1].second());
    SaveObject("CDbCurveList", &list);
    SaveObject("CDbCurve3d", std::make_unique<CDbCurve3d>(new CGeLine3d(p, q)).get());
    SaveObject("CDbImage", std::unique_ptr<CDbImage>(Image(3, 2)).get());
    std::unique_ptr<CDbPathGroup> group(PathGroup());
    SaveObject("CDbPathUnit", group->m_UnitList.GetHead());
    SaveObject("CDbPathGroup", group.get());
  }
  SaveObject("CDbAidLine", std::make_unique<CDbAidLine>(12.5, CDbAidLine::VERTICAL, 1).get());
  SaveObject("CTCylindrical", std::make_unique<CTCylindrical>(6.0).get());
  SaveObject("CTConnic", std::make_unique<CTConnic>(6.0, 1.0, 0.5).get());
  SaveObject("CTBall", std::make_unique<CTBall>(4.0).get());
  SaveObject("CTBull", std::make_unique<CTBull>(8.0, 1.5).get());
}

// A drawing of every entity kind on two layers, whole and as the selection of two entities.
void Databases() {
  // Seven entities in list order: line, arc, rectangle, curve list, 3D curve, image, path group;
  // there are two layers, the initial one and Page2.
  CDBase db;
  db.SetNotes(CString(L"seed"));
  db.InitLayer();
  db.AddLayer(new CLayer(CString(L"Page2")));
  const double a[2] = {0, 0}, b[2] = {10, 0}, c[2] = {10, 5}, p[3] = {0, 0, 0}, q[3] = {5, 1, 2};
  db.AddTail(dbGenLine(a, b));
  db.AddTail(dbGenArcCSE(a, b, c, 1));
  db.AddTail(dbGenRect(a, c));
  auto* list = new CDbCurveList;
  list->AddCurve(new CGeLine(b, c));
  db.AddTail(list);
  db.AddTail(new CDbCurve3d(new CGeLine3d(p, q)));
  auto* dib = new CDib;
  dib->Create(2, 2);
  dib->AddRef();
  db.AddTail(new CDbImage(dib, a));
  auto* group = new CDbPathGroup;
  auto* unit = new CDbPathUnit;
  unit->m_pCurve = new CGeCombCurve3d;
  unit->m_pCurve->AddTail(new CGeLine3d(p, q));
  group->m_UnitList.AddTail(unit);
  db.AddTail(group);
  // selected chooses between storing the whole database and only its selected entities; either way
  // the bytes go to the database target.
  auto save = [&](const char* name, bool selected) {
    CMemFile file;
    {
      CArchive ar(&file, CArchive::store);
      selected ? db.SerializeSelected(ar) : db.Serialize(ar);
      ar.Close();
    }
    std::vector<uint8_t> bytes(static_cast<size_t>(file.GetLength()));
    file.SeekToBegin();
    file.Read(bytes.data(), static_cast<UINT>(bytes.size()));
    Save("database", name, bytes);
  };
  save("drawing", false);
  int i = 0;
  // i counts entities in list order, so indices 1 and 5 select the arc and the image for the
  // selection seed.
  for (POSITION pos = db.GetEntityList().GetHeadPosition(); pos; ++i) {
    CDbEntity* e = db.GetEntityList().GetNext(pos);
    e->SetSelected(i == 1 || i == 5);
  }
  save("selection", true);
  // With nothing selected, the selected store gives the empty-selection seed.
  for (POSITION pos = db.GetEntityList().GetHeadPosition(); pos;) db.GetEntityList().GetNext(pos)->SetSelected(0);
  save("empty-selection", true);
}

// Bytes that write puts through a storing archive.
template <class F>
std::vector<uint8_t> Stream(F&& write) {
  // The same store-close-read sequence as SaveObject, for any writer given as a callable.
  CMemFile file;
  {
    CArchive ar(&file, CArchive::store);
    write(ar);
    ar.Close();
  }
  std::vector<uint8_t> bytes(static_cast<size_t>(file.GetLength()));
  file.SeekToBegin();
  file.Read(bytes.data(), static_cast<UINT>(bytes.size()));
  return bytes;
}

// A drawing file as the program saves one: the thumbnail drawn from the drawing, then the
// database.
std::vector<uint8_t> DrawingFile(CDBase& db) {
  // The global database is pointed at db only while the file is written and then restored, so
  // GenBitmap and the store work on this drawing and the caller's setting is unchanged.
  CDBase* before = gGetDBase();
  gSetDBase(&db);
  std::vector<uint8_t> bytes = Stream([&](CArchive& ar) {
    CPreviewDlg preview;
    preview.GenBitmap(1);
    preview.BitmapSerialize(ar);
    db.Serialize(ar);
  });
  gSetDBase(before);
  return bytes;
}

// A clipboard payload of the drawing's entities, as Copy writes one.
std::vector<uint8_t> Payload(CDBase& db) {
  // The payload opens with the centre of the drawing's box: a box from (0, 0) to (10, 5) gives 5
  // and 2.5.
  _tagBox2D box{};
  db.GetBox(&box);
  return Stream([&](CArchive& ar) {
    ar << (box.min[0] + box.max[0]) / 2 << (box.min[1] + box.max[1]) / 2;
    // GetEntityList gives a const list and Serialize isn't const, hence the cast; storing doesn't
    // change the list.
    const_cast<CDbEntityList&>(db.GetEntityList()).Serialize(ar);
  });
}

// Real drawings for the readers of files and payloads: the sample drawing the program comes
// with, and a drawing of each entity kind.
void RealDrawings() {
  // VELMORA_SAMPLE names the sample drawing; an empty read, such as a missing file, stops the run
  // with exit code 1 rather than writing empty seeds.
  std::ifstream in(VELMORA_SAMPLE, std::ios::binary);
  const std::vector<uint8_t> sample((std::istreambuf_iterator<char>(in)), {});
  if (sample.empty()) {
    std::fprintf(stderr, "fuzz_corpus: cannot read %s\n", VELMORA_SAMPLE);
    std::exit(1);
  }
  // The sample goes byte for byte to both file readers; its payload needs it loaded first,
  // thumbnail and then database.
  Save("document", "sample.vlm", sample);
  Save("import", "sample.vlm", sample);
  {
    CDBase db;
    CMemFile file(const_cast<uint8_t*>(sample.data()), UINT(sample.size()));
    CArchive ar(&file, CArchive::load);
    CPreviewDlg preview;
    preview.BitmapSerialize(ar);
    db.Serialize(ar);
    Save("clipboard", "sample", Payload(db));
  }
  // Each kind becomes a one-entity, one-layer drawing whose notes name it, saved as a file for
  // open and import and as a clipboard payload.
  for (auto& [name, make] : EntityKinds()) {
    CDBase db;
    db.SetNotes(CString(L"one ") + CString::FromUtf8(name));
    db.InitLayer();
    db.AddTail(make());
    const std::vector<uint8_t> drawing = DrawingFile(db);
    Save("document", "kind-" + name + ".vlm", drawing);
    Save("import", "kind-" + name + ".vlm", drawing);
    Save("clipboard", "kind-" + name, Payload(db));
  }
}

// What the program's readers take: drawing files (open and import), clipboard payloads, and
// the command configuration. The lists that refer back to an object already read (an entity's
// own curve, one entity twice) are seeds too: they once freed a curve that was still in use.
void ShellInputs() {
  // A three-entity drawing: line, rectangle and a horizontal aid line; its thumbnail is written
  // without GenBitmap, unlike DrawingFile.
  const double a[2] = {0, 0}, b[2] = {10, 0}, c[2] = {10, 5};
  CDBase db;
  db.SetNotes(CString(L"seed"));
  db.InitLayer();
  db.AddTail(dbGenLine(a, b));
  db.AddTail(dbGenRect(a, c));
  db.AddTail(new CDbAidLine(3.0, CDbAidLine::HORIZONTAL, 1));
  const std::vector<uint8_t> drawing = Stream([&](CArchive& ar) {
    CPreviewDlg preview;
    preview.BitmapSerialize(ar);
    db.Serialize(ar);
  });
  Save("document", "drawing.vlm", drawing);
  Save("import", "drawing.vlm", drawing);

  // two holds the database's first and last entities, the line and the aid line; the payload's
  // centre (5, 2.5) is written by hand.
  CDbEntityList two;
  two.AddTail(db.GetEntityList().GetHead());
  two.AddTail(db.GetEntityList().GetTail());
  Save("clipboard", "two-entities", Stream([&](CArchive& ar) {
         ar << 5.0 << 2.5;
         two.Serialize(ar);
       }));
  std::unique_ptr<CDbCurve> rect(dbGenRect(a, c));
  // With ownCurve the second entry is the rectangle's own curve, an object stored inside the first
  // entry; without it, the rectangle again. Either way the archive writes the second as a
  // reference back to an object it has already stored.
  for (bool ownCurve : {true, false}) {
    auto aliased = [&](CArchive& ar) {
      ar.WriteCount(2);
      ar << static_cast<const CObject*>(rect.get());
      ar << (ownCurve ? static_cast<const CObject*>(rect->GetCurve()) : static_cast<const CObject*>(rect.get()));
    };
    const std::string name = ownCurve ? "entity-then-its-curve" : "entity-twice";
    Save("clipboard", name, Stream([&](CArchive& ar) {
           ar << 1.0 << 1.0;
           aliased(ar);
         }));
    // The import form mirrors FuzzLists' Build: thumbnail, empty notes and the stream version,
    // then the list in the place of the entity list.
    Save("import", name + ".vlm", Stream([&](CArchive& ar) {
           CPreviewDlg preview;
           preview.BitmapSerialize(ar);
           ar << CString(L"") << int(DB_STREAM_VERSION);
           aliased(ar);
         }));
  }

  RealDrawings();

  // The command configuration of a hub with every command registered, as the frame writes it.
  COrdvale hub;
  // Registration goes through the global hub and the shell's command maker, so both are set before
  // the commands are registered.
  gSetOrdvale(&hub);
  cmdSetShellCommandMaker(&shellMakeCommand);
  cmdRegisterAppCommands();
  cmdRegisterMainCommands();
  CKxTabWnd tabs;
  // The checked form, as the frame stores it, which FuzzCommandConfig reads back.
  Save("command_cfg", "Command.cfg", KxStoreCommandConfig(tabs, &hub));
  // As written before the file had its check.
  Save("command_cfg", "Command-unchecked.cfg", Stream([&](CArchive& ar) {
         tabs.Serialize(ar);
         hub.Serialize(ar);
       }));
  // Both globals are cleared before hub, a local, goes out of scope.
  cmdSetShellCommandMaker(nullptr);
  gSetOrdvale(nullptr);
}

// 4 x 3 RGBA test card: colours, a grey ramp and transparency.
std::vector<uint8_t> Card() {
  // Pixel (x, y) is (x*80, y*120, 255 - x*60) with alpha 0 in the last column; for example (2, 1)
  // gives (160, 120, 135, 255).
  std::vector<uint8_t> px;
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x)
      px.insert(px.end(), {uint8_t(x * 80), uint8_t(y * 120), uint8_t(255 - x * 60), uint8_t(x == 3 ? 0 : 255)});
  return px;
}

// One channel keeps green, two keep green and alpha, three or four take the leading RGBA bytes;
// the rows are packed tight to match a row stride of 0.
void Png(const std::string& name, uint32_t format, int channels) {
  const std::vector<uint8_t> card = Card();
  std::vector<uint8_t> px;
  for (size_t i = 0; i < card.size(); i += 4) {
    if (channels == 1) px.push_back(card[i + 1]);
    else if (channels == 2) px.insert(px.end(), {card[i + 1], card[i + 3]});
    else px.insert(px.end(), card.begin() + long(i), card.begin() + long(i) + channels);
  }
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = 4;
  image.height = 3;
  image.format = format;
  png_alloc_size_t size = 0;
  // The first call, with no buffer, only reports the size; the second writes into a buffer of that
  // size, and size then holds the length actually written.
  if (!png_image_write_to_memory(&image, nullptr, &size, 0, px.data(), 0, nullptr)) std::abort();
  std::vector<uint8_t> out(size);
  if (!png_image_write_to_memory(&image, out.data(), &size, 0, px.data(), 0, nullptr)) std::abort();
  out.resize(size);
  Save("picture", name, out);
}

// Each sample is (x*16 + y*8 + k*90) & 0xFF; at x = 2, y = 1, k = 1 that is 130. Every picture is
// encoded optimized at quality 50.
void Jpeg(const std::string& name, bool grey, bool progressive, int w, int h, bool arithmetic = false) {
  testjpeg::Options o;
  o.grey = grey;
  o.progressive = progressive;
  o.arithmetic = arithmetic;
  o.optimize = true;
  o.quality = 50;
  const int components = grey ? 1 : 3;
  Save("picture", name, testjpeg::Encode(w, h, o, [&](int y, uint8_t* row) {
         for (int x = 0; x < w; ++x)
           for (int k = 0; k < components; ++k) row[size_t(x) * components + k] = uint8_t((x * 16 + y * 8 + k * 90) & 0xFF);
       }));
}

// Little-endian: Put(b, 0x0102, 2) appends 0x02 then 0x01.
void Put(std::vector<uint8_t>& b, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) b.push_back(uint8_t(v >> (8 * i)));
}

// A bottom-up BMP of the test card at the given depth (a 2- or 16-entry grey palette at 1 and 4
// bits, bit fields at 16 bits).
void Bmp(const std::string& name, int bpp) {
  const std::vector<uint8_t> card = Card();
  const int w = 4, h = 3;
  std::vector<uint8_t> palette, masks;
  // A palette only at 8 bits or fewer, 2^bpp grey entries; at 4 bits entry 1 is 1*255/15 = 17.
  const int colours = bpp <= 8 ? 1 << bpp : 0;
  for (int i = 0; i < colours; ++i) {
    const uint8_t g = uint8_t(i * 255 / (colours - 1));
    palette.insert(palette.end(), {g, g, g, 0});
  }
  if (bpp == 16) {
    Put(masks, 0xF800, 4);
    Put(masks, 0x07E0, 4);
    Put(masks, 0x001F, 4);
  }
  // Rows are padded to whole 4-byte words: 4 pixels at 1 bit take 4 bytes, at 24 bits 12 bytes.
  const size_t stride = ((size_t(w) * bpp + 31) / 32) * 4;
  std::vector<uint8_t> pixels(stride * h, 0);
  for (int y = 0; y < h; ++y) {
    // Bottom-up: card row 0 is written as the last row of the pixel block.
    uint8_t* row = pixels.data() + stride * size_t(h - 1 - y);
    for (int x = 0; x < w; ++x) {
      const uint8_t* s = &card[size_t(y * w + x) * 4];
      if (bpp <= 8) {
        const uint32_t idx = uint32_t(s[1]) * uint32_t(colours - 1) / 255;
        const int perByte = 8 / bpp;
        // Index from green, scaled to the palette; pixels pack from the high bits, so at 4 bits x
        // = 0 shifts by 4 and x = 1 by 0.
        row[x / perByte] |= uint8_t(idx << (8 - bpp * (1 + x % perByte)));
      } else if (bpp == 16) {
        // Five, six and five bits of red, green and blue at the positions of the masks above,
        // stored low byte first.
        const uint32_t v = uint32_t(s[0] >> 3) << 11 | uint32_t(s[1] >> 2) << 5 | uint32_t(s[2] >> 3);
        row[x * 2] = uint8_t(v);
        row[x * 2 + 1] = uint8_t(v >> 8);
      } else {
        // At 24 and 32 bits the bytes go blue, green, red, then alpha as the fourth byte.
        for (int k = 0; k < bpp / 8; ++k) row[x * (bpp / 8) + k] = k < 3 ? s[2 - k] : s[3];
      }
    }
  }
  // The pixels start after the 14-byte file header, the 40-byte info header, the masks and the
  // palette: 54 + 64 = 118 at 4 bits.
  const uint32_t offset = uint32_t(14 + 40 + masks.size() + palette.size());
  std::vector<uint8_t> b = {'B', 'M'};
  Put(b, offset + uint32_t(pixels.size()), 4);
  Put(b, 0, 4);
  Put(b, offset, 4);
  Put(b, 40, 4);
  Put(b, w, 4);
  Put(b, h, 4);
  Put(b, 1, 2);
  Put(b, uint32_t(bpp), 2);
  // Compression field: 3 with the bit masks at 16 bits, 0 at every other depth.
  Put(b, bpp == 16 ? 3 : 0, 4);
  Put(b, uint32_t(pixels.size()), 4);
  Put(b, 2835, 4);
  Put(b, 2835, 4);
  Put(b, uint32_t(colours), 4);
  Put(b, 0, 4);
  b.insert(b.end(), masks.begin(), masks.end());
  b.insert(b.end(), palette.begin(), palette.end());
  b.insert(b.end(), pixels.begin(), pixels.end());
  Save("picture", name, b);
}

// Four PNG formats, four JPEG kinds, and BMPs at six depths.
void Pictures() {
  Png("rgba.png", PNG_FORMAT_RGBA, 4);
  Png("rgb.png", PNG_FORMAT_RGB, 3);
  Png("grey.png", PNG_FORMAT_GRAY, 1);
  Png("grey-alpha.png", PNG_FORMAT_GA, 2);
  Jpeg("colour.jpg", false, false, 24, 16);
  Jpeg("grey.jpg", true, false, 16, 8);
  Jpeg("progressive.jpg", false, true, 24, 16);
  Jpeg("arithmetic.jpg", false, false, 24, 16, true);
  for (int bpp : {1, 4, 8, 16, 24, 32}) Bmp("depth" + std::to_string(bpp) + ".bmp", bpp);
}

// Text written through the text classes themselves into a scratch file.
template <class File>
void Text(const std::string& name, UINT flags, const std::vector<const wchar_t*>& pieces) {
  // Written through the class itself, read back raw into the text target, then deleted; a failed
  // open aborts rather than leaving a seed out.
  const fs::path tmp = gRoot / ".scratch";
  fs::remove(tmp);
  {
    File file;
    if (!file.Open(CString::FromUtf8(tmp.string()), CFile::modeCreate | CFile::modeWrite | flags)) std::abort();
    for (const wchar_t* s : pieces) file.WriteString(s);
    file.Close();
  }
  std::ifstream in(tmp, std::ios::binary);
  Save("text", name, std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {}));
  fs::remove(tmp);
}

void Texts() {
  const std::wstring longLine(300, L'x');
  // The same CStdioFile class gives text-mode and binary-mode files, and CStdioFileEx the marked
  // and the text-mode forms, so each reader path has a seed.
  Text<CStdioFile>("ansi-lf.txt", CFile::typeText, {L"G0 X0 Y0\n", L"G1 X10.5 Y-2\n", L"\n", L"M30"});
  Text<CStdioFile>("ansi-crlf.txt", CFile::typeText, {L"first\r\n", L"second\r\n", L"\r\n"});
  Text<CStdioFile>("ansi-long.txt", CFile::typeText, {longLine.c_str(), L"\nend\n"});
  Text<CStdioFile>("utf16-nomark.txt", CFile::typeBinary, {L"plain\r\n", L"w\u00e4de\n"});
  Text<CStdioFileEx>("utf16-mark.txt", CStdioFileEx::modeWriteUnicode,
                     {L"Werkzeug \u00d8 6\r\n", L"\u65e5\u672c\n", L"\U0001F527 last"});
  Text<CStdioFileEx>("ansi-latin.txt", CFile::typeText, {L"caf\u00e9\r\n", L"na\u00efve\n"});
}

// Shapes for the list loader (FuzzLists.cpp) in each of its places: real entries, a long run
// of nulls, a mix with a reference back and a wrong class, and a count far past the bytes.
void ListShapes() {
  // Listed in the order of FuzzLists' Where values, so index 0 is its entity list and 7 its
  // import.
  const char* places[] = {"entities", "layers", "curvelist", "pathunits", "composite", "composite3d", "clipboard",
                          "import"};
  // The bytes FuzzLists' Input reads: where, flags, a 32-bit claimed count, a 16-bit repeat and
  // the pattern's length less one, each little-endian, then the pattern.
  auto shape = [](int where, int flags, uint32_t claimed, uint32_t repeat, const std::vector<uint8_t>& pattern) {
    std::vector<uint8_t> b = {uint8_t(where), uint8_t(flags)};
    Put(b, claimed, 4);
    Put(b, repeat, 2);
    b.push_back(uint8_t(pattern.size() - 1));
    b.insert(b.end(), pattern.begin(), pattern.end());
    return b;
  };
  for (int where = 0; where < 8; ++where) {
    const std::string place = places[where];
    // Flags 3 write the real entry count and the database tail; pattern bytes 0 to 3 are null,
    // real, back-reference and wrong class. count-past instead uses flags 2, so four nulls sit
    // under a claimed 0x7FFFFFFF.
    Save("lists", place + "-real", shape(where, 3, 0, 3, {1}));
    Save("lists", place + "-nulls", shape(where, 3, 0, 20000, {0}));
    Save("lists", place + "-mixed", shape(where, 3, 0, 2, {1, 0, 2, 3}));
    Save("lists", place + "-count-past", shape(where, 2, 0x7FFFFFFF, 4, {0}));
  }
}

// Outlines for the geometry targets (the encoding in FuzzOutlines.h): vertices in units of the
// scale, each with the bulge of the section leaving it; the last vertex of an outline closes it.
struct SeedVertex {
  double x, y, bulge;
  bool last;
};

std::vector<uint8_t> OutlineBytes(int scaleCode, int distance, int flags, const std::vector<SeedVertex>& vs) {
  std::vector<uint8_t> b = {uint8_t(scaleCode), uint8_t(distance), uint8_t(flags)};
  for (const SeedVertex& v : vs) {
    b.push_back(uint8_t((v.bulge != 0 ? 0x20 : 0) | (v.last ? 3 : 0)));
    // Signed 16 bits at 1024 per unit keep coordinates within about ±32 units; every shape here
    // stays inside that.
    Put(b, uint32_t(uint16_t(int16_t(std::lround(v.x * 1024)))), 2);
    Put(b, uint32_t(uint16_t(int16_t(std::lround(v.y * 1024)))), 2);
    if (v.bulge != 0) b.push_back(uint8_t(int8_t(std::lround(v.bulge * 64))));
  }
  return b;
}

void Outlines() {
  const double q = std::tan(std::numbers::pi / 8);  // the bulge of a quarter turn
  // Scale code 6 is 1 unit; 7 is 10 units (the bitten box is 12 x 8 of those).
  const std::vector<SeedVertex> square = {{0, 0, 0, false}, {10, 0, 0, false}, {10, 10, 0, false}, {0, 10, 0, true}};
  // A 12 x 8 box with three bites of bulge -1 along the bottom and top, and corners rounded by a
  // quarter-turn bulge.
  const std::vector<SeedVertex> box = {
      {0.8, 0, 0, false},  {2.4, 0, -1, false}, {3.6, 0, 0, false},  {5.4, 0, -1, false},
      {6.6, 0, 0, false},  {8.4, 0, -1, false}, {9.6, 0, 0, false},  {11.2, 0, q, false},
      {12, 0.8, 0, false}, {12, 7.2, q, false}, {11.2, 8, 0, false}, {9.6, 8, -1, false},
      {8.4, 8, 0, false},  {6.6, 8, -1, false}, {5.4, 8, 0, false},  {3.6, 8, -1, false},
      {2.4, 8, 0, false},  {0.8, 8, q, false},  {0, 7.2, 0, false},  {0, 0.8, q, true}};
  // Visiting the corners in this order makes two of its edges cross.
  const std::vector<SeedVertex> bowtie = {{0, 0, 0, false}, {10, 10, 0, false}, {10, 0, 0, false}, {0, 10, 0, true}};
  std::vector<SeedVertex> pentagram;
  for (int i = 0; i < 5; ++i) {
    // Steps of 4π/5 visit every second point of a pentagon, so the outline crosses itself; odd
    // vertices get bulge 0.2.
    const double a = std::numbers::pi / 2 + 4 * std::numbers::pi * i / 5;
    pentagram.push_back({10 * std::cos(a), 10 * std::sin(a), i % 2 ? 0.2 : 0.0, i == 4});
  }
  // The square's own last vertex closes the first outline, and a copy shifted by (5, 5)
  // overlapping it follows.
  std::vector<SeedVertex> twoSquares = square;
  twoSquares.back().last = true;
  for (const SeedVertex& v : square) twoSquares.push_back({v.x + 5, v.y + 5, 0, v.last});
  std::vector<SeedVertex> lobes;  // a glyph-like outline of 12 sections
  for (int i = 0; i < 12; ++i) {
    // The radius runs from 3.5 to 6.5 with three lobes; even sections bulge 0.35 when i % 4 is 0
    // and -0.25 otherwise, odd ones are straight.
    const double a = 2 * std::numbers::pi * i / 12, r = 5 + 1.5 * std::cos(3 * a);
    lobes.push_back({r * std::cos(a), r * std::sin(a), i % 2 ? 0.0 : (i % 4 ? -0.25 : 0.35), i == 11});
  }
  const struct {
    const char* name;
    int scale, distance;
    const std::vector<SeedVertex>* vs;
  } shapes[] = {{"square", 6, 7, &square},          {"bitten-box", 7, 1, &box},
                {"bowtie", 6, 3, &bowtie},          {"pentagram", 6, 7, &pentagram},
                {"two-squares", 6, 7, &twoSquares}, {"glyph", 6, 1, &lobes},
                {"tiny-square", 0, 7, &square},     {"huge-bowtie", 12, 7, &bowtie}};
  // Each shape is written for every geometry target, the flags byte varying as the seed names
  // show.
  for (const auto& s : shapes) {
    Save("loop_offset", std::string(s.name) + "-in", OutlineBytes(s.scale, s.distance, 0, *s.vs));
    Save("loop_offset", std::string(s.name) + "-out", OutlineBytes(s.scale, s.distance, 1, *s.vs));
    Save("ge_loop_offset", std::string(s.name) + "-round", OutlineBytes(s.scale, s.distance, 1, *s.vs));
    Save("ge_loop_offset", std::string(s.name) + "-cut-right", OutlineBytes(s.scale, s.distance, 6, *s.vs));
    Save("chain_region", s.name, OutlineBytes(s.scale, s.distance, 0, *s.vs));
    Save("gpc_clip", s.name, OutlineBytes(s.scale, s.distance, 1, *s.vs));
  }
}

}  // namespace

int main(int argc, char** argv) {
  // Any other argument count prints the usage and returns 2 without writing.
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
    return 2;
  }
  gRoot = argv[1];
  // Defaults are restored before any object is built, so every run starts from the same settings.
  gRestoreVurodeDefaults();
  Archives();
  Databases();
  ShellInputs();
  Pictures();
  Texts();
  ListShapes();
  Outlines();
  return 0;
}
