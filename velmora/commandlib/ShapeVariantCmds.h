// The arc and rectangle commands with their variants, chosen by the sub-command the menus run
// them with. Arc: 0 through three points, 1 start, end and the direction leaving the start,
// 2 start, end and a typed radius, 3 centre, start and end, 4 tangent to the end of a curve
// already drawn. Rectangle: 0 plain, 1 with rounded corners, 2 with cut corners, the corner
// size typed after the two corners. A typed length is in the unit the drawing is shown in.
#pragma once

#include "velmora/commandlib/DrawCmds.h"

class CGenArcVariantCmd : public CGenArcCmd {
 public:
  enum Sub { kThreePoints = 0, kStartEndDirection = 1, kStartEndRadius = 2, kCentreStartEnd = 3, kTangent = 4 };

  using CGenArcCmd::CGenArcCmd;
  int StartUp(int sub) override;
  int OnLButtonDown(UINT flags, Position& pos) override;
  // The radius of a start, end and radius arc: positive for the smaller arc counter-clockwise
  // from start to end, negative for the larger one. One shorter than half the chord is refused
  // (0) with the least radius on the prompt line.
  int OnKeyInDouble(double value) override;
  // Enter with nothing typed while the radius is asked for says what is wanted.
  int OnReturn() override;

 protected:
  int Needed() const override;
  CGeCurve* Build(const std::vector<Point>& pts) const override;
  CGeCurve* Preview(const std::vector<Point>& pts) const override;
  // The three-point arc's reasons hold for its points only.
  CString WhyNoCurve(const std::vector<Point>& pts) const override {
    return Variant() == kThreePoints ? CGenArcCmd::WhyNoCurve(pts) : CPointsDrawCmd::WhyNoCurve(pts);
  }
  void PromptNext() override;
  int StepKinds() const override { return WaitsForRadius() ? kKeyInDouble : kKeyInP2D; }

 private:
  int Variant() const { return m_nSubCmd >= kStartEndDirection && m_nSubCmd <= kTangent ? m_nSubCmd : kThreePoints; }
  bool WaitsForRadius() const { return Variant() == kStartEndRadius && m_pts.size() == 2; }

  double m_tan[2] = {1.0, 0.0};  // tangent leaving the start (tangent variant)
  double m_radius = 0.0;         // typed radius in millimetres, 0: none yet
};

class CGenRectVariantCmd : public CGenRectCmd {
 public:
  enum Sub { kPlain = 0, kFillet = 1, kChamfer = 2 };

  using CGenRectCmd::CGenRectCmd;
  int StartUp(int sub) override;
  int OnLButtonDown(UINT flags, Position& pos) override;
  // The corner size: the radius of the rounded corners or the length cut off each side at a
  // corner; more than 0 and at most half the shorter side. A size outside that is refused (0)
  // with the reason and the range on the prompt line.
  int OnKeyInDouble(double value) override;
  // Enter with nothing typed while the size is asked for says what is wanted.
  int OnReturn() override;

 protected:
  int Needed() const override { return Variant() == kPlain ? 2 : 3; }
  CGeCurve* Build(const std::vector<Point>& pts) const override;
  CGeCurve* Preview(const std::vector<Point>& pts) const override;
  void PromptNext() override;
  int StepKinds() const override { return WaitsForSize() ? kKeyInDouble : kKeyInP2D; }

 private:
  int Variant() const { return m_nSubCmd == kFillet || m_nSubCmd == kChamfer ? m_nSubCmd : kPlain; }
  bool WaitsForSize() const { return Variant() != kPlain && m_pts.size() == 2; }
  // "over 0, at most <half the shorter side> <unit>", while the size is asked for.
  CString SizeRange() const;

  double m_size = 0.0;  // typed corner size in millimetres, 0: none yet
};

// Closed outlines of the axis-parallel rectangle with corners a and b, running from a the way
// the plain rectangle does: rounded corners of radius r (lines and quarter arcs), or corners
// cut off c along each side (a closed polyline). Null unless 0 < size <= half the shorter side.
CGeCurve* cmdFilletRect(const double a[2], const double b[2], double r);
CGeCurve* cmdChamferRect(const double a[2], const double b[2], double c);
