// Building the tool-centre model (CreateMillCentre) over degenerate meshes against a real one
// of as many triangles: n triangles collapsed onto one point, n slivers along one line, and a
// relief of n triangles; the degenerate ones should cost a small fraction of the real one.
// Ball cutter of diameter 6.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "millvane/paths/MillCenter.h"
#include "platform/vurode/Tool.h"
#include "tests/support/MeshOracle.h"

namespace {

enum Kind { kCollapsed, kSlivers, kRelief };

std::unique_ptr<CGeMesh> Make(Kind kind, int n) {
  if (kind == kRelief) {
    // n triangles: two per cell of a square grid.
    const int cells = static_cast<int>(std::sqrt(n / 2.0));
    return oracle::HeightField(-40, -40, 40, 40, cells, cells,
                               [](double x, double y) { return 3 * std::sin(x / 7) * std::cos(y / 9); });
  }
  auto m = std::make_unique<CGeMesh>();
  for (int i = 0; i < n; ++i) {
    for (int k = 0; k < 3; ++k) {
      // Collapsed: every corner on (1, 2, 3). Slivers: three points in a row on one line.
      const float t = kind == kCollapsed ? 0.0f : static_cast<float>(i + k) * 0.01f;
      m->vertices.push_back(CPoint3d{1 + t, 2 + 2 * t, 3 + 0.5f * t});
    }
    m->faces.push_back({{3 * i, 3 * i + 1, 3 * i + 2}});
  }
  return m;
}

void CentreModel(benchmark::State& state) {
  const auto kind = static_cast<Kind>(state.range(0));
  const int n = static_cast<int>(state.range(1));
  auto mesh = Make(kind, n);
  CTBall ball(6.0);
  for (auto _ : state) {
    CTypedPtrList<CObList, CGeMesh*> list;
    list.AddTail(mesh.get());
    std::unique_ptr<CMillCenter> model(CreateMillCentre(&list, &ball, 0.0, 0, 0.1));
    benchmark::DoNotOptimize(model.get());
  }
  state.SetLabel(kind == kCollapsed ? "collapsed" : kind == kSlivers ? "slivers" : "relief");
  state.counters["triangles"] = static_cast<double>(mesh->faces.size());
}

BENCHMARK(CentreModel)
    ->ArgsProduct({{kCollapsed, kSlivers, kRelief}, {10000, 100000, 1000000}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace

