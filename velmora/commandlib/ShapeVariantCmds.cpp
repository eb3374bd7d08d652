/*
 * Adds arc and rectangle variants on top of CGenArcCmd and CGenRectCmd: each variant overrides
 * Build, Preview and the prompting, and some take a typed radius or corner size after the clicked
 * points. cmdFilletRect and cmdChamferRect build the rounded and cut-corner outlines from two
 * opposite corners and a size, with the helpers in the anonymous namespace converting typed
 * lengths and checking that a size fits. A typed size lives in m_radius or m_size only around the
 * Finish call and is reset to 0 after it, so the next shape waits for its own size. Typed values
 * are in the shown unit and converted with CUR2MM, and messages convert back with MM2CUR.
 */
#include "velmora/commandlib/ShapeVariantCmds.h"

#include "db/DbCurve.h"
#include "geometry/shapes2d/GeArc.h"
#include "geometry/shapes2d/GeCombCurve.h"
#include "geometry/shapes2d/GeLine.h"
#include "geometry/shapes2d/GePolyline.h"
#include "platform/numora/PlaneMath.h"
#include "platform/vurode/Accessors.h"
#include "platform/vurode/Units.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <numbers>

namespace {

// Lengths at or under this count as zero: coincident points, vanishing sides, sizes.
constexpr double kTiny = 1e-9;

using planemath::Dist;

// A typed length in the unit shown, in millimetres; 0 for anything that is no finite length.
double TypedLength(double value) {
  const double mm = CUR2MM(value);
  // Mapping bad input to 0 makes callers refuse it: CornerFits needs more than kTiny and the arc
  // radius path skips Build for 0.
  return std::isfinite(mm) ? mm : 0.0;
}

// The arc ready to be drawn and picked: constructions leave its point buffer alone.
CGeCurve* Finished(std::unique_ptr<CGeArc> arc) {
  arc->Discrete(gGetCurveDicTol());
  arc->CalcBox2d();
  return arc.release();
}

CGeCurve* Chord(const double a[2], const double b[2]) {
  // Null for coincident points, so the band shows nothing rather than a zero-length line.
  return Dist(a, b) > kTiny ? new CGeLine(a, b) : nullptr;
}

// The rectangle's corners from a, in the plain rectangle's order.
void Corners(const double a[2], const double b[2], double v[4][2]) {
  // For a=(0,0), b=(10,4): (0,0),(10,0),(10,4),(0,4), counter-clockwise; when exactly one
  // coordinate of b is below a's the order turns clockwise.
  const double c[4][2] = {{a[0], a[1]}, {b[0], a[1]}, {b[0], b[1]}, {a[0], b[1]}};
  std::copy(&c[0][0], &c[0][0] + 8, &v[0][0]);
}

// Whether the corner size fits the rectangle: more than 0, at most half the shorter side.
bool CornerFits(const double a[2], const double b[2], double size) {
  const double w = std::fabs(b[0] - a[0]), h = std::fabs(b[1] - a[1]);
  // The 1e-12 slack lets a size of exactly half the shorter side pass despite rounding: w=10, h=4
  // allows up to 2.
  return w > kTiny && h > kTiny && size > kTiny && size <= 0.5 * std::min(w, h) * (1.0 + 1e-12);
}

// The point d away from corner v towards corner to.
void Toward(const double v[2], const double to[2], double d, double out[2]) {
  // Never zero here, as CornerFits has made both sides longer than kTiny.
  const double len = Dist(v, to);
  out[0] = v[0] + (to[0] - v[0]) * d / len;
  out[1] = v[1] + (to[1] - v[1]) * d / len;
}

}  // namespace

