// The work area of a drawing: the page (a world box) and the spacing and angle of the grid
// shown over it. The view draws it under the drawing: the page's outline always, the grid while
// it is switched on, rectangular (dots at the nodes, from the page's lower left corner on) or
// radial (circles about the page's centre and rays from it).
#pragma once

#include "platform/afx/Afx.h"
#include "platform/numora/Numora.h"

#include <array>
#include <vector>

class CDC;
class COpenGLDC;
class CVurode;
class CWnd;

// Grid kinds (the database's grid kind word).
constexpr int WA_GRID_RECT = 0;
constexpr int WA_GRID_RADIAL = 1;

// What the work area shows in a view, in world coordinates.
struct WorkAreaPicture {
  std::vector<std::array<double, 4>> page;   // the page's outline: segments x0, y0, x1, y1
  std::vector<std::array<double, 2>> dots;   // rectangular grid nodes
  std::vector<std::array<double, 4>> lines;  // radial grid: circle pieces and rays
};

class CWorkArea {
 public:
  CWorkArea();

  // Page box, A4 upright in millimetres until set.
  void GetPageSize(_tagBox2D* box) const;
  // FALSE (unchanged) for a box that is not finite or has no area.
  BOOL SetPageSize(const _tagBox2D& box);

  // Grid spacing along x and y, the grid angle (degrees) and the radial spacing. The setters
  // refuse values that are not finite (and spacings that are not positive) with FALSE.
  double GetSpaceDx() const { return m_dx; }
  double GetSpaceDy() const { return m_dy; }
  double GetSpaceAngle() const { return m_angle; }
  double GetRadSpace() const { return m_radSpace; }
  BOOL SetSpaceDx(double d);
  BOOL SetSpaceDy(double d);
  BOOL SetSpaceAngle(double degrees);
  BOOL SetRadSpace(double d);

  // Grid nodes never show closer than this many pixels: a grid too fine for the zoom shows
  // every second (third, ...) node, always nodes of the grid itself.
  static constexpr double kMinGridPixels = 6.0;
  // The most dots or line pieces one picture holds; a finer grid is thinned further.
  static constexpr size_t kMaxGridMarks = 40000;
  // The centre of the radial grid: the page's centre.
  void GetRadialCentre(double c[2]) const;
  // The grid node of the kind nearest to p (rectangular: the lattice of the spacings from the
  // page's lower left corner; radial: the centre and where the circles meet the rays). FALSE
  // (node untouched) for a point that is not finite.
  BOOL GetNearestNode(int kind, const double p[2], double node[2]) const;
  // The picture for a view showing `visible` (world box) at pixelsPerUnit: the page outline,
  // and with `grid` the grid of the kind, both cut to the visible box (the grid also to the
  // page). Nothing for a visible box or a pixel size that is not finite and positive.
  void BuildPicture(int kind, BOOL grid, const _tagBox2D& visible, double pixelsPerUnit,
                    WorkAreaPicture& out) const;
  // Draws the picture of the view state's view: in the 2D view through the device context, in
  // either view through OpenGL (with depth writes off, so the drawing is never hidden by it).
  void Draw(CDC* dc, const CVurode* view, int kind, BOOL grid) const;
  void DrawGL(COpenGLDC* dc, const CVurode* view, int kind, BOOL grid) const;
  // Colours of the page's outline and of the grid.
  static constexpr COLORREF kPageColor = RGB(128, 128, 128);
  static constexpr COLORREF kGridColor = RGB(150, 170, 210);

  // Sets the view window's scroll bars for a 2D view showing viewBox: each bar spans the page
  // and the view's centre in whole world units, its position the centre (x across; -y down, so
  // that the vertical bar grows downwards), and both bars are shown. FALSE (bars untouched)
  // without a window or with a view box that is not finite.
  BOOL SetScrollInfo(CWnd* view, const _tagBox2D& viewBox) const;

  // Page box, then the four grid values; loading refuses values the setters refuse.
  void Serialize(CArchive& ar);

 private:
  _tagBox2D m_page;
  double m_dx;
  double m_dy;
  double m_angle;
  double m_radSpace;
};
