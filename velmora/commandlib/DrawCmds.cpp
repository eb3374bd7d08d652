/*
 * Implements the point-by-point drawing commands. CPointsDrawCmd keeps the pending points and
 * routes clicks, typed points and keys through AddPoint, Finish and Drop. For the geometry it asks
 * the derived class for Needed, Build, Preview, the prompts and the refusal reasons. Each curve
 * class supplies only those. When the last needed point arrives, Build runs once to test it and
 * again in Finish. There the curve becomes an entity on the current layer and is committed as one
 * action.
 */
#include "velmora/commandlib/DrawCmds.h"

#include "db/Action.h"
#include "geometry/shapes2d/GeArc.h"
#include "geometry/shapes2d/GeCircle.h"
#include "geometry/shapes2d/GeLine.h"
#include "geometry/shapes2d/GePolyline.h"
#include "platform/vurode/Accessors.h"
#include "platform/vurode/Units.h"
#include "platform/win/Messages.h"

#include <cmath>
#include <memory>

// Build for the polyline reinterprets m_pts as double[][2]. That needs std::array<double, 2> to
// hold exactly two doubles with no padding.
static_assert(sizeof(CPointsDrawCmd::Point) == 2 * sizeof(double), "points are passed as double[][2]");

namespace {

// Points closer than this are the same click (world units).
constexpr double kSamePoint = 1e-9;

// Euclidean distance, so (0,0) and (0,1e-10) count as one click.
bool Same(const CPointsDrawCmd::Point& a, const CPointsDrawCmd::Point& b) {
  return std::hypot(a[0] - b[0], a[1] - b[1]) <= kSamePoint;
}

bool Finite(const Position& pos) { return std::isfinite(pos.x) && std::isfinite(pos.y); }

}  // namespace

// The points are dropped before the base StartUp, so a restarted command never resumes an old
// curve.
int CPointsDrawCmd::StartUp(int sub) {
  EnableSnap();
  Drop();
  const int r = CEditCmd::StartUp(sub);
  PromptNext();
  return r;
}

const wchar_t* CPointsDrawCmd::StepPrompt() const {
  return m_pts.empty() ? L"First point: click, or type x,y and Enter"
                       : L"Next point: click, or type x,y and Enter";
}

void CPointsDrawCmd::PromptNext() {
  Prompt(StepPrompt());
  AskForKeyIn(StepKinds());
}

// The band is erased first because Erase redraws it through XOR to remove it. It must still hold
// its entities at that point.
void CPointsDrawCmd::Drop() {
  m_band.Erase(*this);
  m_pts.clear();
  m_nState = 0;
}

// Build has to run before Drop, which empties m_pts. If Build fails, the points are gone anyway
// and FALSE is returned.
BOOL CPointsDrawCmd::Finish() {
  std::unique_ptr<CGeCurve> curve(Build(m_pts));
  Drop();
  if (!curve) return FALSE;
  auto action = std::make_unique<CAction>(1, CString(ActionName()));
  action->AddNewEnt(NewCurveEntity(curve.release()));
  return Commit(action.release());
}

// Otherwise the generic reason uses the lowercased undo name, for example Line gives "the points
// give no line".
CString CPointsDrawCmd::WhyNoCurve(const std::vector<Point>& pts) const {
  if (pts.size() >= 2 && Same(pts[pts.size() - 2], pts.back())) return L"the point is the one given last";
  CString name(ActionName());
  name.MakeLower();
  return CString(L"the points give no ") + name;
}

// A point that is not finite is refused silently. Trace for a line with m_pts = {(0,0)} and p =
// (5,0): the point is pushed, the size 2 equals Needed, Build succeeds, and Finish commits and
// empties m_pts. m_nState then returns to 0 and the prompt asks for a new start point.
int CPointsDrawCmd::AddPoint(const Point& p) {
  if (!std::isfinite(p[0]) || !std::isfinite(p[1])) return 0;
  // A point that gives no curve (collinear arc points, an empty rectangle) is taken back, and
  // the prompt line says why.
  auto refuse = [this](std::vector<Point> pts) {
    Prompt((CString(L"Not accepted: ") + WhyNoCurve(pts)).GetString());
    return 0;
  };
  // The refused point goes into a copy, so WhyNoCurve sees it last while m_pts stays unchanged.
  if (!m_pts.empty() && Same(m_pts.back(), p)) {
    std::vector<Point> pts = m_pts;
    pts.push_back(p);
    return refuse(std::move(pts));
  }
  m_pts.push_back(p);
  // For the polyline Needed is 0, so no test build happens and points accumulate until Enter or a
  // right click.
  if (Needed() > 0 && int(m_pts.size()) == Needed()) {
    std::unique_ptr<CGeCurve> test(Build(m_pts));
    if (!test) {
      std::vector<Point> pts = m_pts;
      m_pts.pop_back();
      return refuse(std::move(pts));
    }
    Finish();
  }
  m_nState = int(m_pts.size());
  PromptNext();
  return 1;
}

