// Finishing runs side by side with OpenCAMLib, in one process and on one thread: the raster run
// against its AdaptivePathDropCutter over the same lines, the Z-level run against its Waterline
// and AdaptiveWaterline at the same levels. Two meshes like real ones: the scanned terrain of the
// defect kit (80 x 80, every defect) and its walled plate grown five times (60 x 60, walls 5 to
// 7.5 high); ball 6, ball 3, flat 6 and (Z-level) bull 6 with a corner of 1.5. Each benchmark times both in every iteration (processor
// time) and reports ours, theirs and the ratio theirs / ours. Its cone cutter is left out: its
// heights over the terrain fall far below the drop-cutter's. Its AdaptiveWaterline opens an
// OpenMP region that setThreads does not reach: run with OMP_NUM_THREADS=1, or the processor
// time counts its idle threads as well. Where the OpenCAMLib checkout holds its test model of a
// wheel standing in a box (a floor 200 x 200 inside walls 50 high, 6,102 triangles), the Z-level
// runs over it too, with balls of 6 and 12 at levels 5 apart, as both libraries read it from the
// file.
#include <benchmark/benchmark.h>

#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "adaptivepathdropcutter.hpp"
#include "adaptivewaterline.hpp"
#include "ballcutter.hpp"
#include "bullcutter.hpp"
#include "cylcutter.hpp"
#include "path.hpp"
#include "stlreader.hpp"
#include "stlsurf.hpp"
#include "waterline.hpp"

#include "db/DbPathGroup.h"
#include "millvane/paths/MillCenter.h"
#include "millvane/surfpaths/CreSrfContourPath.h"
#include "millvane/surfpaths/CreSrfParallelPath.h"
#include "platform/gorsey/ParamSrf.h"
#include "tests/support/millvane/DefectMeshes.h"

namespace {

double Cpu() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return t.tv_sec + 1e-9 * t.tv_nsec;
}

std::unique_ptr<CGeMesh> Walled() {
  auto m = defect::WalledPlate(1);
  for (auto& v : m->vertices) v.x *= 5, v.y *= 5, v.z *= 5;
  m->CalcBox();
  return m;
}

// One mesh and cutter as both libraries see it.
struct Scene {
  std::unique_ptr<CGeMesh> mesh;
  CTypedPtrList<CObList, CGeMesh*> list;
  std::unique_ptr<CTool> tool;
  std::unique_ptr<CMillCenter> model;
  ocl::STLSurf surf;
  std::unique_ptr<ocl::MillingCutter> cutter;
  double box[6] = {};

  // The cutter: 0 ball, 1 flat, 2 bull with a corner of a quarter of the diameter.
  Scene(std::unique_ptr<CGeMesh> m, double dia, int kind) : mesh(std::move(m)) {
    for (const auto& f : mesh->faces) {
      ocl::Point p[3];
      for (int k = 0; k < 3; ++k) {
        const auto& v = mesh->vertices[f.v[k]];
        p[k] = ocl::Point(v.x, v.y, v.z);
      }
      surf.addTriangle(ocl::Triangle(p[0], p[1], p[2]));
    }
    Make(dia, kind);
  }
  // An STL file as their reader reads it; ours takes the same triangles, three vertices each.
  Scene(const std::filesystem::path& stl, double dia) : mesh(std::make_unique<CGeMesh>()) {
    ocl::STLReader read(stl.wstring(), surf);
    for (const ocl::Triangle& t : surf.tris) {
      CGeMesh::Face f{};
      for (int k = 0; k < 3; ++k) {
        f.v[k] = static_cast<int32_t>(mesh->vertices.size());
        mesh->vertices.emplace_back(static_cast<float>(t.p[k].x), static_cast<float>(t.p[k].y),
                                    static_cast<float>(t.p[k].z));
      }
      mesh->faces.push_back(f);
    }
    mesh->CalcBox();
    Make(dia, 0);
  }
  void Make(double dia, int kind) {
    list.AddTail(mesh.get());
    if (kind == 1) tool = std::make_unique<CTCylindrical>(dia), cutter = std::make_unique<ocl::CylCutter>(dia, 20);
    else if (kind == 2)
      tool = std::make_unique<CTBull>(dia, 0.25 * dia), cutter = std::make_unique<ocl::BullCutter>(dia, 0.25 * dia, 20);
    else tool = std::make_unique<CTBall>(dia), cutter = std::make_unique<ocl::BallCutter>(dia, 20);
    model.reset(CreateMillCentre(&list, tool.get(), 0.0, 0, 0.1));
    std::copy(model->box, model->box + 6, box);
  }
};

Scene& Get(int mesh, int cutter) {
  static std::unique_ptr<Scene> scenes[2][4];
  auto& s = scenes[mesh][cutter];
  if (!s) {
    const double dia = cutter == 1 ? 3.0 : 6.0;
    s = std::make_unique<Scene>(mesh ? Walled() : defect::LargeTerrainScan(), dia, cutter == 2 ? 1 : cutter == 3 ? 2 : 0);
  }
  return *s;
}

