// Raster passes over the tool-centre model, checked against the brute-force drop-cutter of the
// oracle kit: every pass point on its line's y and at the drop height (or the bottom of the cut),
// no sample of any pass or link under the surface, the caller's model left as it came, and
// hostile settings refused.
#include "millvane/surfpaths/CreSrfParallelPath.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <numbers>
#include <set>

#include "db/DbPathGroup.h"
#include "geometry/shapes2d/GeLoop.h"
#include "geometry/shapes2d/GePolyline.h"
#include "geometry/shapes2d/GeRegion.h"
#include "geometry/shapes3d/GeCombCurve3d.h"
#include "geometry/shapes3d/GeLine3d.h"
#include "geometry/shapes3d/GePolyline3d.h"
#include "millvane/loops/PathCombine.h"
#include "millvane/loops/PathEntity.h"
#include "millvane/paths/MillCenter.h"
#include "millvane/surfpaths/SurfPathGuard.h"
#include "platform/gorsey/ParamSrf.h"
#include "platform/panlet/Progress.h"
#include "support/MeshOracle.h"
#include "tests/support/millvane/DefectMeshes.h"

namespace parallel_path_test {

namespace {

using MeshList = CTypedPtrList<CObList, CGeMesh*>;
using RegionList = CTypedPtrList<CObList, CGeRegion*>;
using Path = std::vector<oracle::P3>;

// oracle::DropHeight's answers, bit for bit, for many queries over one model: the triangles are
// filed in a grid of square cells by their XY boxes, so that a query visits only those whose box
// comes within the cutter's reach (the very test DropHeight makes) and stands for all the others
// with the no-contact height they give there.
class DropGrid {
 public:
  DropGrid(std::vector<const CGeMesh*> meshes, CTool* tool)
      : meshes_(std::move(meshes)), tool_(tool), reach_(1.01 * oracle::Reach(tool)) {
    for (const CGeMesh* m : meshes_)
      for (const auto& f : m->faces) {
        const oracle::P3 a = oracle::Vtx(*m, f.v[0]), b = oracle::Vtx(*m, f.v[1]), c = oracle::Vtx(*m, f.v[2]);
        tris_.push_back({a, b, c, std::min({a.x, b.x, c.x}), std::min({a.y, b.y, c.y}), std::max({a.x, b.x, c.x}),
                         std::max({a.y, b.y, c.y})});
      }
    double x1 = -1e300, y1 = -1e300;
    for (const Tri& t : tris_)
      x0_ = std::min(x0_, t.x0), y0_ = std::min(y0_, t.y0), x1 = std::max(x1, t.x1), y1 = std::max(y1, t.y1);
    if (tris_.empty()) return;
    cell_ = std::max({(x1 - x0_) / 256, (y1 - y0_) / 256, reach_, 1e-6});
    nx_ = int((x1 - x0_) / cell_) + 1;
    ny_ = int((y1 - y0_) / cell_) + 1;
    grid_.resize(size_t(nx_) * ny_);
    for (size_t k = 0; k < tris_.size(); ++k)
      for (int i = Row(tris_[k].y0); i <= Row(tris_[k].y1); ++i)
        for (int j = Col(tris_[k].x0); j <= Col(tris_[k].x1); ++j) grid_[size_t(i) * nx_ + j].push_back(k);
    seen_.assign(tris_.size(), 0);
  }

  double Height(double x, double y) const {
    if (!std::isfinite(x) || !std::isfinite(y) || tris_.empty()) return oracle::DropHeight(meshes_, tool_, x, y);
    // Cells a little wider than the reach, so that rounding at a cell's side loses no triangle.
    const double m = reach_ + 0.01 * cell_;
    double best = -1e300;
    size_t near = 0;
    ++stamp_;
    for (int i = Row(y - m); i <= Row(y + m); ++i)
      for (int j = Col(x - m); j <= Col(x + m); ++j)
        for (size_t k : grid_[size_t(i) * nx_ + j]) {
          if (seen_[k] == stamp_) continue;
          seen_[k] = stamp_;
          const Tri& t = tris_[k];
          const double dx = std::max({t.x0 - x, x - t.x1, 0.0}), dy = std::max({t.y0 - y, y - t.y1, 0.0});
          if (dx > reach_ || dy > reach_) continue;
          ++near;
          best = std::max(best, oracle::DropTriangle(t.a, t.b, t.c, tool_, x, y));
        }
    // The maximum takes no account of the order its values come in.
    if (near < tris_.size()) best = std::max(best, kToolNoContact);
    return best;
  }

 private:
  struct Tri {
    oracle::P3 a, b, c;
    double x0, y0, x1, y1;
  };
  int Col(double x) const { return std::clamp(int(std::clamp(std::floor((x - x0_) / cell_), -1.0, 1e9)), 0, nx_ - 1); }
  int Row(double y) const { return std::clamp(int(std::clamp(std::floor((y - y0_) / cell_), -1.0, 1e9)), 0, ny_ - 1); }

