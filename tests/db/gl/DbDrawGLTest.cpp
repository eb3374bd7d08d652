// Entities drawn into a real GL context: the plain mode lights the entity's colour, and the
// self-erasing modes leave the frame exactly as it was when drawn twice.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "db/DBase.h"
#include "db/DbAidLine.h"
#include "db/DbCurve.h"
#include "db/DbImage.h"
#include "platform/vurode/Dib.h"
#include "platform/vurode/ViewState.h"
#include "support/GLContext.h"

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kColor = RGB(200, 40, 90);

class DbDrawGL : public GLTest {
 protected:
  void Frame() {
    SetPlanView(-32, 32, -32, 32);
    dc().SetBkColor(kWhite);
    dc().Ready();
  }
};

CDbCurve* Line(double x0, double y0, double x1, double y1) {
  const double a[2] = {x0, y0}, b[2] = {x1, y1};
  CDbCurve* e = dbGenLine(a, b);
  e->SetColor(kColor);
  return e;
}

}  // namespace

TEST_F(DbDrawGL, DatabaseDrawsShownEntitiesInTheirColour) {
  CDBase db;
  db.AddTail(Line(-30, 0, 30, 0));
  CDbCurve* hidden = Line(0, -30, 0, 30);
  hidden->SetVisible(0);
  db.AddTail(hidden);
  Frame();
  const COLORREF own = dc().GetColor();
  db.DrawAll(&dc(), DB_DRAW_NORMAL);
  dc().Finish();
  EXPECT_GT(gl().CountPixels(kColor, 2), 40);
  // The hidden vertical line left its column alone away from the crossing.
  EXPECT_EQ(gl().PixelAt(32, 5), kWhite);
  EXPECT_EQ(dc().GetColor(), own);  // the context's colour is back
}

TEST_F(DbDrawGL, SelfErasingModesRestoreTheFrame) {
  std::unique_ptr<CDbCurve> under(Line(-30, 5, 30, -5)), band(Line(-20, -25, 25, 20));
  for (int mode : {DB_DRAW_XOR, DB_DRAW_PREVIEW}) {
    Frame();
    under->DrawGL(&dc(), DB_DRAW_NORMAL);
    const std::vector<unsigned char> before = gl().ReadRGB();
    band->DrawGL(&dc(), mode);
    EXPECT_NE(gl().ReadRGB(), before) << mode;
    band->DrawGL(&dc(), mode);
    EXPECT_EQ(gl().ReadRGB(), before) << mode;
    dc().Finish();
  }
}

// The selection draws dotted over the entity already in the frame (same depth), in the
// selection colour: both colours show along the line.
TEST_F(DbDrawGL, SelectedModeShowsDottedOverTheEntity) {
  std::unique_ptr<CDbCurve> line(Line(-30, 3, 30, 3));
  Frame();
  line->DrawGL(&dc(), DB_DRAW_NORMAL);
  const int own = gl().CountPixels(kColor, 2);
  ASSERT_GT(own, 40);
  const COLORREF ownColor = dc().GetColor();
  line->DrawGL(&dc(), DB_DRAW_SELECTED);
  dc().Finish();
  EXPECT_EQ(dc().GetColor(), ownColor);
  EXPECT_GT(gl().CountPixels(DB_SELECTED_COLOR, 2), own / 4);
  EXPECT_GT(gl().CountPixels(kColor, 2), own / 4);
  // A second frame after it draws solid again: the dotting went with the mode.
  Frame();
  line->DrawGL(&dc(), DB_DRAW_NORMAL);
  dc().Finish();
  EXPECT_EQ(gl().CountPixels(kColor, 2), own);
}

// A picture shows its pixels on its rectangle; a line drawn after it at the same depth lies over
// it, and the other modes show only the frame.
TEST_F(DbDrawGL, PictureShowsItsPixels) {
  auto* dib = new CDib;
  ASSERT_TRUE(dib->Create(16, 8));
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 16; ++x) dib->SetPixel(x, y, x < 8 ? RGB(255, 0, 0) : RGB(0, 160, 0));
  dib->AddRef();
  const double origin[2] = {-16, -8};
  CDbImage image(dib, origin);
  ASSERT_TRUE(image.SetSize(32, 16));  // x -16..16, y -8..8
  std::unique_ptr<CDbCurve> over(Line(-30, 0, 30, 0));
  Frame();
  image.DrawGL(&dc(), DB_DRAW_NORMAL);
  over->DrawGL(&dc(), DB_DRAW_NORMAL);
  dc().Finish();
  // 64 x 64 pixels for 64 x 64 units: the left half of the picture red, the right half green.
  EXPECT_EQ(gl().PixelAt(24, 28), RGB(255, 0, 0));
  EXPECT_EQ(gl().PixelAt(40, 36), RGB(0, 160, 0));
  EXPECT_EQ(gl().PixelAt(8, 28), kWhite);  // beside it
  EXPECT_GT(gl().CountPixels(kColor, 2), 40);  // the line over it
  Frame();
  image.DrawGL(&dc(), DB_DRAW_SELECTED);
  dc().Finish();
  EXPECT_EQ(gl().CountPixels(RGB(255, 0, 0), 2), 0);
  EXPECT_GT(gl().CountPixels(DB_SELECTED_COLOR, 2), 20);
}

