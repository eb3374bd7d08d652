// Drawings of one entity kind each whose entities a load could make far larger than the bytes
// they are stored in: arcs, circles and ellipses a million units across (the most points their
// discretisation makes), Bezier curves as large, a composite of 500 such arcs, loops, curve
// lists, 3D curves and toolpaths of the same, next to the kinds whose stored bytes are their
// data (lines, polylines, pictures, guide lines). For the load cost tests.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "db/DBase.h"
#include "db/DbAidLine.h"
#include "db/DbCurve.h"
#include "db/DbImage.h"
#include "db/DbPathGroup.h"
#include "geometry/shapes2d/GeArc.h"
#include "geometry/shapes2d/GeBezier.h"
#include "geometry/shapes2d/GeCircle.h"
#include "geometry/shapes2d/GeCombCurve.h"
#include "geometry/shapes2d/GeEllipse.h"
#include "geometry/shapes2d/GeLine.h"
#include "geometry/shapes2d/GeLoop.h"
#include "geometry/shapes2d/GePolyline.h"
#include "geometry/shapes3d/GeArc3d.h"
#include "geometry/shapes3d/GeCombCurve3d.h"
#include "geometry/shapes3d/GeLine3d.h"
#include "geometry/shapes3d/GeNrbCrv3d.h"
#include "geometry/shapes3d/GePolyline3d.h"
#include "platform/vurode/Dib.h"

