// Raster surface paths over a generated relief of about 15,000 triangles (86 x 86 cells): the
// whole call (tool-centre model given), one-way and zig-zag, for a ball and a flat cutter; and
// the section envelope of one raster line on its own; the model's z-sections at every 0.5 from
// the top down, as layer contours take them; Z-level contour paths with 0.5 steps, and the
// layer extraction of one level on its own. Over a scanned terrain of about 13,000 triangles
// with overlapping tiles, holes, a ragged outline, flipped and duplicate triangles: the whole
// Z-level and raster runs, and the last check of their moves against the exact drop-cutter on
// its own (over the relief too), to see its share of a run. Over blocks standing on a plate, their
// walls from 5 to 80 high: the cost of a level near the floor, which should not grow with the
// walls above it.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <random>
#include <utility>
#include <vector>

#include "db/DbPathGroup.h"
#include "millvane/loops/PathCombine.h"
#include "millvane/loops/PathEntity.h"
#include "millvane/paths/MillCenter.h"
#include "millvane/paths/PathGroup.h"
#include "millvane/paths/ProtectNet.h"
#include "millvane/surfpaths/CreSrfContourPath.h"
#include "millvane/surfpaths/CreSrfParallelPath.h"
#include "millvane/surfpaths/SectionProfile.h"
#include "millvane/surfpaths/SurfPathGuard.h"
#include "bench/GrowthExponent.h"
#include "platform/gorsey/ParamSrf.h"
#include "tests/support/MeshOracle.h"
#include "tests/support/millvane/DefectMeshes.h"

