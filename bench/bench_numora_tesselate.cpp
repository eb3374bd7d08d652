// Surface tessellation: the adaptive cells against the uniform grid it replaced (kept here as
// the reference), on a wavy bicubic and a sphere. Counters: triangles made.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/numora/Bcrv.h"
#include "platform/numora/Bsrf.h"
#include "platform/numora/NurbsEditor.h"
#include "tests/support/numora/BsrfTestUtil.h"

namespace {

// The surfaces of the surface tests, handed over to Run.
_nurbs_surface* Wavy() { return MakeWavySurface().release(); }

// Radius 5 about the origin. The surface is released to the caller, and Run frees it with
// BSRF_Free.
_nurbs_surface* Sphere() {
  const double c[3] = {0, 0, 0};
  return MakeSphere(c, 5).release();
}

// The uniform grid: steps from the curvature bound, at most 512 x 512 cells, two triangles each.
size_t UniformGrid(const _nurbs_surface* srf, double tol, std::vector<CPoint3d>& vertices,
                   std::vector<CVector3d>& normals) {
  double du, dv;
  // With no step, 0 is returned before the output vectors are cleared, so they keep whatever they
  // held.
  if (!BSRF_GetMaxiStepLin(srf, tol, &du, &dv)) return 0;
  // The parameter range spans knot ku - 1 to knot nu in u, and likewise in v.
  const double u0 = srf->uKnots[srf->ku - 1], u1 = srf->uKnots[srf->nu];
  const double v0 = srf->vKnots[srf->kv - 1], v1 = srf->vKnots[srf->nv];
  // Subtracting 1e-9 keeps a ratio that lands a hair above a whole number from rounding up. A
  // range of 1 with du = 0.25 gives 4 cells, not 5. The result is clamped to 1 through 512.
  const int cu = std::clamp(int(std::ceil((u1 - u0) / du - 1e-9)), 1, 512);
  const int cv = std::clamp(int(std::ceil((v1 - v0) / dv - 1e-9)), 1, 512);
  // C is the number of grid points in a row, the stride between rows.
  const int C = cu + 1;
  std::vector<CPoint3d> gp(size_t(C) * size_t(cv + 1));
  std::vector<CVector3d> gn(gp.size());
  for (int j = 0; j <= cv; ++j)
    for (int i = 0; i <= cu; ++i) {
      double p[3], n[3];
      // The last row and column take u1 and v1 exactly, so rounding cannot leave the edge short.
      const double u = i == cu ? u1 : u0 + (u1 - u0) * i / cu;
      const double v = j == cv ? v1 : v0 + (v1 - v0) * j / cv;
      // Where no normal comes back, the position is still evaluated and a zero normal is stored.
      if (!BSRF_EvNormal(srf, u, v, p, n)) {
        BSRF_EvPos(srf, u, v, p);
        n[0] = n[1] = n[2] = 0.0;
      }
      gp[size_t(j) * size_t(C) + size_t(i)] = CPoint3d(float(p[0]), float(p[1]), float(p[2]));
      gn[size_t(j) * size_t(C) + size_t(i)] = CVector3d(float(n[0]), float(n[1]), float(n[2]));
    }
  vertices.clear();
  normals.clear();
  auto put = [&](int k) {
    vertices.push_back(gp[size_t(k)]);
    normals.push_back(gn[size_t(k)]);
  };
  for (int j = 0; j < cv; ++j)
    for (int i = 0; i < cu; ++i) {
      const int k = j * C + i;
      // Each cell gives two triangles. With cu = 2 (C = 3), cell (0,0) yields points 0,1,4 and
      // 0,4,3.
      put(k), put(k + 1), put(k + C + 1);
      put(k), put(k + C + 1), put(k + C);
    }
  // Every triangle pushes its own three vertices with no sharing, so the result is 2·cu·cv.
  return vertices.size() / 3;
}

template <bool kAdaptive>
void Run(benchmark::State& st, _nurbs_surface* s) {
  // The argument is the inverse tolerance: 5 gives 0.2, and 1000 gives 0.001.
  const double tol = 1.0 / double(st.range(0));
  std::vector<CPoint3d> v;
  std::vector<CVector3d> n;
  std::vector<int> idx;
  for (auto _ : st) {
    if (kAdaptive) CNurbsEditor::Tesselate(s, tol, v, n, idx);
    else UniformGrid(s, tol, v, n);
    benchmark::DoNotOptimize(v.data());
  }
  // The counter comes from the last iteration's vertex count divided by three.
  st.counters["triangles"] = double(v.size() / 3);
  // Run owns the surface it is given and frees it once timing ends.
  BSRF_Free(s);
}

// Argument: 1 / tolerance.
void BM_TesselateWavy(benchmark::State& st) { Run<true>(st, Wavy()); }
void BM_UniformGridWavy(benchmark::State& st) { Run<false>(st, Wavy()); }
void BM_TesselateSphere(benchmark::State& st) { Run<true>(st, Sphere()); }
void BM_UniformGridSphere(benchmark::State& st) { Run<false>(st, Sphere()); }
// Each shape and method runs at tolerances 0.2, 0.01 and 0.001.
BENCHMARK(BM_TesselateWavy)->Arg(5)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UniformGridWavy)->Arg(5)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TesselateSphere)->Arg(5)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UniformGridSphere)->Arg(5)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