// The work area drawn first: the page outline and the grid dots in their colours, and an entity
// drawn afterwards over them at the same depth still shows.
TEST_F(DbDrawGL, WorkAreaLiesUnderTheDrawing) {
  CVurode view;  // one unit a pixel, as the plan view below
  view.SetViewRect(CRect(0, 0, 64, 64));
  view.SetOrigin(0, 0);
  CDBase db;
  CWorkArea& wa = db.GetWorkArea();
  ASSERT_TRUE(wa.SetPageSize(_tagBox2D{{-20, -20}, {20, 20}}));
  ASSERT_TRUE(wa.SetSpaceDx(8));
  ASSERT_TRUE(wa.SetSpaceDy(8));
  // Whether the colour shows at the world point or a pixel beside it (a line or a dot on a pixel
  // border may fall on either side).
  auto near = [&](double x, double y, COLORREF want) {
    const CPoint p = view.WorldtoScreen(x, y);
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx)
        if (gl().PixelAt(std::clamp(int(p.x) + dx, 0, 63), std::clamp(int(p.y) + dy, 0, 63)) ==
            want)
          return true;
    return false;
  };
  auto pixelOf = [&](double x, double y) {
    const CPoint p = view.WorldtoScreen(x, y);
    return gl().PixelAt(p.x, p.y);
  };
  Frame();
  wa.DrawGL(&dc(), &view, WA_GRID_RECT, FALSE);
  dc().Finish();
  EXPECT_TRUE(near(0, -20, CWorkArea::kPageColor)) << "bottom edge";
  EXPECT_TRUE(near(20, 4, CWorkArea::kPageColor)) << "right edge";
  EXPECT_EQ(gl().CountPixels(CWorkArea::kGridColor), 0) << "no grid while it is off";
  EXPECT_EQ(pixelOf(-4, 4), kWhite);

  Frame();
  wa.DrawGL(&dc(), &view, WA_GRID_RECT, TRUE);
  db.AddTail(Line(-30, -4, 30, -4));  // through the nodes of the row at y = -4
  db.DrawAll(&dc(), DB_DRAW_NORMAL);
  dc().Finish();
  // Nodes at -20 + 8 k: a dot (two pixels wide) at each, paper between.
  for (double x : {-12.0, -4.0, 4.0, 12.0})
    for (double y : {-12.0, 4.0, 12.0})
      EXPECT_TRUE(near(x, y, CWorkArea::kGridColor)) << x << "," << y;
  EXPECT_EQ(pixelOf(0, 0), kWhite);
  EXPECT_TRUE(near(-4, -4, kColor)) << "the line drawn later shows over the dot";
  EXPECT_GT(gl().CountPixels(CWorkArea::kGridColor), 4 * 4 * 2);
}

// A guide line shows dashed across the whole view: in the plan view from edge to edge, and in a
// tilted 3D view along the whole of its course over the drawing's plane as the camera shows it.
TEST_F(DbDrawGL, GuideLinesShowDashedAcrossTheView) {
  CVurode view;
  view.SetViewRect(CRect(0, 0, 64, 64));
  view.SetScale(1.0);
  view.SetOrigin(0, 0);
  gSetVurode(&view);
  CDbAidLine hor(10, CDbAidLine::HORIZONTAL, 1), ver(-5, CDbAidLine::VERTICAL, 1);
  hor.SetColor(kColor);
  ver.SetColor(kColor);
  Frame();
  hor.DrawGL(&dc(), DB_DRAW_NORMAL);
  ver.DrawGL(&dc(), DB_DRAW_NORMAL);
  dc().Finish();
  // Row y = 10 shows about pixel row 22, column x = -5 about pixel column 27: dashed, end to end.
  int row = 0, column = 0;
  for (int i = 0; i < 64; ++i) {
    bool r = false, c = false;
    for (int k = -1; k <= 1; ++k) {
      r = r || gl().PixelAt(i, 22 + k) == kColor;
      c = c || gl().PixelAt(27 + k, i) == kColor;
    }
    row += r;
    column += c;
  }
  EXPECT_GT(row, 32);
  EXPECT_LT(row, 60) << "dashed, not solid";
  EXPECT_GT(column, 32);
  EXPECT_LT(column, 60);

  // Tilted: looking at (0, 0, 0) from the front and above; the line's course on the screen is
  // where its points project.
  view.SetView3D();
  GCamera& cam = dc().GetCamera();
  const double eye[3] = {0, -300, 300}, ref[3] = {0, 0, 0}, up[3] = {0, 0, 1};
  cam.set_view(eye, ref, up);
  cam.set_view_rect(64, 64);
  dc().SetBkColor(kWhite);
  dc().Ready();
  hor.DrawGL(&dc(), DB_DRAW_NORMAL);
  dc().Finish();
  int on = 0, tried = 0;
  for (double x = -30; x <= 30; x += 2) {
    const double p[3] = {x, 10, 0};
    double sx = 0, sy = 0;
    ASSERT_TRUE(cam.world_to_screen(p, sx, sy));
    ++tried;
    bool lit = false;
    for (int dy = -1; dy <= 1 && !lit; ++dy)
      for (int dx = -1; dx <= 1 && !lit; ++dx) lit = gl().PixelAt(int(sx) + dx, int(sy) + dy) == kColor;
    on += lit;
  }
  EXPECT_GT(on, tried / 2);
  gSetVurode(nullptr);
}
