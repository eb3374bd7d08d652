// The bucket index of the tool-centre model's heights against the model's own projection with
// every part marked: the same height at every point, whatever the bucket size.
#include "millvane/paths/CenterHeights.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "millvane/paths/MillCenter.h"
#include "platform/panlet/Progress.h"
#include "support/MeshOracle.h"

namespace {

// A box 12 high whose top is drawn in by 0.4 on every side: its corner edges are steep steps
// that lean, which the model keeps as points every 0.05 up them, each a corner of its own.
std::unique_ptr<CGeMesh> LeaningBox() { return oracle::LeaningBox(3, 2, 12, 0.4); }

}  // namespace

TEST(CenterHeights, SameHeightsAsTheModelWithEveryPartMarked) {
  gResetProgress();
  CTBall ball(3);
  CTCylindrical flat(2);
  struct Case {
    const char* name;
    CTool* tool;
    double bucket;  // 0.01 makes the index widen its buckets
  } cases[] = {{"ball, bucket 1", &ball, 1.0}, {"ball, tiny bucket", &ball, 0.01}, {"flat, bucket 0.3", &flat, 0.3}};
  std::vector<std::unique_ptr<CGeMesh>> meshes;
  meshes.push_back(oracle::Box(3, 2, 4));
  meshes.push_back(oracle::WavyGrid(20, 16));
  // Off to one side, so that its steps stand over the terrain.
  meshes.push_back(LeaningBox());
  for (auto& v : meshes.back()->vertices) v.x += 6;
  meshes.back()->CalcBox();
  CTypedPtrList<CObList, CGeMesh*> list;
  for (auto& m : meshes) list.AddTail(m.get());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<CMillCenter> model(CreateMillCentre(&list, c.tool, 0.0, 0, 0.1));
    ASSERT_TRUE(model);
    ASSERT_FALSE(model->strips.empty());
    ASSERT_GT(model->sharp.count(), 0);
    ASSERT_GE(model->SteepRuns(), 4u);
    CCenterHeights index;
    index.Build(model.get(), c.bucket);
    model->DefineMarkedPane({{-1e6, -1e6}, {1e6, 1e6}}, 0.0);
    int raised = 0;
    for (double y = -13; y <= 13; y += 0.37)
      for (double x = -13; x <= 13; x += 0.29)
        for (double from : {-1e6, 1.0, 7.5}) {
          double a[3] = {x, y, from}, b[3] = {x, y, from};
          model->ProjPntOnMdl(a);
          index.Raise(b);
          ASSERT_EQ(a[2], b[2]) << x << ", " << y << " from " << from;
          raised += a[2] > from;
        }
    EXPECT_GT(raised, 1000);
  }
}

TEST(CenterHeights, EmptyIndexLeavesHeightsAlone) {
  CCenterHeights index;
  double p[3] = {1, 2, 3};
  index.Raise(p);
  EXPECT_EQ(p[2], 3);
  index.Build(nullptr, 1.0);
  index.Raise(p);
  EXPECT_EQ(p[2], 3);
  CMillCenter empty;
  for (double bucket : {0.0, -1.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), 1.0}) {
    index.Build(&empty, bucket);
    double q[3] = {std::numeric_limits<double>::quiet_NaN(), 0, 5};
    index.Raise(q);
    index.Raise(p);
    EXPECT_EQ(q[2], 5);
    EXPECT_EQ(p[2], 3);
  }
}

// The cover tests against the heights: Above (with or without a hint) says exactly whether the
// heights lift a point above its level, also where a bucket's floor answers it at once and
// beside and under the leaning steps of a tall box, and AboveAll holds over a box only where
// every point of it is lifted.
TEST(CenterHeights, CoverTestsAgreeWithTheHeights) {
  gResetProgress();
  CTBall ball(3);
  CTCylindrical flat(4);
  std::vector<std::unique_ptr<CGeMesh>> meshes;
  meshes.push_back(oracle::WavyGrid(20, 16));
  meshes.push_back(LeaningBox());
  CTypedPtrList<CObList, CGeMesh*> list;
  for (auto& m : meshes) list.AddTail(m.get());
  for (CTool* tool : {static_cast<CTool*>(&ball), static_cast<CTool*>(&flat)}) {
    SCOPED_TRACE(tool == &ball ? "ball" : "flat");
    std::unique_ptr<CMillCenter> model(CreateMillCentre(&list, tool, 0.0, 0, 0.1));
    ASSERT_TRUE(model);
    CCenterHeights index;
    index.Build(model.get(), 0.25);
    double zlo = 1e300, zhi = -1e300;
    for (double y = -11; y <= 11; y += 0.5)
      for (double x = -11; x <= 11; x += 0.5) {
        double p[3] = {x, y, -1e6};
        index.Raise(p);
        if (p[2] > -1e6) zlo = std::min(zlo, p[2]), zhi = std::max(zhi, p[2]);
      }
    ASSERT_LT(zlo, zhi);
    int hint = -1, lifted = 0, open = 0, boxes = 0;
    for (int level = 0; level <= 8; ++level) {
      const double z = zlo + (zhi - zlo) * level / 8;
      for (double y = -12; y <= 12; y += 0.173)
        for (double x = -12; x <= 12; x += 0.137) {
          double p[3] = {x, y, z};
          index.Raise(p);
          const bool lifts = p[2] > z;
          ASSERT_EQ(index.Above(x, y, z), lifts) << x << ", " << y << " at " << z;
          ASSERT_EQ(index.Above(x, y, z, hint), lifts) << x << ", " << y << " at " << z;
          (lifts ? lifted : open) += 1;
          // A box of 0.3 from this point: every point of it lifted where AboveAll holds.
          if (!index.AboveAll(x, y, x + 0.3, y + 0.3, z)) continue;
          ++boxes;
          for (double v = y; v <= y + 0.3; v += 0.05)
            for (double u = x; u <= x + 0.3; u += 0.05) {
              double q[3] = {u, v, z};
              index.Raise(q);
              ASSERT_GT(q[2], z) << u << ", " << v << " at " << z;
            }
        }
    }
    EXPECT_GT(lifted, 1000);
    EXPECT_GT(open, 1000);
    EXPECT_GT(boxes, 100);
  }
  CCenterHeights empty;
  EXPECT_FALSE(empty.AboveAll(0, 0, 1, 1, 0));
}