CGeCurve* cmdFilletRect(const double a[2], const double b[2], double r) {
  if (!CornerFits(a, b, r)) return nullptr;
  double v[4][2];
  Corners(a, b, v);
  auto comb = std::make_unique<CGeCombCurve>();
  // Each side runs from the end of one rounded corner to the start of the next; a side all
  // taken by the corners (a radius of half that side) has no line.
  for (int i = 0; i < 4; ++i) {
    const double* cur = v[i];
    const double* next = v[(i + 1) % 4];
    const double* after = v[(i + 2) % 4];
    double s[2], e[2], arcEnd[2];
    // For a=(0,0), b=(10,4), r=1 and i=0: s=(1,0), e=(9,0), arcEnd=(10,1), so the arc rounds
    // corner (10,0).
    Toward(cur, next, r, s);
    Toward(next, cur, r, e);
    Toward(next, after, r, arcEnd);
    if (Dist(s, e) > kTiny) comb->AddTail(new CGeLine(s, e), 0);
    const double dir[2] = {next[0] - cur[0], next[1] - cur[1]};
    auto arc = std::make_unique<CGeArc>();
    // The arc leaves e along the side's direction, tangent to it; a failed arc drops the whole
    // outline and returns null.
    if (!arc->CreateSESTan(e, arcEnd, dir)) return nullptr;
    arc->Discrete(gGetCurveDicTol());
    arc->CalcBox2d();
    comb->AddTail(arc.release(), 0);
  }
  // The combined curve is discretised and boxed after all eight possible pieces are in.
  comb->Discrete(gGetCurveDicTol());
  comb->CalcBox2d();
  return comb.release();
}

CGeCurve* cmdChamferRect(const double a[2], const double b[2], double c) {
  if (!CornerFits(a, b, c)) return nullptr;
  double v[4][2];
  Corners(a, b, v);
  std::vector<std::array<double, 2>> pts;
  auto add = [&pts](const double p[2]) {
    // A cut of exactly half a side makes two neighbouring points meet; the distance test adds that
    // point once.
    if (pts.empty() || std::hypot(pts.back()[0] - p[0], pts.back()[1] - p[1]) > kTiny) pts.push_back({p[0], p[1]});
  };
  for (int i = 0; i < 4; ++i) {
    const double* cur = v[i];
    const double* next = v[(i + 1) % 4];
    double s[2], e[2];
    Toward(cur, next, c, s);
    Toward(next, cur, c, e);
    add(s);
    add(e);
  }
  // Closes the polyline by repeating the first point, copied out before the vector grows.
  const std::array<double, 2> first = pts.front();
  pts.push_back(first);
  auto pl = std::make_unique<CGePolyline>();
  // Up to eight cut points plus the closing one, fewer when cuts meet.
  if (!pl->Create(int(pts.size()), reinterpret_cast<const double(*)[2]>(pts.data()))) return nullptr;
  pl->CalcBox2d();
  return pl.release();
}

// ---- arcs ----

int CGenArcVariantCmd::StartUp(int sub) {
  // Cleared so a restarted command waits for a fresh radius.
  m_radius = 0.0;
  return CGenArcCmd::StartUp(sub);
}

// The tangent arc takes its start and direction from a picked curve, so it needs only two points.
int CGenArcVariantCmd::Needed() const { return Variant() == kTangent ? 2 : 3; }

CGeCurve* CGenArcVariantCmd::Build(const std::vector<Point>& pts) const {
  switch (Variant()) {
    case kStartEndDirection: {
      if (pts.size() != 3) return nullptr;
      // The third click is a direction from the start, not a point the arc passes through.
      const double dir[2] = {pts[2][0] - pts[0][0], pts[2][1] - pts[0][1]};
      auto arc = std::make_unique<CGeArc>();
      if (!arc->CreateSESTan(pts[0].data(), pts[1].data(), dir)) return nullptr;
      return Finished(std::move(arc));
    }
    case kStartEndRadius: {
      if (pts.size() != 2 || m_radius == 0.0) return nullptr;
      const double h = 0.5 * Dist(pts[0].data(), pts[1].data());
      const double r = std::fabs(m_radius);
      if (h <= kTiny || r < h * (1.0 - 1e-12)) return nullptr;
      // Counter-clockwise from start to end; a negative radius takes the larger arc.
      double sweep = 2.0 * std::asin(std::min(1.0, h / r));
      if (m_radius < 0.0) sweep = 2.0 * std::numbers::pi - sweep;
      auto arc = std::make_unique<CGeArc>();
      if (!arc->CreateSEAngle(pts[0].data(), pts[1].data(), sweep)) return nullptr;
      return Finished(std::move(arc));
    }
    case kCentreStartEnd: {
      if (pts.size() != 3) return nullptr;
      const double* c = pts[0].data();
      const double r = Dist(c, pts[1].data());
      const double towards = Dist(c, pts[2].data());
      if (r <= kTiny || towards <= kTiny) return nullptr;
      // The end point gives the direction only: the arc keeps the start's radius.
      const double e[2] = {c[0] + (pts[2][0] - c[0]) * r / towards, c[1] + (pts[2][1] - c[1]) * r / towards};
      if (Dist(e, pts[1].data()) <= kTiny) return nullptr;
      auto arc = std::make_unique<CGeArc>();
      if (!arc->CreateCSE(c, pts[1].data(), e, 1)) return nullptr;
      return Finished(std::move(arc));
    }
    case kTangent: {
      if (pts.size() != 2) return nullptr;
      auto arc = std::make_unique<CGeArc>();
      // m_tan was set when the curve was picked, pointing away from it.
      if (!arc->CreateSESTan(pts[0].data(), pts[1].data(), m_tan)) return nullptr;
      return Finished(std::move(arc));
    }
    default: return CGenArcCmd::Build(pts);
  }
}

