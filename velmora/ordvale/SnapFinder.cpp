#include "velmora/ordvale/SnapFinder.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

#include "db/DBase.h"
#include "db/DbAidLine.h"
#include "db/DbCurve.h"
#include "geometry/shapes2d/GeCurve.h"
#include "geometry/shapes2d/GeLine.h"
#include "geometry/shapes2d/SnapAt.h"
#include "geometry/tools/CurveInter.h"
#include "platform/afx/DC.h"
#include "platform/numora/Box.h"
#include "platform/vurode/KXGlobal.h"
#include "platform/vurode/OpenGLDC.h"
#include "platform/vurode/ViewState.h"

namespace {

// The kinds in the order that settles ties between candidates at the same distance.
const wchar_t* const kKindOrder[] = {L"End",    L"Near",  L"Point", L"Mid",  L"Perp",     L"Center",
                                     L"Inter",  L"Tan",   L"Quad",  L"Grid", L"Guidline", L"Track"};

int RankOf(const CString& label) {
  for (int i = 0; i < static_cast<int>(std::size(kKindOrder)); ++i)
    if (label == kKindOrder[i]) return i;
  return static_cast<int>(std::size(kKindOrder));
}

struct Candidate {
  double pt[2];
  CString label;
  int rank;
};

// Curves whose box meets the query box, of the entities the view shows near the cursor.
void CollectCurves(CDBase& db, const std::vector<const CDbEntity*>& near, const _tagBox2D& query,
                   std::vector<CGeCurve*>& curves) {
  for (const CDbEntity* entity : near) {
    if (!db.IsShown(entity)) continue;
    auto* e = const_cast<CDbEntity*>(entity);  // read only: the shapes' queries are not const
    const auto take = [&](CGeCurve* curve) {
      if (!curve) return;
      _tagBox2D box;
      curve->GetBox2d(&box);
      if (BOX2D_IsValid(&box) && BOX2D_IsInt(&box, &query, 0.0)) curves.push_back(curve);
    };
    if (auto* one = dynamic_cast<CDbCurve*>(e)) {
      take(one->GetCurve());
    } else if (auto* list = dynamic_cast<CDbCurveList*>(e)) {
      for (POSITION pos = list->GetCurveList().GetHeadPosition(); pos;) take(list->GetCurveList().GetNext(pos));
    }
  }
}

bool Within(const double p[2], const Position& c, double d) {
  return std::isfinite(p[0]) && std::isfinite(p[1]) && std::hypot(p[0] - c.x, p[1] - c.y) < d;
}

// What one search works on and what it has found so far: the switches, the cursor and the
// search radius, the entities near the cursor and their curves, the guide lines near it as
// segments, and the candidates in the order the stages found them (which settles ties).
struct Search {
  CDBase* db = nullptr;
  CVurode* view = nullptr;
  CKXGlobal* settings = nullptr;
  Position cursor;
  UINT flags = 0;
  double d = 0.0;  // the pick radius in world units
  _tagBox2D box{};
  std::vector<const CDbEntity*> near;
  std::vector<CGeCurve*> curves;
  std::vector<std::unique_ptr<CGeLine>> guides;
  std::vector<Candidate> found;

