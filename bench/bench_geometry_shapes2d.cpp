// Discretising and picking 100,000 lines and arcs; loading composites nested deep.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "geometry/shapes2d/GeArc.h"
#include "geometry/shapes2d/GeCombCurve.h"
#include "geometry/shapes2d/GeLine.h"
#include "geometry/shapes2d/PickRay.h"
#include "platform/afx/Archive.h"
#include "platform/afx/MemFile.h"

namespace {

// Number of lines or arcs per set, and the item count per iteration.
constexpr int kCount = 100000;

std::vector<std::unique_ptr<CGeCurve>> MakeCurves(bool arcs) {
  // Seed 3 is shared, so the line and arc sets start their draws from the same sequence.
  std::mt19937 rng(3);
  std::uniform_real_distribution<double> pos(0.0, 1000.0), len(1.0, 20.0), ang(-3.0, 3.0);
  std::vector<std::unique_ptr<CGeCurve>> out;
  out.reserve(kCount);
  for (int i = 0; i < kCount; ++i) {
    const double p[2] = {pos(rng), pos(rng)};
    if (arcs) {
      auto arc = std::make_unique<CGeArc>();
      const double a0 = ang(rng);
      // Radius 1 to 20; the arc runs from a0 to a0 + 2·ang, a sweep of up to 6 rad either way; for
      // example, a0 = 1 with a draw of -2 ends at -3.
      arc->CreateCSEAngle(p, len(rng), a0, a0 + 2.0 * ang(rng));
      out.push_back(std::move(arc));
    } else {
      const double a = ang(rng), l = len(rng);
      // Line of length l in direction a from p.
      const double q[2] = {p[0] + l * std::cos(a), p[1] + l * std::sin(a)};
      out.push_back(std::make_unique<CGeLine>(p, q));
    }
  }
  return out;
}

void Discretise(benchmark::State& state, bool arcs) {
  auto curves = MakeCurves(arcs);
  long points = 0;
  for (auto _ : state) {
    // Reset on every iteration so the counter reports one pass.
    points = 0;
    for (auto& c : curves) {
      c->Discrete(0.01);
      points += c->SWCount();
    }
    benchmark::DoNotOptimize(points);
  }
  state.counters["points"] = static_cast<double>(points);
  state.SetItemsProcessed(state.iterations() * kCount);
}

void Pick(benchmark::State& state, bool arcs) {
  auto curves = MakeCurves(arcs);
  // Discretised before timing, so Pick works on existing points.
  for (auto& c : curves) c->Discrete(0.01);
  // A separate seed 5 gives a new pick origin on each iteration, the same sequence on every run.
  std::mt19937 rng(5);
  std::uniform_real_distribution<double> pos(0.0, 1000.0);
  long hits = 0;
  for (auto _ : state) {
    CPickRay ray;
    ray.m_b2D = 1;
    ray.m_dRadius = 2.0;
    ray.m_ptOrigin[0] = pos(rng);
    ray.m_ptOrigin[1] = pos(rng);
    // Not reset, so the "hits" counter is the total over all iterations.
    for (auto& c : curves) hits += c->Pick(ray, 1);
    benchmark::DoNotOptimize(hits);
  }
  state.counters["hits"] = static_cast<double>(hits);
  state.SetItemsProcessed(state.iterations() * kCount);
}

// A composite whose every level holds the level below and one line, stored, then loaded: the
// time per load should grow linearly with the depth.
void BM_LoadNestedComposite(benchmark::State& state) {
  const int depth = int(state.range(0));
  auto line = [](int k) {
    // Line k runs from (k, k%2) to (k+1, (k+1)%2), giving unit-step zigzag lines.
    const double a[2] = {double(k), double(k % 2)}, b[2] = {double(k + 1), double((k + 1) % 2)};
    return new CGeLine(a, b);
  };
  auto nested = std::make_unique<CGeCombCurve>();
  nested->m_CurveList.AddTail(line(0));
  // Each level takes the previous composite through release(), which hands ownership to the outer
  // list; depth 1 leaves one composite holding one line.
  for (int k = 1; k < depth; ++k) {
    auto outer = std::make_unique<CGeCombCurve>();
    outer->m_CurveList.AddTail(nested.release());
    outer->m_CurveList.AddTail(line(k));
    nested = std::move(outer);
  }
  // Stored once, before timing; only loading is measured.
  CMemFile stored;
  {
    CArchive ar(&stored, CArchive::store);
    // Written through a CObject pointer so ReadObject can rebuild it.
    ar << static_cast<const CObject*>(nested.get());
    ar.Close();
  }
  for (auto _ : state) {
    // Rewinds on every iteration; otherwise the second load would start at the end of the data.
    stored.SeekToBegin();
    CArchive ar(&stored, CArchive::load);
    // unique_ptr deletes the loaded tree on every iteration, so freeing it is timed too.
    std::unique_ptr<CObject> back(ar.ReadObject(nullptr));
    benchmark::DoNotOptimize(back.get());
  }
  // Passes the depth to the Complexity() fit.
  state.SetComplexityN(depth);
}

void BM_DiscreteLines(benchmark::State& s) { Discretise(s, false); }
void BM_DiscreteArcs(benchmark::State& s) { Discretise(s, true); }
void BM_PickLines(benchmark::State& s) { Pick(s, false); }
void BM_PickArcs(benchmark::State& s) { Pick(s, true); }

BENCHMARK(BM_DiscreteLines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DiscreteArcs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PickLines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PickArcs)->Unit(benchmark::kMillisecond);
// Multiplier 2 from 124 to 990 runs depths 124, 128, 256, 512 and 990.
BENCHMARK(BM_LoadNestedComposite)->RangeMultiplier(2)->Range(124, 990)->Complexity()->Unit(benchmark::kMillisecond);

}  // namespace