CGeCurve* CGenArcVariantCmd::Preview(const std::vector<Point>& pts) const {
  switch (Variant()) {
    case kStartEndDirection:
      // With two points the band is the chord; the third click gives the arc.
      return pts.size() == 2 ? Chord(pts[0].data(), pts[1].data()) : Build(pts);
    case kStartEndRadius:
      // Until the radius is typed the band is the chord.
      return pts.size() >= 2 ? Chord(pts[0].data(), pts[1].data()) : nullptr;
    case kCentreStartEnd:
      // The radius first, then the arc following the pointer.
      return pts.size() == 2 ? Chord(pts[0].data(), pts[1].data()) : Build(pts);
    case kTangent:
      return Build(pts);
    default: return CGenArcCmd::Preview(pts);
  }
}

void CGenArcVariantCmd::PromptNext() {
  const size_t n = m_pts.size();
  switch (Variant()) {
    case kStartEndDirection:
      Prompt(n == 0 ? L"Click the start point" : n == 1 ? L"Click the end point"
                                                        : L"Click the direction the arc leaves the start point");
      break;
    case kStartEndRadius:
      Prompt(n == 0   ? L"Click the start point"
             : n == 1 ? L"Click the end point"
                      : L"Type the radius (negative: the larger arc) and Enter");
      break;
    case kCentreStartEnd:
      Prompt(n == 0 ? L"Click the centre" : n == 1 ? L"Click the start point" : L"Click the end point");
      break;
    case kTangent:
      Prompt(n == 0 ? L"Click a curve near the end the arc goes on from" : L"Click the end point");
      break;
    default: CGenArcCmd::PromptNext(); return;
  }
  // Reached only by the variant branches; the default case returns after the base prompt.
  AskForKeyIn(StepKinds());
}

int CGenArcVariantCmd::OnLButtonDown(UINT flags, Position& pos) {
  // While the radius is awaited, a click adds no point and only repeats the prompt.
  if (WaitsForRadius()) {
    PromptNext();
    return 1;
  }
  if (Variant() == kTangent && m_pts.empty()) {
    // The arc starts at the nearer end of the picked curve, leaving it the way the curve runs.
    auto* entity = dynamic_cast<CDbCurve*>(cmdPickEntity(m_pDBase, pos));
    CGeCurve* curve = entity ? entity->GetCurve() : nullptr;
    // A closed curve has no end to go on from, so it is refused and the prompt repeats.
    if (!curve || curve->IsClosed(1e-6)) {
      PromptNext();
      return 1;
    }
    const double at[2] = {pos.x, pos.y};
    double s[2], e[2], tan[2];
    curve->GetStartPoint(s);
    curve->GetEndPoint(e);
    // A click equally far from both ends counts as the end.
    const bool atEnd = Dist(at, e) <= Dist(at, s);
    if (!(atEnd ? curve->GetEndTan(tan) : curve->GetStartTan(tan))) {
      PromptNext();
      return 1;
    }
    // At the start the tangent is reversed, so the arc leaves away from the curve.
    m_tan[0] = atEnd ? tan[0] : -tan[0];
    m_tan[1] = atEnd ? tan[1] : -tan[1];
    Position from = pos;
    from.x = atEnd ? e[0] : s[0];
    from.y = atEnd ? e[1] : s[1];
    // The base command is given the curve's end point, not the click, so the arc starts exactly on
    // the curve.
    return CGenArcCmd::OnLButtonDown(flags, from);
  }
  return CGenArcCmd::OnLButtonDown(flags, pos);
}

