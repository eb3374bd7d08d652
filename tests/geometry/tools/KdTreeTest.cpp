// Kd-tree: worked cases and random clouds (ties, duplicates, queries outside the box)
// against brute force.
#include "geometry/tools/KdTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <set>
#include <vector>

namespace kd_tree_test {

namespace {

// Squared distance, matching what the tree reports.
float Dist2(const Vec3D& a, const Vec3D& b) { return (a - b).squaredLength(); }

// Checks the last query's results: valid distinct indices, true distances, ascending order,
// and the same distances as the `expected` nearest ones by brute force.
void ExpectResults(const KdTree& tree, const std::vector<Vec3D>& pts, const Vec3D& q,
                   const std::vector<float>& expected) {
  // Asserted first so that expected[i] below is always in range.
  ASSERT_EQ(tree.getNOfFoundNeighbours(), expected.size());
  std::set<unsigned> seen;
  for (unsigned i = 0; i < tree.getNOfFoundNeighbours(); ++i) {
    const unsigned idx = tree.getNeighbourPositionIndex(i);
    ASSERT_LT(idx, pts.size());
    EXPECT_TRUE(seen.insert(idx).second) << "index " << idx << " twice";
    // Exact equality: the reported distance must be the same float as one recomputed from the
    // stored point.
    EXPECT_EQ(tree.getSquaredDistance(i), Dist2(pts[idx], q));
    // Equal addresses show that results refer to the caller's array rather than to a copy of it.
    EXPECT_EQ(&tree.getNeighbourPosition(i), &pts[idx]);
    // Only distances are compared with brute force, because equal distances on grids may come back
    // in any index order.
    EXPECT_EQ(tree.getSquaredDistance(i), expected[i]) << "result " << i;
  }
}

// All squared distances, sorted and cut to m. If m exceeds the point count, every point is kept.
std::vector<float> NearestByBruteForce(const std::vector<Vec3D>& pts, const Vec3D& q, size_t m) {
  std::vector<float> d;
  for (const Vec3D& p : pts) d.push_back(Dist2(p, q));
  std::sort(d.begin(), d.end());
  d.resize(std::min(m, d.size()));
  return d;
}

// Strictly below the bound, matching the tree, which excludes a distance equal to the bound.
std::vector<float> WithinByBruteForce(const std::vector<Vec3D>& pts, const Vec3D& q, float bound) {
  std::vector<float> d;
  for (const Vec3D& p : pts)
    if (Dist2(p, q) < bound) d.push_back(Dist2(p, q));
  std::sort(d.begin(), d.end());
  return d;
}

}  // namespace

TEST(KdTree, WorkedExample) {
  const std::vector<Vec3D> pts = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
  KdTree tree(pts.data(), 3, 1);
  EXPECT_EQ(tree.getNOfQueryNeighbours(), 1u);
  tree.queryPosition({1.1f, 0, 0});
  // Distances from 1.1 are 0.01, 0.81 and 1.21, so the order is index 1, then 2, then 0.
  ASSERT_EQ(tree.getNOfFoundNeighbours(), 3u) << "k = 1 still returns up to 40 candidates";
  const unsigned order[] = {1, 2, 0};
  const float dist[] = {0.01f, 0.81f, 1.21f};
  for (unsigned i = 0; i < 3; ++i) {
    EXPECT_EQ(tree.getNeighbourPositionIndex(i), order[i]);
    EXPECT_NEAR(tree.getSquaredDistance(i), dist[i], 1e-5);
  }
  tree.queryRange({0, 0, 0}, 1.0f);
  // Point 1 lies exactly at distance 1 from the origin, so only point 0 is strictly inside.
  ASSERT_EQ(tree.getNOfFoundNeighbours(), 1u) << "a distance equal to the bound is out";
  EXPECT_EQ(tree.getNeighbourPositionIndex(0), 0u);
}

TEST(KdTree, MatchesBruteForce) {
  struct Cloud {
    const char* name;
    int count;
    int grid;   // > 0: integer coordinates in [0, grid] (ties and duplicates)
    bool flatX; // every point with the same x
  };
  const Cloud clouds[] = {
      {"scattered", 2000, 0, false},
      {"coarse grid", 1500, 4, false},
      {"same x", 800, 0, true},
      {"same x on a grid", 600, 3, true},
      {"few points", 5, 0, false},
  };
  std::mt19937 rng(2024);
  std::uniform_real_distribution<float> coord(-10.0f, 10.0f);
  std::uniform_real_distribution<float> far(-30.0f, 30.0f);  // queries also outside the box
  for (const Cloud& c : clouds) {
    std::uniform_int_distribution<int> cell(0, std::max(c.grid, 1));
    std::vector<Vec3D> pts(c.count);
    for (Vec3D& p : pts) {
      p = c.grid > 0 ? Vec3D{float(cell(rng)), float(cell(rng)), float(cell(rng))}
                     : Vec3D{coord(rng), coord(rng), coord(rng)};
      // Every point gets the same x, so any comparison on x ties.
      if (c.flatX) p.x = 1.5f;
    }
    // The third constructor argument is varied, 0 included, and every value must give the same
    // brute-force results.
    for (unsigned bucket : {0u, 1u, 3u, 16u}) {
      KdTree tree(pts.data(), unsigned(pts.size()), bucket);
      for (unsigned k : {1u, 3u}) {
        tree.setNOfNeighbours(k);
        for (int qi = 0; qi < 25; ++qi) {
          const Vec3D q{far(rng), far(rng), far(rng)};
          SCOPED_TRACE(testing::Message() << c.name << " bucket " << bucket << " k " << k
                                          << " query " << qi);
          tree.queryPosition(q);
          // The nearest query is expected to return the 40*k nearest, or the whole cloud when it
          // is smaller (the five-point cloud).
          ExpectResults(tree, pts, q, NearestByBruteForce(pts, q, 40 * k));
          // The product of two samples from [-30, 30], divided by 4, can be negative. Example: 20
          // * -10 / 4 = -50, so no point qualifies and an empty result is expected.
          const float bound = far(rng) * far(rng) / 4.0f;
          const std::vector<float> within = WithinByBruteForce(pts, q, bound);
          tree.queryRange(q, bound);
          // A range query shares the same capacity; when more points qualify, the nearest 40*k are
          // the ones kept.
          if (within.size() <= 40 * k) {
            ExpectResults(tree, pts, q, within);
          } else {  // the capacity keeps the nearest ones
            ExpectResults(tree, pts, q, NearestByBruteForce(pts, q, 40 * k));
          }
        }
      }
    }
  }
}

TEST(KdTree, EmptyInputFindsNothing) {
  const Vec3D one{1, 2, 3};
  // A null array and a valid pointer with count 0 must both give empty results for both query
  // kinds.
  KdTree none(nullptr, 0, 4);
  KdTree zeroCount(&one, 0, 0);
  for (KdTree* t : {&none, &zeroCount}) {
    t->queryPosition({0, 0, 0});
    EXPECT_EQ(t->getNOfFoundNeighbours(), 0u);
    t->queryRange({1, 2, 3}, 10.0f);
    EXPECT_EQ(t->getNOfFoundNeighbours(), 0u);
  }
}

TEST(KdTree, CopiesQueryIndependently) {
  std::vector<Vec3D> pts;
  for (int i = 0; i < 100; ++i) pts.push_back({float(i), 0, 0});
  auto original = std::make_unique<KdTree>(pts.data(), 100u, 4u);
  original->queryPosition({10, 0, 0});
  // The copy is taken after a query, so it must keep index 10 even after the original queries
  // again.
  KdTree copy(*original);
  // Built over one point, then overwritten by assignment.
  KdTree assigned(pts.data(), 1u, 1u);
  assigned = *original;
  original->queryPosition({90, 0, 0});
  EXPECT_EQ(copy.getNeighbourPositionIndex(0), 10u) << "a copy keeps its own results";
  // Destroying the original while its copies are still used below is what checks the lifetime.
  original.reset();  // copies keep the shared tree alive
  copy.queryPosition({42.2f, 0, 0});
  assigned.queryPosition({57.9f, 0, 0});
  // 42.2 rounds to point 42; 57.9 goes to point 58.
  EXPECT_EQ(copy.getNeighbourPositionIndex(0), 42u);
  EXPECT_EQ(assigned.getNeighbourPositionIndex(0), 58u);
  // 40 results out of 100 points: the capacity comes across with the assignment.
  EXPECT_EQ(assigned.getNOfFoundNeighbours(), 40u);
}

}  // namespace kd_tree_test