  std::vector<const CGeMesh*> meshes_;
  CTool* tool_;
  double reach_;
  std::vector<Tri> tris_;
  double x0_ = 1e300, y0_ = 1e300, cell_ = 1;
  int nx_ = 1, ny_ = 1;
  std::vector<std::vector<size_t>> grid_;
  mutable std::vector<unsigned> seen_;
  mutable unsigned stamp_ = 0;
};

struct Model {
  std::unique_ptr<CGeMesh> mesh;
  MeshList list;
  std::unique_ptr<CMillCenter> centre;
  std::vector<const CGeMesh*> meshes() const { return {mesh.get()}; }
  // The drop heights under `tool`, filed on first use.
  double DropHeight(CTool* tool, double x, double y) const {
    if (!drop || dropTool != tool) drop = std::make_unique<DropGrid>(meshes(), tool), dropTool = tool;
    return drop->Height(x, y);
  }
  mutable std::unique_ptr<DropGrid> drop;
  mutable CTool* dropTool = nullptr;
};

std::unique_ptr<Model> Build(std::unique_ptr<CGeMesh> mesh, CTool* tool) {
  auto m = std::make_unique<Model>();
  m->mesh = std::move(mesh);
  m->list.AddTail(m->mesh.get());
  m->centre.reset(CreateMillCentre(&m->list, tool, 0.0, 0, 0.1));
  return m;
}

// Every unit of the group as one point row (links included).
std::vector<Path> Paths(const CDbPathGroup* db) {
  std::vector<Path> out;
  for (POSITION pos = db->m_UnitList.GetHeadPosition(); pos;) {
    const CDbPathUnit* u = db->m_UnitList.GetNext(pos);
    Path p;
    for (POSITION cp = u->m_pCurve->m_CurveList.GetHeadPosition(); cp;) {
      CGeCurve3d* c = u->m_pCurve->m_CurveList.GetNext(cp);
      if (auto* pl = dynamic_cast<CGePolyline3d*>(c)) {
        for (int i = 0; i < pl->m_nCount; ++i)
          p.push_back({pl->m_pVertex[i][0], pl->m_pVertex[i][1], pl->m_pVertex[i][2]});
      } else if (auto* ln = dynamic_cast<CGeLine3d*>(c)) {
        p.push_back({ln->m_ptStart[0], ln->m_ptStart[1], ln->m_ptStart[2]});
        p.push_back({ln->m_ptEnd[0], ln->m_ptEnd[1], ln->m_ptEnd[2]});
      } else {
        ADD_FAILURE() << "unexpected curve type " << c->GetType();
      }
    }
    out.push_back(std::move(p));
  }
  return out;
}

// Slope of the drop surface at (x, y), by central differences.
double DropSlope(const Model& m, CTool* tool, double x, double y) {
  const double e = 0.01;
  auto h = [&](double u, double v) { return m.DropHeight(tool, u, v); };
  const double gx = (h(x + e, y) - h(x - e, y)) / (2 * e), gy = (h(x, y + e) - h(x, y - e)) / (2 * e);
  return std::hypot(gx, gy);
}

// Largest depth of a sample under the drop surface, sampling every segment every 0.05. The
// edge tubes of the tool-centre model are polygons of 15-degree steps, so on their steep flanks
// (drop slope above 2) heights may sit lower by more than the tolerance: those samples are left
// out.
oracle::GougeReport Gouge(const Path& p, const Model& m, CTool* tool) {
  oracle::GougeReport r;
  for (size_t i = 0; i + 1 < p.size(); ++i) {
    const oracle::P3 &a = p[i], &b = p[i + 1];
    const int n = std::max(1, int(std::ceil(std::hypot(b.x - a.x, b.y - a.y, b.z - a.z) / 0.05)));
    for (int k = 0; k <= n; ++k) {
      const double f = double(k) / n;
      const oracle::P3 q{a.x + f * (b.x - a.x), a.y + f * (b.y - a.y), a.z + f * (b.z - a.z)};
      const double h = m.DropHeight(tool, q.x, q.y);
      if (h < -1e299 || h - q.z <= r.worstBelow) continue;
      if (DropSlope(m, tool, q.x, q.y) > 2) continue;
      r.worstBelow = h - q.z;
      r.at = q;
    }
  }
  return r;
}

CGeRegion* RectRegion(double x0, double y0, double x1, double y1) {
  std::vector<std::array<double, 2>> pts = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}};
  auto* poly = new CGePolyline;
  poly->Create(int(pts.size()), reinterpret_cast<const double(*)[2]>(pts.data()));
  poly->m_nClosed = 1;
  poly->Discrete(0.001);
  auto* loop = new CGeLoop;
  loop->AddTail(poly, 1);
  loop->Discrete(0.001);
  auto* r = new CGeRegion;
  r->m_LoopList.AddTail(loop);
  r->CalcBox2d();
  return r;
}