int CGenArcVariantCmd::OnReturn() {
  if (!WaitsForRadius()) return CGenArcCmd::OnReturn();
  Prompt(L"Nothing typed. Type the radius and press Enter");
  return 0;
}

int CGenArcVariantCmd::OnKeyInDouble(double value) {
  if (!WaitsForRadius()) return 0;
  const double r = TypedLength(value);
  m_radius = r;
  // The trial arc is thrown away; Finish builds again with m_radius still set.
  std::unique_ptr<CGeCurve> test(r != 0.0 ? Build(m_pts) : nullptr);
  if (!test) {
    m_radius = 0.0;
    CString text;
    // The least radius is half the chord, shown in the user's unit.
    text.Format(L"The radius must be at least %0.3f %s, half the chord",
                MM2CUR(0.5 * Dist(m_pts[0].data(), m_pts[1].data())), gUnitName());
    Prompt(text.GetString());
    return 0;
  }
  Finish();
  // Reset after Finish, so the next arc asks for its radius again.
  m_radius = 0.0;
  PromptNext();
  return 1;
}

// ---- rectangles ----

int CGenRectVariantCmd::StartUp(int sub) {
  // Cleared so a restarted command waits for a fresh size.
  m_size = 0.0;
  return CGenRectCmd::StartUp(sub);
}

CGeCurve* CGenRectVariantCmd::Build(const std::vector<Point>& pts) const {
  switch (Variant()) {
    case kFillet: return pts.size() == 2 ? cmdFilletRect(pts[0].data(), pts[1].data(), m_size) : nullptr;
    case kChamfer: return pts.size() == 2 ? cmdChamferRect(pts[0].data(), pts[1].data(), m_size) : nullptr;
    default: return CGenRectCmd::Build(pts);
  }
}

CGeCurve* CGenRectVariantCmd::Preview(const std::vector<Point>& pts) const {
  // The plain outline of the two corners while the size is still to come.
  if (pts.size() < 2) return nullptr;
  // The plain outline of the first two points, whatever the variant.
  return CGenRectCmd::Build({pts[0], pts[1]});
}

void CGenRectVariantCmd::PromptNext() {
  const size_t n = m_pts.size();
  if (Variant() == kPlain || n < 2)
    Prompt(n == 0 ? L"Click the first corner" : L"Click the opposite corner");
  else
    Prompt(Variant() == kFillet ? L"Type the corner radius and press Enter" : L"Type the chamfer size and press Enter");
  // While the size is asked for, the rectangle of the two corners shows (typed corners never
  // moved the pointer to draw it).
  if (WaitsForSize())
    if (CGeCurve* outline = Preview(m_pts)) m_band.Show(*this, NewCurveEntity(outline));
  AskForKeyIn(StepKinds());
}

CString CGenRectVariantCmd::SizeRange() const {
  // The same bound CornerFits checks, half the shorter side.
  const double half =
      0.5 * std::min(std::fabs(m_pts[1][0] - m_pts[0][0]), std::fabs(m_pts[1][1] - m_pts[0][1]));
  CString text;
  text.Format(L"over 0, at most %0.3f %s", MM2CUR(half), gUnitName());
  return text;
}

int CGenRectVariantCmd::OnReturn() {
  if (!WaitsForSize()) return CGenRectCmd::OnReturn();
  // Short enough to read whole beside the key-in field.
  Prompt((CString(Variant() == kFillet ? L"Nothing typed. Radius: " : L"Nothing typed. Chamfer: ") +
          SizeRange())
             .GetString());
  return 0;
}

int CGenRectVariantCmd::OnLButtonDown(UINT flags, Position& pos) {
  if (WaitsForSize()) {
    PromptNext();
    return 1;
  }
  return CGenRectCmd::OnLButtonDown(flags, pos);
}

int CGenRectVariantCmd::OnKeyInDouble(double value) {
  if (!WaitsForSize()) return 0;
  const double size = TypedLength(value);
  // A size that does not fit leaves the points as they are, so the user can type again.
  if (!CornerFits(m_pts[0].data(), m_pts[1].data(), size)) {
    Prompt((CString(L"The corner size must be ") + SizeRange()).GetString());
    return 0;
  }
  m_size = size;
  // Build reads m_size during Finish; it is cleared right after.
  Finish();
  m_size = 0.0;
  PromptNext();
  return 1;
}
