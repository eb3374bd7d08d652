// Height filters of the relief grid: smoothing, noise, the neighbourhood mean, rescaling.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "geometry/grid/GeGrid.h"

namespace ge_grid_filter_test {

namespace {

// Test grid built at the origin with the step argument 1; Create returns 1 on success, and the
// constructor checks that result so that every test starts from a valid grid.
struct Grid : CGeGrid {
  Grid(int cols, int rows) {
    float o[3] = {0, 0, 0};
    EXPECT_EQ(Create(o, 1, cols, rows, 0), 1);
  }
  template <class F>
  void Fill(F f) {
    // Visits the nodes row by row and passes (column, row) to f, so a lambda can work out the
    // height from its position.
    for (unsigned r = 0; r < m_nRows; ++r)
      for (unsigned c = 0; c < m_nCols; ++c) SetZHeight(int(c), int(r), f(int(c), int(r)));
  }
  std::vector<float> Z() const {
    std::vector<float> z;
    // Nodes are stored row-major at index c + r * cols, the layout the tests use when they write
    // z[c + r * 7].
    for (unsigned k = 0; k < m_nCols * m_nRows; ++k) z.push_back(m_pNodes[k].z);
    return z;
  }
};

}  // namespace

TEST(GeGridFilter, LapSmoothIsOneInPlaceSweepSparingMaskedAndBorderNodes) {
  Grid g(7, 6);
  std::mt19937 rng(2);
  std::uniform_real_distribution<float> h(-3, 3);
  g.Fill([&](int, int) { return h(rng); });
  // A mask value of 100 fixes node (3, 2), so the reference sweep below skips it.
  g.SetMask(3, 2, 100);
  g.SetMask(4, 2, 99);  // only a full mask protects
  // The reference runs over inner nodes only (rows 1..4, columns 1..5), so the outer ring keeps
  // its heights.
  std::vector<float> z = g.Z();
  for (int r = 1; r < 5; ++r)
    for (int c = 1; c < 6; ++c) {
      if (c == 3 && r == 2) continue;
      // v is a reference into z, so each node reads left and upper neighbours that this sweep has
      // already smoothed; a copy-based reference would not match LapSmooth.
      float& v = z[c + r * 7];
      v += (0.25f * (z[c + 1 + r * 7] + z[c - 1 + r * 7] + z[c + (r - 1) * 7] + z[c + (r + 1) * 7]) - v) * 0.33f;
    }
  // Clearing the flag first lets the check below show that LapSmooth itself sets it.
  g.SetModified(0);
  g.LapSmooth();
  const std::vector<float> got = g.Z();
  for (int k = 0; k < 42; ++k) EXPECT_FLOAT_EQ(got[k], z[k]) << k;
  EXPECT_EQ(g.IsModified(), 1);
  _tagBox3D box;
  g.GetBox(&box);
  // The bounding box is refreshed, so its top equals the highest smoothed height.
  EXPECT_FLOAT_EQ(float(box.max[2]), *std::max_element(z.begin(), z.end()));
}

TEST(GeGridFilter, LapSmoothKeepsAPlane) {
  Grid g(9, 8);
  g.Fill([](int c, int r) { return 0.5f * c - 0.25f * r + 2; });
  delete[] g.m_pColors;  // no mask: every inner node may move
  g.m_pColors = nullptr;
  g.SetModified(0);
  // On a linear surface each inner node already equals the mean of its four neighbours, so the
  // correction term is zero and five passes leave every height unchanged.
  for (int pass = 0; pass < 5; ++pass) g.LapSmooth();
  for (int r = 0; r < 8; ++r)
    for (int c = 0; c < 9; ++c) EXPECT_NEAR(g.Node(c, r).z, 0.5f * c - 0.25f * r + 2, 1e-5f);
  // Normals follow the plane: (-0.5, 0.25, 1) normalised.
  const float n = std::sqrt(0.25f + 0.0625f + 1);
  EXPECT_NEAR(g.Node(4, 4).nx, -0.5f / n, 1e-5f);
  EXPECT_NEAR(g.Node(4, 4).ny, 0.25f / n, 1e-5f);
}

TEST(GeGridFilter, NoisifyFollowsTheSeededGenerator) {
  Grid g(6, 5);
  // SeedNoise is static, so the generator state is shared by all grids; the order of seeding and
  // Noisify calls decides which heights each grid gets.
  CGeGrid::SeedNoise(1234);
  g.SetModified(0);
  g.Noisify(0.5f);
  EXPECT_EQ(g.IsModified(), 1);
  // Independent generator: x <- 1664525 x + 1013904223 mod 2^32, r = x / 2^32.
  uint32_t x = 1234;
  // The 30 draws cover the 6 x 5 nodes in storage order. A fresh grid has height 0 and nz 1, so
  // each height is 0.5 * (2r - 1), in [-0.5, 0.5).
  for (int k = 0; k < 30; ++k) {
    x = x * 1664525u + 1013904223u;
    const double r = x / 4294967296.0;
    EXPECT_FLOAT_EQ(g.m_pNodes[k].z, float(0.5 * (2 * r - 1))) << k;
  }
  // Noisify leaves unit normals behind after it has moved the heights.
  for (int k = 0; k < 30; ++k) {
    const SGridNode& p = g.m_pNodes[k];
    EXPECT_NEAR(p.nx * p.nx + p.ny * p.ny + p.nz * p.nz, 1, 1e-5);
  }
  // The same seed on the same grid gives the same heights; another seed other heights.
  Grid a(6, 5), b(6, 5);
  // Reseeding with 1234 on a fresh grid repeats g's draws exactly.
  CGeGrid::SeedNoise(1234);
  a.Noisify(0.5f);
  CGeGrid::SeedNoise(99);
  b.Noisify(0.5f);
  EXPECT_EQ(a.Z(), g.Z());
  EXPECT_NE(b.Z(), g.Z());
  // Displacement scales with the normal's z.
  Grid s(4, 2);
  // With nz zero on all 8 nodes, an amplitude of 3, and even NaN, leaves every height at 0.
  for (unsigned k = 0; k < 8; ++k) s.m_pNodes[k].nz = 0;
  s.Noisify(3);
  for (float z : s.Z()) EXPECT_EQ(z, 0);
  s.Noisify(NAN);
  for (float z : s.Z()) EXPECT_EQ(z, 0);
}

TEST(GeGridFilter, MeanZMirrorsMissingNeighbours) {
  Grid g(5, 4);
  std::mt19937 rng(8);
  std::uniform_real_distribution<float> h(-2, 2);
  g.Fill([&](int, int) { return h(rng); });
  // Reflects an offset that would leave the grid: with i = 0, d = -1, n = 5 it gives 1.
  auto mirror = [](int i, int d, int n) { return i + d < 0 || i + d >= n ? i - d : i + d; };
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 5; ++c) {
      double expect = 0;
      for (int dr = -1; dr <= 1; ++dr)
        for (int dc = -1; dc <= 1; ++dc) {
          // Weights are 0.5 for the centre, 0.1 for the four edge neighbours and 0.025 for the
          // four diagonals, which add up to 1.
          const double w = dr == 0 && dc == 0 ? 0.5 : dr == 0 || dc == 0 ? 0.1 : 0.025;
          expect += w * g.Node(mirror(c, dc, 5), mirror(r, dr, 4)).z;
        }
      // GetMeanZ takes the row before the column.
      EXPECT_NEAR(g.GetMeanZ(r, c, 0.5f, 0.1f, 0.025f), expect, 1e-5) << c << "," << r;
    }
  // Corner: centre + 2 x edge x each neighbour + 4 x corner x the diagonal one.
  const float corner = g.Node(0, 0).z + 2 * 0.1f * (g.Node(1, 0).z + g.Node(0, 1).z) +
                       4 * 0.2f * g.Node(1, 1).z;
  // At (0, 0) both x neighbours mirror to column 1 and both y neighbours to row 1, so each edge
  // weight counts twice; all four diagonals land on (1, 1).
  EXPECT_NEAR(g.GetMeanZ(0, 0, 1, 0.1f, 0.2f), corner, 1e-5);
  // A row or column outside the grid gives 0.
  for (auto [r, c] : {std::pair{-1, 0}, {4, 0}, {0, -1}, {0, 5}}) EXPECT_EQ(g.GetMeanZ(r, c, 1, 1, 1), 0);
}

TEST(GeGridFilter, ScaleHeightsStretchesOntoTheRange) {
  Grid g(3, 3);
  g.Fill([](int c, int r) { return float(c + 3 * r); });  // 0 .. 8
  // Maps the old range [0, 8] linearly onto [-6, 10]: node 4 becomes -6 + 16 * 4 / 8 = 2.
  g.ScaleHeights(10, -6);
  for (int k = 0; k < 9; ++k) EXPECT_FLOAT_EQ(g.m_pNodes[k].z, -6 + 16 * k / 8.0f);
  Grid flat(3, 2);
  flat.Fill([](int, int) { return 4.0f; });
  flat.SetModified(0);
  // A flat grid has no range to stretch, so its heights and modified flag stay as they were, yet
  // its box still reports 0..10.
  flat.ScaleHeights(10, 0);
  for (float z : flat.Z()) EXPECT_EQ(z, 4);
  EXPECT_EQ(flat.IsModified(), 0);
  _tagBox3D box;
  flat.GetBox(&box);
  EXPECT_EQ(box.min[2], 0);
  EXPECT_EQ(box.max[2], 10);
}

}  // namespace ge_grid_filter_test