  void Add(const double p[2], const CString& label) {
    if (Within(p, cursor, d)) found.push_back(Candidate{{p[0], p[1]}, label, RankOf(label)});
  }
};

// The shapes' own snaps: End, Near, Mid, Center, Perp, Tan and Quad of the curves near the
// cursor (Perp and Tan from the settings' reference point).
constexpr UINT kShapeKinds = HUB_SNAP_END | HUB_SNAP_NEAR | HUB_SNAP_MID | HUB_SNAP_CENTER | HUB_SNAP_PERP |
                             HUB_SNAP_TAN | HUB_SNAP_QUAD;

// Takes the switches and the cursor; gives the search radius, the query box and the shown
// entities and curves near the cursor. FALSE when there is nothing to search (nothing switched
// on, no usable cursor or radius).
bool Prepare(Search& s, BOOL navigate, const double* ref) {
  if (!s.settings || !std::isfinite(s.cursor.x) || !std::isfinite(s.cursor.y)) return false;
  s.flags = s.settings->GetSnapFlag();
  if (!s.flags && !navigate) return false;
  // The shapes measure perpendicular feet and tangents from the settings' reference point.
  if (ref && std::isfinite(ref[0]) && std::isfinite(ref[1]))
    s.settings->SetSnapRefPoint(ref);
  else
    s.settings->ClearSnapRefPoint();
  s.d = s.settings->GetWorldPickRad();
  if (!(s.d > 0) || !std::isfinite(s.d)) return false;
  const double c[2] = {s.cursor.x, s.cursor.y};
  BOX2D_Init(&s.box, c);
  BOX2D_Expand(s.d, &s.box);
  if (s.db) s.db->GetBoxIndex().Query(s.box, s.near);
  if (s.db && (s.flags & (kShapeKinds | HUB_SNAP_INTER | HUB_SNAP_POINT)))
    CollectCurves(*s.db, s.near, s.box, s.curves);
  return true;
}

// Takes the curves near the cursor; gives each shape snap switched on as candidates.
void ShapeSnaps(Search& s) {
  if (!(s.flags & kShapeKinds)) return;
  CSnapAt at;
  at.m_pos = s.cursor;
  at.m_nMask = static_cast<int>(s.flags & kShapeKinds);
  at.m_dSnapDist = s.d;
  at.m_nAperture = s.settings->GetPickRad();
  at.m_pVurode = s.view;
  at.m_pKXGlobal = s.settings;
  for (CGeCurve* curve : s.curves) {
    CSnapResult result;
    curve->GetSnapPos(&at, result);
    for (int i = 0; i < result.GetSize(); ++i) {
      const double p[2] = {result.GetPos(i).x, result.GetPos(i).y};
      s.Add(p, result.GetLabel(i));
    }
  }
}

// Takes the entities and curves near the cursor; gives Point candidates: pictures' corners and
// curves that shrank to a single point.
void PointSnaps(Search& s) {
  if (!s.db || !(s.flags & HUB_SNAP_POINT)) return;
  for (const CDbEntity* entity : s.near) {
    if (entity->GetType() != DB_ENT_IMAGE || !s.db->IsShown(entity)) continue;
    _tagBox2D box;
    const_cast<CDbEntity*>(entity)->GetBox(&box);
    if (!BOX2D_IsValid(&box)) continue;
    const double corners[4][2] = {{box.min[0], box.min[1]}, {box.max[0], box.min[1]},
                                  {box.max[0], box.max[1]}, {box.min[0], box.max[1]}};
    for (const auto& p : corners) s.Add(p, L"Point");
  }
  for (CGeCurve* curve : s.curves) {
    _tagBox2D box;
    curve->GetBox2d(&box);
    if (box.max[0] == box.min[0] && box.max[1] == box.min[1]) s.Add(box.min, L"Point");
  }
}

// Takes the entities near the cursor; gives the guide lines within the radius as segments
// across the query box (for crossings) and, with Guidline on, the foot on the nearest
// horizontal and the nearest vertical one, or where the two cross when both are near.
void GuideSnaps(Search& s) {
  if (!s.db) return;
  const CDbAidLine* hor = nullptr;
  const CDbAidLine* ver = nullptr;
  double horOff = s.d, verOff = s.d;
  for (const CDbEntity* entity : s.near) {
    const auto* aid = dynamic_cast<const CDbAidLine*>(entity);
    if (!aid || !s.db->IsShown(aid)) continue;
    const double off = std::fabs(aid->GetCoord() - (aid->IsHorizontal() ? s.cursor.y : s.cursor.x));
    if (off >= s.d) continue;
    if (aid->IsHorizontal() && off < horOff) hor = aid, horOff = off;
    if (!aid->IsHorizontal() && off < verOff) ver = aid, verOff = off;
    const double a[2] = {aid->IsHorizontal() ? s.box.min[0] - s.d : aid->GetCoord(),
                         aid->IsHorizontal() ? aid->GetCoord() : s.box.min[1] - s.d};
    const double b[2] = {aid->IsHorizontal() ? s.box.max[0] + s.d : aid->GetCoord(),
                         aid->IsHorizontal() ? aid->GetCoord() : s.box.max[1] + s.d};
    s.guides.push_back(std::make_unique<CGeLine>(a, b));
  }
  if (!(s.flags & HUB_SNAP_GUIDE) || (!hor && !ver)) return;
  const double p[2] = {ver ? ver->GetCoord() : s.cursor.x, hor ? hor->GetCoord() : s.cursor.y};
  s.Add(p, L"Guidline");
}

// Takes the curves and guide segments near the cursor; gives Inter candidates where they cross
// each other. A crowded spot is bounded: the curves first met are enough to find the crossing
// under the pointer.
void CrossingSnaps(Search& s) {
  if (!(s.flags & HUB_SNAP_INTER)) return;
  std::vector<CGeCurve*> all = s.curves;
  for (auto& g : s.guides) all.push_back(g.get());
  constexpr size_t kMaxInter = 64;
  if (all.size() > kMaxInter) all.resize(kMaxInter);
  CCurveInter inter;
  for (size_t i = 0; i < all.size(); ++i)
    for (size_t j = i + 1; j < all.size(); ++j) {
      CInterPntArray points;
      inter.CurveCurve(all[i], all[j], &points);
      for (int k = 0; k < points.GetSize(); ++k) {
        const double p[2] = {points[k].x, points[k].y};
        s.Add(p, L"Inter");
      }
    }
}

// Takes the cursor; gives the work area's nearest grid node as the Grid candidate.
void GridSnap(Search& s) {
  if (!s.db || !(s.flags & HUB_SNAP_GRID)) return;
  const double c[2] = {s.cursor.x, s.cursor.y};
  double node[2];
  if (s.db->GetWorkArea().GetNearestNode(s.db->GetGridKind(), c, node)) s.Add(node, L"Grid");
}

// Takes the candidates (at least one); gives the winner: the nearest, ties going to the earlier
// kind, then to the one found first.
void Choose(std::vector<Candidate>& found, const Position& cursor, CSnapHit& hit) {
  std::stable_sort(found.begin(), found.end(), [](const Candidate& a, const Candidate& b) { return a.rank < b.rank; });
  CSnapResult result;
  for (const Candidate& cand : found) result.PushBack(cand.pt, cand.label, nullptr);
  result.SortDist(cursor);
  hit.found = TRUE;
  hit.pt[0] = result.GetPos(0).x;
  hit.pt[1] = result.GetPos(0).y;
  hit.label = result.GetLabel(0);
}

}  // namespace

