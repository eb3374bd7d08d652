// The smart-loop offset of kernel loops (acGeLoopListOffset) on a decoded outline of lines and
// arcs that may cross itself, run near-coincident or spike, at scales from 1e-9 to 3e7
// (FuzzOutlines.h). The area offset is the points the outline winds round (winding number not
// zero). Oracle, from plain geometry written apart
// from the offset: every point of an inward result lies in that area with a disc round it of
// the distance (less the tolerance the cleaning of the input may take) wholly inside too; of an
// outward result, the same disc wholly outside it.
//
// Flags byte: bit 0 outward, else inward.
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "geometry/shapes2d/ShapeListUtil.h"
#include "millvane/loops/LoopListOffset.h"
#include "platform/vurode/Accessors.h"
#include "tests/support/geometry/FuzzKernelLoops.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzgeo::Input in;
  if (!fuzzgeo::Decode(data, size, true, in)) return 0;
  // One outline: loops that cross each other but not themselves are taken as nested contours,
  // which the area of an odd number of regions does not describe.
  in.outlines.resize(1);
  const bool outward = in.flags & 1;
  CGeLoopList src, out;
  std::vector<std::vector<std::array<double, 2>>> polys;
  double sag = 0;
  for (const fuzzgeo::Outline& o : in.outlines) {
    src.AddTail(fuzzgeo::KernelLoop(o));
    polys.push_back(fuzzgeo::Polygon(o, sag));
  }
  acGeLoopListOffset(&src, in.distance, 2, outward ? kOffsetOutward : kOffsetInward, &out);
  auto inside = [&](double x, double y) {
    bool odd = false;
    for (const auto& p : polys) odd ^= fuzzgeo::Winding(p, x, y) != 0;
    return odd;
  };
  // Cleaning may thin the input (vertices within twice the curve tolerance, concentric arcs
  // within ten times that) and rounds it to single precision.
  const double tol = 25 * gGetCurveDicTol() + 3e-7 * in.extent + sag + 1e-9 * in.distance;
  const double rho = in.distance - tol;
  size_t points = 0;
  for (POSITION pos = out.GetHeadPosition(); pos;) {
    CGeLoop* l = out.GetNext(pos);
    for (const auto& p : fuzzgeo::LoopPoints(l)) {
      if (!std::isfinite(p[0]) || !std::isfinite(p[1])) fuzzgeo::Fault("not finite", p[0], p[1], 0);
      if (++points > 1000000) fuzzgeo::Fault("too many points", p[0], p[1], double(points));
      if (rho <= 0) continue;
      for (int k = 0; k <= 32; ++k) {
        const double a = 2 * std::numbers::pi * k / 32, r = k == 32 ? 0.0 : rho;
        const double x = p[0] + r * std::cos(a), y = p[1] + r * std::sin(a);
        if (inside(x, y) == outward) fuzzgeo::Fault(outward ? "nearer than the distance outside" : "nearer than the distance inside", p[0], p[1], rho);
      }
    }
  }
  geDelGeLoopList(&src, false);
  geDelGeLoopList(&out, false);
  return 0;
}
