// Seeded runs of both finishing passes over drawn terrains, checked against the exact drop-cutter
// over the mesh's own triangles (the defect kit's oracle, which shares only the cutter's contact
// heights with the runs):
// smooth hills, sines with noise, terraces with tall vertical walls and engraved narrow slots,
// scanned terrains with overlapping tiles, holes and a ragged outline, and an open plate with
// walls; under ball, flat and bull cutters of several sizes.
// - Raster: every move sampled along its length lies no deeper in the part than the runs'
//   tolerance, and no pass stands higher above the surface than that.
// - Z-level: every contour point lies where the drop height crosses its level within the runs'
//   tolerance (the smaller of the distance up or down and the distance sideways, for walls; a
//   level that only touches a plateau or an edge within the tolerance asks no more), on the
//   run's own levels and on levels halfway between, taken from the top down as a run takes
//   them; no level leaves open ground under its cover; no move of the run cuts in.
//
// The seed picks the terrain kind (seed mod 5) and the cutter kind (seed mod 3), so that the
// default seeds meet every pair; sizes and steps come from the seed too. A failure names its
// seed; VELMORA_TOOLPATH_SEEDS ("7" or "100-199") runs the seeds given instead of the default
// ones, and scripts/toolpath-property.sh runs long ranges.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "db/DbPathGroup.h"
#include "millvane/paths/MillCenter.h"
#include "millvane/surfpaths/CreSrfContourPath.h"
#include "millvane/surfpaths/CreSrfParallelPath.h"
#include "millvane/surfpaths/SurfPathGuard.h"
#include "platform/gorsey/ParamSrf.h"
#include "platform/panlet/Progress.h"
#include "support/BoundedRun.h"
#include "support/MeshOracle.h"
#include "tests/support/millvane/DefectMeshes.h"