BOOL CSnapFinder::Find(CDBase* db, CVurode* view, CKXGlobal* settings, const Position& cursor, const double* ref,
                       CSnapHit& hit) {
  hit = CSnapHit{};
  Search s;
  s.db = db;
  s.view = view;
  s.settings = settings;
  s.cursor = cursor;
  const BOOL navigate = settings ? settings->IsNavigation() : FALSE;
  if (!Prepare(s, navigate, ref)) return FALSE;
  // The stages in the order that settles ties between candidates of a kind at one distance.
  ShapeSnaps(s);
  PointSnaps(s);
  GuideSnaps(s);
  CrossingSnaps(s);
  GridSnap(s);
  if (s.found.empty()) return navigate && Track(cursor, s.d, hit) ? TRUE : FALSE;
  Choose(s.found, cursor, hit);
  return TRUE;
}

BOOL CSnapFinder::Track(const Position& cursor, double d, CSnapHit& hit) const {
  // Straight across or up from a point snapped to before.
  const std::array<double, 2>* ver = nullptr;  // its x is taken
  const std::array<double, 2>* hor = nullptr;  // its y is taken
  for (const auto& p : m_track) {
    if (!ver && std::fabs(p[0] - cursor.x) < d) ver = &p;
    if (!hor && std::fabs(p[1] - cursor.y) < d) hor = &p;
  }
  if (!ver && !hor) return FALSE;
  hit.found = TRUE;
  hit.label = L"Track";
  hit.pt[0] = ver ? (*ver)[0] : cursor.x;
  hit.pt[1] = hor ? (*hor)[1] : cursor.y;
  for (const auto* p : {ver, hor})
    if (p) {
      hit.track[hit.nTrack][0] = (*p)[0];
      hit.track[hit.nTrack][1] = (*p)[1];
      ++hit.nTrack;
    }
  return TRUE;
}

