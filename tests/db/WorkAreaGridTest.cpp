// The work area's page and grid: the grid nodes a point snaps to, the picture a view shows (cut
// to what the view sees, thinned where the grid is too fine for the zoom) and its drawing.
#include "DbTestSupport.h"

#include "db/WorkArea.h"
#include "platform/afx/RecordingDC.h"

#include <cmath>
#include <numbers>

namespace {

class WorkAreaTest : public DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    ASSERT_TRUE(wa.SetPageSize(_tagBox2D{{0, 0}, {100, 60}}));
    ASSERT_TRUE(wa.SetSpaceDx(10));
    ASSERT_TRUE(wa.SetSpaceDy(5));
    ASSERT_TRUE(wa.SetRadSpace(10));
    ASSERT_TRUE(wa.SetSpaceAngle(90));
  }
  CWorkArea wa;
};

TEST_F(WorkAreaTest, NearestNodeOfEitherKind) {
  const struct {
    int kind;
    double x, y, nx, ny;
  } cases[] = {
      // Rectangular: the lattice of 10 x 5 from the page's lower left corner, beyond the page too.
      {WA_GRID_RECT, 14.9, 7.4, 10, 5},
      {WA_GRID_RECT, 15.1, 7.6, 20, 10},
      {WA_GRID_RECT, -4, -2, 0, 0},
      {WA_GRID_RECT, 123, 61, 120, 60},
      // Radial about the page's centre (50, 30): rings every 10, rays every 90 degrees.
      {WA_GRID_RADIAL, 51, 31, 50, 30},
      {WA_GRID_RADIAL, 61, 31, 60, 30},
      {WA_GRID_RADIAL, 52, 48, 50, 50},
      {WA_GRID_RADIAL, 27, 29, 30, 30},
      {WA_GRID_RADIAL, 50.5, 9, 50, 10},
      {WA_GRID_RADIAL, 69, 28, 70, 30},  // just below the last ray's wrap to 0 degrees
  };
  for (const auto& c : cases) {
    const double p[2] = {c.x, c.y};
    double node[2] = {-1, -1};
    ASSERT_TRUE(wa.GetNearestNode(c.kind, p, node));
    EXPECT_NEAR(node[0], c.nx, 1e-9) << c.kind << " at " << c.x << "," << c.y;
    EXPECT_NEAR(node[1], c.ny, 1e-9) << c.kind << " at " << c.x << "," << c.y;
  }
  const double bad[2] = {NAN, 1};
  double node[2] = {7, 7};
  EXPECT_FALSE(wa.GetNearestNode(WA_GRID_RECT, bad, node));
  EXPECT_EQ(node[0], 7);
  // Without rays (an angle of 0) the radial grid's only node is its centre.
  ASSERT_TRUE(wa.SetSpaceAngle(0));
  const double p[2] = {61, 31};
  ASSERT_TRUE(wa.GetNearestNode(WA_GRID_RADIAL, p, node));
  EXPECT_EQ(node[0], 50);
  EXPECT_EQ(node[1], 30);
}

TEST_F(WorkAreaTest, PictureShowsThePageAndTheGridInsideWhatTheViewSees) {
  const _tagBox2D everything{{-1000, -1000}, {1000, 1000}};
  WorkAreaPicture pic;
  wa.BuildPicture(WA_GRID_RECT, FALSE, everything, 10.0, pic);
  EXPECT_EQ(pic.page.size(), 4u);
  EXPECT_TRUE(pic.dots.empty()) << "the grid switched off";
  EXPECT_TRUE(pic.lines.empty());

  // 11 x 13 nodes over the page, each a node of the lattice inside the page.
  wa.BuildPicture(WA_GRID_RECT, TRUE, everything, 10.0, pic);
  EXPECT_EQ(pic.dots.size(), 11u * 13u);
  for (const auto& d : pic.dots) {
    EXPECT_NEAR(std::remainder(d[0], 10.0), 0.0, 1e-9);
    EXPECT_NEAR(std::remainder(d[1], 5.0), 0.0, 1e-9);
    EXPECT_TRUE(d[0] >= 0 && d[0] <= 100 && d[1] >= 0 && d[1] <= 60);
  }
  // A view on the page's lower left part: the outline and the dots are cut to it.
  const _tagBox2D corner{{-5, -5}, {25, 12}};
  wa.BuildPicture(WA_GRID_RECT, TRUE, corner, 10.0, pic);
  EXPECT_EQ(pic.dots.size(), 3u * 3u);
  EXPECT_EQ(pic.page.size(), 2u) << "the bottom and left edges";
  for (const auto& l : pic.page)
    for (int k : {0, 2}) EXPECT_TRUE(l[k] <= 25 + 1e-9 && l[k + 1] <= 12 + 1e-9);
  // A view beside the page shows nothing of it.
  wa.BuildPicture(WA_GRID_RECT, TRUE, _tagBox2D{{200, 200}, {300, 300}}, 10.0, pic);
  EXPECT_TRUE(pic.page.empty() && pic.dots.empty());
  // Nothing for a view that is not finite or a zoom that is not positive.
  wa.BuildPicture(WA_GRID_RECT, TRUE, _tagBox2D{{0, 0}, {INFINITY, 1}}, 10.0, pic);
  EXPECT_TRUE(pic.page.empty());
  wa.BuildPicture(WA_GRID_RECT, TRUE, everything, 0.0, pic);
  EXPECT_TRUE(pic.page.empty());
}