struct Regions {
  RegionList list;
  ~Regions() {
    while (!list.IsEmpty()) delete list.RemoveHead();
  }
};

CParamSrfFinish Finish(double top, double depth, double step, uint8_t optByte, double angleDeg,
                       uint32_t options = 1) {
  CParamSrfFinish f;
  f.m_dTopHeight = top;
  f.m_dCutDepth = depth;
  SrfParallelBlock& b = f.Parallel();
  b = SrfParallelBlock{};
  b.options = options;
  b.optByte = optByte;
  b.step = step;
  b.angle = angleDeg;
  return f;
}

class ParallelPathTest : public ::testing::Test {
 protected:
  void SetUp() override { gResetProgress(); }
  void TearDown() override { gResetProgress(); }
};

TEST_F(ParallelPathTest, PassesFollowTheDropHeightOnTheirLines) {
  struct Case {
    const char* name;
    std::unique_ptr<CTool> tool;
    std::unique_ptr<CGeMesh> mesh;
  };
  Case cases[3];
  cases[0] = {"ball over hemisphere", std::make_unique<CTBall>(4.0), oracle::Hemisphere(10.0)};
  // Offsetting a facet mesh by its vertex normals flattens a flat cutter's plateau by about
  // S (1 - cos(ring spacing)): rings are kept close enough for that to stay under 0.02.
  cases[1] = {"flat over hemisphere", std::make_unique<CTCylindrical>(4.0), oracle::Hemisphere(5.0, 64, 24)};
  cases[2] = {"bull over wavy grid", std::make_unique<CTBull>(4.0, 1.0), oracle::WavyGrid(20.0, 31)};
  for (Case& c : cases) {
    auto m = Build(std::move(c.mesh), c.tool.get());
    ASSERT_TRUE(m->centre) << c.name;
    CParamSrfFinish f = Finish(30.0, 40.0, 1.0, 0, 0.0);
    CCreSrfParallelPath gen;
    std::unique_ptr<CDbPathGroup> db(gen.CreateParallelPath(m->centre.get(), nullptr, f));
    ASSERT_TRUE(db) << c.name;
    std::vector<Path> paths = Paths(db.get());
    ASSERT_GT(paths.size(), 10u) << c.name;
    std::set<double> ys;
    size_t points = 0;
    for (const Path& p : paths) {
      ASSERT_GE(p.size(), 2u);
      for (const oracle::P3& q : p) {
        // One-way passes: every point of a unit on its line.
        ASSERT_NEAR(q.y, p.front().y, 1e-9) << c.name;
        const double h = m->DropHeight(c.tool.get(), q.x, q.y);
        // Nothing under the cutter (the rim's tube stands a hair beyond its reach), or steep.
        if (h <= kToolNoContact / 2 || DropSlope(*m, c.tool.get(), q.x, q.y) > 2) continue;
        EXPECT_NEAR(q.z, h, 0.05) << c.name << " at " << q.x << ", " << q.y;
        ++points;
      }
      ys.insert(p.front().y);
      const oracle::GougeReport g = Gouge(p, *m, c.tool.get());
      EXPECT_LT(g.worstBelow, 0.05) << c.name << " at " << g.at.x << ", " << g.at.y;
    }
    EXPECT_GT(points, 200u) << c.name;
    // Lines one (evened) step apart.
    for (auto it = std::next(ys.begin()); it != ys.end(); ++it) {
      const double gap = (*it - *std::prev(it)) / gen.step;
      EXPECT_NEAR(gap, std::round(gap), 1e-6) << c.name;
    }
    EXPECT_NEAR(gen.step, 1.0, 0.05) << c.name;
  }
}

TEST_F(ParallelPathTest, BallOverHemisphereMatchesTheClosedForm) {
  CTBall ball(4.0);
  const double S = 10.0, r = 2.0;
  auto m = Build(oracle::Hemisphere(S, 96, 24), &ball);
  ASSERT_TRUE(m->centre);
  CParamSrfFinish f = Finish(30.0, 40.0, 2.0, 0, 0.0);
  CCreSrfParallelPath gen;
  std::unique_ptr<CDbPathGroup> db(gen.CreateParallelPath(m->centre.get(), nullptr, f));
  ASSERT_TRUE(db);
  size_t checked = 0;
  for (const Path& p : Paths(db.get()))
    for (const oracle::P3& q : p) {
      const double d2 = q.x * q.x + q.y * q.y;
      // Over the cap the ball touches the sphere: tip at sqrt((S + r)^2 - d^2) - r.
      if (d2 > 0.8 * S * S) continue;
      EXPECT_NEAR(q.z, std::sqrt((S + r) * (S + r) - d2) - r, 0.05) << q.x << ", " << q.y;
      ++checked;
    }
  EXPECT_GT(checked, 50u);
}

