// Drop-cutter questions without an answer are refused rather than answered "no contact": a
// point that is not one gives NaN, and a mesh too far out to hold a cutter gives no model.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <string>

#include "millvane/paths/ExactDrop.h"
#include "millvane/paths/MillCenter.h"
#include "platform/panlet/Progress.h"
#include "support/MeshOracle.h"

namespace drop_refusal_test {

using MeshList = CTypedPtrList<CObList, CGeMesh*>;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// A plane of 10 by 10 at height 1, moved by shift along one axis.
std::unique_ptr<CGeMesh> PlaneAt(int axis, double shift) {
  auto mesh = oracle::Plane(10, 1);
  for (auto& v : mesh->vertices) {
    float* c = axis == 0 ? &v.x : axis == 1 ? &v.y : &v.z;
    *c = static_cast<float>(*c + shift);
  }
  mesh->CalcBox();
  return mesh;
}

TEST(DropRefusal, APointThatIsNotOneHasNoHeight) {
  gResetProgress();
  CTBall ball(2.0);
  auto mesh = PlaneAt(2, 0.0);
  MeshList list;
  list.AddTail(mesh.get());
  std::unique_ptr<CMillCenter> model(CreateMillCentre(&list, &ball, 0, 0, 0.1));
  ASSERT_NE(model, nullptr);
  CExactDrop drop;
  ASSERT_TRUE(drop.Add(mesh.get()));
  ASSERT_TRUE(drop.Prepare(&ball));
  const struct {
    double x, y, z;
    bool answered;
  } cases[] = {
      {0, 0, -1e6, true},   {3, -2, -kInf, true}, {kNaN, 0, -1e6, false}, {0, kNaN, -1e6, false},
      {kInf, 0, -1e6, false}, {0, -kInf, -1e6, false}, {kNaN, kNaN, -1e6, false}, {0, 0, kNaN, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.y) + ", " + std::to_string(c.z));
    const double exact = drop.Above(c.x, c.y, c.z);
    if (c.answered) {
      EXPECT_NEAR(exact, 1.0, 1e-9);
    } else {
      EXPECT_TRUE(std::isnan(exact)) << exact;
    }
    if (std::isnan(c.z)) continue;  // the model raises from where it is asked
    model->DefineMarkedPane({{-4, -4}, {4, 4}}, 0.0001);
    double p[3] = {c.x, c.y, c.z};
    model->ProjPntOnMdl(p);
    if (c.answered) {
      EXPECT_NEAR(p[2], 1.0, 1e-6);
    } else {
      EXPECT_TRUE(std::isnan(p[2])) << p[2];
    }
  }
}

TEST(DropRefusal, AMeshTooFarOutGivesNoModelAndNoExactDrop) {
  gResetProgress();
  CTBall ball(2.0);
  const unsigned seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 rng(seed);
  // Beyond the limit, up to the largest float, either way along each axis; near ones still work.
  std::vector<double> far = {3e38, -3e38, 2 * kMaxDropCoordinate};
  for (int k = 0; k < 6; ++k)
    far.push_back((rng() % 2 ? 1 : -1) * std::pow(10.0, std::uniform_real_distribution<double>(9.5, 38.5)(rng)));
  for (int axis = 0; axis < 3; ++axis) {
    for (double shift : far) {
      SCOPED_TRACE("axis " + std::to_string(axis) + " shift " + std::to_string(shift));
      auto mesh = PlaneAt(axis, shift);
      MeshList list;
      list.AddTail(mesh.get());
      EXPECT_EQ(std::unique_ptr<CMillCenter>(CreateMillCentre(&list, &ball, 0, 0, 0.1)), nullptr);
      CExactDrop drop;
      EXPECT_FALSE(drop.Add(mesh.get()));
      EXPECT_FALSE(drop.Prepare(&ball));
    }
    auto near = PlaneAt(axis, 1000);
    CExactDrop drop;
    ASSERT_TRUE(drop.Add(near.get()));
    ASSERT_TRUE(drop.Prepare(&ball));
    const double at = axis == 2 ? 0 : 1000;
    EXPECT_NEAR(drop.Above(axis == 0 ? at : 0, axis == 1 ? at : 0, -1e6), axis == 2 ? 1001 : 1, 1e-6);
  }
}

}  // namespace drop_refusal_test
