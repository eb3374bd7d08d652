// The measuring commands on a real display, driven by the real pointer and keys, in the 2D view
// and in the view drawn through OpenGL: the entity under the pointer lights up, a click puts the
// reading on the status line, and the distance and angle bands follow the pointer.
#include "OverlayOnScreen.h"

#include "velmora/commands/CommandIds.h"
#include "velmora/commands/MeasureCommands.h"
#include "velmora/ordvale/Ordvale.h"

#include <cwchar>
#include <numbers>

namespace screen_test {
namespace {

class MeasureOnScreenTest : public OverlayOnScreenTest {
 protected:
  void Prepare() override {
    // A 40 x 30 rectangle and, apart from it, an open polyline.
    rect = AddOutline({{0, 0}, {40, 0}, {40, 30}, {0, 30}});
    auto* open = new CGePolyline;
    const double pts[3][2] = {{60, 0}, {80, 0}, {80, 30}};
    open->Create(3, pts);
    open->CalcBox2d();
    Add(new CDbCurve(open));
    ShowBox(-10, -10, 90, 40);
    RealMove(At(20, 45));
  }
  static constexpr QRgb kHighlight = 0xFF0000;  // the highlight colour on the screen

  CDbEntity* rect = nullptr;
};

// The number that follows `label` in a text, or NaN.
double After(const std::wstring& text, const wchar_t* label) {
  const size_t at = text.find(label);
  return at == std::wstring::npos ? std::nan("") : std::wcstod(text.c_str() + at + std::wcslen(label), nullptr);
}

// Alt+3, Alt+4 and Alt+5 pick the rectangle under the pointer, show it highlighted and put its
// perimeter, area and inscribed radius on the status line; away from it the light goes out,
// and Esc ends the command with nothing left lit.
TEST_P(MeasureOnScreenTest, PickedOutlineLightsUpAndIsMeasuredOnTheStatusLine) {
  struct Case {
    unsigned long key;
    const wchar_t* label;
    double value;
  };
  const Case cases[] = {{'3', L"Perimeter:", 140.0}, {'4', L"Area:", 1200.0}, {'5', L"circle : ", 15.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "Alt+" << char(c.key));
    RealChord(XK_Alt_L, c.key);
    ASSERT_NE(gGetOrdvale()->GetCurCmd(), nullptr);
    EXPECT_EQ(Count(Screen(), kHighlight), 0);
    // On the left side, then off everything.
    RealMove(At(0, 15) + QPoint(1, 0));
    const QImage lit = Screen();
    EXPECT_GT(InkAlong(lit, At(0, 2), At(0, 28)), 0.9);
    EXPECT_GT(Along(lit, At(0, 2), At(0, 28), [&](int x, int y) { return (lit.pixel(x, y) & 0xFFFFFF) == kHighlight; }),
              0.9)
        << "the side under the pointer lights up";
    EXPECT_GT(Along(lit, At(2, 30), At(38, 30), [&](int x, int y) { return (lit.pixel(x, y) & 0xFFFFFF) == kHighlight; }),
              0.9)
        << "the whole outline lights up";
    RealClick(At(0, 15) + QPoint(1, 0));
    const std::wstring shown = StatusLine();
    EXPECT_NEAR(After(shown, c.label), c.value, 0.02) << std::string(shown.begin(), shown.end());
    RealMove(At(20, -8));
    EXPECT_EQ(Count(Screen(), kHighlight), 0) << "a move over nothing puts the light out";
    RealMove(At(40, 15));
    EXPECT_GT(Count(Screen(), kHighlight), 50);
    RealKey(XK_Escape);
    EXPECT_EQ(gGetOrdvale()->GetCurCmd(), nullptr);
    EXPECT_EQ(Count(Screen(), kHighlight), 0);
  }
}

// The pointer resting on the rectangle as the command starts (no move reaches the command
// before the click): the first click measures what lies under the pointer.
TEST_P(MeasureOnScreenTest, AFirstClickWithoutAMoveMeasuresWhatIsUnderThePointer) {
  struct Case {
    unsigned long key;
    const wchar_t* label;
    double value;
    QPoint on;  // a side of the rectangle (each case another, so no two clicks make a double click)
  };
  const Case cases[] = {{'3', L"Perimeter:", 140.0, At(0, 15) + QPoint(1, 0)},
                        {'4', L"Area:", 1200.0, At(40, 15) + QPoint(-1, 0)},
                        {'5', L"circle : ", 15.0, At(20, 0) + QPoint(0, -1)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "Alt+" << char(c.key));
    RealMove(c.on);
    RealChord(XK_Alt_L, c.key);
    ASSERT_NE(gGetOrdvale()->GetCurCmd(), nullptr);
    RealButton(1, true);
    RealButton(1, false);
    const std::wstring shown = StatusLine();
    EXPECT_NEAR(After(shown, c.label), c.value, 0.02) << std::string(shown.begin(), shown.end());
    RealKey(XK_Escape);
  }
}

// An open outline has no area; its radius is refused with the message box, and the command
// stays for another pick.
TEST_P(MeasureOnScreenTest, OpenOutlineHasNoAreaOrRadius) {
  RealChord(XK_Alt_L, '4');
  RealClick(At(70, 0) + QPoint(0, -1));
  EXPECT_EQ(StatusLine(), std::wstring(L"Please select closed curves!"));
  RealKey(XK_Escape);
  RealChord(XK_Alt_L, '5');
  RealClick(At(70, 0) + QPoint(0, -1));
  EXPECT_NE(gGetOrdvale()->GetCurCmd(), nullptr);
  RealKey(XK_Escape);
}

// Alt+1: after the first click a line follows the pointer and the tip reads its length; Alt+2:
// both legs and the arc between them follow, and the tip reads the angle.
TEST_P(MeasureOnScreenTest, DistanceAndAngleBandsFollowThePointer) {
  RealChord(XK_Alt_L, '1');
  auto* dist = dynamic_cast<CMeaDistCmd*>(gGetOrdvale()->GetCurCmd());
  ASSERT_NE(dist, nullptr);
  const QPoint a = At(10, 35), b = At(70, 20);
  const QImage before = Screen();
  RealClick(a);
  RealMove(b);
  const QImage banded = Screen();
  EXPECT_GT(ChangedAlong(before, banded, a, b), 0.9) << "the band shows";
  const double expected = std::hypot(dist->GetEnd().x - dist->GetStart().x, dist->GetEnd().y - dist->GetStart().y);
  EXPECT_NEAR(After(dist->Tip().GetTipText().GetString(), L"Distance: "), expected, 1e-3);
  EXPECT_TRUE(dist->Tip().IsShown());
  // The band follows: its old place is clear again.
  const QPoint c = At(70, 35);
  RealMove(c);
  const QImage moved = Screen();
  EXPECT_LT(ChangedAlong(before, moved, a + (b - a) / 2, b), 0.2);
  EXPECT_GT(ChangedAlong(before, moved, a, c), 0.9);
  RealClick(c);
  EXPECT_GT(ChangedAlong(before, Screen(), a, c), 0.9) << "the measured line stays";
  RealKey(XK_Escape);
  EXPECT_LT(ChangedAlong(before, Screen(), a, c), 0.1) << "and goes with the command";

  RealChord(XK_Alt_L, '2');
  auto* ang = dynamic_cast<CMeaAngCmd*>(gGetOrdvale()->GetCurCmd());
  ASSERT_NE(ang, nullptr);
  const QPoint v = At(50, 5), p1 = At(80, 5), p2 = At(50, 35);
  const QImage plain = Screen();
  RealClick(v);
  RealClick(p1);
  RealMove(p2);
  const QImage shown = Screen();
  EXPECT_GT(ChangedAlong(plain, shown, v, p1), 0.9) << "first leg";
  EXPECT_GT(ChangedAlong(plain, shown, v, p2), 0.9) << "second leg";
  // The arc's middle, at the first leg's length from the vertex.
  const double r = 30.0, mid = std::numbers::pi / 4;
  const QPoint arc = At(50 + r * std::cos(mid), 5 + r * std::sin(mid));
  EXPECT_TRUE(ChangedNear(plain, shown, arc)) << "the arc";
  EXPECT_NE(ang->GetArc(), nullptr);
  EXPECT_NEAR(After(ang->Tip().GetTipText().GetString(), L"Angle:"), 90.0, 0.5);
  RealKey(XK_Escape);
}

// A circle of radius 25 reads its area and its inscribed radius right to the three decimals
// shown: pi x 625 = 1963.495, and 25.000.
TEST_P(MeasureOnScreenTest, CircleReadsRightToTheDigitsShown) {
  AddCircle(150, 0, 25);
  ShowBox(-10, -30, 180, 30);
  const QPoint onCircle = At(125, 0) + QPoint(1, 0);
  RealChord(XK_Alt_L, '4');
  RealMove(onCircle);
  RealClick(onCircle);
  EXPECT_EQ(StatusLine(), std::wstring(L"Area:1963.495mm*mm"));
  RealKey(XK_Escape);
  RealChord(XK_Alt_L, '5');
  // The pick follows the pointer's moves: off the circle and back onto it.
  RealMove(At(150, 0));
  RealMove(onCircle);
  RealClick(onCircle);
  const std::wstring shown = StatusLine();
  EXPECT_NE(shown.find(L"circle : 25.000"), std::wstring::npos) << std::string(shown.begin(), shown.end());
  RealKey(XK_Escape);
}

// A distance measured along a side of the rectangle marks it without wiping the side out: the
// side stays drawn while the measured line shows, after Redraw too, and after Esc.
TEST_P(MeasureOnScreenTest, MeasuredLineLeavesTheDrawingUnderIt) {
  const QPoint a = At(0, 0), b = At(40, 0);
  const QImage before = Screen();
  ASSERT_GT(InkAlong(before, a, b), 0.9);
  RealChord(XK_Alt_L, '1');
  RealClick(a);
  RealClick(b);
  const QImage measured = Screen();
  EXPECT_GT(ChangedAlong(before, measured, a, b), 0.5) << "the measured line shows";
  EXPECT_GT(InkAlong(measured, a, b), 0.9) << "and the side under it too";
  Command(ID_VIEW_REDRAW);
  EXPECT_GT(InkAlong(Screen(), a, b), 0.9) << "after Redraw";
  RealKey(XK_Escape);
  EXPECT_GT(InkAlong(Screen(), a, b), 0.9) << "after Esc";
}

INSTANTIATE_TEST_SUITE_P(View, MeasureOnScreenTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "OpenGL" : "TwoD"; });

}  // namespace
}  // namespace screen_test