TEST_F(ParallelPathTest, BoundaryClipsAndTheBottomClampsTheDepth) {
  // A plane sloping 20 degrees along x; the cut stops at z = 0.
  CTCylindrical flat(2.0);
  const double theta = 20.0 * std::numbers::pi / 180;
  auto m = Build(oracle::TiltedPlane(30.0, theta, 0.0, 7), &flat);
  ASSERT_TRUE(m->centre);
  Regions regions;
  regions.list.AddTail(RectRegion(-8, -6, 8, 6));
  CParamSrfFinish f = Finish(20.0, 20.0, 1.0, 0, 0.0);
  CCreSrfParallelPath gen;
  std::unique_ptr<CDbPathGroup> db(gen.CreateParallelPath(m->centre.get(), &regions.list, f));
  ASSERT_TRUE(db);
  bool sawFloor = false, sawSlope = false;
  for (const Path& p : Paths(db.get())) {
    for (const oracle::P3& q : p) {
      EXPECT_GE(q.x, -8 + 0.01 - 1e-9);
      EXPECT_LE(q.x, 8 - 0.01 + 1e-9);
      EXPECT_GE(q.y, -6 - 1e-9);
      EXPECT_LE(q.y, 6 + 1e-9);
      // Flat cutter on a slope: the rim touches, z + R tan(theta) above the centre's height.
      const double drop = q.x * std::tan(theta) + 1.0 * std::tan(theta);
      EXPECT_NEAR(q.z, std::max(drop, 0.0), 0.02) << q.x << ", " << q.y;
      (q.z < 1e-6 ? sawFloor : sawSlope) = true;
    }
  }
  EXPECT_TRUE(sawFloor);
  EXPECT_TRUE(sawSlope);
}

TEST_F(ParallelPathTest, ZigZagLinksNeverCutIntoTheModel) {
  CTBall ball(3.0);
  // Waves across the lines: straight links between the ends of neighbouring passes would cut.
  auto m = Build(oracle::WavyGrid(20.0, 41), &ball);
  ASSERT_TRUE(m->centre);
  CParamSrfFinish f = Finish(30.0, 40.0, 0.7, 1, 0.0);
  CCreSrfParallelPath gen;
  std::unique_ptr<CDbPathGroup> db(gen.CreateParallelPath(m->centre.get(), nullptr, f));
  ASSERT_TRUE(db);
  std::vector<Path> paths = Paths(db.get());
  ASSERT_FALSE(paths.empty());
  // Zig-zag joins many lines into few units.
  EXPECT_LT(paths.size(), 8u);
  for (const Path& p : paths) {
    const oracle::GougeReport g = Gouge(p, *m, &ball);
    EXPECT_LT(g.worstBelow, 0.05) << g.at.x << ", " << g.at.y << ", " << g.at.z;
  }
}

TEST_F(ParallelPathTest, TurnedLinesLeaveTheModelAsItCame) {
  CTBall ball(4.0);
  auto m = Build(oracle::WavyGrid(20.0, 31), &ball);
  ASSERT_TRUE(m->centre);
  double box[6];
  std::copy(m->centre->box, m->centre->box + 6, box);
  CParamSrfFinish f = Finish(30.0, 40.0, 1.5, 0, 30.0);
  CCreSrfParallelPath gen;
  std::unique_ptr<CDbPathGroup> a(gen.CreateParallelPath(m->centre.get(), nullptr, f));
  std::unique_ptr<CDbPathGroup> b(gen.CreateParallelPath(m->centre.get(), nullptr, f));
  ASSERT_TRUE(a && b);
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(m->centre->box[i], box[i], 1e-9);
  std::vector<Path> pa = Paths(a.get()), pb = Paths(b.get());
  ASSERT_EQ(pa.size(), pb.size());
  const double dir[2] = {std::cos(std::numbers::pi / 6), std::sin(std::numbers::pi / 6)};
  for (size_t i = 0; i < pa.size(); ++i) {
    ASSERT_EQ(pa[i].size(), pb[i].size());
    for (size_t k = 0; k < pa[i].size(); ++k) {
      EXPECT_NEAR(pa[i][k].x, pb[i][k].x, 1e-6);
      EXPECT_NEAR(pa[i][k].y, pb[i][k].y, 1e-6);
      EXPECT_NEAR(pa[i][k].z, pb[i][k].z, 1e-6);
      // Every pass runs along the raster direction.
      const double across = -(pa[i][k].x - pa[i][0].x) * dir[1] + (pa[i][k].y - pa[i][0].y) * dir[0];
      EXPECT_NEAR(across, 0.0, 1e-6);
    }
    const oracle::GougeReport g = Gouge(pa[i], *m, &ball);
    EXPECT_LT(g.worstBelow, 0.05);
  }
}

