// Typed values through the real keyboard: a drawing command shows the status bar's key-in field
// with its prompt, the first character typed in the view goes there and the field keeps the
// keyboard; Enter hands the value over. A line, a rectangle and a circle drawn to typed sizes land
// in the drawing and on the screen where typed; a refused entry says why on the status line and
// leaves the field empty for the next, which stands alone; Esc drops the typed text, then ends
// the command; Paste takes its base point typed. What a
// command says while the field is up reads whole beside it.
#include "KeyInOnScreen.h"

#include "db/DBase.h"
#include "db/DbCurve.h"
#include "db/Selector.h"
#include "geometry/shapes2d/GeCircle.h"
#include "geometry/shapes2d/GeLine.h"
#include "geometry/shapes2d/GePolyline.h"
#include "platform/vurode/ViewState.h"
#include "velmora/commandlib/DrawCmds.h"
#include "velmora/commands/CommandIds.h"
#include "velmora/ordvale/Ordvale.h"

#include <QFontMetrics>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace screen_test {
namespace {

class KeyInTest : public KeyInOnScreenTest {
 protected:
  // Whether the drawing's black shows at the world point or a pixel beside it.
  bool InkAt(const QImage& img, double x, double y) {
    const CPoint p = gGetVurode()->WorldtoScreen(x, y);
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx) {
        const int px = p.x + dx, py = p.y + dy;
        if (px >= 0 && py >= 0 && px < img.width() && py < img.height() &&
            (img.pixel(px, py) & 0xFFFFFF) == 0)
          return true;
      }
    return false;
  }
  // Gives the view the keyboard as a user does: a click on an empty place of it.
  void FocusView() {
    RealClick(QPoint(peer->width() - 60, 30));
    ASSERT_TRUE(Until([&] { return peer->hasFocus(); }));
  }
};

