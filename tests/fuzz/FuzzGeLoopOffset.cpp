// The kernel's loop offset (CGeTool2D::LoopOffset) of one decoded outline of lines and arcs
// (FuzzOutlines.h). It offsets each curve and bridges the corners, so a result may still cross
// itself; what must hold is that with rounded or cut corners (kCornerRound, kCornerCut) no point
// of the result lies farther from the outline than the distance, give or take the thinning of
// the result, and that every point is finite.
//
// Flags byte: bits 0-1 the corner type (0 extend, 1 round, 2 cut, 3 round again), bit 2 the
// distance negated (to the right).
#include <cstdint>

#include "geometry/tools/GeTool2D.h"
#include "tests/support/geometry/FuzzKernelLoops.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzgeo::Input in;
  if (!fuzzgeo::Decode(data, size, true, in)) return 0;
  constexpr int kTypes[4] = {CGeTool2D::kCornerExtend, CGeTool2D::kCornerRound,
                             CGeTool2D::kCornerCut, CGeTool2D::kCornerRound};
  const int type = kTypes[in.flags & 3];
  const double d = (in.flags & 4) ? -in.distance : in.distance;
  fuzzgeo::KernelOutlines src(in, 1);
  CGeLoopList out;
  CGeTool2D().LoopOffset(src.loops.GetHead(), d, type, &out);
  // The result is thinned within 0.01 (concentric arcs merged within ten times that) and
  // discretised within 0.005, in single precision.
  const double tol = 0.15 + 3e-7 * (in.extent + in.distance) + src.sag + 1e-9 * in.distance;
  fuzzgeo::CheckResultPoints(out, [&](double x, double y) {
    // Extended corners reach out as far as the corner is sharp.
    if (type == CGeTool2D::kCornerExtend) return;
    const double dist = fuzzgeo::Dist(src.polys[0], x, y);
    if (dist > in.distance + tol) fuzzgeo::Fault("farther than the distance", x, y, dist);
  });
  return 0;
}