namespace {

// A terrain of a few overlapping bumps on a gentle wave, like a scanned relief.
std::unique_ptr<CGeMesh> Relief() {
  return oracle::HeightField(-40, -40, 40, 40, 86, 86, [](double x, double y) {
    return 3 * std::sin(x / 7) * std::cos(y / 9) + 4 * std::exp(-((x - 10) * (x - 10) + y * y) / 60) +
           2 * std::exp(-((x + 15) * (x + 15) + (y - 12) * (y - 12)) / 30);
  });
}

struct Fixture {
  std::unique_ptr<CGeMesh> mesh = Relief();
  CTypedPtrList<CObList, CGeMesh*> list;
  std::unique_ptr<CTool> tool;
  std::unique_ptr<CMillCenter> model;
  explicit Fixture(bool ball) {
    list.AddTail(mesh.get());
    if (ball) tool = std::make_unique<CTBall>(6.0);
    else tool = std::make_unique<CTCylindrical>(6.0);
    model.reset(CreateMillCentre(&list, tool.get(), 0.0, 0, 0.1));
  }
};

// Contour finishing: levels stepDown apart from top down by depth, climb, linked by arcs.
CParamSrfFinish ContourFinish(double top, double depth, double stepDown) {
  CParamSrfFinish f;
  f.m_dTopHeight = top;
  f.m_dCutDepth = depth;
  f.Contour() = SrfContourBlock{};
  f.Contour().stepDown = stepDown;
  f.Contour().climb = 1;
  f.Contour().linkType = kLinkStraight;
  f.Contour().linkParam = 1.0;
  return f;
}

void RasterPath(benchmark::State& state) {
  static Fixture ball(true), flat(false);
  Fixture& f = state.range(0) ? flat : ball;
  CParamSrfFinish finish;
  finish.m_dTopHeight = 20;
  finish.m_dCutDepth = 30;
  finish.Parallel() = SrfParallelBlock{};
  finish.Parallel().options = 1;
  finish.Parallel().optByte = static_cast<uint8_t>(state.range(1));
  finish.Parallel().step = 0.5;
  size_t units = 0, lines = 0;
  SrfGuardCount guard;
  for (auto _ : state) {
    CCreSrfParallelPath gen;
    std::unique_ptr<CDbPathGroup> db(gen.CreateParallelPath(f.model.get(), nullptr, finish));
    units = db ? static_cast<size_t>(db->m_UnitList.GetCount()) : 0;
    lines = gen.lines.size();
    guard = gen.guard;
    benchmark::DoNotOptimize(db.get());
  }
  state.counters["units"] = static_cast<double>(units);
  state.counters["corrections"] = guard.corrections;
  state.counters["checked"] = static_cast<double>(guard.samples);
  state.counters["lines/s"] =
      benchmark::Counter(static_cast<double>(lines), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(RasterPath)->ArgsProduct({{0, 1}, {0, 1}})->ArgNames({"flat", "zigzag"})->Unit(benchmark::kMillisecond);

void SectionEnvelope(benchmark::State& state) {
  std::mt19937 rng(5);
  std::uniform_real_distribution<double> u(0, 100), len(0.1, 2), v(-5, 5);
  std::vector<SectSeg> segs;
  for (int i = 0; i < state.range(0); ++i) {
    const double a = u(rng), b = a + len(rng);
    segs.push_back({a, v(rng), b, v(rng)});
  }
  for (auto _ : state) {
    std::vector<SectSeg> work = segs;
    SplitCrossingSegments(work);
    CSectionProfile prof;
    prof.Build(work);
    std::vector<PtCurve> curves;
    prof.ToCurves(-10, 0, 0, curves);
    benchmark::DoNotOptimize(curves.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(SectionEnvelope)->Arg(1000)->Arg(10000);

void ZSectionLayers(benchmark::State& state) {
  static Fixture ball(true);
  CMillCenter& m = *ball.model;
  CProtectNet net;
  if (net.Create(0.5, 3.0, m.box) != 1) {
    state.SkipWithError("no net");
    return;
  }
  size_t layers = 0, segments = 0;
  for (auto _ : state) {
    layers = segments = 0;
    for (double z = m.box[5]; z > m.box[2]; z -= 0.5, ++layers) {
      CIntLineSet set(z);
      m.GenSameZLineSet(net, set);
      segments += static_cast<size_t>(set.count);
    }
  }
  state.counters["segments"] = static_cast<double>(segments);
  state.counters["layers/s"] =
      benchmark::Counter(static_cast<double>(layers), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(ZSectionLayers)->Unit(benchmark::kMillisecond);

void ContourPath(benchmark::State& state) {
  static Fixture ball(true), flat(false);
  Fixture& f = state.range(0) ? flat : ball;
  CParamSrfFinish finish = ContourFinish(10, 20, 0.5);
  size_t units = 0, layers = 0;
  for (auto _ : state) {
    CCreSrfContourPath gen;
    std::unique_ptr<CDbPathGroup> db(gen.CreateContourPath(f.model.get(), nullptr, finish));
    units = db ? static_cast<size_t>(db->m_UnitList.GetCount()) : 0;
    layers = gen.layers.size();
    benchmark::DoNotOptimize(db.get());
  }
  state.counters["units"] = static_cast<double>(units);
  state.counters["layers/s"] =
      benchmark::Counter(static_cast<double>(layers), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(ContourPath)->Arg(0)->Arg(1)->ArgName("flat")->Unit(benchmark::kMillisecond);

// One level's contours (borders, cell records, assignment, envelopes, joining) on a net and
// section prepared once.
void LayerContour(benchmark::State& state) {
  static Fixture ball(true);
  CCreSrfContourPath gen;
  CParamSrfFinish finish;
  finish.m_dTopHeight = 10;
  finish.m_dCutDepth = 20;
  finish.Contour() = SrfContourBlock{};
  finish.Contour().stepDown = 5;
  std::unique_ptr<CDbPathGroup> db(gen.CreateContourPath(ball.model.get(), nullptr, finish));
  size_t curves = 0;
  for (auto _ : state) {
    CIntCurveSet set;
    set.level = 1.0;
    gen.GenOneLayerLoop(&set, 0.01);
    curves = static_cast<size_t>(set.count);
    benchmark::DoNotOptimize(set.head);
  }
  state.counters["curves"] = static_cast<double>(curves);
}
BENCHMARK(LayerContour)->Unit(benchmark::kMillisecond);

// One finishing run over a model: contour levels stepDown apart (climb, linked by arcs) or a
// zig-zag 0.5 apart, from top down by depth; count takes the run's own check.
CDbPathGroup* FinishRun(CMillCenter* model, bool contour, double top, double depth, double stepDown,
                        SrfGuardCount& count) {
  if (contour) {
    CParamSrfFinish f = ContourFinish(top, depth, stepDown);
    CCreSrfContourPath gen;
    CDbPathGroup* db = gen.CreateContourPath(model, nullptr, f);
    count = gen.guard;
    return db;
  }
  CParamSrfFinish f;
  f.m_dTopHeight = top;
  f.m_dCutDepth = depth;
  f.Parallel() = SrfParallelBlock{};
  f.Parallel().options = 1;
  f.Parallel().optByte = 1;
  f.Parallel().step = 0.5;
  CCreSrfParallelPath gen;
  CDbPathGroup* db = gen.CreateParallelPath(model, nullptr, f);
  count = gen.guard;
  return db;
}

// The scanned terrain 80 x 80 on 86 x 86 cells with every defect of the test kit, under a ball
// of 6; one run of either kind made once, for the check to be timed on its moves.
struct ScanFixture {
  std::unique_ptr<CGeMesh> mesh;
  CTypedPtrList<CObList, CGeMesh*> list;
  CTBall ball{6.0};
  std::unique_ptr<CMillCenter> model;
  ScanFixture() {
    mesh = defect::LargeTerrainScan();
    list.AddTail(mesh.get());
    model.reset(CreateMillCentre(&list, &ball, 0.0, 0, 0.1));
  }
  CDbPathGroup* Run(bool contour, SrfGuardCount& count) {
    return FinishRun(model.get(), contour, model->box[5] + 1, model->box[5] - model->box[2] + 1,
                     1.37, count);
  }
};

ScanFixture& Scan() {
  static ScanFixture f;
  return f;
}

// A whole run over the scan, the last check included.
void ScanRun(benchmark::State& state) {
  ScanFixture& f = Scan();
  SrfGuardCount count;
  for (auto _ : state) {
    std::unique_ptr<CDbPathGroup> db(f.Run(state.range(0) != 0, count));
    benchmark::DoNotOptimize(db.get());
  }
  state.counters["corrections"] = count.corrections;
  state.counters["checked"] = static_cast<double>(count.samples);
}
BENCHMARK(ScanRun)->Arg(1)->Arg(0)->ArgName("contour")->Unit(benchmark::kMillisecond);

// The moves of a run as polylines through the points of its curves (arcs within 0.001), in a
// group of their own for the check to run on again.
std::unique_ptr<CPathGroup> MovesOf(const CDbPathGroup& db) {
  auto group = std::make_unique<CPathGroup>(302);
  for (const auto& p : defect::Paths(db)) {
    if (p.size() < 2) continue;
    std::vector<std::array<double, 3>> pts;
    for (const auto& q : p) pts.push_back({q.x, q.y, q.z});
    auto* pl = new CPathPLine3D;
    pl->SetPoints(static_cast<int>(pts.size()) - 1,
                  reinterpret_cast<const double(*)[3]>(pts.data()));
    auto* c = new CPathCombine(8);
    c->AddTail(pl);
    group->AppendChains(c, 0.0);
  }
  return group;
}

// The last check alone on the moves of a run (made once): what it adds to the runs above. Over
// the relief (ball of 6, the contour and zig-zag runs above) and over the scan.
void CheckMoves(benchmark::State& state) {
  const bool scan = state.range(0) != 0, contour = state.range(1) != 0;
  CMillCenter* model = nullptr;
  std::unique_ptr<CDbPathGroup> db;
  SrfGuardCount runCount;
  if (scan) {
    model = Scan().model.get();
    db.reset(Scan().Run(contour, runCount));
  } else {
    static Fixture ball(true);
    model = ball.model.get();
    db.reset(FinishRun(model, contour, contour ? 10 : 20, contour ? 20 : 30, 0.5, runCount));
  }
  if (!db) {
    state.SkipWithError("no run");
    return;
  }
  SrfGuardCount count;
  for (auto _ : state) {
    state.PauseTiming();
    std::unique_ptr<CPathGroup> group = MovesOf(*db);
    count = SrfGuardCount{};
    state.ResumeTiming();
    SrfGuardGroup(model, *group, kSrfRunTol, count);
  }
  state.counters["corrections"] = count.corrections;
  state.counters["checked"] = static_cast<double>(count.samples);
}
BENCHMARK(CheckMoves)
    ->ArgsProduct({{0, 1}, {1, 0}})
    ->ArgNames({"scan", "contour"})
    ->Unit(benchmark::kMillisecond);

// A plate 60 x 60 on cells of 1 with a gentle wave, and two blocks standing on it, each with a
// notch cut into one side: walls h high, some upright (a node line repeated) and some leaning
// (two lines 0.05 apart, a steep step whose corners the model keeps as points every 0.05 up
// them).
std::unique_ptr<CGeMesh> WalledBlocks(double h) {
  // Wall lines: position and gap (0 for an upright wall).
  const std::vector<std::pair<double, double>> wx = {{-22, 0.05}, {-8, 0.0}, {6, 0.0}, {12, 0.05}, {24, 0.05}};
  const std::vector<std::pair<double, double>> wy = {{-20, 0.05}, {-4, 0.0}, {4, 0.05}, {18, 0.0}};
  defect::Grid g;
  std::vector<int> sx, sy;
  defect::WallAxis(-30, 30, 60, wx, g.xs, sx);
  defect::WallAxis(-30, 30, 60, wy, g.ys, sy);
  const std::vector<double> xs = g.xs, ys = g.ys;
  g.z = [=](int i, int j) {
    // The side decides which way a wall line's nodes fall.
    const double x = xs[i] + 1e-6 * sx[i], y = ys[j] + 1e-6 * sy[j];
    const double wave = 0.3 * std::sin(x / 5) * std::cos(y / 7);
    const bool a = x > -22 && x < -8 && y > -20 && y < 18 && !(x > -12 && y > -4 && y < 4);
    const bool b = x > 6 && x < 24 && y > -20 && y < 18 && !(x < 12 && y > -4 && y < 4);
    return wave + (a ? h : b ? 0.7 * h : 0.0);
  };
  return defect::GridMesh(g, [](int, int) { return true; });
}

// Z-level under a ball of 6 over the walled blocks, four levels 1 apart from 4.5 above the floor
// down: the same contours whatever the walls' height. Reports the time of a level and, against
// the previous height, the exponent of its growth with the height.
void ZLevelTallWalls(benchmark::State& state) {
  const double h = static_cast<double>(state.range(0));
  auto mesh = WalledBlocks(h);
  CTypedPtrList<CObList, CGeMesh*> list;
  list.AddTail(mesh.get());
  CTBall ball(6.0);
  std::unique_ptr<CMillCenter> model(CreateMillCentre(&list, &ball, 0.0, 0, 0.1));
  CParamSrfFinish f = ContourFinish(4.5, 4.0, 1.0);
  size_t levels = 0, units = 0;
  growth::Timed(state, "tall walls", h, [&] {
    CCreSrfContourPath gen;
    std::unique_ptr<CDbPathGroup> db(gen.CreateContourPath(model.get(), nullptr, f));
    levels = gen.layers.size();
    units = db ? static_cast<size_t>(db->m_UnitList.GetCount()) : 0;
  });
  state.counters["levels"] = static_cast<double>(levels);
  state.counters["units"] = static_cast<double>(units);
  state.counters["ms_per_level"] = levels ? 1e3 * state.counters["seconds"] / static_cast<double>(levels) : 0.0;
  state.counters["steep_points"] = static_cast<double>(model->extraPts.size());
}
BENCHMARK(ZLevelTallWalls)->Arg(5)->Arg(10)->Arg(20)->Arg(40)->Arg(80)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