TEST_P(KeyInTest, ShapesDrawnToTypedSizesLandWhereTyped) {
  if (!real_input::Available()) GTEST_SKIP() << "no XTEST on this display";
  ASSERT_TRUE(Start({}));
  ShowWorld();
  FocusView();
  QWidget* field = Field();
  ASSERT_NE(field, nullptr);
  EXPECT_FALSE(field->isVisible()) << "no command asks for a value yet";

  // The line tool by its letter: the field shows beside the prompt.
  RealKey('l');
  ASSERT_TRUE(Until([&] { return Running(); }));
  EXPECT_TRUE(field->isVisible());
  EXPECT_TRUE(field->isEnabled());
  EXPECT_NE(StatusLine().find(L"Start point of the line"), std::wstring::npos);
  RealType("10,20");
  Until([&] { return FieldText() == L"10,20"; });
  EXPECT_TRUE(field->hasFocus()) << "the field took the keyboard at the first character";
  EXPECT_EQ(FieldText(), L"10,20");
  RealKey(XK_Return);
  Until([&] { return FieldText().empty(); });
  EXPECT_EQ(FieldText(), L"");
  EXPECT_NE(StatusLine().find(L"End point"), std::wstring::npos);
  // A line of length 50 from there; "x y" is a point as well.
  RealType("40 60\n");
  ASSERT_TRUE(Until([&] { return Count() == 1; }));
  auto* line = dynamic_cast<CGeLine*>(LastCurve());
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->m_ptStart[0], 10);
  EXPECT_EQ(line->m_ptStart[1], 20);
  EXPECT_EQ(line->m_ptEnd[0], 40);
  EXPECT_EQ(line->m_ptEnd[1], 60);
  EXPECT_NEAR(line->EvTotalArcLength(), 50, 1e-12);
  // Esc in the empty field ends the command and gives the view its keyboard back.
  RealKey(XK_Escape);
  EXPECT_TRUE(Until([&] { return !Running(); }));
  EXPECT_FALSE(field->isVisible());

  // A rectangle 40 x 25 and a circle of radius 12.5.
  FocusView();
  RealKey('r');
  ASSERT_TRUE(Until([&] { return Running(); }));
  RealType("60,10\n100,35\n");
  ASSERT_TRUE(Until([&] { return Count() == 2; }));
  RealKey(XK_Escape);
  ASSERT_TRUE(Until([&] { return !Running(); }));
  auto* rect = dynamic_cast<CGePolyline*>(LastCurve());
  ASSERT_NE(rect, nullptr);
  _tagBox2D box;
  rect->GetBox2d(&box);
  EXPECT_EQ(box.min[0], 60);
  EXPECT_EQ(box.min[1], 10);
  EXPECT_EQ(box.max[0] - box.min[0], 40);
  EXPECT_EQ(box.max[1] - box.min[1], 25);
  FocusView();
  RealKey('c');
  ASSERT_TRUE(Until([&] { return Running(); }));
  RealType("30,50\n");
  EXPECT_TRUE(Until([&] { return StatusLine().find(L"radius") != std::wstring::npos; }));
  RealType("12.5\n");
  ASSERT_TRUE(Until([&] { return Count() == 3; }));
  RealKey(XK_Escape);
  ASSERT_TRUE(Until([&] { return !Running(); }));
  auto* circle = dynamic_cast<CGeCircle*>(LastCurve());
  ASSERT_NE(circle, nullptr);
  EXPECT_EQ(circle->m_ptCenter[0], 30);
  EXPECT_EQ(circle->m_ptCenter[1], 50);
  EXPECT_EQ(circle->m_dRadius, 12.5);

  // On the screen, each where it was typed; nothing between them.
  const QImage img = Screen();
  for (double t : {0.2, 0.5, 0.8})
    EXPECT_TRUE(InkAt(img, 10 + 30 * t, 20 + 40 * t)) << "line at " << t;
  for (double t : {0.25, 0.5, 0.75}) {
    EXPECT_TRUE(InkAt(img, 60 + 40 * t, 10)) << "rectangle's bottom at " << t;
    EXPECT_TRUE(InkAt(img, 100, 10 + 25 * t)) << "rectangle's right side at " << t;
  }
  for (double a : {0.3, 1.9, 3.5, 5.1})
    EXPECT_TRUE(InkAt(img, 30 + 12.5 * std::cos(a), 50 + 12.5 * std::sin(a)))
        << "circle at angle " << a;
  EXPECT_FALSE(InkAt(img, 30, 50)) << "the circle's centre is empty";
  EXPECT_FALSE(InkAt(img, 80, 22)) << "inside the rectangle";
}

TEST_P(KeyInTest, ARefusedEntryEmptiesTheFieldAndEscCancels) {
  if (!real_input::Available()) GTEST_SKIP() << "no XTEST on this display";
  ASSERT_TRUE(Start({}));
  ShowWorld();
  FocusView();
  RealKey('c');
  ASSERT_TRUE(Until([&] { return Running(); }));
  QWidget* field = Field();
  ASSERT_NE(field, nullptr);
  RealType("12,a\n");
  Until([&] { return StatusLine().find(L"Not understood") != std::wstring::npos; });
  EXPECT_EQ(FieldText(), L"") << "the field empties for the next try";
  EXPECT_NE(StatusLine().find(L"Not understood: \"12,a\""), std::wstring::npos)
      << CString(StatusLine().c_str()).ToUtf8();
  EXPECT_TRUE(field->hasFocus());
  EXPECT_EQ(gGetDBase()->GetCount(), 0);
  // "@" with nothing to start from: refused the same way; the status line keeps the reason.
  RealType("@10,10\n");
  Until([&] { return StatusLine().find(L"no point given yet") != std::wstring::npos; });
  EXPECT_EQ(FieldText(), L"");
  EXPECT_TRUE(field->hasFocus());
  // What is typed next stands alone and goes through.
  RealType("12,8\n");
  auto* circle = dynamic_cast<CPointsDrawCmd*>(Hub()->GetCurCmd());
  ASSERT_NE(circle, nullptr);
  ASSERT_TRUE(Until([&] { return circle->Pending().size() == 1; }))
      << CString(FieldText().c_str()).ToUtf8();
  EXPECT_EQ(circle->Pending()[0][0], 12);
  EXPECT_EQ(circle->Pending()[0][1], 8);
  EXPECT_EQ(FieldText(), L"");
  // A radius of 0 is no circle: refused with the reason, the command waits.
  RealType("0\n");
  Until([&] { return StatusLine().find(L"Not accepted") != std::wstring::npos; });
  EXPECT_EQ(FieldText(), L"");
  EXPECT_NE(StatusLine().find(L"the radius must be greater than 0"), std::wstring::npos);
  RealType("5");
  EXPECT_TRUE(Until([&] { return FieldText() == L"5"; }))
      << "a fresh value, not added to the refused one";
  // Esc drops the typed text and hands the keyboard back; the command stays.
  RealKey(XK_Escape);
  Until([&] { return FieldText().empty(); });
  EXPECT_EQ(FieldText(), L"");
  EXPECT_TRUE(peer->hasFocus());
  ASSERT_NE(Hub()->GetCurCmd(), nullptr);
  EXPECT_TRUE(field->isVisible());
  // Esc again, now in the view, ends the circle: nothing was added.
  RealKey(XK_Escape);
  EXPECT_TRUE(Until([&] { return !Running(); }));
  EXPECT_FALSE(field->isVisible());
  EXPECT_EQ(gGetDBase()->GetCount(), 0);
}

