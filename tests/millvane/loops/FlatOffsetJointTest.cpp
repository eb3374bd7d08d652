// The flat offset's check that its source neither crosses nor touches itself settles most
// joints of a line and an arc without intersecting them: these outlines cross themselves right
// beside such a joint, and only there.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geometry/shapes2d/GeArc.h"
#include "geometry/shapes2d/GeLine.h"
#include "geometry/shapes2d/GeLoop.h"
#include "geometry/shapes2d/ShapeListUtil.h"
#include "millvane/loops/SmartLoop.h"
#include "millvane/loops/SmartLoopOffsetFlat.h"
#include "tests/millvane/LoopTestUtil.h"

namespace flat_offset_joint_test {

using looptest::BulgeVertex;
using looptest::KernelLoopOf;

// A half circle on (0,0)-(10,0) bulging down, then a line from (10,0) to (0,-8) that runs back
// through it at (3.9, -4.88); a shallow arc and a line close the outline. The line leaves the
// half circle's joint and crosses it once more within its own length, both ways round (the
// joint at the line's start, then at its end). Offsetting such an outline is not clear-cut: the
// flat path must leave it to the general offset, whatever the side and distance.
TEST(FlatOffsetJoint, LineRunningBackThroughItsArcIsNoClearCase) {
  const std::vector<std::vector<BulgeVertex>> outlines = {
      {{0, 0, 1}, {10, 0, 0}, {0, -8, 0.2}, {-1, -1, 0}},
      {{0, 0, 0}, {-1, -1, -0.2}, {0, -8, 0}, {10, 0, -1}},
  };
  for (size_t k = 0; k < outlines.size(); ++k)
    for (double d : {0.3, 2.0})
      for (int mode : {kOffsetInward, kOffsetOutward}) {
        CGeLoop* loop = KernelLoopOf(outlines[k]);
        CGeLoopList out;
        EXPECT_FALSE(acFlatLoopOffset(loop, d, kCornerKindRound, mode, &out))
            << "outline " << k << " d " << d << " mode " << mode;
        EXPECT_TRUE(out.IsEmpty());
        geDelGeLoopList(&out, false);
        delete loop;
      }
}

// Lines leaving the half circle away from it (their whole lines meet the circle again behind
// the joints) and a shallow arc below it: nothing crosses, and the flat path takes it.
TEST(FlatOffsetJoint, LinesLeavingTheirArcAreTaken) {
  const std::vector<BulgeVertex> v = {{0, 0, 1}, {10, 0, 0}, {12, -8, 0.1}, {-2, -8, 0}};
  for (double d : {0.3, 1.0})
    for (int mode : {kOffsetInward, kOffsetOutward}) {
      CGeLoop* loop = KernelLoopOf(v);
      CGeLoopList out;
      EXPECT_TRUE(acFlatLoopOffset(loop, d, kCornerKindRound, mode, &out))
          << "d " << d << " mode " << mode;
      EXPECT_EQ(out.GetCount(), 1);
      geDelGeLoopList(&out, false);
      delete loop;
    }
}

}  // namespace flat_offset_joint_test