TEST_F(ParallelPathTest, HostileInputGivesNull) {
  CTBall ball(4.0);
  auto m = Build(oracle::Hemisphere(10.0), &ball);
  ASSERT_TRUE(m->centre);
  CCreSrfParallelPath gen;
  CParamSrfFinish good = Finish(30.0, 40.0, 1.0, 0, 0.0);
  EXPECT_EQ(gen.CreateParallelPath(nullptr, nullptr, good), nullptr);
  struct Case {
    const char* name;
    double top, depth, step, angle;
  } cases[] = {
      {"step 0", 30, 40, 0.0, 0},
      {"negative step", 30, 40, -1.0, 0},
      {"NaN step", 30, 40, NAN, 0},
      {"more lines than allowed", 30, 40, 1e-9, 0},
      {"NaN angle", 30, 40, 1.0, NAN},
      {"NaN depth", 30, NAN, 1.0, 0},
  };
  for (const Case& c : cases) {
    CParamSrfFinish f = Finish(c.top, c.depth, c.step, 0, c.angle);
    EXPECT_EQ(gen.CreateParallelPath(m->centre.get(), nullptr, f), nullptr) << c.name;
  }
  // A cutter the model cannot use.
  CTool* own = m->centre->tool;
  CTBall zero(0.0);
  m->centre->tool = &zero;
  EXPECT_EQ(gen.CreateParallelPath(m->centre.get(), nullptr, good), nullptr);
  m->centre->tool = nullptr;
  EXPECT_EQ(gen.CreateParallelPath(m->centre.get(), nullptr, good), nullptr);
  m->centre->tool = own;
  // A boundary whose offset leaves nothing.
  Regions tiny;
  tiny.list.AddTail(RectRegion(-1, -1, 1, 1));
  CParamSrfFinish off = Finish(30.0, 40.0, 0.5, 2, 0.0);
  off.Parallel().boundOffset = 5.0;
  EXPECT_EQ(gen.CreateParallelPath(m->centre.get(), &tiny.list, off), nullptr);
  // Still usable afterwards.
  std::unique_ptr<CDbPathGroup> db(gen.CreateParallelPath(m->centre.get(), nullptr, good));
  EXPECT_TRUE(db);
  // A model so wide that its net would need about 1e14 nodes is refused before allocating.
  auto wide = Build(oracle::Plane(1e6, 0.0, 2), &ball);
  ASSERT_TRUE(wide->centre);
  CParamSrfFinish coarse = Finish(30.0, 40.0, 1e5, 0, 0.0);
  EXPECT_EQ(gen.CreateParallelPath(wide->centre.get(), nullptr, coarse), nullptr);
}

TEST_F(ParallelPathTest, CancelFreesEverythingAndRestoresTheModel) {
  CTBall ball(4.0);
  auto m = Build(oracle::WavyGrid(20.0, 31), &ball);
  ASSERT_TRUE(m->centre);
  double box[6];
  std::copy(m->centre->box, m->centre->box + 6, box);
  CParamSrfFinish f = Finish(30.0, 40.0, 1.0, 1, 45.0);
  CCreSrfParallelPath gen;
  for (int poll : {1, 3, 10}) {
    gResetProgress();
    gSetProgressCancelAfter(poll);
    EXPECT_EQ(gen.CreateParallelPath(m->centre.get(), nullptr, f), nullptr) << poll;
    // Polled at least once per raster line until the cancel.
    EXPECT_GE(gGetProgressPollCount(), poll);
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(m->centre->box[i], box[i], 1e-9);
  }
}

TEST_F(ParallelPathTest, RoughingRunsZigZag) {
  CTCylindrical flat(4.0);
  auto m = Build(oracle::Hemisphere(5.0, 64, 24), &flat);
  ASSERT_TRUE(m->centre);
  CParamSrfRough r;
  r.m_dTopHeight = 30;
  r.m_dCutDepth = 40;
  r.Parallel() = SrfRoughParallelBlock{0, 1.0, 0.0, 0.0};
  CCreSrfParallelPath gen;
  std::unique_ptr<CDbPathGroup> db(gen.CreateParallelPath(m->centre.get(), nullptr, r));
  ASSERT_TRUE(db);
  std::vector<Path> paths = Paths(db.get());
  EXPECT_LT(paths.size(), 4u);
  for (const Path& p : paths) {
    const oracle::GougeReport g = Gouge(p, *m, &flat);
    EXPECT_LT(g.worstBelow, 0.05);
  }
}

}  // namespace

