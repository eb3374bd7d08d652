// The hub's snap query per pointer move over large drawings: every snap kind switched on, the
// pointer at entity ends across the drawing. At a fixed density the time stays flat from 1,000
// to 100,000 entities (the box index finds the neighbourhood); at a fixed size it grows with
// the entities that crowd around the pointer. Also the index's upkeep when one entity is added
// and taken out again.
//
// Then a whole pointer move in the OpenGL view over 100,000 entities, as the view handles one:
// the Line command running with its first point given, the move through the hub (snap query,
// marker, rubber band), the coordinate readout formatted, and the frame drawn into a 1400 x 900
// target and finished. SnapMoveToOverlayFrame is what a move costs: the frame puts the scene
// kept from the last whole frame back and draws the overlays over it; SnapMoveToWholeFrame draws
// the drawing again on each move, for comparison.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "db/DBase.h"
#include "db/DbCurve.h"
#include "geometry/shapes2d/GeCircle.h"
#include "platform/vurode/Accessors.h"
#include "platform/vurode/KXGlobal.h"
#include "platform/vurode/ViewState.h"
#include "velmora/ordvale/SnapFinder.h"

#include "platform/vurode/OpenGLDC.h"
#include "platform/vurode/Units.h"
#include "support/GLContext.h"
#include "velmora/commandlib/DrawCmds.h"
#include "velmora/ordvale/GLView.h"
#include "velmora/ordvale/Ordvale.h"

#include <cstdio>
#include <memory>

namespace {

// A drawing of n lines (8 mm long, any direction) and circles (radius 2 to 6 mm) strewn over a
// square holding `perCm2` entities per square centimetre, shown at 0.1 mm a pixel, so that the
// 5 pixel pick radius is half a millimetre.
struct Drawing {
  CDBase db;
  CKXGlobal settings;
  CVurode view;
  std::vector<Position> pointers;

  Drawing(int n, double perCm2) {
    view.SetViewRect(CRect(0, 0, 1400, 900));
    view.SetScale(0.1);
    gSetVurode(&view);
    gSetKXGlobal(&settings);
    settings.SetPickRad(5);
    settings.SetSnapFlag(0xDFF);
    const double side = std::sqrt(n / perCm2) * 10.0;
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> at(0, side), turn(0, 6.283185307179586), radius(2, 6);
    for (int i = 0; i < n; ++i) {
      const double x = at(rng), y = at(rng);
      if (i % 4 == 3) {
        const double c[2] = {x, y};
        db.AddTail(new CDbCurve(new CGeCircle(c, radius(rng), 1)));
      } else {
        const double a = turn(rng), p[2] = {x, y}, q[2] = {x + 8 * std::cos(a), y + 8 * std::sin(a)};
        db.AddTail(dbGenLine(p, q));
        // Pointers a pixel or two off some of the ends.
        if (pointers.size() < 256 && i % 97 == 0) pointers.emplace_back(q[0] + 0.13, q[1] - 0.17);
      }
    }
    view.SetOrigin(side / 2, side / 2);
  }
  ~Drawing() {
    gSetVurode(nullptr);
    gSetKXGlobal(nullptr);
  }
};

void Query(benchmark::State& state, int n, double perCm2) {
  Drawing d(n, perCm2);
  CSnapFinder finder;
  size_t i = 0, found = 0;
  const double ref[2] = {0, 0};
  for (auto _ : state) {
    CSnapHit hit;
    finder.Find(&d.db, &d.view, &d.settings, d.pointers[i++ % d.pointers.size()], ref, hit);
    found += hit.found ? 1 : 0;
    benchmark::DoNotOptimize(hit);
  }
  state.counters["snapped"] = benchmark::Counter(double(found) / double(state.iterations()));
}

// Same density, growing drawing.
void SnapQueryBySize(benchmark::State& state) { Query(state, int(state.range(0)), 5.0); }
BENCHMARK(SnapQueryBySize)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// 100,000 entities, crowding around the pointer (entities per square centimetre).
void SnapQueryByDensity(benchmark::State& state) { Query(state, 100000, double(state.range(0))); }
BENCHMARK(SnapQueryByDensity)->Arg(1)->Arg(5)->Arg(50)->Arg(500)->Unit(benchmark::kMicrosecond);

// The index kept up to date: one entity added and taken out of a drawing of 100,000.
void IndexUpkeep(benchmark::State& state) {
  Drawing d(100000, 5.0);
  const double p[2] = {10, 10}, q[2] = {18, 12};
  CDbEntity* e = dbGenLine(p, q);
  for (auto _ : state) {
    d.db.AddTail(e);
    d.db.Remove(e);
  }
  delete e;
}
BENCHMARK(IndexUpkeep)->Unit(benchmark::kMicrosecond);

}  // namespace