namespace heavy_drawings {

constexpr double kHuge = 1e6;

// Half a turn of radius 1e6 about a centre that moves with i.
inline CGeArc* HugeArc(int i) {
  auto* arc = new CGeArc;
  const double centre[2] = {double(i), 0.0};
  arc->CreateCSEAngle(centre, kHuge, 0.0, 3.14159);
  return arc;
}

inline CGeArc3d* HugeArc3d(int i) {
  auto* arc = new CGeArc3d;
  const double centre[3] = {double(i), 0.0, 0.0};
  arc->CreateCricleXY(centre, kHuge);
  return arc;
}

// A closed loop of two half turns.
inline CGeLoop* HugeLoop(int i) {
  auto* loop = new CGeLoop;
  auto* a = new CGeArc;
  auto* b = new CGeArc;
  const double centre[2] = {double(i), 0.0}, pi = 3.14159265358979;
  a->CreateCSEAngle(centre, kHuge, 0.0, pi);
  b->CreateCSEAngle(centre, kHuge, pi, 2 * pi);
  loop->AddTail(a, 0);
  loop->AddTail(b, 1);
  loop->m_nClosed = 1;
  return loop;
}

struct Kind {
  std::string name;
  // Adds `count` entities of the kind to the database.
  std::function<void(CDBase& db, int count)> fill;
};

// Entities of one curve each, the i-th made by make(i).
inline std::function<void(CDBase&, int)> Curves(std::function<CGeCurve*(int)> make) {
  return [make](CDBase& db, int count) {
    for (int i = 0; i < count; ++i) db.AddTail(new CDbCurve(make(i)));
  };
}
inline std::function<void(CDBase&, int)> Curves3d(std::function<CGeCurve3d*(int)> make) {
  return [make](CDBase& db, int count) {
    for (int i = 0; i < count; ++i) db.AddTail(new CDbCurve3d(make(i)));
  };
}

// Takes nothing; gives the kinds of single plane curves: lines, arcs, circles, ellipses, Bezier
// curves, polylines.
inline std::vector<Kind> PlaneCurveKinds() {
  return {
      {"lines", Curves([](int i) {
         const double a[2] = {double(i), 0}, b[2] = {double(i) + 1, 1};
         return new CGeLine(a, b);
       })},
      {"arcs", Curves([](int i) { return HugeArc(i); })},
      {"circles", Curves([](int i) {
         const double c[2] = {double(i), 0};
         return new CGeCircle(c, kHuge, 1);
       })},
      {"ellipses", Curves([](int i) {
         const double c[2] = {double(i), 0};
         return new CGeEllipse(c, kHuge, kHuge / 2, 0.3, 1);
       })},
      {"Bezier curves", Curves([](int i) {
         auto* bez = new CGeBezier;
         const double pts[7][2] = {{0, double(i)}, {kHuge, kHuge},     {2 * kHuge, -kHuge},
                                   {3 * kHuge, 0}, {4 * kHuge, kHuge}, {5 * kHuge, -kHuge},
                                   {6 * kHuge, 0}};
         bez->Create(7, pts);
         return bez;
       })},
      {"polylines", Curves([](int i) {
         double pts[64][2];
         for (int k = 0; k < 64; ++k) pts[k][0] = k, pts[k][1] = (k * 7 + i) % 13;
         auto* poly = new CGePolyline;
         poly->Create(64, pts);
         return poly;
       })},
  };
}

// Takes nothing; gives the kinds that hold several plane arcs: composites of 500, loops of two
// and curve lists of 50.
inline std::vector<Kind> PlaneGroupKinds() {
  return {
      {"composites of 500 arcs",
       [](CDBase& db, int count) {
         for (int i = 0; i < count; i += 500) {
           auto* comb = new CGeCombCurve;
           for (int k = i; k < i + 500 && k < count; ++k) comb->AddTail(HugeArc(k), 0);
           comb->CalcBox2d();
           db.AddTail(new CDbCurve(comb));
         }
       }},
      {"loops", Curves([](int i) -> CGeCurve* { return HugeLoop(i); })},
      {"curve lists",
       [](CDBase& db, int count) {
         for (int i = 0; i < count; i += 50) {
           auto* list = new CDbCurveList;
           for (int k = i; k < i + 50 && k < count; ++k) list->GetCurveList().AddTail(HugeArc(k));
           db.AddTail(list);
         }
       }},
  };
}

// Takes nothing; gives the kinds of single space curves: lines, arcs, polylines, NURBS curves.
inline std::vector<Kind> SpaceCurveKinds() {
  return {
      {"3D lines", Curves3d([](int i) {
         const double a[3] = {double(i), 0, 0}, b[3] = {double(i), 1, 2};
         return new CGeLine3d(a, b);
       })},
      {"3D arcs", Curves3d([](int i) { return HugeArc3d(i); })},
      {"3D polylines", Curves3d([](int i) {
         double pts[32][3];
         for (int k = 0; k < 32; ++k)
           pts[k][0] = k, pts[k][1] = (k * 5 + i) % 11, pts[k][2] = k % 3;
         auto* poly = new CGePolyline3d;
         poly->Create(32, pts);
         return poly;
       })},
      {"3D NURBS curves", Curves3d([](int i) {
         const double pts[6][3] = {{0, double(i), 0},          {kHuge, kHuge, 0},
                                   {2 * kHuge, -kHuge, kHuge}, {3 * kHuge, 0, 0},
                                   {4 * kHuge, kHuge, -kHuge}, {5 * kHuge, 0, 0}};
         auto* nurbs = new CGeNrbCrv3d;
         nurbs->CreateCtrlPt(pts, 6, 3, 0.01);
         return nurbs;
       })},
  };
}

// Takes nothing; gives the other kinds: composites of space arcs, toolpaths, pictures, guide
// lines.
inline std::vector<Kind> OtherKinds() {
  return {
      {"3D composites of arcs",
       [](CDBase& db, int count) {
         for (int i = 0; i < count; i += 50) {
           auto* comb = new CGeCombCurve3d;
           for (int k = i; k < i + 50 && k < count; ++k) comb->AddTail(HugeArc3d(k));
           db.AddTail(new CDbCurve3d(comb));
         }
       }},
      {"toolpaths",
       [](CDBase& db, int count) {
         for (int i = 0; i < count; i += 50) {
           auto* group = new CDbPathGroup;
           for (int k = i; k < i + 50 && k < count; ++k) {
             auto* unit = new CDbPathUnit;
             unit->m_pCurve = new CGeCombCurve3d;
             unit->m_pCurve->AddTail(HugeArc3d(k));
             group->m_UnitList.AddTail(unit);
           }
           db.AddTail(group);
         }
       }},
      {"pictures",
       [](CDBase& db, int count) {
         for (int i = 0; i < count; ++i) {
           auto* dib = new CDib;
           dib->Create(16, 16);
           dib->AddRef();
           const double origin[2] = {double(i), 0};
           db.AddTail(new CDbImage(dib, origin));
         }
       }},
      {"guide lines",
       [](CDBase& db, int count) {
         for (int i = 0; i < count; ++i) db.AddTail(new CDbAidLine(i, i % 2, 1));
       }},
  };
}

// Every kind, in the order above.
inline std::vector<Kind> Kinds() {
  std::vector<Kind> all;
  for (auto part : {PlaneCurveKinds(), PlaneGroupKinds(), SpaceCurveKinds(), OtherKinds()})
    all.insert(all.end(), part.begin(), part.end());
  return all;
}

}  // namespace heavy_drawings
