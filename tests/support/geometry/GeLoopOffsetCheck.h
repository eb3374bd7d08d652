// The kernel's loop offset (CGeTool2D::LoopOffset) of one decoded outline of lines and arcs
// (FuzzOutlines.h) and its oracle, shared by the fuzz target and the test that replays its
// regressions. It offsets each curve and bridges the corners, so a result may still cross
// itself; what must hold is that with rounded or cut corners (kCornerRound, kCornerCut) no point
// of the result lies farther from the outline than the distance, give or take the thinning of
// the result, and that every point is finite.
//
// Flags byte: bits 0-1 the corner type (0 extend, 1 round, 2 cut, 3 round again), bit 2 the
// distance negated (to the right).
#pragma once

#include <string>

#include "geometry/tools/GeTool2D.h"
#include "tests/support/geometry/FuzzKernelLoops.h"

namespace fuzzgeo {

// The offset of the input's first outline checked: empty when the oracle holds, else what it
// found.
inline std::string CheckGeLoopOffset(const Input& in) {
  constexpr int kTypes[4] = {CGeTool2D::kCornerExtend, CGeTool2D::kCornerRound,
                             CGeTool2D::kCornerCut, CGeTool2D::kCornerRound};
  const int type = kTypes[in.flags & 3];
  const double d = (in.flags & 4) ? -in.distance : in.distance;
  KernelOutlines src(in, 1);
  CGeLoopList out;
  CGeTool2D().LoopOffset(src.loops.GetHead(), d, type, &out);
  // The result is thinned within 0.01 (concentric arcs merged within ten times that) and
  // discretised within 0.005, in single precision.
  const double tol = 0.15 + 3e-7 * (in.extent + in.distance) + src.sag + 1e-9 * in.distance;
  return ResultPointsFault(out, [&](double x, double y) {
    // Extended corners reach out as far as the corner is sharp.
    if (type == CGeTool2D::kCornerExtend) return std::string();
    const double dist = Dist(src.polys[0], x, y);
    if (dist > in.distance + tol) return FaultText("farther than the distance", x, y, dist);
    return std::string();
  });
}

}  // namespace fuzzgeo