// A finite click always reports 1, even when AddPoint refuses it, so the click counts as handled.
int CPointsDrawCmd::OnLButtonDown(UINT, Position& pos) {
  if (!Finite(pos)) return 0;
  // A click that cannot be taken is ignored; the command waits for another.
  AddPoint({pos.x, pos.y});
  return 1;
}

int CPointsDrawCmd::OnKeyInP2D(const double p[2]) { return p ? AddPoint({p[0], p[1]}) : 0; }

// The band shows the pending points with the cursor appended, for example a line from the first
// point to the pointer. The band takes ownership of the preview entity. A null preview clears the
// band instead.
int CPointsDrawCmd::OnMouseMove(UINT, Position& pos) {
  if (m_pts.empty() || !Finite(pos)) return 0;
  std::vector<Point> pts = m_pts;
  pts.push_back({pos.x, pos.y});
  CGeCurve* curve = Preview(pts);
  if (curve)
    m_band.Show(*this, NewCurveEntity(curve));
  else
    m_band.Erase(*this);
  return 1;
}

// Only the polyline can be finished here. A line, rectangle, arc or circle loses its partial
// points and starts over.
int CPointsDrawCmd::OnRButtonDown(UINT, Position&) {
  if (m_pts.empty()) return Cancel();
  if (Needed() == 0)
    Finish();
  else
    Drop();
  PromptNext();
  return 1;
}

// Only the open-ended polyline finishes on Enter. With one point, Build fails (fewer than 2), so
// the point is dropped without adding a curve.
int CPointsDrawCmd::OnReturn() {
  if (Needed() != 0 || m_pts.empty()) return 0;
  Finish();
  PromptNext();
  return 1;
}

int CPointsDrawCmd::OnKeyDown(UINT key, UINT, UINT) {
  if (key == VK_ESCAPE) return Cancel();
  if (key == VK_RETURN) return OnReturn();
  return 0;
}

// Drop clears the band and the points before the base Cancel ends the command.
int CPointsDrawCmd::Cancel() {
  Drop();
  return CEditCmd::Cancel();
}

// ---- the curves ----

CGeCurve* CGenLineCmd::Build(const std::vector<Point>& pts) const {
  // Two coincident end points give no line.
  if (pts.size() != 2 || Same(pts[0], pts[1])) return nullptr;
  return new CGeLine(pts[0].data(), pts[1].data());
}

CGeCurve* CGenPLineCmd::Build(const std::vector<Point>& pts) const {
  if (pts.size() < 2) return nullptr;
  auto pl = std::make_unique<CGePolyline>();
  // Consecutive duplicate vertices cannot occur, because AddPoint refuses a point equal to the
  // last.
  if (!pl->Create(int(pts.size()), reinterpret_cast<const double(*)[2]>(pts.data()))) return nullptr;
  pl->CalcBox2d();
  return pl.release();
}

CGeCurve* CGenRectCmd::Build(const std::vector<Point>& pts) const {
  if (pts.size() != 2) return nullptr;
  const Point& a = pts[0];
  const Point& b = pts[1];
  // Zero width or height is refused. Trace for (0,0) and (4,3): the corners are (0,0), (4,0),
  // (4,3), (0,3) and (0,0) again, which closes the outline.
  if (std::fabs(a[0] - b[0]) <= kSamePoint || std::fabs(a[1] - b[1]) <= kSamePoint) return nullptr;
  const double corners[5][2] = {{a[0], a[1]}, {b[0], a[1]}, {b[0], b[1]}, {a[0], b[1]}, {a[0], a[1]}};
  auto pl = std::make_unique<CGePolyline>();
  if (!pl->Create(5, corners)) return nullptr;
  pl->CalcBox2d();
  return pl.release();
}

CGeCurve* CGenArcCmd::Build(const std::vector<Point>& pts) const {
  // A start equal to the end is refused here. Collinear points are refused when Create3Pnt fails.
  if (pts.size() != 3 || Same(pts[0], pts[2])) return nullptr;
  auto arc = std::make_unique<CGeArc>();
  if (!arc->Create3Pnt(pts[0].data(), pts[1].data(), pts[2].data())) return nullptr;
  // The construction leaves the point buffer alone: drawing and picking need it.
  arc->Discrete(gGetCurveDicTol());
  arc->CalcBox2d();
  return arc.release();
}

