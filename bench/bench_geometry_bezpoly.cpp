// Discretising 10,000 Bezier curves, and the length and nearest-point queries of Bezier
// curves and polylines.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "geometry/shapes2d/GeBezier.h"
#include "geometry/shapes2d/GePolyline.h"

namespace {

// Number of curves MakeBeziers builds, and the item count each Bezier benchmark reports per
// iteration.
constexpr int kCount = 10000;

// Random curves of 2 to 6 points through a 1000 x 1000 field, 5 to 50 units across.
std::vector<std::unique_ptr<CGeBezier>> MakeBeziers() {
  // A fixed seed of 7 gives every run, and each benchmark in this file, the same set of curves.
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> pos(0.0, 1000.0), step(-25.0, 25.0);
  std::uniform_int_distribution<int> count(2, 6);
  std::vector<std::unique_ptr<CGeBezier>> out;
  out.reserve(kCount);
  for (int i = 0; i < kCount; ++i) {
    // Sized for the largest count the distribution can draw (6); only the first n rows are filled
    // and passed to Create.
    double pts[6][2];
    const int n = count(rng);
    pts[0][0] = pos(rng);
    pts[0][1] = pos(rng);
    // Each point is its predecessor moved by at most 25 units in x and in y.
    for (int k = 1; k < n; ++k) {
      pts[k][0] = pts[k - 1][0] + step(rng);
      pts[k][1] = pts[k - 1][1] + step(rng);
    }
    auto b = std::make_unique<CGeBezier>();
    b->Create(static_cast<unsigned>(n), pts);
    out.push_back(std::move(b));
  }
  return out;
}

void BM_BezierDiscrete(benchmark::State& state) {
  auto curves = MakeBeziers();
  // Argument k gives a tolerance of 10^-k: Arg(2) is 0.01, Arg(3) is 0.001.
  const double tol = std::pow(10.0, -static_cast<double>(state.range(0)));
  long points = 0;
  for (auto _ : state) {
    // Reset on every iteration so the "points" counter holds the point count of one pass over all
    // curves, not a sum over iterations.
    points = 0;
    for (auto& c : curves) {
      c->Discrete(tol);
      points += c->SWCount();
    }
    benchmark::DoNotOptimize(points);
  }
  state.counters["points"] = static_cast<double>(points);
  state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_BezierDiscrete)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);

void BM_BezierEvParam(benchmark::State& state) {
  auto curves = MakeBeziers();
  for (auto _ : state) {
    for (auto& c : curves) {
      double t = 0.0;
      unsigned seg = 0;
      // EvTotalArcLength is called inside the timed loop, so its cost is measured together with
      // the search for the parameter at half the length.
      c->EvParam(0.5 * c->EvTotalArcLength(), t, seg);
      benchmark::DoNotOptimize(t);
    }
  }
  state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_BezierEvParam)->Unit(benchmark::kMillisecond);

void BM_BezierNearestPoint(benchmark::State& state) {
  auto curves = MakeBeziers();
  for (auto _ : state) {
    for (auto& c : curves) {
      double s[2], foot[2], t = 0.0, d = 1e12;
      unsigned seg = 0;
      c->GetStartPoint(s);
      // The query point is 3 units from the start point, so the nearest distance found is at most
      // 3.
      s[0] += 3.0;
      c->GetNearestPoint(s, foot, t, seg, d);
      benchmark::DoNotOptimize(d);
    }
  }
  state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_BezierNearestPoint)->Unit(benchmark::kMillisecond);

// One long polyline (a flattened spiral) queried for lengths and nearest points.
void BM_PolylineQueries(benchmark::State& state) {
  // The argument sets the vertex count: 1,000 or 100,000.
  const int n = static_cast<int>(state.range(0));
  std::vector<double> xy(2 * static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    // The angle grows by 0.01 rad and the radius by 0.05 per vertex; vertex 1000, for example,
    // lies at angle 10 rad and radius 51.
    const double a = 0.01 * i, r = 1.0 + 0.05 * i;
    xy[2 * i] = r * std::cos(a);
    xy[2 * i + 1] = r * std::sin(a);
  }
  CGePolyline pl;
  // Reads the flat x,y vector as n point pairs, which depends on the vector's contiguous storage.
  pl.Create(n, reinterpret_cast<const double(*)[2]>(xy.data()));
  // Computed once, before timing, so only the two queries are measured.
  const double total = pl.EvTotalArcLength();
  for (auto _ : state) {
    double t = 0.0, foot[2], d = 0.0;
    unsigned seg = 0;
    pl.EvParam(0.7 * total, t, seg);
    const double q[2] = {3.0, 4.0};
    pl.GetNearestPoint(q, foot, t, seg, d);
    benchmark::DoNotOptimize(d);
  }
  // One item per iteration: one EvParam and one nearest-point query.
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PolylineQueries)->Arg(1000)->Arg(100000);

}  // namespace
