/*
 * Represents a surface by two owned lists of iso curves, one for U and one for V, and routes
 * boxing, every transform, drawing and picking through the curves of both lists. Transforms that
 * move every point alike shift m_box directly. The others recompute it from the transformed curves
 * with CalcBox, so that call must follow the curve change. Shear and scale go through
 * ReplaceEachIsoCurve, because a curve may answer them with a new object that must take its slot
 * in the list.
 */
#include "geometry/surfaces/GeSurf.h"

#include <GL/gl.h>

#include <algorithm>

#include "geometry/shapes2d/PickRay.h"

CGeSurf::CGeSurf() : m_UIsoCurveList(10), m_VIsoCurveList(10) {}

CGeSurf::~CGeSurf() { ClearIsoCurve(); }

void CGeSurf::Serialize(CArchive& ar) {
  CGeShape3d::Serialize(ar);
  if (ar.IsStoring()) {
    m_UIsoCurveList.Serialize(ar);
    m_VIsoCurveList.Serialize(ar);
  } else {
    // Each list holds new 3D curves only; another class is refused before it loads. A null
    // entry stays, but a run of them as one, so a file of nulls costs no memory beyond them.
    AfxReadOwnedObjects<CGeCurve3d>(ar, m_UIsoCurveList, AfxNullEntry::collapse);
    AfxReadOwnedObjects<CGeCurve3d>(ar, m_VIsoCurveList, AfxNullEntry::collapse);
  }
}

CGeSurf* CGeSurf::Copy() { return nullptr; }

// Appends deep copies to this surface's lists without clearing them, so a surface that already has
// curves keeps both old and new. Null entries, and curves whose Copy gives null, are skipped. A
// null source changes nothing, not even the box.
void CGeSurf::CopyFromSurf(CGeSurf* src) {
  if (!src) return;
  m_box = src->m_box;
  for (auto [from, to] : {std::pair{&src->m_UIsoCurveList, &m_UIsoCurveList},
                          std::pair{&src->m_VIsoCurveList, &m_VIsoCurveList}}) {
    // Counted first, so that copying a surface into itself ends.
    POSITION pos = from->GetHeadPosition();
    for (INT_PTR n = from->GetCount(); n > 0; --n) {
      CGeCurve3d* c = from->GetNext(pos);
      if (!c) continue;
      if (CGeCurve3d* copy = c->Copy()) to->AddTail(copy);
    }
  }
}

void CGeSurf::ClearIsoCurve() {
  geDelCurve3dList(&m_UIsoCurveList);
  geDelCurve3dList(&m_VIsoCurveList);
}

CGeCurve3d* CGeSurf::UIsoCurve(double) { return nullptr; }

CGeCurve3d* CGeSurf::VIsoCurve(double) { return nullptr; }

// The first curve's box replaces m_box rather than joining it, and each later box is united in.
// With no curves, m_box keeps whatever it held.
void CGeSurf::CalcBox() {
  bool first = true;
  ForEachIsoCurve([&](CGeCurve3d* c) {
    _tagBox3D box;
    c->GetBox(&box);
    if (first)
      m_box = box;
    else
      BOX3D_Union(&m_box, &box);
    first = false;
  });
}

void CGeSurf::GetBox2D(_tagBox2D* box) {
  // Only the x and y extents are copied; a null box is ignored.
  if (!box) return;
  box->min[0] = m_box.min[0];
  box->min[1] = m_box.min[1];
  box->max[0] = m_box.max[0];
  box->max[1] = m_box.max[1];
}

void CGeSurf::Translate(const double v[2]) {
  ForEachIsoCurve([&](CGeCurve3d* c) { c->Translate(v); });
  // A translation moves every point by the same vector, so the box is shifted rather than
  // recomputed; the 2D form leaves the z extents alone.
  for (int k = 0; k < 2; ++k) {
    m_box.min[k] += v[k];
    m_box.max[k] += v[k];
  }
}

void CGeSurf::Translate3D(const double v[3]) {
  ForEachIsoCurve([&](CGeCurve3d* c) { c->Translate3D(v); });
  for (int k = 0; k < 3; ++k) {
    m_box.min[k] += v[k];
    m_box.max[k] += v[k];
  }
}

