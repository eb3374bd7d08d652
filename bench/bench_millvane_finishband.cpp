// How well the finishing runs keep to their band, as figures, against the exact drop-cutter over
// the meshes' own triangles. Raster: the passes' height above the surface along every move
// (median, 99th percentile, max; along the line at walls) and the deepest gouge. Z-level, on the
// run's own levels and on levels halfway between them (each set taken top down as a run takes
// its levels): every contour sampled every 0.05, its distance from where the drop height crosses
// the level (the smaller of the vertical and the sideways distance; worst, 99th percentile,
// samples beyond 0.02), the regions of open ground its cover holds (more than 0.01 under the
// level, over 0.01 in area, no contour within 0.02; found on a 0.05 grid), and the deepest gouge
// of the run's moves. Meshes: the scanned terrain of the tests (40 x 40) and of the benchmarks
// (80 x 80), the walled plate at scale 1 and grown five times, and a noisy terrain of sines (60
// x 60); ball, smaller ball and flat cutter each. The runs are timed; the checks are not. A case
// takes seconds to minutes: pick cases with --benchmark_filter.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "db/DbPathGroup.h"
#include "millvane/paths/MillCenter.h"
#include "millvane/paths/PathGroup.h"
#include "millvane/surfpaths/CreSrfContourPath.h"
#include "millvane/surfpaths/CreSrfParallelPath.h"
#include "platform/gorsey/ParamSrf.h"
#include "tests/support/MeshOracle.h"
#include "tests/support/millvane/DefectMeshes.h"

namespace {

std::unique_ptr<CGeMesh> Grown(std::unique_ptr<CGeMesh> m, double s) {
  for (auto& v : m->vertices) v.x *= s, v.y *= s, v.z *= s;
  m->CalcBox();
  return m;
}

// Sines of three wavelengths with every node jittered by up to 0.3: steep noisy slopes at the
// cell size over 60 x 60 on 120 x 120 cells.
std::unique_ptr<CGeMesh> NoisySines() {
  return oracle::HeightField(0, 0, 60, 60, 120, 120, [](double x, double y) {
    return 2 * std::sin(x / 4) * std::cos(y / 5) + 1.2 * std::sin((x + y) / 2.5) + 0.5 * std::cos(x / 9 - y / 13) +
           0.3 * defect::Noise(3, std::lround(2 * x), std::lround(2 * y));
  });
}

struct MeshCase {
  const char* name;
  std::unique_ptr<CGeMesh> (*make)();
  double dia[3];  // ball, smaller ball, flat
  double zStep, rasterStep;
};

const MeshCase kMeshes[] = {
    {"terrain40", defect::TerrainScan, {6, 3, 6}, 1.37, 0.5},
    {"terrain80", defect::LargeTerrainScan, {6, 3, 6}, 1.37, 0.5},
    {"walled1", [] { return defect::WalledPlate(1); }, {1.2, 0.6, 1.2}, 0.27, 0.1},
    {"walled5", [] { return Grown(defect::WalledPlate(1), 5); }, {6, 3, 6}, 1.35, 0.5},
    {"noisy60", NoisySines, {6, 3, 6}, 1.37, 0.5},
};

struct Scene {
  std::unique_ptr<CGeMesh> mesh;
  CTypedPtrList<CObList, CGeMesh*> list;
  std::unique_ptr<CTool> tool;
  std::unique_ptr<CMillCenter> model;
  std::unique_ptr<defect::DropOracle> drop;
  double dia = 0;
  Scene(const MeshCase& m, int cutter) : mesh(m.make()), dia(m.dia[cutter]) {
    list.AddTail(mesh.get());
    if (cutter == 2) tool = std::make_unique<CTCylindrical>(dia);
    else tool = std::make_unique<CTBall>(dia);
    model.reset(CreateMillCentre(&list, tool.get(), 0.0, 0, 0.1));
    drop = std::make_unique<defect::DropOracle>(std::vector<const CGeMesh*>{mesh.get()}, tool.get());
  }
};

double Cpu() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return t.tv_sec + 1e-9 * t.tv_nsec;
}

const char* kCutters[] = {"ball", "small ball", "flat"};

void RasterBand(benchmark::State& state) {
  const MeshCase& mc = kMeshes[state.range(0)];
  Scene s(mc, static_cast<int>(state.range(1)));
  const double* box = s.model->box;
  CParamSrfFinish f;
  f.m_dTopHeight = box[5] + 1;
  f.m_dCutDepth = box[5] - box[2] + 2;
  SrfParallelBlock& b = f.Parallel();
  b = SrfParallelBlock{};
  b.options = 1;
  b.optByte = 1;
  b.step = mc.rasterStep;
  std::unique_ptr<CDbPathGroup> db;
  double t = 0;
  for (auto _ : state) {
    const double t0 = Cpu();
    CCreSrfParallelPath gen;
    db.reset(gen.CreateParallelPath(s.model.get(), nullptr, f));
    t += Cpu() - t0;
  }
  if (!db) {
    state.SkipWithError("no path");
    return;
  }
  const auto paths = defect::Paths(*db);
  const defect::AboveReport a = defect::PathAbove(paths, *s.drop, s.dia, f.m_dTopHeight - f.m_dCutDepth);
  const defect::DepthReport d = defect::PathDepth(paths, *s.drop, s.dia);
  state.counters["run_ms"] = 1e3 * t / static_cast<double>(state.iterations());
  state.counters["median"] = a.Quantile(0.5);
  state.counters["p99"] = a.Quantile(0.99);
  state.counters["max"] = a.above.empty() ? 0 : a.above.back();
  state.counters["gouge"] = d.worst;
  std::printf("[raster] %s %s %.1f: above median %.4f p99 %.4f max %.4f, gouge %.4f at (%.3f, %.3f, %.3f)\n",
              mc.name, kCutters[state.range(1)], s.dia, a.Quantile(0.5), a.Quantile(0.99),
              a.above.empty() ? 0 : a.above.back(), d.worst, d.at.x, d.at.y, d.at.z);
}
BENCHMARK(RasterBand)
    ->ArgsProduct({{0, 1, 2, 3, 4}, {0, 1, 2}})
    ->ArgNames({"mesh", "cutter"})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