namespace {

// The program's view as far as a frame goes: the drawing kept as the scene, then the hub's
// overlays (the command's band, the snap marker) over it.
class OverlayView : public CGLView {
 public:
  explicit OverlayView(CDBase& db) : m_db(db) {}
  void DrawGL(COpenGLDC* dc, int mode) override {
    m_db.DrawAll(dc, mode);
    dc->KeepScene();
    DrawOverlayGL(dc, mode);
  }
  void DrawOverlayGL(COpenGLDC* dc, int mode) override {
    if (COrdvale* hub = gGetOrdvale()) hub->OnDraw(dc, mode);
  }
  using CGLView::OnDraw;

 private:
  CDBase& m_db;
};

void MoveToFrame(benchmark::State& state, bool wholeFrame) {
  constexpr int kWidth = 1400, kHeight = 900;
  auto gl = GLContext::Create(kWidth, kHeight);
  if (!gl.context) {
    state.SkipWithError(gl.message.c_str());
    return;
  }
  Drawing d(100000, 5.0);
  COpenGLDC dc;
  dc.InitGL();
  dc.SetBkColor(RGB(255, 255, 255));
  dc.SetScreenSize(kWidth, kHeight);
  gSetOpenGLDC(&dc);
  // The plan view of the view state, as the program's GL view looks at it.
  double lo[2], hi[2];
  d.view.ScreentoWorld2D(0, kHeight, lo);
  d.view.ScreentoWorld2D(kWidth, 0, hi);
  GCamera& cam = dc.GetCamera();
  const double ref[3] = {(lo[0] + hi[0]) / 2, (lo[1] + hi[1]) / 2, 0.0};
  const double eye[3] = {ref[0], ref[1], 1000.0}, up[3] = {0.0, 1.0, 0.0};
  cam.set_view(eye, ref, up);
  cam.set_view_rect(hi[0] - lo[0], hi[1] - lo[1]);
  cam.set_depth(1.0, 2000.0);
  {
    OverlayView view(d.db);
    gSetView(&view);
    gSetDBase(&d.db);
    auto hub = std::make_unique<COrdvale>();
    gSetOrdvale(hub.get());
    auto* line = new CGenLineCmd(0, L"Line");
    line->SetID(32774);
    hub->RegAppCmd(line);
    hub->RunAppCmd(line, 0);
    // The first point given, near the middle: the band runs from it to the pointer.
    Position first = d.pointers[0];
    first.sx = kWidth / 2, first.sy = kHeight / 2;
    hub->OnLButtonDown(0, first);
    view.RequestRedraw();
    view.OnDraw(nullptr);  // the whole frame the moves start from
    size_t i = 0, scenes = 0;
    char readout[64];
    for (auto _ : state) {
      Position pos = d.pointers[i++ % d.pointers.size()];
      const CPoint px = d.view.WorldtoScreen(pos.x, pos.y);
      pos.sx = px.x, pos.sy = px.y;
      hub->OnMouseMove(0, pos);
      const Position& shown = hub->GetCursorPos();
      std::snprintf(readout, sizeof readout, "(%0.3f, %0.3f) mm", MM2CUR(shown.x), MM2CUR(shown.y));
      benchmark::DoNotOptimize(readout);
      if (wholeFrame) view.RequestRedraw();
      view.OnDraw(nullptr);
      scenes += view.LastFrameDrewScene() ? 1 : 0;
    }
    state.counters["scenes"] = benchmark::Counter(double(scenes) / double(state.iterations()));
    state.counters["marked"] = hub->GetSnapMark().found ? 1 : 0;
    hub.reset();
    gSetOrdvale(nullptr);
    gSetView(nullptr);
    gSetDBase(nullptr);
  }
  gSetOpenGLDC(nullptr);
}

void SnapMoveToOverlayFrame(benchmark::State& state) { MoveToFrame(state, false); }
BENCHMARK(SnapMoveToOverlayFrame)->Unit(benchmark::kMillisecond)->UseRealTime();
void SnapMoveToWholeFrame(benchmark::State& state) { MoveToFrame(state, true); }
BENCHMARK(SnapMoveToWholeFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
