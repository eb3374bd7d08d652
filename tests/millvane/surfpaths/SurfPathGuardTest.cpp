// The last check of a surface path run: moves cutting into the part are put back onto the true
// surface (level moves sideways onto their waterline, others up onto the drop height), counted,
// and measured afterwards against the exact drop-cutter of the defect kit; moves that keep out
// are left as they are; a model without triangles or cutter is not checked.
#include "millvane/surfpaths/SurfPathGuard.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <random>
#include <memory>
#include <vector>

#include "millvane/loops/PathCombine.h"
#include "millvane/loops/PathEntity.h"
#include "millvane/paths/ExactDrop.h"
#include "millvane/paths/MillCenter.h"
#include "millvane/paths/PathGroup.h"
#include "platform/panlet/Progress.h"
#include "support/MeshOracle.h"
#include "tests/support/millvane/DefectMeshes.h"

namespace {

using Pts = std::vector<defect::P3>;

struct GuardScene {
  std::unique_ptr<CGeMesh> mesh;
  CTypedPtrList<CObList, CGeMesh*> list;
  CTBall ball{2.0};
  std::unique_ptr<CMillCenter> model;
  explicit GuardScene(std::unique_ptr<CGeMesh> m) : mesh(std::move(m)) {
    list.AddTail(mesh.get());
    model.reset(CreateMillCentre(&list, &ball, 0, 0, 0.1));
  }
};

// A group of one chain holding one line per pair of consecutive points.
std::unique_ptr<CPathGroup> GuardChain(const Pts& pts) {
  auto group = std::make_unique<CPathGroup>(302);
  auto* c = new CPathCombine(8);
  for (size_t i = 0; i + 1 < pts.size(); ++i) {
    const double a[3] = {pts[i].x, pts[i].y, pts[i].z},
                 b[3] = {pts[i + 1].x, pts[i + 1].y, pts[i + 1].z};
    c->AddTail(new CPathLine3D(a, b));
  }
  group->AppendChains(c, 0.0);
  return group;
}

// The chain's points in order (each entity's samples at the guard's step).
Pts ChainPoints(const CPathGroup& g) {
  Pts out;
  for (const CPathEntity* e = g.head->head; e; e = e->next) {
    double s[3], t[3];
    e->GetEndPoint(0, s);
    e->GetEndPoint(1, t);
    if (e->type == kPathPLine) {
      const auto* pl = static_cast<const CPathPLine3D*>(e);
      for (int i = 0; i <= pl->count; ++i)
        out.push_back({pl->points[i][0], pl->points[i][1], pl->points[i][2]});
    } else {
      out.push_back({s[0], s[1], s[2]});
      out.push_back({t[0], t[1], t[2]});
    }
  }
  return out;
}

class SurfPathGuardTest : public ::testing::Test {
 protected:
  void SetUp() override { gResetProgress(); }
  void TearDown() override { gResetProgress(); }
};

// Moves into a block come back out of the part to the tolerance, whole and joined up, by the
// shorter way: a level move grazing the block's side sideways round it at its own height (at the
// cutter's reach from the side), a level move through it and a sloped move into it up over it.
// The model turned for a raster run checks its moves where they are.
TEST_F(SurfPathGuardTest, MovesIntoThePartComeBackOut) {
  GuardScene s(oracle::Box(2, 2, 3));
  ASSERT_TRUE(s.model);
  const defect::DropOracle drop({s.mesh.get()}, &s.ball);
  struct Case {
    const char* name;
    Pts path;
    double turn;    // the model turned by this before the check, the path given turned with it
    bool sideways;  // round the block at its own height, else over it
  } cases[] = {
      {"level, grazing", {{-6, 2.7, 1.5}, {6, 2.7, 1.5}}, 0, true},
      {"level, through", {{-6, 0.5, 1.5}, {6, 0.5, 1.5}}, 0, false},
      {"sloped, into", {{-6, -0.5, 0.0}, {0, -0.5, 2.0}, {6, -0.5, 0.0}}, 0, false},
      {"level, grazing, turned", {{-6, 2.7, 1.5}, {6, 2.7, 1.5}}, 0.7, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    s.model->RotateModel(-c.turn);
    const double co = std::cos(-c.turn), si = std::sin(-c.turn);
    Pts path;
    for (const defect::P3& p : c.path)
      path.push_back({co * p.x - si * p.y, si * p.x + co * p.y, p.z});
    auto group = GuardChain(path);
    SrfGuardCount count;
    ASSERT_EQ(SrfGuardGroup(s.model.get(), *group, kSrfRunTol, count), 1);
    s.model->RotateModel(c.turn);
    EXPECT_GE(count.corrections, 1);
    EXPECT_EQ(count.lifts, 0);
    EXPECT_GT(count.samples, 200);
    Pts back;
    for (const defect::P3& p : ChainPoints(*group))
      back.push_back({co * p.x + si * p.y, -si * p.x + co * p.y, p.z});
    ASSERT_GE(back.size(), 3u);
    // Whole: from the first point to the last, no gap between the moves.
    EXPECT_NEAR(back.front().x, c.path.front().x, 1e-9);
    EXPECT_NEAR(back.back().x, c.path.back().x, 1e-9);
    const defect::DepthReport r = defect::PathDepth({back}, drop, 0.0);
    EXPECT_LE(r.worst, kSrfRunTol + 1e-9) << r.at.x << ", " << r.at.y << ", " << r.at.z;
    double high = -1e300, far = 0;
    size_t away = 0;
    for (const defect::P3& p : back) {
      high = std::max(high, p.z);
      if (std::fabs(p.x) < 2) far = std::max(far, std::fabs(p.y));
      away += std::fabs(p.x) > 4;
    }
    // Away from the block the moves keep their own points, no samples between them.
    EXPECT_EQ(away, 2u);
    if (c.sideways) {
      EXPECT_EQ(high, 1.5);
      EXPECT_NEAR(far, 2 + 1, 0.01);
    } else {
      EXPECT_NEAR(high, 3.0, 0.01);  // over the top
    }
  }
}

// Moves that keep out are left as they were (the same entities), and nothing is counted but the
// samples; a model without triangles to check against leaves the group alone and says so.
TEST_F(SurfPathGuardTest, MovesThatKeepOutStay) {
  GuardScene s(oracle::Box(2, 2, 3));
  ASSERT_TRUE(s.model);
  auto group = GuardChain({{-6, 0, 3.5}, {0, 0, 3.2}, {6, 0, 3.5}, {6, 5, 0}});
  const CPathEntity* first = group->head->head;
  SrfGuardCount count;
  ASSERT_EQ(SrfGuardGroup(s.model.get(), *group, kSrfRunTol, count), 1);
  EXPECT_EQ(count.corrections, 0);
  EXPECT_GT(count.samples, 300);
  EXPECT_EQ(group->head->head, first);
  EXPECT_EQ(ChainPoints(*group).size(), 6u);

  CMillCenter empty;
  empty.tool = &s.ball;
  auto through = GuardChain({{-6, 0, 1}, {6, 0, 1}});
  SrfGuardCount none;
  EXPECT_EQ(SrfGuardGroup(&empty, *through, kSrfRunTol, none), 0);
  EXPECT_EQ(none.samples, 0);
  EXPECT_EQ(SrfGuardGroup(nullptr, *through, kSrfRunTol, none), 0);
}

// The exact drop-cutter the check uses answers the brute force of the oracle kit over a scanned
// terrain with overlapping tiles, holes and flipped triangles, turned or not, and follows a
// change of cutter.
TEST(ExactDrop, AnswersTheBruteForceOverAScan) {
  auto mesh = defect::TerrainScan();
  CTBall big(6.0), small(1.0);
  CExactDrop drop;
  ASSERT_TRUE(drop.Add(mesh.get()));
  for (CTool* tool : {static_cast<CTool*>(&big), static_cast<CTool*>(&small)})
    for (double turn : {0.0, 0.4}) {
      SCOPED_TRACE(turn);
      drop.Rotate(-turn);
      ASSERT_TRUE(drop.Prepare(tool));
      const double c = std::cos(-turn), s = std::sin(-turn);
      for (double y = -18; y <= 18; y += 2.3)
        for (double x = -18; x <= 18; x += 1.7) {
          const double want = oracle::DropHeight({mesh.get()}, tool, x, y);
          const double got = drop.Above(c * x - s * y, s * x + c * y, -1e6);
          if (want <= kToolNoContact / 2) {
            EXPECT_EQ(got, -1e6) << x << ", " << y;
            continue;
          }
          EXPECT_NEAR(got, want, 1e-9) << x << ", " << y;
          // Asked from a level: the same height from below it, the level itself from above.
          const double u = c * x - s * y, v = s * x + c * y;
          EXPECT_NEAR(drop.Above(u, v, want - 0.3), want, 1e-9) << x << ", " << y;
          EXPECT_EQ(drop.Above(u, v, want + 0.01), want + 0.01) << x << ", " << y;
        }
      drop.Rotate(turn);
    }
  CExactDrop none;
  EXPECT_FALSE(none.Prepare(&big));
  EXPECT_FALSE(none.Add(nullptr));
}


// Points along a line shown clear in one pass are clear as each point's own question finds them:
// lines over and through a scanned terrain and a walled model, grazing their drop heights, for
// every kind of cutter; the points of a line above the model are all shown clear.
TEST(ExactDrop, PointsShownClearAlongALineAreClear) {
  CTBall ball6(6.0), ball12(1.2);
  CTBull bull(4.0, 1.0);
  CTCylindrical flat(2.0);
  CTConnic cone(6.0, 0.2, 0.5);
  const double tol = 0.01;
  std::mt19937 rng(7);
  size_t shown = 0, clearAtAll = 0;
  for (auto make : {defect::TerrainScan, +[] { return defect::WalledPlate(1); }}) {
    auto mesh = make();
    CExactDrop drop;
    ASSERT_TRUE(drop.Add(mesh.get()));
    double x0 = 1e300, x1 = -1e300, y0 = 1e300, y1 = -1e300;
    for (const CPoint3d& v : mesh->vertices) {
      x0 = std::min<double>(x0, v.x);
      x1 = std::max<double>(x1, v.x);
      y0 = std::min<double>(y0, v.y);
      y1 = std::max<double>(y1, v.y);
    }
    std::uniform_real_distribution<double> ux(x0, x1), uy(y0, y1);
    for (CTool* tool : std::initializer_list<CTool*>{&ball6, &ball12, &bull, &flat, &cone}) {
      ASSERT_TRUE(drop.Prepare(tool));
      for (int line = 0; line < 120; ++line) {
        const double a[2] = {ux(rng), uy(rng)};
        double b[2] = {ux(rng), uy(rng)};
        if (line % 3 == 0) b[1] = a[1];  // along the axes as raster passes go
        if (line % 3 == 1) b[0] = a[0];
        static const double kOff[] = {-0.3, -0.01, 0.0, 0.004, 0.02, 0.3};
        const double za = drop.Above(a[0], a[1], -1e6) + kOff[line % 6],
                     zb = drop.Above(b[0], b[1], -1e6) + kOff[(line / 6) % 6];
        const double top = line % 10 == 9 ? drop.Top() + 1 : -1e300;
        const double len = std::hypot(b[0] - a[0], b[1] - a[1]);
        const int n = std::max(2, static_cast<int>(std::ceil(len / kSrfGuardStep)) + 1);
        std::vector<std::array<double, 3>> p(n);
        for (int k = 0; k < n; ++k) {
          const double f = static_cast<double>(k) / (n - 1);
          p[k] = {a[0] + f * (b[0] - a[0]), a[1] + f * (b[1] - a[1]),
                  std::max(top, za + f * (zb - za))};
        }
        std::vector<char> clear(n, 1);
        drop.ClearAlong(reinterpret_cast<const double(*)[3]>(p.data()), n, tol, clear.data());
        for (int k = 0; k < n; ++k) {
          const double level = p[k][2] + tol;
          const bool isClear = drop.Above(p[k][0], p[k][1], level) <= level;
          clearAtAll += isClear;
          if (!clear[k]) {
            EXPECT_FALSE(top > -1e300) << "a point above the model not shown clear";
            continue;
          }
          ++shown;
          EXPECT_TRUE(isClear) << p[k][0] << ", " << p[k][1] << ", " << p[k][2];
        }
      }
    }
  }
  // Most clear points are shown so without their own question.
  EXPECT_GT(shown, clearAtAll / 2);
}

}  // namespace
