// Reference edge contact for cutter tests and benchmarks, by brute force: the tip height is worked
// out from the cutter's profile alone (HeightAt, MaxRadius) at 1,025 evenly spaced points of the
// stretch of the edge within the cutter's reach, then at 33 points between the neighbours of the
// highest one found, and so on until that span is below 1e-15. The stretch is found by projection
// and bisection, not by the quadratic the cutter solves, and the scan assumes nothing of the tip's
// shape along the edge but that its highest point lies next to the highest sample, so the cutter's
// closed forms and its golden-section search are checked against steps they do not share.
#pragma once

#include <algorithm>
#include <cmath>

#include "platform/vurode/Tool.h"

namespace tooltest {

inline double SearchEdgeContact(const CTool& tool, const double* a, const double* b, double x, double y) {
  const double rmax = tool.MaxRadius();
  const double e[2] = {b[0] - a[0], b[1] - a[1]};
  const double w[2] = {a[0] - x, a[1] - y};
  auto distAt = [&](double t) { return std::hypot(w[0] + t * e[0], w[1] + t * e[1]); };
  auto tipAt = [&](double t) {
    return a[2] + t * (b[2] - a[2]) - tool.HeightAt(std::min(distAt(t), rmax));
  };
  // The point of the edge nearest the cutter's axis, by projection; none within reach, no
  // contact.
  const double len2 = e[0] * e[0] + e[1] * e[1];
  const double tn = len2 > 0.0 ? std::clamp(-(w[0] * e[0] + w[1] * e[1]) / len2, 0.0, 1.0) : 0.0;
  if (distAt(tn) > rmax) return kToolNoContact;
  // The stretch within reach, by bisection outwards from there: the distance grows
  // monotonically on either side of the nearest point.
  auto reachEnd = [&](double inside, double outside) {
    if (distAt(outside) <= rmax) return outside;
    for (int i = 0; i < 200 && inside != outside; ++i) {
      const double m = 0.5 * (inside + outside);
      if (m == inside || m == outside) break;
      (distAt(m) <= rmax ? inside : outside) = m;
    }
    return inside;
  };
  double lo = reachEnd(tn, 0.0), hi = reachEnd(tn, 1.0);
  double best = std::max({tipAt(lo), tipAt(hi), tipAt(tn)});
  // Evenly spaced samples over [lo, hi]; the span narrows to the highest one's neighbours.
  for (int n = 1024, level = 0; hi - lo > 1e-15 && level < 60; n = 32, ++level) {
    const double step = (hi - lo) / n;
    int at = 0;
    double top = -HUGE_VAL;
    for (int i = 0; i <= n; ++i) {
      const double f = tipAt(i == n ? hi : lo + i * step);
      if (f > top) top = f, at = i;
    }
    best = std::max(best, top);
    const double nlo = std::max(lo, lo + (at - 1) * step), nhi = std::min(hi, lo + (at + 1) * step);
    if (!(nhi - nlo < hi - lo)) break;  // no narrower span in doubles
    lo = nlo;
    hi = nhi;
  }
  return best;
}

}  // namespace tooltest