namespace toolpath_property_test {

namespace {

using Pts = std::vector<std::array<double, 2>>;

// The k-th number of a seed, uniform in [0, 1), the same on every machine.
double U(unsigned seed, int k) { return 0.5 * (defect::Noise(seed + 7919, k, 101) + 1); }
// One of n choices.
int Pick(unsigned seed, int k, int n) { return std::min(n - 1, int(U(seed, k) * n)); }
double Between(unsigned seed, int k, double lo, double hi) { return lo + (hi - lo) * U(seed, k); }

enum Kind { kSmooth, kNoisy, kWalls, kScan, kPlate, kKinds };
const char* const kKindNames[kKinds] = {"smooth", "noisy", "walls and slots", "scan with defects",
                                        "walled plate"};

// Overlapping hills on a gentle wave, 48 x 48 cells over [-15, 15]^2.
std::unique_ptr<CGeMesh> Smooth(unsigned seed) {
  std::array<double, 12> h;
  for (int k = 0; k < 3; ++k)
    h[4 * k] = Between(seed, 20 + k, 1.5, 5), h[4 * k + 1] = Between(seed, 23 + k, -10, 10),
    h[4 * k + 2] = Between(seed, 26 + k, -10, 10), h[4 * k + 3] = Between(seed, 29 + k, 3, 8);
  const double b = Between(seed, 32, 0.5, 2), w1 = Between(seed, 33, 3, 7), w2 = Between(seed, 34, 3, 7);
  return oracle::HeightField(-15, -15, 15, 15, 48, 48, [=](double x, double y) {
    double z = b * std::sin(x / w1) * std::cos(y / w2);
    for (int k = 0; k < 3; ++k)
      z += h[4 * k] * std::exp(-(std::pow(x - h[4 * k + 1], 2) + std::pow(y - h[4 * k + 2], 2)) / (h[4 * k + 3] * h[4 * k + 3]));
    return z;
  });
}

// Sines with every node jittered, 32 x 32 cells over [-8, 8]^2.
std::unique_ptr<CGeMesh> Noisy(unsigned seed) {
  defect::Grid g;
  g.xs = g.ys = defect::Even(-8, 8, 32);
  const double w1 = Between(seed, 20, 2.5, 5), w2 = Between(seed, 21, 2.5, 5), w3 = Between(seed, 22, 3, 6);
  const double p = Between(seed, 23, 0, 6), n = Between(seed, 24, 0.1, 0.4);
  const std::vector<double> xs = g.xs, ys = g.ys;
  g.z = [=](int i, int j) {
    const double x = xs[i], y = ys[j];
    return 2 * std::sin(x / w1 + p) * std::cos(y / w2) + 0.8 * std::sin((x - y) / w3) + n * defect::Noise(seed, i, j);
  };
  return defect::GridMesh(g, [](int, int) { return true; });
}

// Terraces and a tall block with vertical walls (one of them near-vertical: two node lines 0.02
// apart), and slots engraved along x and along y, from a third of the cutter's width to half as
// wide again, on a gentle wave; 0.5 cells over [-15, 15]^2 with node lines on every wall.
std::unique_ptr<CGeMesh> Walls(unsigned seed, double dia) {
  const double X1 = Between(seed, 20, -8, -2), Y1 = Between(seed, 21, 2, 8), H1 = Between(seed, 22, 2, 6),
               H2 = Between(seed, 23, 1, 4);
  // The block.
  const double bx0 = Between(seed, 24, 1, 5), bx1 = bx0 + Between(seed, 25, 3, 7), by0 = Between(seed, 26, -10, -4),
               by1 = by0 + Between(seed, 27, 3, 6), H3 = Between(seed, 28, 4, 9);
  // Slots: one along y, one along x.
  const double w1 = dia * Between(seed, 29, 0.3, 1.5), w2 = dia * Between(seed, 30, 0.3, 1.5);
  const double ax = Between(seed, 31, -12, -9), ay0 = Between(seed, 32, -12, -8), ay1 = Between(seed, 33, 4, 12);
  const double bxs0 = Between(seed, 34, -6, 0), bxs1 = Between(seed, 35, 8, 13), by = Between(seed, 36, 9, 12);
  const double d1 = Between(seed, 37, 0.5, 3), d2 = Between(seed, 38, 0.5, 3);
  const double gap = Pick(seed, 39, 2) ? 0.02 : 0.0;
  defect::Grid g;
  std::vector<int> sx, sy;
  defect::WallAxis(-15, 15, 60, {{X1, gap}, {bx0, 0}, {bx1, 0}, {ax, 0}, {ax + w1, 0}, {bxs0, 0}, {bxs1, 0}}, g.xs, sx);
  defect::WallAxis(-15, 15, 60, {{Y1, 0}, {by0, 0}, {by1, 0}, {ay0, 0}, {ay1, 0}, {by, 0}, {by + w2, 0}}, g.ys, sy);
  const std::vector<double> xs = g.xs, ys = g.ys;
  g.z = [=](int i, int j) {
    const double x = xs[i] + 1e-6 * sx[i], y = ys[j] + 1e-6 * sy[j];
    double z = 0.4 * std::sin(x / 3) * std::cos(y / 4);
    if (x > X1) z += H1;
    if (y > Y1 && x < bx1) z += H2;
    if (x > bx0 && x < bx1 && y > by0 && y < by1) z += H3;
    if (x > ax && x < ax + w1 && y > ay0 && y < ay1) z -= d1;
    if (x > bxs0 && x < bxs1 && y > by && y < by + w2) z -= d2;
    return z;
  };
  return defect::GridMesh(g, [](int, int) { return true; });
}

// The scanned terrain on 30 x 30 cells over [-15, 15]^2 with a draw of the kit's defects, at
// least overlapping tiles (edges of three and four faces) or holes and a ragged outline.
std::unique_ptr<CGeMesh> Scan(unsigned seed) {
  defect::Defects d;
  d.tiles = std::array{0, 2, 3}[Pick(seed, 20, 3)];
  d.ragged = std::array{0, 2, 3}[Pick(seed, 21, 3)];
  d.holes = Pick(seed, 22, 5);
  d.flipped = Pick(seed, 23, 2) ? 0.2 : 0.0;
  d.duplicated = Pick(seed, 24, 2) ? 0.03 : 0.0;
  d.slivers = Pick(seed, 25, 2) ? 0.08 : 0.0;
  if (d.tiles == 0 && d.holes == 0 && d.ragged == 0) d.tiles = 3;
  return defect::Scan(defect::Terrain(seed, 15, 30, Between(seed, 26, 0.2, 0.5)), seed, d);
}

// One seed's terrain, cutter and steps.
struct Draw {
  unsigned seed = 0;
  int kind = 0;
  std::unique_ptr<CTool> tool;
  std::string cutter;
  std::unique_ptr<CGeMesh> mesh;
  double rasterStep = 0.5;
  bool zigzag = true;
  double levels = 8;  // Z-level steps over the model's height
  std::string Name() const {
    return "seed " + std::to_string(seed) + " (" + kKindNames[kind] + ", " + cutter + ")";
  }
};

Draw MakeDraw(unsigned seed) {
  Draw d;
  d.seed = seed;
  d.kind = int(seed % kKinds);
  // The plate is 12 across, the terrains 30.
  const double dia = d.kind == kPlate ? std::array{0.6, 1.2, 2.0}[Pick(seed, 1, 3)]
                                      : std::array{1.5, 3.0, 4.0, 6.0}[Pick(seed, 1, 4)];
  char name[64];
  switch (seed % 3) {
    case 0:
      d.tool = std::make_unique<CTBall>(dia);
      std::snprintf(name, sizeof name, "ball %g", dia);
      break;
    case 1:
      d.tool = std::make_unique<CTCylindrical>(dia);
      std::snprintf(name, sizeof name, "flat %g", dia);
      break;
    default: {
      const double r = dia * (Pick(seed, 2, 2) ? 0.25 : 0.1);
      d.tool = std::make_unique<CTBull>(dia, r);
      std::snprintf(name, sizeof name, "bull %g r%g", dia, r);
    }
  }
  d.cutter = name;
  switch (d.kind) {
    case kSmooth: d.mesh = Smooth(seed); break;
    case kNoisy: d.mesh = Noisy(seed); break;
    case kWalls: d.mesh = Walls(seed, dia); break;
    case kScan: d.mesh = Scan(seed); break;
    default: d.mesh = defect::WalledPlate(seed);
  }
  d.rasterStep = d.kind == kPlate ? Between(seed, 3, 0.1, 0.2) : Between(seed, 3, 0.4, 0.8);
  d.zigzag = Pick(seed, 4, 2) == 1;
  d.levels = Between(seed, 5, 5, 8);
  return d;
}

// The seeds to run: VELMORA_TOOLPATH_SEEDS ("n" or "a-b") or the default ones, every terrain
// kind under every cutter kind (each kind once under the sanitizers, where a run is some ten
// times slower).
std::vector<unsigned> Seeds() {
  unsigned lo = 0, hi = bounded_run_detail::kSanitized ? 4 : 14;
  if (const char* e = std::getenv("VELMORA_TOOLPATH_SEEDS")) {
    char* end = nullptr;
    lo = hi = unsigned(std::strtoul(e, &end, 10));
    if (end && *end == '-') hi = unsigned(std::strtoul(end + 1, nullptr, 10));
  }
  std::vector<unsigned> v;
  for (unsigned s = lo; s <= hi && s >= lo; ++s) v.push_back(s);
  return v;
}

struct Model {
  Draw draw;
  CTypedPtrList<CObList, CGeMesh*> list;
  std::unique_ptr<CMillCenter> centre;
  std::unique_ptr<defect::DropOracle> drop;
};

std::unique_ptr<Model> Build(unsigned seed) {
  auto m = std::make_unique<Model>();
  m->draw = MakeDraw(seed);
  m->list.AddTail(m->draw.mesh.get());
  m->centre.reset(CreateMillCentre(&m->list, m->draw.tool.get(), 0.0, 0, 0.1));
  m->drop = std::make_unique<defect::DropOracle>(std::vector<const CGeMesh*>{m->draw.mesh.get()}, m->draw.tool.get());
  return m;
}

// What the checks found wrong, by kind: how many, and the worst few at places apart.
class Faults {
 public:
  void Add(const std::string& kind, double value, const defect::P3& at, const std::string& note = "") {
    found_[kind].push_back({value, at, note});
    ++count_;
  }
  size_t Count() const { return count_; }
  std::string Describe(const Draw& d) const {
    std::string s = d.Name() + ":\n";
    char line[256];
    for (auto [kind, list] : found_) {
      std::sort(list.begin(), list.end(), [](const Item& a, const Item& b) { return a.value > b.value; });
      std::snprintf(line, sizeof line, "  %s: %zu, worst %.4f\n", kind.c_str(), list.size(), list[0].value);
      s += line;
      std::vector<const Item*> shown;
      for (const Item& f : list) {
        if (shown.size() == 5) break;
        bool apart = true;
        for (const Item* g : shown)
          apart = apart && (g->at.z != f.at.z || std::hypot(g->at.x - f.at.x, g->at.y - f.at.y) > 0.5);
        if (!apart) continue;
        shown.push_back(&f);
        std::snprintf(line, sizeof line, "    %.4f at (%.3f, %.3f), z %.4f%s%s\n", f.value, f.at.x, f.at.y, f.at.z,
                      f.note.empty() ? "" : ", ", f.note.c_str());
        s += line;
      }
    }
    return s + "  replay: VELMORA_TOOLPATH_SEEDS=" + std::to_string(d.seed) +
           " test_millvane_surfpaths --gtest_filter='*ToolpathProperty*'\n";
  }