void CSnapFinder::Remember(const CSnapHit& hit) {
  // A point on a shape's side or a grid node is no landmark worth tracking from.
  if (!hit.found || hit.label == L"Track" || hit.label == L"Near" || hit.label == L"Grid") return;
  const std::array<double, 2> p{hit.pt[0], hit.pt[1]};
  const auto same = std::find(m_track.begin(), m_track.end(), p);
  if (same != m_track.end()) m_track.erase(same);
  m_track.push_front(p);
  if (m_track.size() > kTrackPoints) m_track.pop_back();
}

// ---- the marker ----

namespace {

constexpr int kHalf = 5;   // half the square's side, pixels
constexpr int kUnit = 2;   // pixels per unit of the label's strokes

// A stroke font for the labels: each glyph is polylines on a grid 6 units high (x-height 4),
// ending at -1; strokes separated by -2.
struct Glyph {
  wchar_t ch;
  int advance;
  std::vector<std::array<float, 2>> pts;  // {-1,-1} ends a stroke
};

const std::vector<Glyph>& Glyphs() {
  constexpr float E = -1;
  static const std::vector<Glyph> glyphs = {
      {L'E', 5, {{4, 6}, {0, 6}, {0, 0}, {4, 0}, {E, E}, {0, 3}, {3, 3}, {E, E}}},
      {L'N', 5, {{0, 0}, {0, 6}, {4, 0}, {4, 6}, {E, E}}},
      {L'P', 5, {{0, 0}, {0, 6}, {3, 6}, {4, 5}, {4, 4}, {3, 3}, {0, 3}, {E, E}}},
      {L'M', 6, {{0, 0}, {0, 6}, {2.5f, 3}, {5, 6}, {5, 0}, {E, E}}},
      {L'C', 5, {{4, 5}, {3, 6}, {1, 6}, {0, 5}, {0, 1}, {1, 0}, {3, 0}, {4, 1}, {E, E}}},
      {L'I', 4, {{1, 6}, {3, 6}, {E, E}, {2, 6}, {2, 0}, {E, E}, {1, 0}, {3, 0}, {E, E}}},
      {L'T', 5, {{0, 6}, {4, 6}, {E, E}, {2, 6}, {2, 0}, {E, E}}},
      {L'Q', 5, {{1, 0}, {0, 1}, {0, 5}, {1, 6}, {3, 6}, {4, 5}, {4, 1}, {3, 0}, {1, 0}, {E, E}, {2, 2}, {4, 0}, {E, E}}},
      {L'G', 5, {{4, 5}, {3, 6}, {1, 6}, {0, 5}, {0, 1}, {1, 0}, {3, 0}, {4, 1}, {4, 3}, {2, 3}, {E, E}}},
      {L'a', 5, {{1, 4}, {3, 4}, {4, 3}, {4, 0}, {E, E}, {4, 2}, {1, 2}, {0, 1}, {1, 0}, {3, 0}, {4, 1}, {E, E}}},
      {L'c', 5, {{4, 4}, {1, 4}, {0, 3}, {0, 1}, {1, 0}, {4, 0}, {E, E}}},
      {L'd', 5, {{4, 6}, {4, 0}, {E, E}, {4, 4}, {1, 4}, {0, 3}, {0, 1}, {1, 0}, {4, 0}, {E, E}}},
      {L'e', 5, {{0, 2}, {4, 2}, {4, 3}, {3, 4}, {1, 4}, {0, 3}, {0, 1}, {1, 0}, {4, 0}, {E, E}}},
      {L'i', 2, {{0, 0}, {0, 4}, {E, E}, {0, 5.2f}, {0, 6}, {E, E}}},
      {L'k', 4, {{0, 0}, {0, 6}, {E, E}, {3, 4}, {0, 1.5f}, {E, E}, {1, 2.3f}, {3, 0}, {E, E}}},
      {L'l', 2, {{0, 6}, {0, 0}, {E, E}}},
      {L'n', 5, {{0, 0}, {0, 4}, {E, E}, {0, 3}, {1, 4}, {3, 4}, {4, 3}, {4, 0}, {E, E}}},
      {L'o', 5, {{1, 0}, {0, 1}, {0, 3}, {1, 4}, {3, 4}, {4, 3}, {4, 1}, {3, 0}, {1, 0}, {E, E}}},
      {L'p', 5, {{0, -2}, {0, 4}, {3, 4}, {4, 3}, {4, 1}, {3, 0}, {0, 0}, {E, E}}},
      {L'r', 4, {{0, 0}, {0, 4}, {E, E}, {0, 3}, {1, 4}, {3, 4}, {E, E}}},
      {L't', 4, {{1, 6}, {1, 1}, {2, 0}, {3, 0}, {E, E}, {0, 4}, {3, 4}, {E, E}}},
      {L'u', 5, {{0, 4}, {0, 1}, {1, 0}, {3, 0}, {4, 1}, {E, E}, {4, 4}, {4, 0}, {E, E}}},
  };
  return glyphs;
}

// Calls line(x0, y0, x1, y1) for each stroke segment of the label in pixels from the label's
// lower-left corner, y upwards.
template <class Line>
void StrokeLabel(const CString& label, Line line) {
  float x = 0;
  for (int i = 0; i < label.GetLength(); ++i) {
    const wchar_t ch = label[i];
    const auto g = std::find_if(Glyphs().begin(), Glyphs().end(), [ch](const Glyph& gl) { return gl.ch == ch; });
    if (g == Glyphs().end()) {
      x += 5 * kUnit;
      continue;
    }
    for (size_t k = 0; k + 1 < g->pts.size(); ++k) {
      const auto& a = g->pts[k];
      const auto& b = g->pts[k + 1];
      if (a[0] < -0.5f || b[0] < -0.5f) continue;
      line(x + a[0] * kUnit, a[1] * kUnit, x + b[0] * kUnit, b[1] * kUnit);
    }
    x += static_cast<float>(g->advance * kUnit);
  }
}

}  // namespace