// Raster finishing, zig-zag lines 0.5 apart along x; their AdaptivePathDropCutter runs the same
// lines across the model's box, sampling every 0.1 and down to 0.01 where the height bends.
void Raster(benchmark::State& state) {
  Scene& s = Get(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  CParamSrfFinish f;
  f.m_dTopHeight = s.box[5] + 1;
  f.m_dCutDepth = s.box[5] - s.box[2] + 2;
  f.Parallel() = SrfParallelBlock{};
  f.Parallel().options = 1;
  f.Parallel().optByte = 1;
  f.Parallel().step = 0.5;
  double ours = 0, theirs = 0;
  size_t lines = 0, points = 0;
  for (auto _ : state) {
    double t0 = Cpu();
    CCreSrfParallelPath gen;
    std::unique_ptr<CDbPathGroup> db(gen.CreateParallelPath(s.model.get(), nullptr, f));
    ours += Cpu() - t0;
    lines = gen.lines.size();
    benchmark::DoNotOptimize(db.get());
    t0 = Cpu();
    ocl::AdaptivePathDropCutter apdc;
    apdc.setThreads(1);
    apdc.setSTL(s.surf);
    apdc.setCutter(s.cutter.get());
    apdc.setSampling(0.1);
    apdc.setMinSampling(0.01);
    apdc.setZ(s.box[2] - 1);
    points = 0;
    for (const auto& line : gen.lines) {
      ocl::Path path;
      path.append(ocl::Line(ocl::Point(s.box[0], line.y, 0), ocl::Point(s.box[3], line.y, 0)));
      apdc.setPath(&path);
      apdc.run();
      points += apdc.getPoints().size();
    }
    theirs += Cpu() - t0;
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["ours_ms"] = 1e3 * ours / n;
  state.counters["apdc_ms"] = 1e3 * theirs / n;
  state.counters["ratio"] = theirs / ours;
  state.counters["lines"] = static_cast<double>(lines);
  state.counters["apdc_points"] = static_cast<double>(points);
}
BENCHMARK(Raster)
    ->ArgsProduct({{0, 1}, {0, 1, 2}})
    ->ArgNames({"walled", "cutter"})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// Z-level finishing, levels `step` apart from the top down; their Waterline (fibres 0.1 apart)
// and AdaptiveWaterline (0.5, refined to 0.01) at the same levels.
void RunZLevel(benchmark::State& state, Scene& s, double step, bool adaptive) {
  CParamSrfFinish f;
  f.m_dTopHeight = s.box[5];
  f.m_dCutDepth = s.box[5] - s.box[2];
  f.Contour() = SrfContourBlock{};
  f.Contour().stepDown = step;
  f.Contour().climb = 1;
  f.Contour().linkType = kLinkStraight;
  f.Contour().linkParam = 1.0;
  double ours = 0, theirs = 0;
  size_t levels = 0, loops = 0;
  for (auto _ : state) {
    double t0 = Cpu();
    CCreSrfContourPath gen;
    std::unique_ptr<CDbPathGroup> db(gen.CreateContourPath(s.model.get(), nullptr, f));
    ours += Cpu() - t0;
    benchmark::DoNotOptimize(db.get());
    levels = gen.layers.size();
    loops = 0;
    t0 = Cpu();
    for (const auto& layer : gen.layers) {
      if (adaptive) {
        ocl::AdaptiveWaterline w;
        w.setThreads(1);
        w.setSTL(s.surf);
        w.setCutter(s.cutter.get());
        w.setSampling(0.5);
        w.setMinSampling(0.01);
        w.setZ(layer->level);
        w.run();
        loops += w.getLoops().size();
      } else {
        ocl::Waterline w;
        w.setThreads(1);
        w.setSTL(s.surf);
        w.setCutter(s.cutter.get());
        w.setSampling(0.1);
        w.setZ(layer->level);
        w.run();
        loops += w.getLoops().size();
      }
    }
    theirs += Cpu() - t0;
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["ours_ms"] = 1e3 * ours / n;
  state.counters[adaptive ? "awl_ms" : "wl_ms"] = 1e3 * theirs / n;
  state.counters["ratio"] = theirs / ours;
  state.counters["levels"] = static_cast<double>(levels);
  state.counters["their_loops"] = static_cast<double>(loops);
  state.counters["ms_per_level"] = levels ? 1e3 * ours / n / static_cast<double>(levels) : 0.0;
}

void ZLevel(benchmark::State& state) {
  RunZLevel(state, Get(static_cast<int>(state.range(0)), static_cast<int>(state.range(1))),
            state.range(0) ? 1.35 : 1.37, state.range(2) != 0);
}
BENCHMARK(ZLevel)
    ->ArgsProduct({{0, 1}, {0, 1, 2, 3}, {0, 1}})
    ->ArgNames({"walled", "cutter", "adaptive"})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// The wheel in the box, ball 6 or 12, levels 5 apart.
void ZLevelWheelInBox(benchmark::State& state) {
  static std::unique_ptr<Scene> scenes[2];
  const std::filesystem::path stl = std::filesystem::path(VELMORA_OPENCAMLIB_STL) / "wheel_in_box.stl";
  if (!std::filesystem::exists(stl)) {
    state.SkipWithError("no wheel_in_box.stl in the OpenCAMLib checkout");
    return;
  }
  auto& s = scenes[state.range(0)];
  if (!s) s = std::make_unique<Scene>(stl, state.range(0) ? 12.0 : 6.0);
  RunZLevel(state, *s, 5.0, state.range(1) != 0);
  state.counters["triangles"] = static_cast<double>(s->mesh->faces.size());
}
BENCHMARK(ZLevelWheelInBox)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->ArgNames({"ball12", "adaptive"})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