// Each Enter typed into the field hands over one value: typed point after point, a polyline
// takes them all and goes on, and Enter with nothing typed ends it.
TEST_P(KeyInTest, APolylineTypedPointByPointTakesEveryPoint) {
  if (!real_input::Available()) GTEST_SKIP() << "no XTEST on this display";
  ASSERT_TRUE(Start({}));
  ShowWorld();
  FocusView();
  frame->PostMessage(WM_COMMAND, ID_DRAW_POLYLINE, 0);
  Settle();
  ASSERT_TRUE(Until([&] { return Running(); }));
  auto* polyline = dynamic_cast<CPointsDrawCmd*>(Hub()->GetCurCmd());
  ASSERT_NE(polyline, nullptr);
  const char* const points[] = {"0,0\n", "40,0\n", "40,30\n", "10,30\n"};
  for (size_t i = 0; i < 4; ++i) {
    RealType(points[i]);
    EXPECT_TRUE(Until([&] { return polyline->Pending().size() == i + 1; })) << i;
    EXPECT_EQ(Count(), 0u) << i;
  }
  RealKey(XK_Return);
  ASSERT_TRUE(Until([&] { return Count() == 1; }));
  auto* pl = dynamic_cast<CGePolyline*>(Curve(0));
  ASSERT_NE(pl, nullptr);
  EXPECT_EQ(pl->GetCount(), 4);
  RealKey(XK_Escape);
}

TEST_P(KeyInTest, PasteTakesItsTypedBasePoint) {
  if (!real_input::Available()) GTEST_SKIP() << "no XTEST on this display";
  ASSERT_TRUE(Start({}));
  ShowWorld();
  const double a[2] = {0, 0}, b[2] = {20, 0};
  gGetDBase()->AddTail(dbGenLine(a, b));
  gGetSelector()->Add(gGetDBase()->GetEntityList().GetHead());
  ASSERT_TRUE(doc->Copy());
  gGetSelector()->RemoveAll(1);
  FocusView();
  frame->PostMessage(WM_COMMAND, ID_EDIT_PASTE, 0);
  Settle();
  ASSERT_NE(Hub()->GetCurCmd(), nullptr);
  EXPECT_TRUE(Field()->isVisible());
  EXPECT_NE(StatusLine().find(L"Please input base point:"), std::wstring::npos);
  // The copied line's centre (10, 0) lands on the typed point.
  RealType("70,40\n");
  ASSERT_TRUE(Until([&] { return Count() == 2; }));
  EXPECT_FALSE(Running());
  auto* pasted = dynamic_cast<CGeLine*>(LastCurve());
  ASSERT_NE(pasted, nullptr);
  EXPECT_EQ(pasted->m_ptStart[0], 60);
  EXPECT_EQ(pasted->m_ptStart[1], 40);
  EXPECT_EQ(pasted->m_ptEnd[0], 80);
  EXPECT_TRUE(InkAt(Screen(), 70, 40));
}