TEST_F(WorkAreaTest, GridTooFineForTheZoomShowsFewerOfItsOwnNodes) {
  const _tagBox2D everything{{-1000, -1000}, {1000, 1000}};
  const struct {
    double pixelsPerUnit;
    size_t dots;                // 11 x 13 nodes at full density
  } cases[] = {{1.2, 11 * 13},  // 12 and 6 pixels apart: all
               {0.5, 6 * 5},    // every second across (20), every third up (15)
               {0.25, 4 * 3},   // every third across (30), every fifth up (25)
               {0.05, 1 * 1}};  // only the corner
  for (const auto& c : cases) {
    WorkAreaPicture pic;
    wa.BuildPicture(WA_GRID_RECT, TRUE, everything, c.pixelsPerUnit, pic);
    EXPECT_EQ(pic.dots.size(), c.dots) << c.pixelsPerUnit;
    for (const auto& d : pic.dots) {
      double node[2];
      ASSERT_TRUE(wa.GetNearestNode(WA_GRID_RECT, d.data(), node));
      EXPECT_NEAR(node[0], d[0], 1e-9);
      EXPECT_NEAR(node[1], d[1], 1e-9);
    }
  }
  // However large the page, one picture stays bounded.
  ASSERT_TRUE(wa.SetPageSize(_tagBox2D{{0, 0}, {1e6, 1e6}}));
  ASSERT_TRUE(wa.SetSpaceDx(1));
  ASSERT_TRUE(wa.SetSpaceDy(1));
  WorkAreaPicture pic;
  wa.BuildPicture(WA_GRID_RECT, TRUE, _tagBox2D{{0, 0}, {1e6, 1e6}}, 10.0, pic);
  EXPECT_LE(pic.dots.size(), CWorkArea::kMaxGridMarks);
  EXPECT_GT(pic.dots.size(), CWorkArea::kMaxGridMarks / 8);
  wa.BuildPicture(WA_GRID_RADIAL, TRUE, _tagBox2D{{0, 0}, {1e6, 1e6}}, 10.0, pic);
  EXPECT_LE(pic.lines.size(), CWorkArea::kMaxGridMarks + 720);
}

TEST_F(WorkAreaTest, RadialGridIsRingsAndRaysCutToThePage) {
  WorkAreaPicture pic;
  wa.BuildPicture(WA_GRID_RADIAL, TRUE, _tagBox2D{{-1000, -1000}, {1000, 1000}}, 10.0, pic);
  ASSERT_FALSE(pic.lines.empty());
  EXPECT_TRUE(pic.dots.empty());
  double c[2];
  wa.GetRadialCentre(c);
  int rays = 0;
  for (const auto& l : pic.lines) {
    for (int k : {0, 2}) {
      EXPECT_TRUE(l[k] >= -1e-9 && l[k] <= 100 + 1e-9 && l[k + 1] >= -1e-9 && l[k + 1] <= 60 + 1e-9)
          << "inside the page";
    }
    if (l[0] == c[0] && l[1] == c[1]) ++rays;
  }
  EXPECT_EQ(rays, 4);
  // Every ring piece lies on a ring: its ends at a whole number of spacings from the centre,
  // unless it was cut at the page's edge.
  int onRing = 0;
  for (const auto& l : pic.lines) {
    const double r = std::hypot(l[0] - c[0], l[1] - c[1]);
    if (std::fabs(r / 10 - std::round(r / 10)) < 1e-9 && r > 1) ++onRing;
  }
  EXPECT_GT(onRing, 100);
}

TEST_F(WorkAreaTest, DrawingShowsThePageOutlineAndTheDotsThroughTheView) {
  // The fixture's view: 400 x 400 pixels, 10 a unit, world -20..20 both ways.
  CRecordingDC dc;
  wa.Draw(&dc, &m_view, WA_GRID_RECT, FALSE);
  EXPECT_EQ(dc.Count(CRecordingDC::Kind::FillSolidRect), 0u);
  ASSERT_EQ(dc.Count(CRecordingDC::Kind::LineTo), 2u) << "the page's bottom and left edges";
  for (const auto& call : dc.GetCalls())
    if (call.kind == CRecordingDC::Kind::LineTo) {
      EXPECT_EQ(call.penColor, CWorkArea::kPageColor);
    }
  dc.ClearCalls();
  wa.Draw(&dc, &m_view, WA_GRID_RECT, TRUE);
  // Nodes 0..20 by 10 across and 0..20 by 5 up.
  EXPECT_EQ(dc.Count(CRecordingDC::Kind::FillSolidRect), 3u * 5u);
  for (const auto& call : dc.GetCalls()) {
    if (call.kind != CRecordingDC::Kind::FillSolidRect) continue;
    EXPECT_EQ(call.pixelColor, CWorkArea::kGridColor);
    const CPoint centre = call.points[0] + CPoint(1, 1);
    double w[2];
    m_view.ScreentoWorld2D(centre.x, centre.y, w);
    EXPECT_NEAR(std::remainder(w[0], 10.0), 0.0, 0.11);
    EXPECT_NEAR(std::remainder(w[1], 5.0), 0.0, 0.11);
  }
  wa.Draw(nullptr, &m_view, WA_GRID_RECT, TRUE);
  wa.Draw(&dc, nullptr, WA_GRID_RECT, TRUE);
}

}  // namespace