namespace {

TEST_F(ParallelPathTest, ShortZigZagRunsAreCutAgainAcross) {
  CTBall ball(2.0);
  auto m = Build(oracle::WavyGrid(20.0, 31), &ball);
  ASSERT_TRUE(m->centre);
  // A strip 3 wide and 16 tall: raster lines along x make runs far taller than wide.
  Regions regions;
  regions.list.AddTail(RectRegion(-1.5, -8, 1.5, 8));
  struct Case {
    uint32_t options;
    bool across;
  } cases[] = {{1, false}, {1 | 0x10, true}};
  for (const Case& c : cases) {
    CParamSrfFinish f = Finish(30.0, 40.0, 0.5, 1, 0.0, c.options);
    CCreSrfParallelPath gen;
    std::unique_ptr<CDbPathGroup> db(gen.CreateParallelPath(m->centre.get(), &regions.list, f));
    ASSERT_TRUE(db) << c.options;
    // Passes along x, and length run along y at constant x (links between lines are 0.5 each).
    size_t alongX = 0;
    double alongY = 0;
    for (const Path& p : Paths(db.get())) {
      for (size_t i = 0; i + 1 < p.size(); ++i) {
        const double dx = std::fabs(p[i + 1].x - p[i].x), dy = std::fabs(p[i + 1].y - p[i].y);
        if (dx > 0.2 && dy < 1e-6) ++alongX;
        if (dx < 1e-6) alongY += dy;
        EXPECT_GE(p[i].x, -1.5 - 1e-6);
        EXPECT_LE(p[i].x, 1.5 + 1e-6);
      }
      const oracle::GougeReport g = Gouge(p, *m, &ball);
      EXPECT_LT(g.worstBelow, 0.05) << c.options << " at " << g.at.x << ", " << g.at.y;
    }
    if (c.across) {
      // About six lines 16 long across; only the links between them run along x.
      EXPECT_GT(alongY, 60.0);
      EXPECT_LT(alongX, 10u);
    } else {
      EXPECT_GT(alongX, 100u);
      EXPECT_LT(alongY, 20.0);
    }
  }
}

}  // namespace

