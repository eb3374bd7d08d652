// Discretising, picking and projecting onto 100,000 3D lines, arcs and polylines.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "geometry/shapes2d/PickRay.h"
#include "geometry/shapes3d/GeArc3d.h"
#include "geometry/shapes3d/GeLine3d.h"
#include "geometry/shapes3d/GePolyline3d.h"

namespace {

// Number of curves attempted per set; arc sets can end up smaller.
constexpr int kCount = 100000;

enum Kind { kLines, kArcs, kPolylines };

std::vector<std::unique_ptr<CGeCurve3d>> MakeCurves(Kind kind) {
  // Seed 5 for every kind, but arcs draw more values per curve than lines do, so the sequences
  // drift apart.
  std::mt19937 rng(5);
  std::uniform_real_distribution<double> pos(0.0, 1000.0), len(1.0, 20.0), unit(-1.0, 1.0);
  std::vector<std::unique_ptr<CGeCurve3d>> out;
  out.reserve(kCount);
  for (int i = 0; i < kCount; ++i) {
    // z is a tenth of a 0 to 1000 draw, so curves start in a flat slab between 0 and 100.
    const double p[3] = {pos(rng), pos(rng), pos(rng) / 10};
    const double l = len(rng);
    if (kind == kArcs) {
      const double q[3] = {p[0] + l * unit(rng), p[1] + l * unit(rng), p[2] + l * unit(rng)};
      const double r[3] = {p[0] + l * unit(rng), p[1] + l * unit(rng), p[2] + l * unit(rng)};
      auto arc = std::make_unique<CGeArc3d>();
      // When Create3Pnt returns false the arc is dropped, so the arc set can hold fewer than
      // kCount curves.
      if (!arc->Create3Pnt(p, q, r)) continue;
      // Arcs are discretised when built, so Pick and Nearest see arc points without calling
      // Discretise.
      arc->DiscreteMe(0.01);
      out.push_back(std::move(arc));
    } else if (kind == kLines) {
      const double q[3] = {p[0] + l * unit(rng), p[1] + l * unit(rng), p[2] + l * unit(rng)};
      out.push_back(std::make_unique<CGeLine3d>(p, q));
    } else {
      double v[12][3];
      // Each of the 12 vertices lies within ±l of p on every axis.
      for (int k = 0; k < 12; ++k)
        for (int c = 0; c < 3; ++c) v[k][c] = p[c] + l * unit(rng);
      auto pl = std::make_unique<CGePolyline3d>();
      pl->Create(12, v);
      out.push_back(std::move(pl));
    }
  }
  return out;
}

void Discretise(benchmark::State& state, Kind kind, double tol) {
  auto curves = MakeCurves(kind);
  long points = 0;
  for (auto _ : state) {
    points = 0;
    for (auto& c : curves) {
      c->DiscreteMe(tol);
      // The point count is read from Disc() after DiscreteMe.
      points += c->Disc().m_nCount;
    }
    benchmark::DoNotOptimize(points);
  }
  state.counters["points"] = static_cast<double>(points);
  // Uses curves.size() rather than kCount because dropped arcs shrink the set.
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(curves.size()));
}

// One pick ray down through each curve's start, tested against every curve: the picking pass
// of a crowded 3D view.
void Pick(benchmark::State& state, Kind kind, bool view2D) {
  auto curves = MakeCurves(kind);
  std::mt19937 rng(9);
  std::uniform_real_distribution<double> pos(0.0, 1000.0);
  int hits = 0;
  for (auto _ : state) {
    CPickRay ray;
    // view2D sets m_b2D to 1 and false sets it to 0.
    ray.m_b2D = view2D ? 1 : 0;
    ray.m_dRadius = 0.5;
    ray.m_ptOrigin[0] = pos(rng);
    ray.m_ptOrigin[1] = pos(rng);
    // The ray starts at a random x, y on each iteration, at z = 1000, above every curve, and
    // points straight down along -z.
    ray.m_ptOrigin[2] = 1000.0;
    ray.m_vDir[0] = ray.m_vDir[1] = 0.0;
    ray.m_vDir[2] = -1.0;
    // Hits add up over all iterations.
    for (auto& c : curves) hits += c->Pick(ray, 1);
    benchmark::DoNotOptimize(hits);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(curves.size()));
}

void Nearest(benchmark::State& state, Kind kind) {
  auto curves = MakeCurves(kind);
  std::mt19937 rng(13);
  std::uniform_real_distribution<double> pos(0.0, 1000.0);
  for (auto _ : state) {
    // A new random query point in the same slab on each iteration.
    const double p[3] = {pos(rng), pos(rng), pos(rng) / 10};
    double sum = 0.0;
    for (auto& c : curves) {
      double out[3], t = 0.0, dist = 0.0;
      unsigned seg = 0;
      c->GetNearestPoint3D(p, out, t, seg, dist);
      // The distances are summed so the result stays live and the nearest-point calls are not
      // removed.
      sum += dist;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(curves.size()));
}

// Each capture adds a named run whose trailing values are passed to Discretise, Pick or Nearest
// after the state.
BENCHMARK_CAPTURE(Discretise, Arcs_tol_0_01, kArcs, 0.01)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Discretise, Arcs_tol_0_001, kArcs, 0.001)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Discretise, Lines, kLines, 0.01)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Discretise, Polylines, kPolylines, 0.01)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Pick, Lines3DView, kLines, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Pick, Lines2DView, kLines, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Pick, Arcs3DView, kArcs, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Pick, Polylines3DView, kPolylines, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Nearest, Arcs, kArcs)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Nearest, Polylines, kPolylines)->Unit(benchmark::kMillisecond);

}  // namespace