void CGeSurf::Rotate(const double c[2], double angle) {
  ForEachIsoCurve([&](CGeCurve3d* crv) { crv->Rotate(c, angle); });
  // Rotation changes the extents, so the box is rebuilt from the rotated curves.
  CalcBox();
}

void CGeSurf::Rotate3D(const double p[3], const double axis[3], double angle) {
  ForEachIsoCurve([&](CGeCurve3d* c) { c->Rotate3D(p, axis, angle); });
  CalcBox();
}

void CGeSurf::Mirror(const double p[2], const double q[2]) {
  ForEachIsoCurve([&](CGeCurve3d* c) { c->Mirror(p, q); });
  CalcBox();
}

// A curve may answer a shear or an uneven scale with a new curve of another class; that curve
// takes the old one's place in the list.
template <class F>
void CGeSurf::ReplaceEachIsoCurve(F&& f) {
  for (CGeCurve3dList* list : {&m_UIsoCurveList, &m_VIsoCurveList})
    for (POSITION pos = list->GetHeadPosition(); pos;) {
      // The position is saved before GetNext advances pos, because SetAt must address the entry
      // just read.
      const POSITION at = pos;
      CGeCurve3d* c = list->GetNext(pos);
      if (!c) continue;
      CGeShape3d* result = f(c);
      // A null result or the same pointer means the curve was changed in place and stays in its
      // slot.
      if (!result || result == c) continue;
      if (auto* replacement = dynamic_cast<CGeCurve3d*>(result)) {
        list->SetAt(at, replacement);
        delete c;
      } else {
        // A result that is not a 3D curve cannot go in the list, so it is deleted and the original
        // curve kept.
        delete result;
      }
    }
}

CGeShape3d* CGeSurf::Shift(const double p[2], const double q[2]) {
  ReplaceEachIsoCurve([&](CGeCurve3d* c) { return c->Shift(p, q); });
  CalcBox();
  // The surface itself is returned; only its curves may be replaced.
  return this;
}

CGeShape3d* CGeSurf::Scale(const double base[2], const double f[2]) {
  ReplaceEachIsoCurve([&](CGeCurve3d* c) { return c->Scale(base, f); });
  CalcBox();
  return this;
}

CGeShape3d* CGeSurf::Scale3D(const double base[3], const double f[3]) {
  ReplaceEachIsoCurve([&](CGeCurve3d* c) { return c->Scale3D(base, f); });
  CalcBox();
  return this;
}

void CGeSurf::Mirror3D(const double p[3], const double q[3]) {
  ForEachIsoCurve([&](CGeCurve3d* c) { c->Mirror3D(p, q); });
  CalcBox();
}

void CGeSurf::Transform(const _rect_fm3d* frame) {
  ForEachIsoCurve([&](CGeCurve3d* c) { c->Transform(frame); });
  CalcBox();
}

void CGeSurf::Transform(const double m[4][4]) {
  ForEachIsoCurve([&](CGeCurve3d* c) { c->Transform(m); });
  CalcBox();
}

void CGeSurf::TransformLocal(const _rect_fm3d* frame) {
  ForEachIsoCurve([&](CGeCurve3d* c) { c->TransformLocal(frame); });
  CalcBox();
}

void CGeSurf::Draw(CDC* pDC) {
  // Each curve is drawn with mode 0.
  ForEachIsoCurve([&](CGeCurve3d* c) { c->Draw(pDC, 0); });
}

void CGeSurf::DrawGL(COpenGLDC* pDC, int nMode) {
  // Lighting is switched off so the curves draw unlit, and is switched on afterwards whatever its
  // state was before the call.
  glDisable(GL_LIGHTING);
  ForEachIsoCurve([&](CGeCurve3d* c) { c->DrawGL(pDC, nMode); });
  glEnable(GL_LIGHTING);
}

int CGeSurf::Pick(CPickRay& ray, int filter) {
  // With a nonzero filter, a surface whose type bits are not in the ray's mask is never hit;
  // otherwise the first curve of either list that reports a hit makes the answer 1.
  if (filter && !(GetType() & ray.m_nTypeMask)) return 0;
  for (CGeCurve3dList* list : {&m_UIsoCurveList, &m_VIsoCurveList})
    for (POSITION pos = list->GetHeadPosition(); pos;) {
      CGeCurve3d* c = list->GetNext(pos);
      if (c && c->Pick(ray, filter)) return 1;
    }
  return 0;
}