 private:
  struct Item {
    double value;
    defect::P3 at;
    std::string note;
  };
  std::map<std::string, std::vector<Item>> found_;
  size_t count_ = 0;
};

class ToolpathProperty : public ::testing::TestWithParam<unsigned> {
 protected:
  void SetUp() override { gResetProgress(); }
  void TearDown() override { gResetProgress(); }
};

// A raster finishing run along x: every move, links included, sampled every 0.05, lies no
// deeper in the part than the runs' tolerance (the smaller of how far under the drop height and
// how far sideways, then up, the cutter clears); and every sample of a pass stands no higher
// above the surface than that (the smaller of the gap down and the distance along the line,
// then down, to the surface).
TEST_P(ToolpathProperty, RasterKeepsWithinTheToleranceBothWays) {
  auto m = Build(GetParam());
  const Draw& d = m->draw;
  ASSERT_TRUE(m->centre) << d.Name();
  const double* box = m->centre->box;
  const double top = box[5] + 1, depth = box[5] - box[2] + 2;
  CParamSrfFinish f;
  f.m_dTopHeight = top;
  f.m_dCutDepth = depth;
  SrfParallelBlock& b = f.Parallel();
  b = SrfParallelBlock{};
  b.options = 1;
  b.optByte = d.zigzag ? 1 : 0;
  b.step = d.rasterStep;
  CCreSrfParallelPath gen;
  std::unique_ptr<CDbPathGroup> db(gen.CreateParallelPath(m->centre.get(), nullptr, f));
  ASSERT_TRUE(db) << d.Name();
  const std::vector<std::vector<defect::P3>> paths = defect::Paths(*db);
  const defect::AboveReport above = defect::PathAbove(paths, *m->drop, 0.0, top - depth);
  const defect::DepthReport gouge = defect::PathDepth(paths, *m->drop, 0.0);
  ASSERT_GT(above.above.size(), 1000u) << d.Name();
  std::printf("[raster] %s: above median %.4f p99 %.4f max %.4f, gouge %.4f\n", d.Name().c_str(),
              above.Quantile(0.5), above.Quantile(0.99), above.worst, gouge.worst);
  Faults faults;
  if (above.worst > kSrfRunTol) faults.Add("raster above the surface", above.worst, above.worstAt);
  if (gouge.worst > kSrfRunTol) faults.Add("raster gouge", gouge.worst, gouge.at);
  EXPECT_EQ(faults.Count(), 0u) << faults.Describe(d);
}

// A Z-level run: no move (links included) cuts in deeper than the runs' tolerance, sampled as
// the raster's are; and on the run's levels and the levels halfway between, taken from the top
// down after the model forgets what the run's levels left out (as a run takes its levels):
// - every contour point lies within the tolerance of where the drop height crosses its level
//   (the smaller of the distance up or down and the distance sideways to the crossing);
// - no region of ground more than the tolerance below the level, over 0.01 in area and farther
//   than 0.02 from every contour, lies where the level's contours leave material.
TEST_P(ToolpathProperty, ZLevelContoursLieOnTheirLevels) {
  auto m = Build(GetParam());
  const Draw& d = m->draw;
  ASSERT_TRUE(m->centre) << d.Name();
  const double top = m->centre->box[5], bottom = m->centre->box[2];
  CParamSrfFinish f;
  f.m_dTopHeight = top;
  f.m_dCutDepth = top - bottom;
  SrfContourBlock& b = f.Contour();
  b = SrfContourBlock{};
  b.stepDown = (top - bottom) / d.levels;
  b.climb = 1;
  b.linkType = 1;
  b.linkParam = 1.0;
  CCreSrfContourPath gen;
  std::unique_ptr<CDbPathGroup> db(gen.CreateContourPath(m->centre.get(), nullptr, f));
  ASSERT_TRUE(db) << d.Name();
  Faults faults;
  const defect::DepthReport gouge = defect::PathDepth(defect::Paths(*db), *m->drop, 0.0);
  if (gouge.worst > kSrfRunTol) faults.Add("Z-level gouge", gouge.worst, gouge.at);

  std::vector<std::pair<double, bool>> levels;  // level, whether the run's own
  for (const auto& l : gen.layers) levels.push_back({l->level, true});
  ASSERT_GE(levels.size(), 2u) << d.Name();
  std::sort(levels.begin(), levels.end());
  for (size_t i = 0, n = levels.size(); i + 1 < n; ++i)
    levels.push_back({0.5 * (levels[i].first + levels[i + 1].first), false});
  std::sort(levels.begin(), levels.end(), [](const auto& a, const auto& c) { return a.first > c.first; });

  // The search for open ground reaches the cutter's radius beyond the triangles.
  const double r = 0.5 * d.tool->GetDia();
  const auto& tb = m->drop->Box();
  const std::array<double, 4> area{tb[0] - r, tb[1] - r, tb[2] + r, tb[3] + r};
  size_t points = 0, offLevel = 0, tangent = 0, missed = 0;
  double worstOff = 0;
  m->centre->SetIntMinZ();
  for (const auto& [L, own] : levels) {
    CIntCurveSet set;
    set.level = L;
    gen.GenOneLayerLoop(&set, kSrfRunTol);
    std::vector<Pts> contours;
    for (const IntCurve* c = set.head; c; c = c->next) contours.emplace_back(c->pts.begin(), c->pts.end());
    const char* which = own ? "run's level" : "half level";
    for (const Pts& c : contours)
      for (const auto& p : c) {
        ++points;
        const defect::LevelOffset o = defect::OffLevel(*m->drop, p[0], p[1], L, kSrfRunTol);
        worstOff = std::max(worstOff, o.off);
        tangent += o.tangent;
        if (o.off <= kSrfRunTol) continue;
        ++offLevel;
        // Which distance was the smaller, and whether the cutter there stands over nothing.
        std::string note = std::string(which) + (o.sideways ? ", sideways" : ", up or down");
        if (!m->drop->Lifts(p[0], p[1], kToolNoContact / 2)) note += ", nothing under the cutter";
        faults.Add(o.above ? "contour point off level, cutting in" : "contour point off level, leaving material",
                   o.off, {p[0], p[1], L}, note);
      }
    for (const defect::MissedRegion& g : defect::MissedPockets(contours, *m->drop, L, kSrfRunTol, area, 0.07)) {
      if (g.area <= 0.01) continue;
      ++missed;
      faults.Add("missed region (its area)", g.area, {g.x, g.y, L}, which);
    }
  }
  std::printf("[zlevel] %s: %zu levels, %zu points (%zu where the level only touches), %zu off level (worst %.4f), "
              "%zu missed regions, gouge %.4f\n",
              d.Name().c_str(), levels.size(), points, tangent, offLevel, worstOff, missed, gouge.worst);
  EXPECT_GT(points, 100u) << d.Name();
  EXPECT_EQ(faults.Count(), 0u) << faults.Describe(d);
}

INSTANTIATE_TEST_SUITE_P(Seeds, ToolpathProperty, ::testing::ValuesIn(Seeds()),
                         [](const ::testing::TestParamInfo<unsigned>& info) {
                           return "seed" + std::to_string(info.param);
                         });

}  // namespace

}  // namespace toolpath_property_test