namespace {

// A mesh as a machinist brings it and the raster run over it: ball, line step, angle in degrees,
// finishing (zig-zag or one way, the cross pass) or roughing; and the corrections the last check
// of the run made when this table was written (the goal is none).
struct DefectCase {
  const char* name;
  std::function<std::unique_ptr<CGeMesh>()> make;
  double dia, step, angle;
  bool rough, zigzag, cross;
  int budget;
};

const DefectCase kDefectCases[] = {
    {"NonManifoldTerrainBall6", defect::NonManifoldTerrain, 6, 0.5, 0, false, true, false, 0},
    {"HoleyRaggedOutlineBall3OneWay", defect::HoleyRaggedTerrain, 3, 0.5, 0, false, false, false,
     0},
    {"MixedWindingBall3", defect::MixedWindingTerrain, 3, 0.5, 0, false, true, false, 0},
    {"DuplicatesAndSliversBall6", defect::DuplicatesAndSlivers, 6, 0.5, 0, false, true, false, 0},
    {"TerrainScanBall6", defect::TerrainScan, 6, 0.5, 0, false, true, false, 0},
    {"TerrainScanBall3TurnedWithCrossPass", defect::TerrainScan, 3, 0.5, 30, false, true, true, 0},
    {"TerrainScanRoughBall6", defect::TerrainScan, 6, 0.5, 0, true, true, false, 0},
    {"WalledOpenModelBall12", [] { return defect::WalledPlate(1); }, 1.2, 0.1, 0, false, true,
     false, 0},
    {"WalledOpenModelBall06", [] { return defect::WalledPlate(1); }, 0.6, 0.1, 0, false, true,
     false, 0},
    {"WalledOpenModelRoughBall12Turned", [] { return defect::WalledPlate(1); }, 1.2, 0.1, 20, true,
     true, false, 0},
};

void PrintTo(const DefectCase& c, std::ostream* os) { *os << c.name; }

class ParallelDefectTest : public ParallelPathTest,
                           public ::testing::WithParamInterface<DefectCase> {};

// Scanned and exported meshes (the defects are those of the contour table): every move of a whole
// run, links included, sampled every 0.05 against the exact drop-cutter over the mesh's own
// triangles, lies no deeper in the part than the runs' tolerance, by the defect kit's depth; the
// last check has next to nothing to put right; and the model is back as it came.
TEST_P(ParallelDefectTest, EveryMoveKeepsOutOfThePart) {
  const DefectCase& c = GetParam();
  CTBall ball(c.dia);
  auto m = Build(c.make(), &ball);
  ASSERT_TRUE(m->centre);
  double box[6];
  std::copy(m->centre->box, m->centre->box + 6, box);
  const double top = box[5] + 1, depth = box[5] - box[2] + 2;
  CCreSrfParallelPath gen;
  std::unique_ptr<CDbPathGroup> db;
  if (c.rough) {
    CParamSrfRough r;
    r.m_dTopHeight = top;
    r.m_dCutDepth = depth;
    r.Parallel() = SrfRoughParallelBlock{0, c.step, 0.0, c.angle};
    db.reset(gen.CreateParallelPath(m->centre.get(), nullptr, r));
  } else {
    CParamSrfFinish f =
        Finish(top, depth, c.step, c.zigzag ? 1 : 0, c.angle, c.cross ? 1 | 0x10 : 1);
    db.reset(gen.CreateParallelPath(m->centre.get(), nullptr, f));
  }
  ASSERT_TRUE(db);
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(m->centre->box[i], box[i], 1e-9);
  const std::vector<std::vector<defect::P3>> paths = defect::Paths(*db);
  const defect::DropOracle drop(m->meshes(), &ball);
  const defect::DepthReport r = defect::PathDepth(paths, drop, c.dia);
  EXPECT_GT(r.samples, 10000u);  // the run went whole
  EXPECT_LE(r.worst, kSrfRunTol + 1e-9) << r.at.x << ", " << r.at.y << ", " << r.at.z;
  EXPECT_LE(gen.guard.corrections, c.budget);
  EXPECT_EQ(gen.guard.lifts, 0);
  RecordProperty("guard_corrections", gen.guard.corrections);
}

INSTANTIATE_TEST_SUITE_P(Meshes, ParallelDefectTest, ::testing::ValuesIn(kDefectCases),
                         [](const ::testing::TestParamInfo<DefectCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace

namespace {

// A finishing run's stand over the surface on both sides: mesh, cutter (ball or flat) and line
// step. The terrain scan carries every defect of the kit; the walled plate its vertical and
// near-vertical walls; the carved relief smooth bumps and a steep rim.
struct StandCase {
  const char* name;
  std::function<std::unique_ptr<CGeMesh>()> make;
  double dia;
  bool flat;
  double step;
};

// A carved height relief, 80 x 80 on 86 x 86 cells: overlapping bumps on a gentle wave and a
// raised rim with steep sides, as relief work brings them.
std::unique_ptr<CGeMesh> CarvedRelief() {
  return oracle::HeightField(-40, -40, 40, 40, 86, 86, [](double x, double y) {
    const double r = std::hypot(x + 12, y + 14);
    return 3 * std::sin(x / 7) * std::cos(y / 9) + 4 * std::exp(-((x - 10) * (x - 10) + y * y) / 60) +
           2 * std::exp(-((x + 15) * (x + 15) + (y - 12) * (y - 12)) / 30) +
           2.5 * std::clamp(4 - 2 * std::fabs(r - 9), 0.0, 1.0);
  });
}

const StandCase kStandCases[] = {
    {"TerrainScanBall6", defect::TerrainScan, 6, false, 0.5},
    {"TerrainScanBall3", defect::TerrainScan, 3, false, 0.5},
    {"TerrainScanFlat6", defect::TerrainScan, 6, true, 0.5},
    {"WalledPlateBall12", [] { return defect::WalledPlate(1); }, 1.2, false, 0.1},
    {"WalledPlateBall06", [] { return defect::WalledPlate(1); }, 0.6, false, 0.1},
    {"WalledPlateFlat12", [] { return defect::WalledPlate(1); }, 1.2, true, 0.1},
    {"CarvedReliefBall6", CarvedRelief, 6, false, 0.5},
    {"CarvedReliefBall3", CarvedRelief, 3, false, 0.5},
    {"CarvedReliefFlat6", CarvedRelief, 6, true, 0.5},
};

void PrintTo(const StandCase& c, std::ostream* os) { *os << c.name; }

class ParallelStandTest : public ParallelPathTest,
                          public ::testing::WithParamInterface<StandCase> {};

// A zig-zag finishing run's passes lie on the exact cutter-location surface: every vertex within
// 0.001 of the drop height at its (x, y) where that height is continuous, the chords between them
// above it by no more than the run's tolerance at the 99th percentile and twice that at worst
// (along the line at walls), and no move deeper in the part than the tolerance.
TEST_P(ParallelStandTest, PassesStayWithinTheToleranceOnBothSides) {
  const StandCase& c = GetParam();
  std::unique_ptr<CTool> tool;
  if (c.flat) tool = std::make_unique<CTCylindrical>(c.dia);
  else tool = std::make_unique<CTBall>(c.dia);
  auto m = Build(c.make(), tool.get());
  ASSERT_TRUE(m->centre);
  const double* box = m->centre->box;
  const double top = box[5] + 1, depth = box[5] - box[2] + 2;
  CCreSrfParallelPath gen;
  CParamSrfFinish f = Finish(top, depth, c.step, 1, 0);
  std::unique_ptr<CDbPathGroup> db(gen.CreateParallelPath(m->centre.get(), nullptr, f));
  ASSERT_TRUE(db);
  const std::vector<std::vector<defect::P3>> paths = defect::Paths(*db);
  const defect::DropOracle drop(m->meshes(), tool.get());
  const defect::AboveReport a = defect::PathAbove(paths, drop, c.dia, top - depth);
  const defect::DepthReport d = defect::PathDepth(paths, drop, c.dia);
  ASSERT_GT(a.above.size(), 10000u);
  std::printf("[stand] %-20s median %.4f  p99 %.4f  max %.4f  vertex %.4f  gouge %.4f\n", c.name,
              a.Quantile(0.5), a.Quantile(0.99), a.above.back(), a.worstVertex, d.worst);
  EXPECT_LE(a.worstVertex, 0.001) << a.vertexAt.x << ", " << a.vertexAt.y << ", " << a.vertexAt.z;
  EXPECT_LE(a.Quantile(0.99), kSrfRunTol);
  EXPECT_LE(a.above.back(), 2 * kSrfRunTol);
  EXPECT_LE(d.worst, kSrfRunTol + 1e-9) << d.at.x << ", " << d.at.y << ", " << d.at.z;
}

INSTANTIATE_TEST_SUITE_P(Meshes, ParallelStandTest, ::testing::ValuesIn(kStandCases),
                         [](const ::testing::TestParamInfo<StandCase>& info) {
                           return std::string(info.param.name);
                         });


// Passes along x at (y, z), numbered in header[0]; the chain is cut at steps steeper than 2 in z
// per unit of y and pieces under 1.01 apart in y are joined again.
struct SteepCase {
  const char* name;
  std::vector<std::pair<double, double>> passes;
  std::vector<std::vector<int>> pieces;
};

TEST(CutSteepJoints, CutsDeletesAndRejoinsAsTheJointsSay) {
  const SteepCase cases[] = {
      {"gentle steps stay one chain", {{0, 0}, {1, 1.5}, {2, 3}, {3, 3}}, {{0, 1, 2, 3}}},
      {"a steep step over a wide gap cuts", {{0, 0}, {1, 0}, {2.5, 5}, {3.5, 5}}, {{0, 1}, {2, 3}}},
      {"a steep step over one line is joined again", {{0, 0}, {1, 0}, {2, 5}, {3, 5}}, {{0, 1, 2, 3}}},
      {"a steep first step frees the first pass", {{0, 0}, {1, 4}, {2, 4}}, {{1, 2}}},
      {"a pass between two steep steps goes", {{0, 0}, {1, 0}, {2, 9}, {3, 0}, {4, 0}}, {{0, 1}, {3, 4}}},
      {"no step in y counts as steep", {{0, 0}, {0, 0}, {1, 0}}, {{1, 2}}},
      {"a cut within one line is joined again", {{0, 0}, {1, 0}, {1, 0}, {2, 0}}, {{0, 1, 2, 3}}},
      {"a lone pass stays", {{0, 0}}, {{0}}},
  };
  for (const SteepCase& c : cases) {
    auto* comb = new CPathCombine(8);
    auto* after = new CPathCombine(8);
    comb->next = after;
    for (size_t i = 0; i < c.passes.size(); ++i) {
      const double a[3] = {0, c.passes[i].first, c.passes[i].second};
      const double b[3] = {10, c.passes[i].first, c.passes[i].second};
      auto* e = new CPathLine3D(a, b);
      e->header[0] = int32_t(i);
      comb->AddTail(e);
    }
    CPathCombine* out = CutSteepJoints(comb, 2.0, 1.0);
    std::vector<std::vector<int>> got;
    CPathCombine* lastPiece = nullptr;
    for (CPathCombine* p = out; p && p != after; p = p->next) {
      got.emplace_back();
      for (CPathEntity* e = p->head; e; e = e->next) {
        got.back().push_back(e->header[0]);
        EXPECT_EQ(e->next ? e->next->prev : p->tail, e) << c.name;  // links both ways
      }
      EXPECT_EQ(p->op, 8) << c.name;
      lastPiece = p;
    }
    EXPECT_EQ(got, c.pieces) << c.name;
    EXPECT_EQ(lastPiece, comb) << c.name << ": the chain itself ends the pieces";
    EXPECT_EQ(comb->next, after) << c.name;
    for (CPathCombine* p = out; p;) {
      CPathCombine* n = p->next;
      p->Delete();
      p = n;
    }
  }
  EXPECT_EQ(CutSteepJoints(nullptr, 2.0, 1.0), nullptr);
}

}  // namespace

}  // namespace parallel_path_test
