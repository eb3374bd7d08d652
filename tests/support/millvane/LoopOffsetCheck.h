// The smart-loop offset of kernel loops (acGeLoopListOffset) of one decoded outline and its
// oracle, shared by the fuzz target and the test that replays its regressions. The area offset
// is the points the outline winds round (winding number not zero). The oracle is plain geometry
// written apart from the offset: every point of an inward result lies in that area with a disc
// round it of the distance (less the tolerance the cleaning of the input may take) wholly inside
// too; of an outward result, the same disc wholly outside it.
//
// Flags byte: bit 0 outward, else inward.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>
#include <vector>

#include "millvane/loops/LoopListOffset.h"
#include "platform/numora/PlaneMath.h"
#include "platform/vurode/Accessors.h"
#include "tests/support/geometry/FuzzKernelLoops.h"

namespace fuzzgeo {

// The winding number of an outline given as a polygon and the arcs its edges are chords of
// (fuzzgeo::Winding, the same sum of the same terms, with each chord's fuzzgeo::ArcTerm): the
// arcs count as arcs, so that a sliver between two arcs crossing at a shallow angle, thinner
// than the chords' sag, keeps its winding. Only edges whose y range (with the sliver beyond a
// chord) holds the point can count, so the edges are indexed by the bands of y they span: a
// tree over the bands keeps each edge at the few nodes that together cover its bands, and a
// point reads the nodes from its band's leaf to the root, that is just the edges spanning its
// band. An offset of thousands of sections checked at 33 points each then costs the edges
// passing each point's height, not the whole polygon, however far the chords of long arcs run
// over one another.
class BandedWinding {
 public:
  BandedWinding(const std::vector<std::array<double, 2>>& poly,
                const std::vector<fuzzgeo::ChordOf>& chords)
      : poly_(poly), chords_(chords) {
    const size_t n = poly.size();
    if (n == 0) return;
    lo_ = hi_ = poly[0][1];
    for (size_t i = 0; i < n; ++i) {
      lo_ = std::min(lo_, poly[i][1] - Bulge(i));
      hi_ = std::max(hi_, poly[i][1] + Bulge(i));
    }
    bands_ = std::clamp<size_t>(n / 2, 1, 4096);
    h_ = (hi_ - lo_) / double(bands_);
    if (!(h_ > 0.0) || !std::isfinite(h_)) {
      bands_ = 1;
      h_ = 0.0;
    }
    leaves_ = std::bit_ceil(bands_);
    nodes_.resize(2 * leaves_);
    for (size_t i = 0; i < n; ++i) {
      const double y0 = std::min(poly[i][1], poly[(i + 1) % n][1]) - Bulge(i);
      const double y1 = std::max(poly[i][1], poly[(i + 1) % n][1]) + Bulge(i);
      // The nodes covering bands [Band(y0), Band(y1)], from both ends inwards.
      for (size_t l = Band(y0) + leaves_, r = Band(y1) + leaves_ + 1; l < r; l /= 2, r /= 2) {
        if (l & 1) nodes_[l++].push_back(i);
        if (r & 1) nodes_[--r].push_back(i);
      }
    }
  }

  int At(double x, double y) const {
    if (poly_.empty() || !(y >= lo_ && y <= hi_)) return 0;
    int w = 0;
    for (size_t node = Band(y) + leaves_; node >= 1; node /= 2)
      for (size_t i : nodes_[node]) w += Term(i, x, y);
    return w;
  }

 private:
  size_t Band(double y) const {
    if (!(h_ > 0.0)) return 0;
    const double b = std::floor((y - lo_) / h_);
    return size_t(std::clamp(b, 0.0, double(bands_ - 1)));
  }
  // How far the arc of edge i strays from its chord (nothing for a line).
  double Bulge(size_t i) const {
    if (i >= chords_.size() || chords_[i].turn == 0) return 0.0;
    const auto& a = poly_[i];
    const auto& b = poly_[(i + 1) % poly_.size()];
    const double r = chords_[i].r, half = 0.5 * planemath::Dist(b.data(), a.data());
    return r - std::sqrt(std::max(0.0, r * r - half * half));
  }
  int Term(size_t i, double x, double y) const {
    const auto& a = poly_[i];
    const auto& b = poly_[(i + 1) % poly_.size()];
    const int arc = i < chords_.size() ? fuzzgeo::ArcTerm(chords_[i], a, b, x, y) : 0;
    const double side = (b[0] - a[0]) * (y - a[1]) - (b[1] - a[1]) * (x - a[0]);
    if (a[1] <= y && b[1] > y && side > 0) return arc + 1;
    if (a[1] > y && b[1] <= y && side < 0) return arc - 1;
    return arc;
  }

  const std::vector<std::array<double, 2>>& poly_;
  const std::vector<fuzzgeo::ChordOf>& chords_;
  // Tree over the bands: node k has children 2k and 2k + 1, the leaves start at leaves_.
  std::vector<std::vector<size_t>> nodes_;
  size_t bands_ = 1, leaves_ = 1;
  double lo_ = 0, hi_ = 0, h_ = 0;
};

// The offset of the input's first outline checked: empty when the oracle holds, else what it
// found. One outline: loops that cross each other but not themselves are taken as nested
// contours, which the area of an odd number of regions does not describe.
// route: the offset by that route alone (acGeLoopListOffsetBy), empty where it does not take
// the input; null: acGeLoopListOffset.
inline std::string CheckLoopOffsetBy(const Input& in, const LoopOffsetRoute* route) {
  const bool outward = in.flags & 1;
  KernelOutlines src(in, 1);
  CGeLoopList out;
  const int mode = outward ? kOffsetOutward : kOffsetInward;
  if (!route) acGeLoopListOffset(&src.loops, in.distance, kCornerKindRound, mode, &out);
  else if (!acGeLoopListOffsetBy(*route, &src.loops, in.distance, kCornerKindRound, mode, &out))
    return std::string();
  std::vector<BandedWinding> windings;
  for (size_t i = 0; i < src.polys.size(); ++i) windings.emplace_back(src.polys[i], src.chords[i]);
  auto inside = [&](double x, double y) {
    bool odd = false;
    for (const BandedWinding& w : windings) odd ^= w.At(x, y) != 0;
    return odd;
  };
  // Cleaning may thin the input (vertices within twice the curve tolerance, concentric arcs
  // within ten times that) and rounds it to single precision.
  const double tol = 25 * gGetCurveDicTol() + 3e-7 * in.extent + src.sag + 1e-9 * in.distance;
  const double rho = in.distance - tol;
  return ResultPointsFault(out, [&](double px, double py) {
    if (rho <= 0) return std::string();
    for (int k = 0; k <= 32; ++k) {
      const double a = 2 * std::numbers::pi * k / 32, r = k == 32 ? 0.0 : rho;
      const double x = px + r * std::cos(a), y = py + r * std::sin(a);
      if (inside(x, y) == outward)
        return FaultText(outward ? "nearer than the distance outside" : "nearer than the distance inside", px, py, rho);
    }
    return std::string();
  });
}

inline std::string CheckLoopOffset(const Input& in) { return CheckLoopOffsetBy(in, nullptr); }

}  // namespace fuzzgeo