void CSnapFinder::DrawMarker(CDC* dc, CVurode* view, const CSnapHit& hit) {
  if (!dc || !view || !hit.found) return;
  CPen pen(PS_SOLID, 1, kMarkerColor);
  CPen* old = dc->SelectObject(&pen);
  const int oldRop = dc->SetROP2(R2_COPYPEN);
  const CPoint p = view->WorldtoScreen(hit.pt);
  for (int t = 0; t < hit.nTrack; ++t) {
    // Dotted from the tracking point to the snapped point.
    const CPoint q = view->WorldtoScreen(hit.track[t]);
    const double len = std::hypot(double(p.x - q.x), double(p.y - q.y));
    for (double s = 0; s < len; s += 8) {
      const double e = std::min(len, s + 4);
      dc->MoveTo(int(std::lround(q.x + (p.x - q.x) * s / len)), int(std::lround(q.y + (p.y - q.y) * s / len)));
      dc->LineTo(int(std::lround(q.x + (p.x - q.x) * e / len)), int(std::lround(q.y + (p.y - q.y) * e / len)));
    }
  }
  const POINT square[5] = {{p.x - kHalf, p.y - kHalf}, {p.x + kHalf, p.y - kHalf}, {p.x + kHalf, p.y + kHalf},
                           {p.x - kHalf, p.y + kHalf}, {p.x - kHalf, p.y - kHalf}};
  dc->Polyline(square, 5);
  // The label above right of the square, in the same strokes as in the OpenGL view.
  const int x0 = p.x + kHalf + 3, y0 = p.y - kHalf - 2;
  StrokeLabel(hit.label, [&](float ax, float ay, float bx, float by) {
    dc->MoveTo(x0 + int(std::lround(ax)), y0 - int(std::lround(ay)));
    dc->LineTo(x0 + int(std::lround(bx)), y0 - int(std::lround(by)));
  });
  dc->SetROP2(oldRop);
  dc->SelectObject(old);
}