CGeCurve* CGenArcCmd::Preview(const std::vector<Point>& pts) const {
  // With only the start and the cursor, the band shows the chord as a line.
  if (pts.size() == 2) return Same(pts[0], pts[1]) ? nullptr : new CGeLine(pts[0].data(), pts[1].data());
  return Build(pts);
}

// Trace: centre (10,10) and a typed radius of 5 (after CUR2MM) give the point (15,10). AddPoint
// then builds a circle of radius 5.
int CGenCircleCmd::OnKeyInDouble(double typed) {
  // Typed in the unit lengths are shown in.
  const double radius = CUR2MM(typed);
  if (m_pts.size() != 1 || !std::isfinite(radius)) return 0;
  // This catches a zero or negative radius. Non-finite values were already rejected above.
  if (!(radius > kSamePoint)) {
    Prompt(L"Not accepted: the radius must be greater than 0");
    return 0;
  }
  return AddPoint({m_pts[0][0] + radius, m_pts[0][1]});
}

// ---- why points give no curve ----

CString CGenRectCmd::WhyNoCurve(const std::vector<Point>& pts) const {
  // Coincident x values mean no width, and coincident y values mean no height. If both coincide,
  // both are named.
  if (pts.size() == 2 && std::fabs(pts[0][0] - pts[1][0]) <= kSamePoint)
    return std::fabs(pts[0][1] - pts[1][1]) <= kSamePoint ? L"the rectangle has no width or height"
                                                          : L"the rectangle has no width";
  if (pts.size() == 2 && std::fabs(pts[0][1] - pts[1][1]) <= kSamePoint) return L"the rectangle has no height";
  return CPointsDrawCmd::WhyNoCurve(pts);
}

CString CGenArcCmd::WhyNoCurve(const std::vector<Point>& pts) const {
  // When the last two points differ, the refusal came from Build. A repeat of the middle point
  // falls through to the base reason.
  if (pts.size() == 3 && !Same(pts[1], pts[2])) {
    if (Same(pts[0], pts[2])) return L"the arc would end where it starts";
    return L"the three points lie on one line";
  }
  return CPointsDrawCmd::WhyNoCurve(pts);
}

CString CGenCircleCmd::WhyNoCurve(const std::vector<Point>& pts) const {
  // With two points, Build can fail only on the radius, so that is the reason given.
  if (pts.size() == 2) return L"the radius must be greater than 0";
  return CPointsDrawCmd::WhyNoCurve(pts);
}

// ---- prompts ----

const wchar_t* CGenLineCmd::StepPrompt() const {
  return m_pts.empty() ? L"Start point of the line: click, or type x,y and Enter"
                       : L"End point of the line: click, or type x,y and Enter";
}

const wchar_t* CGenPLineCmd::StepPrompt() const {
  return m_pts.empty() ? L"First point of the polyline: click, or type x,y and Enter"
                       : L"Next point: click, or type x,y; Enter alone ends";
}

const wchar_t* CGenRectCmd::StepPrompt() const {
  return m_pts.empty() ? L"First corner: click, or type x,y and Enter"
                       : L"Opposite corner: click, or type x,y and Enter";
}

const wchar_t* CGenArcCmd::StepPrompt() const {
  // Two or more points both reach the end-point prompt.
  switch (m_pts.size()) {
    case 0:
      return L"Start point of the arc: click, or type x,y and Enter";
    case 1:
      return L"A point on the arc: click, or type x,y and Enter";
    default:
      return L"End point of the arc: click, or type x,y and Enter";
  }
}

const wchar_t* CGenCircleCmd::StepPrompt() const {
  return m_pts.empty() ? L"Centre of the circle: click, or type x,y and Enter"
                       : L"Point on the circle: click, or type x,y or the radius";
}

CGeCurve* CGenCircleCmd::Build(const std::vector<Point>& pts) const {
  if (pts.size() != 2) return nullptr;
  // An overflowing distance from huge coordinates is infinite and refused, just like a zero
  // radius.
  const double r = std::hypot(pts[1][0] - pts[0][0], pts[1][1] - pts[0][1]);
  if (!(r > kSamePoint) || !std::isfinite(r)) return nullptr;
  return new CGeCircle(pts[0].data(), r, 1);
}
