// The tool-centre model's small construction steps on hand-made facet tables, and the order in
// which a gouging link falls back to safer shapes.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <random>
#include <vector>

#include "millvane/kernel/KernelLists.h"
#include "millvane/loops/PathCombine.h"
#include "millvane/loops/PathEntity.h"
#include "millvane/paths/MillCenter.h"
#include "platform/panlet/Progress.h"
#include "support/MeshOracle.h"
#include "tests/support/millvane/DefectMeshes.h"

namespace {

using Table = std::unique_ptr<_facet, int (*)(_facet*)>;

// A facet table of the given positions and triangles (normals left zero).
Table MakeTable(const std::vector<std::array<double, 3>>& pts, const std::vector<std::array<int, 3>>& tris) {
  Table t(FACET_New(static_cast<int>(tris.size()), static_cast<int>(pts.size())), FACET_Free);
  for (size_t i = 0; i < pts.size(); ++i) {
    std::fill(t->nodes[i].v, t->nodes[i].v + 9, 0.0);
    std::copy(pts[i].begin(), pts[i].end(), t->nodes[i].v);
  }
  for (size_t f = 0; f < tris.size(); ++f)
    for (int k = 0; k < 3; ++k) t->facets[f][k] = tris[f][k];
  return t;
}

}  // namespace

TEST(MillCenterSteps, IsNormalDownByTheSignedAreaSeenFromAbove) {
  const Table t = MakeTable({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0.5, 0.00005, 0}},
                            {{0, 1, 2}, {0, 2, 1}, {0, 1, 3}, {0, 4, 1}});
  struct Case {
    const char* name;
    int facet;
    int down;
  } cases[] = {{"counter-clockwise", 0, 0}, {"clockwise", 1, 1}, {"vertical", 2, 0},
               {"clockwise but within the area tolerance", 3, 0}, {"no such facet", 4, 0}, {"negative index", -1, 0}};
  for (const Case& c : cases) EXPECT_EQ(CMillCenter::IsNormalDown(t.get(), c.facet), c.down) << c.name;
  EXPECT_EQ(CMillCenter::IsNormalDown(nullptr, 0), 0);
}

TEST(MillCenterSteps, ChangeNodeNumSwitchesOnlyTheDownwardFacetsToTheCopies) {
  // Upward facets 0 and 1, a downward facet 2 sharing the edge 0-2 with them.
  const Table t = MakeTable({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {-1, 0, 0}}, {{0, 1, 2}, {0, 2, 3}, {0, 3, 2}});
  ASSERT_EQ(CMillCenter::IsNormalDown(t.get(), 1), 0);
  ASSERT_EQ(CMillCenter::IsNormalDown(t.get(), 2), 1);
  std::vector<std::array<int, 3>> tris = {{0, 1, 2}, {0, 2, 3}, {0, 3, 2}};
  const std::vector<int> copyOf = {4, -1, 5, -1};
  CMillCenter::ChangeNodeNum(t.get(), copyOf, tris);
  EXPECT_EQ(tris[0], (std::array<int, 3>{0, 1, 2}));
  EXPECT_EQ(tris[1], (std::array<int, 3>{0, 2, 3}));
  EXPECT_EQ(tris[2], (std::array<int, 3>{4, 3, 5}));
  // A copy list shorter than the table's vertices leaves the rest as they are.
  std::vector<std::array<int, 3>> again = {{0, 1, 2}, {0, 2, 3}, {0, 3, 2}};
  CMillCenter::ChangeNodeNum(t.get(), {7}, again);
  EXPECT_EQ(again[2], (std::array<int, 3>{7, 3, 2}));
}

TEST(MillCenterSteps, DeleteAllNodesEmptiesEveryVertexList) {
  CMillCenter::EdgeTable t(4);
  CMillCenter::AddEdgeSect(t, 0, 1, 0);
  CMillCenter::AddEdgeSect(t, 2, 1, 1);
  CMillCenter::AddEdgeSect(t, 3, 0, 0);
  CMillCenter::AddEdgeSect(t, 1, 2, 0);
  ASSERT_EQ(t[0].size(), 2u);
  ASSERT_EQ(t[1].size(), 2u);
  CMillCenter::DeleteAllNodes(t);
  ASSERT_EQ(t.size(), 4u);
  for (const auto& list : t) EXPECT_TRUE(list.empty());
}

namespace {

std::unique_ptr<CGeMesh> Shifted(std::unique_ptr<CGeMesh> m, double dx, double dy) {
  for (auto& v : m->vertices) {
    v.x = static_cast<float>(v.x + dx);
    v.y = static_cast<float>(v.y + dy);
  }
  m->CalcBox();
  return m;
}

struct Scene {
  std::vector<std::unique_ptr<CGeMesh>> meshes;
  CTypedPtrList<CObList, CGeMesh*> list;
  std::unique_ptr<CMillCenter> model;
};

}  // namespace