namespace {
// Where the frame the context draws puts a point of the drawing plane: client pixels, y down.
// FALSE when the point lies behind the eye or the projection is degenerate.
bool ProjectToClient(const COpenGLDC& dc, const double p[2], double& sx, double& sy) {
  double m[16], proj[16];
  int vp[4];
  dc.GetModelViewMatrix(m);
  dc.GetProjectionMatrix(proj);
  dc.GetViewport(vp);
  if (vp[2] <= 0 || vp[3] <= 0) return false;
  const double in[4] = {p[0], p[1], 0.0, 1.0};
  double eye[4], clip[4];
  for (int r = 0; r < 4; ++r) eye[r] = m[r] * in[0] + m[4 + r] * in[1] + m[8 + r] * in[2] + m[12 + r] * in[3];
  for (int r = 0; r < 4; ++r)
    clip[r] = proj[r] * eye[0] + proj[4 + r] * eye[1] + proj[8 + r] * eye[2] + proj[12 + r] * eye[3];
  if (!(clip[3] > 0) || !std::isfinite(clip[3])) return false;
  sx = (clip[0] / clip[3] + 1.0) * 0.5 * vp[2];
  sy = (1.0 - clip[1] / clip[3]) * 0.5 * vp[3];
  return std::isfinite(sx) && std::isfinite(sy);
}
}  // namespace

void CSnapFinder::DrawMarker(COpenGLDC* dc, CVurode* view, const CSnapHit& hit) {
  if (!dc || !view || !hit.found) return;
  // Drawn in pixels about the point as the frame shows it, so that the square and the label keep
  // their size and read upright in the plan and in any 3D view, over whatever lies nearer the eye.
  double x = 0, y = 0;
  if (!ProjectToClient(*dc, hit.pt, x, y)) return;
  int vp[4];
  dc->GetViewport(vp);
  const COLORREF before = dc->GetColor();
  dc->SetColor(kMarkerColor);
  const GLboolean depth = glIsEnabled(GL_DEPTH_TEST);
  glDisable(GL_DEPTH_TEST);
  const CGLFlatScope flat(0.0, vp[2], vp[3], 0.0);
  // Pixel centres, so that each stroke covers one row or column of pixels.
  x = std::floor(x) + 0.5;
  y = std::floor(y) + 0.5;
  const auto line = [&](double ax, double ay, double bx, double by) {
    const double pts[2][3] = {{ax, ay, 0.0}, {bx, by, 0.0}};
    dc->DrawPolyline(pts, 2);
  };
  for (int t = 0; t < hit.nTrack; ++t) {
    // Dotted from the tracking point to the snapped point.
    double qx = 0, qy = 0;
    if (!ProjectToClient(*dc, hit.track[t], qx, qy)) continue;
    qx = std::floor(qx) + 0.5;
    qy = std::floor(qy) + 0.5;
    const double len = std::hypot(x - qx, y - qy);
    for (double s = 0; s < len; s += 8) {
      const double e = std::min(len, s + 4);
      line(qx + (x - qx) * s / len, qy + (y - qy) * s / len, qx + (x - qx) * e / len, qy + (y - qy) * e / len);
    }
  }
  const double square[5][3] = {{x - kHalf, y - kHalf, 0}, {x + kHalf, y - kHalf, 0}, {x + kHalf, y + kHalf, 0},
                               {x - kHalf, y + kHalf, 0}, {x - kHalf, y - kHalf, 0}};
  dc->DrawPolyline(square, 5);
  // The label above right of the square, as in the 2D view.
  const double x0 = x + kHalf + 3, y0 = y - kHalf - 2;
  StrokeLabel(hit.label, [&](float ax, float ay, float bx, float by) {
    line(x0 + ax, y0 - ay, x0 + bx, y0 - by);
  });
  if (depth) glEnable(GL_DEPTH_TEST);
  dc->SetColor(before);
}
