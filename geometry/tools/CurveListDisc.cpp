// Turning curves and linked curve lists into simpler ones: equally spaced points, polylines
// per curve or for a whole chain, lines and arcs only, and the area a chain encloses.
#include <climits>
#include <cmath>
#include <memory>
#include <vector>

#include "geometry/shapes2d/GeCombCurve.h"
#include "geometry/shapes2d/GePolyline.h"
#include "geometry/tools/GeTool2D.h"
#include "platform/numora/Numora.h"
#include "platform/vurode/Accessors.h"

namespace {

constexpr double kFlatAngle = 2.9670597283898;  // 170 degrees: keeps all but near-straight turns
// The smallest step DiscreteToPoint takes. The negated test also rejects a NaN step.
constexpr double kMinStep = 0.001;
// How far apart consecutive curves may be for DiscretToLine to treat them as linked.
constexpr double kLinkedGap = 1e-6;
// Discretization tolerance for the pieces whose points form the polygon in EvArea.
constexpr double kAreaTol = 0.01;

}  // namespace

// Samples the curve at arc lengths 0, step, 2 * step and so on, stopping before the total length.
// Example: length 10 and step 3 give steps = 3.33 and n = 4, with points at 0, 3, 6 and 9, so the
// end point at 10 is not added. A composite is first flattened to a polyline owned by flat and
// freed on return.
int CGeTool2D::DiscreteToPoint(CGeCurve* curve, double step, CStrP2D& points) {
  if (!curve || !(step >= kMinStep)) return 0;
  std::unique_ptr<CGeCurve> flat;
  CGeCurve* src = curve;
  switch (curve->GetType()) {
    case GE_TYPE_COMBCURVE:
      flat.reset(curve->DiscreteToPLine(gGetCurveDicTol(), kFlatAngle));
      if (!flat) return 0;
      src = flat.get();
      break;
    case GE_TYPE_LINE:
    case GE_TYPE_ARC:
    case GE_TYPE_CIRCLE:
    case GE_TYPE_ELLIPSE:
    case GE_TYPE_BEZIER:
    case GE_TYPE_POLYLINE:
      break;
    default:
      return 0;
  }
  // Cleared before the later failures, so any return of 0 from here leaves points empty.
  points.Clear();
  const double length = src->EvTotalArcLength();
  const double steps = length / step;
  // The negated comparison also catches a NaN count.
  if (!(steps < INT_MAX - 1)) return 0;  // no length, or more points than can be counted
  const int n = static_cast<int>(steps) + 1;
  // A curve shorter than one step has no second point and gives 0.
  if (n <= 1) return 0;
  double p[2] = {0.0, 0.0};
  src->GetStartPoint(p);
  points.Append(p, 0.0);
  for (int i = 1; i < n; ++i) {
    const double at = i * step;
    double t = 0.0;
    unsigned seg = 1;
    // EvParam turns the arc length into a parameter and segment number. A failure drops all
    // points, so no partial sampling is returned.
    if (!src->EvParam(at, t, seg)) {
      points.Clear();
      return 0;
    }
    src->GetPointAt(t, p, seg);
    points.Append(p, at);
  }
  return 1;
}

// Appends one new polyline to out for each non-null curve, built from its discretized points. out
// takes ownership. Curves giving fewer than two points are skipped. Returns 1 once the chain is
// linked, even if nothing was added.
int CGeTool2D::DiscretToLine(CGeCurveList* curves, CGeCurveList* out, double tol) {
  if (!curves || !out || !IsLinked(curves, kLinkedGap)) return 0;
  for (POSITION pos = curves->GetHeadPosition(); pos;) {
    CGeCurve* c = curves->GetNext(pos);
    if (!c) continue;
    CPoint2dArray pts;
    c->Discrete(tol, &pts, kFlatAngle, true);
    if (pts.GetSize() < 2) continue;
    auto line = std::make_unique<CGePolyline>();
    if (line->Create(&pts)) out->AddTail(line.release());
  }
  return 1;
}

