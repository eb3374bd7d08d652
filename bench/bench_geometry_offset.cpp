// Offsetting a 10,000-segment wavy loop (convex and reflex corners alternate) with each corner
// style, as a closed loop and as an open chain that is cut at its crossings.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <numbers>

#include "geometry/shapes2d/GeLine.h"
#include "geometry/shapes2d/GeLoop.h"
#include "geometry/shapes2d/ShapeListUtil.h"
#include "geometry/tools/GeTool2D.h"

namespace {

// Builds n line segments between consecutive samples of r = 100 + 5 sin 40a, giving 40 lobes; with
// n = 10,000 that is 250 segments per lobe.
std::unique_ptr<CGeLoop> WavyLoop(int n) {
  auto loop = std::make_unique<CGeLoop>();
  auto at = [n](int i, double p[2]) {
    // i % n makes at(n) equal at(0), so the last segment ends where the first begins and the loop
    // closes.
    const double a = 2 * std::numbers::pi * (i % n) / n;
    const double r = 100 + 5 * std::sin(40 * a);
    p[0] = r * std::cos(a);
    p[1] = r * std::sin(a);
  };
  for (int i = 0; i < n; ++i) {
    double p[2], q[2];
    at(i, p);
    at(i + 1, q);
    loop->AddTail(new CGeLine(p, q), 0);
  }
  // The box is computed after all segments are added.
  loop->CalcBox2d();
  return loop;
}

// Arguments: segment count, corner style, distance sign (+1 inward, -1 outward).
void BM_LoopOffset(benchmark::State& state) {
  auto loop = WavyLoop(static_cast<int>(state.range(0)));
  const int type = static_cast<int>(state.range(1));
  // Argument +1 or -1 becomes a distance of +0.5 or -0.5.
  const double d = 0.5 * static_cast<double>(state.range(2));
  for (auto _ : state) {
    CGeLoopList out;
    CGeTool2D().LoopOffset(loop.get(), d, type, &out);
    benchmark::DoNotOptimize(out.GetCount());
    // The produced loops are freed on every iteration.
    geDelGeLoopList(&out, false);
  }
  // Items are counted as input segments.
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
// Three corner styles times two signs at 10,000 segments gives six runs, plus one 1,000-segment
// round-corner outward run.
BENCHMARK(BM_LoopOffset)
    ->ArgsProduct({{10000}, {CGeTool2D::kCornerExtend, CGeTool2D::kCornerRound, CGeTool2D::kCornerCut}, {1, -1}})
    ->Args({1000, CGeTool2D::kCornerRound, -1})
    ->Unit(benchmark::kMillisecond);

void BM_OpenCurveOffset(benchmark::State& state) {
  auto loop = WavyLoop(static_cast<int>(state.range(0)));
  CGeLoopList in;
  // `in` is not freed with geDelGeLoopList, so the loop stays owned by the unique_ptr.
  in.AddTail(loop.get());
  for (auto _ : state) {
    CGeLoopList out;
    // The distance is fixed at 0.5; argument 1 chooses the corner style.
    CGeTool2D().OpenCurveOffset(&in, 0.5, static_cast<int>(state.range(1)), &out);
    benchmark::DoNotOptimize(out.GetCount());
    geDelGeLoopList(&out, false);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
// Two runs: the extend corner style and the round corner style.
BENCHMARK(BM_OpenCurveOffset)->ArgsProduct({{10000}, {CGeTool2D::kCornerExtend, CGeTool2D::kCornerRound}})->Unit(benchmark::kMillisecond);

}  // namespace