// What a drawing or editing command says while the key-in field is up reads whole to the left
// of the field at the frame's first size, each step's prompt and each refusal alike: a prompt
// running under the field hides how to go on.
TEST_P(KeyInTest, PromptsReadWholeBesideTheField) {
  if (!GetParam()) GTEST_SKIP() << "the status bar is the same beside either view";
  ASSERT_TRUE(Start({}));
  ShowWorld();
  QWidget* field = Field();
  CKXStatusBar* bar = frame->GetStatusBar();
  ASSERT_NE(field, nullptr);
  ASSERT_NE(bar, nullptr);
  QWidget* status = session->Backend().Peer(bar->GetSafeHwnd());
  ASSERT_NE(status, nullptr);
  const QFontMetrics metrics(status->font());
  struct Case {
    UINT id;
    bool selected;                      // works on a selection
    std::vector<const wchar_t*> typed;  // each value is typed after the prompt before it
  };
  // Some values are refused on purpose, for the reason shown: Enter with nothing typed, a corner
  // too large, a radius too small, texts that are no value (short and long), a circle of radius
  // 0, a point in 3D.
  const Case cases[] = {
      {ID_DRAW_LINE, false, {L"0,0", L"10,0"}},
      {ID_DRAW_POLYLINE, false, {L"0,0", L"10,0", L"10,10"}},
      {ID_DRAW_RECT, false, {L"0,0", L"10,10"}},
      {ID_DRAW_FILLET_RECT, false, {L"0,0", L"20,10", L"", L"50", L"2"}},
      {ID_DRAW_CHAMFER_RECT, false, {L"0,0", L"20,10", L"", L"50", L"2"}},
      {ID_DRAW_ARC_3P, false, {L"0,0", L"5,5", L"10,0"}},
      {ID_DRAW_ARC_SED, false, {L"0,0", L"10,0", L"0,5"}},
      {ID_DRAW_ARC_SER, false, {L"0,0", L"10,0", L"", L"1", L"8"}},
      {ID_DRAW_ARC_CSE, false, {L"0,0", L"5,0", L"0,5"}},
      {ID_DRAW_ARC_TANGENT, false, {}},
      {ID_DRAW_CIRCLE, false, {L"0,0", L"12,a", L"twelve and a half", L"0", L"5"}},
      {ID_XFORM_MOVE, true, {L"0,0", L"1,2,3", L"5,5"}},
      {ID_XFORM_ROTATE, true, {L"0,0", L"30"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    if (c.selected) gGetSelector()->Add(gGetDBase()->GetEntityList().GetTail());
    frame->PostMessage(WM_COMMAND, c.id, 0);
    Settle();
    ASSERT_TRUE(Running());
    for (size_t i = 0;; ++i) {
      // Move and rotate end with their last value.
      if (!Running()) break;
      ASSERT_TRUE(field->isVisible());
      const std::wstring said = StatusLine();
      // The pane's text starts 4 pixels in and keeps 4 pixels off the field.
      const int right = 4 + metrics.horizontalAdvance(QString::fromStdWString(said));
      EXPECT_LE(right, field->mapTo(status, QPoint(0, 0)).x() - 4)
          << CString(said.c_str()).ToUtf8();
      if (i == c.typed.size()) break;
      Hub()->KeyIn(c.typed[i]);
      Settle();
    }
    Hub()->CancelCurCmd();
    Settle();
    gGetSelector()->RemoveAll(1);
  }
}

INSTANTIATE_TEST_SUITE_P(View, KeyInTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "OpenGL" : "TwoD"; });

}  // namespace
}  // namespace screen_test