using Contours = std::vector<std::vector<std::array<double, 2>>>;

// The contours of every level, computed top down after the model's buried points are cleared,
// as a run computes its own.
std::vector<Contours> LevelsAsARun(CCreSrfContourPath& gen, CMillCenter& model, const std::vector<double>& levels) {
  model.SetIntMinZ();
  std::vector<Contours> out;
  for (double z : levels) {
    CIntCurveSet set;
    set.level = z;
    gen.GenOneLayerLoop(&set, 0.01);
    Contours cs;
    for (const IntCurve* c = set.head; c; c = c->next) cs.emplace_back(c->pts.begin(), c->pts.end());
    out.push_back(std::move(cs));
  }
  return out;
}

void ZLevelBand(benchmark::State& state) {
  const MeshCase& mc = kMeshes[state.range(0)];
  Scene s(mc, static_cast<int>(state.range(1)));
  const double* box = s.model->box;
  const double top = box[5], bottom = box[2];
  CParamSrfFinish f;
  f.m_dTopHeight = top;
  f.m_dCutDepth = top - bottom;
  SrfContourBlock& b = f.Contour();
  b = SrfContourBlock{};
  b.stepDown = mc.zStep;
  b.climb = 1;
  b.linkType = 1;
  b.linkParam = 1.0;
  std::unique_ptr<CDbPathGroup> db;
  CCreSrfContourPath gen;
  double t = 0;
  for (auto _ : state) {
    const double t0 = Cpu();
    gen = CCreSrfContourPath();
    db.reset(gen.CreateContourPath(s.model.get(), nullptr, f));
    t += Cpu() - t0;
  }
  if (!db) {
    state.SkipWithError("no path");
    return;
  }
  const defect::DepthReport d = defect::PathDepth(defect::Paths(*db), *s.drop, s.dia);
  std::vector<double> own, half;
  for (const auto& l : gen.layers) own.push_back(l->level);
  std::sort(own.rbegin(), own.rend());
  for (double z = bottom + 0.5 * gen.step; z < top; z += gen.step) half.insert(half.begin(), z);
  const auto& ob = s.drop->Box();
  const std::array<double, 4> inner{ob[0] + s.dia, ob[1] + s.dia, ob[2] - s.dia, ob[3] - s.dia};
  std::printf("[zlevel] %s %s %.1f: %zu levels, run %.0f ms, gouge %.4f at (%.3f, %.3f, %.3f)\n", mc.name,
              kCutters[state.range(1)], s.dia, own.size(), 1e3 * t, d.worst, d.at.x, d.at.y, d.at.z);
  for (int set = 0; set < 2; ++set) {
    const std::vector<double>& levels = set ? half : own;
    const std::vector<Contours> cs = LevelsAsARun(gen, *s.model, levels);
    defect::OffLevelReport off;
    int missed = 0;
    double largest = 0;
    for (size_t i = 0; i < levels.size(); ++i) {
      const double before = off.worst;
      defect::AddOffLevel(off, cs[i], *s.drop, levels[i], 0.01);
      if (off.worst > before)
        std::printf("  level %.4f: off %.4f at (%.3f, %.3f)\n", levels[i], off.worst, off.x, off.y);
      for (const defect::MissedRegion& r : defect::MissedPockets(cs[i], *s.drop, levels[i], 0.01, inner, 0.05)) {
        if (r.area <= 0.01) continue;
        ++missed;
        largest = std::max(largest, r.area);
        std::printf("  level %.4f: missed %.4f about (%.3f, %.3f)\n", levels[i], r.area, r.x, r.y);
      }
    }
    const char* which = set ? "half" : "own";
    std::printf("[zlevel] %s %s %.1f %s levels: off worst %.4f p99 %.4f, %zu of %zu samples beyond 0.02, "
                "missed %d (largest %.4f)\n",
                mc.name, kCutters[state.range(1)], s.dia, which, off.worst, off.Quantile(0.99), off.Beyond(0.02),
                off.off.size(), missed, largest);
    state.counters[std::string(which) + "_off"] = off.worst;
    state.counters[std::string(which) + "_p99"] = off.Quantile(0.99);
    state.counters[std::string(which) + "_beyond"] = static_cast<double>(off.Beyond(0.02));
    state.counters[std::string(which) + "_missed"] = missed;
  }
  state.counters["run_ms"] = 1e3 * t / static_cast<double>(state.iterations());
  state.counters["gouge"] = d.worst;
}
BENCHMARK(ZLevelBand)
    ->ArgsProduct({{0, 1, 2, 3, 4}, {0, 1, 2}})
    ->ArgNames({"mesh", "cutter"})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
