// Speed of the B-spline kernel: curve evaluation, interpolation, surface evaluation.
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <vector>

#include "platform/numora/Bcrv.h"
#include "platform/numora/Bsrf.h"
#include "platform/numora/NurbsEditor.h"
#include "tests/support/numora/BsrfTestUtil.h"

namespace {

// Gives n points whose x runs evenly from 0 to 20, with y = sin(x) and z = 0.3 cos(2.3x). n must
// be 2 or more, since x divides by n - 1; for n = 200 the step in x is 20 / 199, about 0.1005.
std::vector<std::array<double, 3>> Wave(int n) {
  std::vector<std::array<double, 3>> p(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    const double t = 20.0 * i / (n - 1);
    p[size_t(i)] = {t, std::sin(t), 0.3 * std::cos(2.3 * t)};
  }
  return p;
}

}  // namespace

// One million evaluations with first and second derivatives on a 200-point cubic.
static void BM_CurveEv2Der_1M(benchmark::State& state) {
  const auto pts = Wave(200);
  // The cast reads the vector's contiguous std::array<double, 3> elements as rows of three
  // doubles.
  BCRV* c = CNurbsEditor::GlobalInterp(reinterpret_cast<const double(*)[3]>(pts.data()), 200, 3);
  double p[3], d1[3], d2[3];
  for (auto _ : state) {
    for (int i = 0; i < 1000000; ++i) {
      // The parameter steps by 1e-6 from 0 up to 0.999999, so it never reaches 1, and one
      // iteration makes a million calls.
      BCRV_Ev2Der(c, i * 1e-6, p, d1, d2);
      benchmark::DoNotOptimize(d2);
    }
  }
  // The curve is built and freed outside the timed loop, so only the evaluations are timed.
  BCRV_Free(c);
}
BENCHMARK(BM_CurveEv2Der_1M)->Unit(benchmark::kMillisecond);

static void BM_GlobalInterp_10k(benchmark::State& state) {
  const auto pts = Wave(10000);
  for (auto _ : state) {
    // Both building and freeing sit inside the timed loop, so the time includes allocating and
    // releasing the curve.
    BCRV* c =
        CNurbsEditor::GlobalInterp(reinterpret_cast<const double(*)[3]>(pts.data()), 10000, 3);
    benchmark::DoNotOptimize(c);
    BCRV_Free(c);
  }
}
BENCHMARK(BM_GlobalInterp_10k)->Unit(benchmark::kMillisecond);

static void BM_GlobalApprox_10k(benchmark::State& state) {
  const auto pts = Wave(10000);
  for (auto _ : state) {
    BCRV* c = CNurbsEditor::GlobalApproxErrBnd(
        reinterpret_cast<const double(*)[3]>(pts.data()), 10000, 3, 0.001f);
    benchmark::DoNotOptimize(c);
    BCRV_Free(c);
  }
}
BENCHMARK(BM_GlobalApprox_10k)->Unit(benchmark::kMillisecond);

// Points of a bicubic 12 x 12 net on a 1000 x 1000 parameter grid.
static void BM_SurfaceEvPos_1000x1000(benchmark::State& state) {
  _nurbs_surface* s = BSRF_Create(4, 4, 12, 12);
  for (int j = 0; j < 12; ++j)
    for (int i = 0; i < 12; ++i) {
      // The control points form a flat 12 x 12 unit grid in x and y, with heights
      // sin(0.7i)·cos(0.5j).
      s->net[j][i][0] = i;
      s->net[j][i][1] = j;
      s->net[j][i][2] = std::sin(0.7 * i) * std::cos(0.5 * j);
    }
  double p[3];
  for (auto _ : state) {
    for (int j = 0; j < 1000; ++j)
      for (int i = 0; i < 1000; ++i) {
        // Dividing by 999 makes both ends land exactly on 0 and 1, giving 1000 samples in each
        // direction and a million per iteration.
        BSRF_EvPos(s, i / 999.0, j / 999.0, p);
        benchmark::DoNotOptimize(p);
      }
  }
  BSRF_Free(s);
}
BENCHMARK(BM_SurfaceEvPos_1000x1000)->Unit(benchmark::kMillisecond);

// Nearest points on a revolved sphere: cold (no guess) and along a trace (previous answer as
// the guess).
static void BM_SurfaceSnap(benchmark::State& state) {
  const double o[3] = {0, 0, 0};
  const SrfPtr sphere = MakeSphere(o, 5);
  _nurbs_surface* s = sphere.get();
  const bool traced = state.range(0) != 0;
  double u = 1e12, v = 1e12, foot[3], dist;
  int i = 0;
  for (auto _ : state) {
    // The angle steps 0.001 over 5000 points (0 to 4.999) and then wraps. Each point lies 0.3
    // above the equator, sqrt(25.09) ≈ 5.009 from the centre, so about 0.009 off the sphere.
    const double a = 0.001 * (i++ % 5000);
    const double p[3] = {5 * std::cos(a), 5 * std::sin(a), 0.3};
    // Traced runs keep whatever u and v the previous snap left; cold runs reset both to 1e12
    // before every call.
    if (!traced) u = v = 1e12;
    BSRF_SnapPnt(s, p, 1e-8, foot, u, v, dist);
    benchmark::DoNotOptimize(dist);
  }
}
// Argument 0 is the cold run, 1 the traced run.
BENCHMARK(BM_SurfaceSnap)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