// A link that cuts into the model falls back to a safer shape: half turn to up-and-over, blend
// to straight, straight to up-and-over, up-and-over to a retract over the model's top.
TEST(MillCenterSteps, GougingLinksFallBackInTheirOrder) {
  gResetProgress();
  CTBall ball(2);
  struct Case {
    const char* name;
    int scene;  // 0: a block beside a straight way across; 1: a low bump on it; 2: a dome
    int type;
    double e[3], s[3];  // end of the first cut (along +x), start of the second (along -x)
    size_t points;      // points of the link that is placed
    double top;         // its highest z
  } cases[] = {
      {"blend round the block becomes straight", 0, kLinkBlend, {5, 0, 0}, {5, 3, 0}, 2, 0},
      {"half turn round the block becomes up-and-over", 0, kLinkHalfTurn, {5, 0, 0}, {5, 3, 0},
       3, 0},
      {"straight into the bump becomes up-and-over", 1, kLinkStraight, {5, 0, 0}, {5, 3, 2}, 3, 2},
      {"up-and-over into the dome becomes a retract", 2, kLinkUpAndOver, {-8, 0, 0}, {8, 0, 0},
       4, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scene sc;
    if (c.scene == 0) {
      sc.meshes.push_back(oracle::Plane(40, 0));
      sc.meshes.push_back(Shifted(oracle::Box(1, 1, 3), 7.5, 1.5));
    } else if (c.scene == 1) {
      sc.meshes.push_back(oracle::Plane(40, 0));
      sc.meshes.push_back(Shifted(oracle::Box(0.3, 0.3, 1.5), 5, 1.5));
    } else {
      sc.meshes.push_back(oracle::Hemisphere(5, 48, 12));
    }
    for (auto& m : sc.meshes) sc.list.AddTail(m.get());
    sc.model.reset(CreateMillCentre(&sc.list, &ball, 0.0, 0, 0.1));
    ASSERT_TRUE(sc.model);
    const double a0[3] = {c.e[0] - 5, c.e[1], c.e[2]}, b1[3] = {c.s[0] - 5, c.s[1], c.s[2]};
    auto* chain = new CPathCombine(8);
    chain->AddTail(new CPathLine3D(a0, c.e));
    chain->AddTail(new CPathLine3D(c.s, b1));
    ASSERT_EQ(GenLinkMoves(sc.model.get(), c.type, 2.0, chain), 1);
    CPathEntity* link = chain->head->next;
    ASSERT_TRUE(link && link->type == kPathPLine);
    const auto* pl = static_cast<CPathPLine3D*>(link);
    EXPECT_EQ(static_cast<size_t>(pl->count + 1), c.points);
    double top = -1e300;
    for (int i = 0; i <= pl->count; ++i) top = std::max(top, pl->points[i][2]);
    // A retract goes over the model's top, which stands over the dome's by what its faces are
    // lifted to keep the ball out of them.
    if (c.scene == 2) {
      EXPECT_NEAR(top, sc.model->box[5], 1e-9);
      EXPECT_NEAR(top, c.top, 0.01);
    } else {
      EXPECT_NEAR(top, c.top, 1e-9);
    }
    chain->Delete();
  }
}

// Links between passes standing on the model over scanned and exported meshes (overlapping
// tiles, holes, flipped triangles, duplicates; an open model with walls), every type, between
// ends 0.3 to 3 apart in any direction: each placed link, sampled every 0.05 against the exact
// drop-cutter of the defect kit, lies no deeper in the part than 0.01.
TEST(MillCenterSteps, LinksOverRealMeshesKeepOutOfThePart) {
  gResetProgress();
  struct Case {
    const char* name;
    std::function<std::unique_ptr<CGeMesh>()> make;
    double dia;
  } cases[] = {{"non-manifold terrain", defect::NonManifoldTerrain, 3.0},
               {"terrain scan", defect::TerrainScan, 3.0},
               {"walled plate", [] { return defect::WalledPlate(1); }, 0.6}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scene sc;
    sc.meshes.push_back(c.make());
    sc.list.AddTail(sc.meshes[0].get());
    CTBall ball(c.dia);
    sc.model.reset(CreateMillCentre(&sc.list, &ball, 0.0, 0, 0.1));
    ASSERT_TRUE(sc.model);
    const defect::DropOracle drop({sc.meshes[0].get()}, &ball);
    const auto& b = drop.Box();
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> ux(b[0] + c.dia, b[2] - c.dia),
        uy(b[1] + c.dia, b[3] - c.dia), len(0.3, 3.0), ang(0, 2 * oracle::kPi);
    // On the model at (x, y): where a pass stands.
    auto onModel = [&](double x, double y) {
      sc.model->DefineMarkedPane({{x, y}, {x, y}}, 0.0001);
      double p[3] = {x, y, -1e6};
      sc.model->ProjPntOnMdl(p);
      return p[2];
    };
    double worst = 0;
    size_t links = 0;
    for (int k = 0; k < 30; ++k) {
      const double ex = ux(rng), ey = uy(rng), l = len(rng), a = ang(rng), t = ang(rng);
      const double sx = ex + l * std::cos(a), sy = ey + l * std::sin(a);
      const double E[3] = {ex, ey, onModel(ex, ey)}, S[3] = {sx, sy, onModel(sx, sy)};
      if (E[2] < -1e5 || S[2] < -1e5) continue;
      const double before[3] = {ex - std::cos(t), ey - std::sin(t), E[2]};
      const double after[3] = {sx + std::cos(t), sy + std::sin(t), S[2]};
      for (int type : {kLinkUpAndOver, kLinkStraight, kLinkHalfTurn, kLinkBlend}) {
        auto* chain = new CPathCombine(8);
        chain->AddTail(new CPathLine3D(before, E));
        chain->AddTail(new CPathLine3D(S, after));
        ASSERT_EQ(GenLinkMoves(sc.model.get(), type, 1.0, chain), 1);
        const CPathEntity* link = chain->head->next;
        ASSERT_TRUE(link && link->type == kPathPLine);
        const auto* pl = static_cast<const CPathPLine3D*>(link);
        std::vector<defect::P3> pts;
        for (int i = 0; i <= pl->count; ++i)
          pts.push_back({pl->points[i][0], pl->points[i][1], pl->points[i][2]});
        worst = std::max(worst, defect::PathDepth({pts}, drop, 0.0).worst);
        ++links;
        chain->Delete();
      }
    }
    EXPECT_GT(links, 80u);
    EXPECT_LE(worst, 0.01 + 1e-9);
  }
}