// tol serves as both the link gap and the distance below which a point merges with the last kept
// one. Returns a new polyline that the caller owns, or null if fewer than two points remain.
CGePolyline* CGeTool2D::DiscretToPolyLine(CGeCurveList* curves, double tol) {
  if (!curves || !IsLinked(curves, tol)) return nullptr;
  std::vector<double> xy;  // kept points, x and y interleaved
  for (POSITION pos = curves->GetHeadPosition(); pos;) {
    CGeCurve* c = curves->GetNext(pos);
    if (!c) continue;
    // Fills the curve's own point buffer, which is read just below.
    c->Discrete(tol);
    for (int i = 0; i < c->SWCount(); ++i) {
      // Each coordinate passes through float, so it keeps only float precision.
      const double p[2] = {static_cast<float>(c->SWPoints()[i][0]),
                           static_cast<float>(c->SWPoints()[i][1])};
      // Consecutive curves share an end: keep it once.
      if (!xy.empty()) {
        const double last[2] = {xy[xy.size() - 2], xy.back()};
        // Also drops any point within tol of the previous one inside a single curve.
        if (P2D_Dist(p, last) < tol) continue;
      }
      xy.push_back(p[0]);
      xy.push_back(p[1]);
    }
  }
  const int n = static_cast<int>(xy.size() / 2);
  if (n < 2) return nullptr;
  auto line = std::make_unique<CGePolyline>();
  // The interleaved vector is read as n coordinate pairs.
  if (!line->Create(n, reinterpret_cast<const double(*)[2]>(xy.data()))) return nullptr;
  // Discretized again with the global tolerance before return.
  line->Discrete(gGetCurveDicTol());
  return line.release();
}

// Appends simpler equivalents of curve to out and returns 1 when at least one was added. Lines and
// polylines are copied. Arcs and circles are copied or turned into polylines. Ellipses and Beziers
// become polylines or biarcs. A composite becomes one polyline or a new composite of simplified
// pieces.
int CGeTool2D::ConvertToSimpleCurve(CGeCurve* curve, CGeCurveList* out, double tol,
                                    bool toPolyline) {
  if (!curve || !out) return 0;
  const double ang = gGetCurveDicAng();
  auto append = [out](CGeCurve* c) {
    if (!c) return 0;
    out->AddTail(c);
    return 1;
  };
  switch (curve->GetType()) {
    case GE_TYPE_LINE:
    case GE_TYPE_POLYLINE:
      return append(curve->Copy());
    case GE_TYPE_ARC:
    case GE_TYPE_CIRCLE:
      return append(toPolyline ? curve->DiscreteToPLine(tol, ang) : curve->Copy());
    case GE_TYPE_ELLIPSE:
    case GE_TYPE_BEZIER: {
      if (toPolyline) return append(curve->DiscreteToPLine(tol, ang));
      const INT_PTR before = out->GetCount();
      // BiArcAppx appends to out directly, so success is judged by out's count growing.
      curve->BiArcAppx(tol, out);
      return out->GetCount() > before ? 1 : 0;
    }
    case GE_TYPE_COMBCURVE: {
      if (toPolyline) return append(curve->DiscreteToPLine(tol, ang));
      auto* source = static_cast<CGeCombCurve*>(curve);
      auto simple = std::make_unique<CGeCombCurve>();
      bool complete = true;
      for (POSITION pos = source->m_CurveList.GetHeadPosition(); pos;) {
        CGeCurve* sub = source->m_CurveList.GetNext(pos);
        if (!sub) continue;
        CGeCurveList parts;
        // Pieces are always simplified without polylines. A nested composite becomes a nested
        // simplified composite.
        if (!ConvertToSimpleCurve(sub, &parts, tol, false)) complete = false;
        while (!parts.IsEmpty()) simple->AddTail(parts.RemoveHead(), 0);
      }
      // A piece that could not be simplified would leave a gap: no partial composite.
      if (!complete || simple->m_CurveList.IsEmpty()) return 0;
      // Computed after all pieces are added, so the box covers them.
      simple->CalcBox2d();
      out->AddTail(simple.release());
      return 1;
    }
    default:
      return 0;
  }
}

// Builds one polygon from the chain's points in order and returns SP2D_EvArea of it. An unlinked
// or null chain gives 0.0.
double CGeTool2D::EvArea(CGeCurveList* curves) {
  CGeCurveList pieces;
  if (!DiscretToLine(curves, &pieces, kAreaTol)) return 0.0;
  // One polygon through the whole chain: the pieces are open, so their own areas mean nothing.
  std::vector<double> xy;
  for (POSITION pos = pieces.GetHeadPosition(); pos;) {
    CGeCurve* c = pieces.GetNext(pos);
    // Only the polylines that DiscretToLine appended contribute points.
    if (!c || c->GetType() != GE_TYPE_POLYLINE) continue;
    for (int i = 0; i < c->SWCount(); ++i) {
      xy.push_back(c->SWPoints()[i][0]);
      xy.push_back(c->SWPoints()[i][1]);
    }
  }
  // The pieces are freed here, after their coordinates were copied into xy.
  DeleteCurve(&pieces);
  const int n = static_cast<int>(xy.size() / 2);
  return SP2D_EvArea(reinterpret_cast<const double(*)[2]>(xy.data()), n);
}
