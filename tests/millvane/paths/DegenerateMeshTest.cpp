// Triangles that add nothing to a surface (no area, or a repeat of one already there) are left
// out before the tool-centre model is built, and counted; the model is the one of the real
// triangles alone.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

#include "millvane/paths/MillCenter.h"
#include "millvane/paths/SharpEdges.h"
#include "platform/panlet/Progress.h"
#include "platform/vurode/Tool.h"
#include "support/MeshOracle.h"

namespace {

using centre::Pt3;
using MeshList = CTypedPtrList<CObList, CGeMesh*>;

TEST(DegenerateMesh, OnlyTrianglesWithAreaAndNoEarlierTwinAreKept) {
  // Positions: 0..2 a unit triangle, 3 on 0's spot, 4..6 on a line, 7..9 a float-rounded line
  // far out, 10 a point just off the unit triangle's plane.
  const float far = 12345.678f;
  const std::vector<Pt3> pos = {
      {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, {2, 2, 2},
      {far, 2 * far, 0.5 * far}, {double(far + 0.01f), double(2 * far + 0.02f), double(0.5f * far + 0.005f)},
      {double(far + 0.02f), double(2 * far + 0.04f), double(0.5f * far + 0.01f)}, {0.5, 0.5, 1e-3}};
  struct Case {
    const char* name;
    std::array<int, 3> tri;
    bool kept;
  };
  const Case cases[] = {
      {"real", {0, 1, 2}, true},
      {"the same again", {0, 1, 2}, false},
      {"the same in the other turn", {0, 2, 1}, false},
      {"the same positions under other indices", {3, 1, 2}, false},
      {"a repeated corner", {0, 0, 1}, false},
      {"all corners on one point", {0, 3, 4}, false},
      {"corners in a row", {4, 5, 6}, false},
      {"corners in a row as floats round them", {7, 8, 9}, false},
      {"thin but real", {0, 1, 10}, true},
  };
  std::vector<std::array<int, 3>> tris;
  for (const Case& c : cases) tris.push_back(c.tri);
  std::vector<char> keep;
  EXPECT_EQ(centre::MarkRealTriangles(pos, tris, keep), 7u);
  ASSERT_EQ(keep.size(), tris.size());
  for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(bool(keep[i]), cases[i].kept) << cases[i].name;
}

// The figures a model is compared by.
struct Fingerprint {
  size_t faceTables = 0, triangles = 0, strips = 0, sharp = 0;
  std::array<double, 6> box{};
  bool operator==(const Fingerprint&) const = default;
};
Fingerprint Of(const CMillCenter& m) {
  Fingerprint f;
  f.faceTables = m.faces.size();
  for (const auto& t : m.faces) f.triangles += t->tris.size();
  f.strips = m.strips.size();
  f.sharp = m.sharp.pts.size();
  std::copy(m.box, m.box + 6, f.box.begin());
  return f;
}

std::unique_ptr<CMillCenter> Model(CGeMesh& mesh, CTool& tool) {
  MeshList list;
  list.AddTail(&mesh);
  return std::unique_ptr<CMillCenter>(CreateMillCentre(&list, &tool, 0.0, 0, 0.1));
}

TEST(DegenerateMesh, TheModelIsTheRealTrianglesModelAndCountsTheRest) {
  gResetProgress();
  CTBall ball(2);
  auto box = oracle::Box(5, 4, 3);
  const auto clean = Model(*box, ball);
  ASSERT_NE(clean, nullptr);
  EXPECT_EQ(clean->droppedTriangles, 0);
  // The same box with a fan of triangles collapsed onto one of its corners, slivers along an
  // edge, and every face a second time under new vertices.
  auto junk = oracle::Box(5, 4, 3);
  const int corner = 7, n = 50;
  for (int i = 0; i < n; ++i) {
    const int v = static_cast<int>(junk->vertices.size());
    junk->vertices.push_back(junk->vertices[corner]);
    junk->faces.push_back({{corner, v, corner}});
    junk->vertices.push_back(CPoint3d{-5.0f + 0.1f * i, -4, 0});
    junk->faces.push_back({{0, 1, v + 1}});
  }
  const size_t faces = box->faces.size();
  for (size_t f = 0; f < faces; ++f) {
    const int v = static_cast<int>(junk->vertices.size());
    for (int k = 0; k < 3; ++k) junk->vertices.push_back(box->vertices[box->faces[f].v[k]]);
    junk->faces.push_back({{v, v + 1, v + 2}});
  }
  const size_t given = junk->faces.size();
  const auto model = Model(*junk, ball);
  ASSERT_NE(model, nullptr);
  EXPECT_EQ(model->droppedTriangles, static_cast<int>(2 * n + faces));
  EXPECT_EQ(Of(*model), Of(*clean));
  EXPECT_EQ(junk->faces.size(), given);  // the caller's mesh is left as it was

  // Nothing but collapsed triangles: no surface at all.
  CGeMesh point;
  for (int i = 0; i < 3 * n; ++i) point.vertices.push_back(CPoint3d{1, 2, 3});
  for (int i = 0; i < n; ++i) point.faces.push_back({{3 * i, 3 * i + 1, 3 * i + 2}});
  const auto none = Model(point, ball);
  ASSERT_NE(none, nullptr);
  EXPECT_EQ(none->droppedTriangles, n);
  EXPECT_TRUE(none->faces.empty());
  EXPECT_EQ(Of(*none).box, (std::array<double, 6>{}));
}

TEST(DegenerateMesh, EveryCornerOfACollapsedFanIsAFanOfItsOwn) {
  // Triangles on one vertex have no edge and no normal: nothing joins, so each corner keeps a
  // vertex of its own, found in one pass over the vertex's corners.
  const int n = 2000;
  std::vector<Pt3> pos = {{1, 2, 3}};
  std::vector<std::array<int, 3>> tris(n, {0, 0, 0});
  const centre::SplitMesh s = centre::SplitSharpEdges(pos, {}, tris);
  ASSERT_EQ(s.pos.size(), size_t(3 * n));
  std::vector<int> seen(3 * n, 0);
  for (const auto& t : s.tris)
    for (int v : t) ++seen[v];
  for (int c : seen) EXPECT_EQ(c, 1);
  for (const Pt3& p : s.pos) EXPECT_EQ(p, pos[0]);
}

}  // namespace
