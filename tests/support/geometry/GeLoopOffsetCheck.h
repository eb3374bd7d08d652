// The kernel's loop offset (CGeTool2D::LoopOffset) of one decoded outline of lines and arcs
// (FuzzOutlines.h) and its oracle, shared by the fuzz target and the test that replays its
// regressions. It offsets each curve and bridges the corners, so a result may still cross
// itself; what must hold is that with rounded or cut corners (types 1 and 2) no point of the
// result lies farther from the outline than the distance, give or take the thinning of the
// result, and that every point is finite.
//
// Flags byte: bits 0-1 the corner type (3 taken as 1), bit 2 the distance negated (to the right).
#pragma once

#include <string>

#include "geometry/tools/GeTool2D.h"
#include "tests/support/geometry/FuzzKernelLoops.h"

namespace fuzzgeo {

// The offset of the input's first outline checked: empty when the oracle holds, else what it
// found.
inline std::string CheckGeLoopOffset(const Input& in) {
  int type = in.flags & 3;
  if (type == 3) type = 1;
  const double d = (in.flags & 4) ? -in.distance : in.distance;
  KernelOutlines src(in, 1);
  CGeLoopList out;
  CGeTool2D().LoopOffset(src.loops.GetHead(), d, type, &out);
  // The result is thinned within 0.01 (concentric arcs merged within ten times that) and
  // discretised within 0.005, in single precision.
  const double tol = 0.15 + 3e-7 * (in.extent + in.distance) + src.sag + 1e-9 * in.distance;
  return ResultPointsFault(out, [&](double x, double y) {
    if (type == 0) return std::string();  // extended corners reach out as far as the corner is sharp
    const double dist = Dist(src.polys[0], x, y);
    if (dist > in.distance + tol) return FaultText("farther than the distance", x, y, dist);
    return std::string();
  });
}

}  // namespace fuzzgeo
