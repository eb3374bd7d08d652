// Converting a 1,000-member composite of lines and arcs: lifted to 3D, merged into one NURBS
// record, and a 3D loop's area and point test.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <numbers>

#include "geometry/shapes2d/GeArc.h"
#include "geometry/shapes2d/GeCombCurve.h"
#include "geometry/shapes2d/GeLine.h"
#include "geometry/shapes2d/GeLoop.h"
#include "geometry/shapes3d/GeLoop3d.h"
#include "geometry/tools/ConvertEditor.h"
#include "platform/numora/Numora.h"

namespace {

// Odd i adds a line and even i adds an arc, so the chain has 500 of each.
constexpr int kMembers = 1000;

// A closed zigzag of alternating lines and half-circle bumps around a large circle.
template <class T>
std::unique_ptr<T> MakeChain() {
  // T must provide AddTail(curve, int); CGeCombCurve and CGeLoop are used.
  auto comb = std::make_unique<T>();
  const double R = 1000.0;
  double prev[2] = {R, 0.0};
  for (int i = 1; i <= kMembers; ++i) {
    // Vertex i lies on the radius-R circle; at i = kMembers the angle is 2π, which returns to (R,
    // 0) and closes the chain.
    const double a = 2 * std::numbers::pi * i / kMembers;
    const double p[2] = {R * std::cos(a), R * std::sin(a)};
    if (i % 2) {
      comb->AddTail(new CGeLine(prev, p), 0);
    } else {
      const double c[2] = {0.5 * (prev[0] + p[0]), 0.5 * (prev[1] + p[1])};
      // The centre is the chord's midpoint and the radius is half the chord, so prev and p are
      // diametrically opposite.
      const double r = 0.5 * std::hypot(p[0] - prev[0], p[1] - prev[1]);
      auto* arc = new CGeArc;
      const double a0 = std::atan2(prev[1] - c[1], prev[0] - c[0]);
      // The end angle a0 - π points from c to p, so the arc is the half circle from prev to p.
      arc->CreateCSEAngle(c, r, a0, a0 - std::numbers::pi);
      comb->AddTail(arc, 0);
    }
    prev[0] = p[0];
    prev[1] = p[1];
  }
  return comb;
}

void BM_CompositeToCurve3d(benchmark::State& state) {
  auto comb = MakeChain<CGeCombCurve>();
  for (auto _ : state) {
    // unique_ptr deletes the converted curve on every iteration, so its freeing is part of the
    // timing.
    std::unique_ptr<CGeCurve3d> c(CConvertEditor::ToCurve3d(comb.get(), 1.0));
    benchmark::DoNotOptimize(c.get());
  }
}
BENCHMARK(BM_CompositeToCurve3d)->Unit(benchmark::kMillisecond);

void BM_CompositeToNurbs(benchmark::State& state) {
  auto comb = MakeChain<CGeCombCurve>();
  for (auto _ : state) {
    BCRV* c = CConvertEditor::ToNurbsCurve(comb.get());
    benchmark::DoNotOptimize(c);
    // Freed on every iteration so records don't pile up across iterations.
    BCRV_Free(c);
  }
}
BENCHMARK(BM_CompositeToNurbs)->Unit(benchmark::kMillisecond);

void BM_Loop3dAreaAndPointTest(benchmark::State& state) {
  auto loop = MakeChain<CGeLoop>();
  // Converted once, outside the timed loop.
  std::unique_ptr<CGeLoop3d> l3(CConvertEditor::LoopToLoop3d(loop.get(), 0.0));
  // (10, -20) is near the centre of the radius-1000 loop, well inside it.
  const double pt[2] = {10.0, -20.0};
  for (auto _ : state) {
    // Disc() is cleared on every iteration, so each pass of EvArea and IsPtInLoop starts from an
    // empty discretisation.
    l3->Disc().Clear();
    benchmark::DoNotOptimize(l3->EvArea(0.01));
    benchmark::DoNotOptimize(l3->IsPtInLoop(pt, 0.01));
  }
}
BENCHMARK(BM_Loop3dAreaAndPointTest)->Unit(benchmark::kMillisecond);

}  // namespace
