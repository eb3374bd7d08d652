// The arc and rectangle variants the menus run: each builds the shape its name says from the
// clicks and the typed value, checked on the curve that lands in the drawing; a value that
// gives no shape is refused with a word of why and can be typed again.
#include "CommandHubFixture.h"

#include "geometry/shapes2d/GeArc.h"
#include "geometry/shapes2d/GeCombCurve.h"
#include "geometry/shapes2d/GeLine.h"
#include "geometry/shapes2d/GePolyline.h"
#include "velmora/commandlib/ShapeVariantCmds.h"
#include "velmora/ordvale/Command.h"

#include <cmath>
#include <functional>
#include <numbers>
#include <optional>

namespace {

constexpr double kPi = std::numbers::pi;

CGeCurve* ShapeOf(CDbEntity* e) {
  auto* c = dynamic_cast<CDbCurve*>(e);
  return c ? c->GetCurve() : nullptr;
}

struct Figures {
  double length;
  double area;    // unsigned; 0: an open curve
  double box[4];  // min x, min y, max x, max y
};

void ExpectFigures(CGeCurve* c, const Figures& f) {
  ASSERT_NE(c, nullptr);
  EXPECT_NEAR(c->EvTotalArcLength(), f.length, 1e-6);
  if (f.area > 0) {
    EXPECT_TRUE(c->IsClosed(1e-9));
    EXPECT_NEAR(std::fabs(c->EvArea()), f.area, 1e-3 * f.area);
  }
  _tagBox2D box;
  c->CalcBox2d();
  c->GetBox2d(&box);
  // Boxes come from the drawn points: within the drawing tolerance of the exact ones.
  for (int k = 0; k < 2; ++k) {
    EXPECT_NEAR(box.min[k], f.box[k], 0.05);
    EXPECT_NEAR(box.max[k], f.box[k + 2], 0.05);
  }
}

void ExpectArc(CGeCurve* c, double cx, double cy, double r, double sweep) {
  auto* a = dynamic_cast<CGeArc*>(c);
  ASSERT_NE(a, nullptr);
  EXPECT_NEAR(a->m_ptCenter[0], cx, 1e-9);
  EXPECT_NEAR(a->m_ptCenter[1], cy, 1e-9);
  EXPECT_NEAR(a->m_dRadius, r, 1e-9);
  EXPECT_NEAR(a->m_dSweep, sweep, 1e-9);
}

struct VariantCase {
  const char* name;
  UINT menuId;  // the item as the menus run it: command and sub-command
  UINT cmdId;
  int sub;
  std::vector<std::array<double, 2>> clicks;
  std::optional<double> typed;
  std::function<void(CGeCurve*)> check;
};

}  // namespace

class ShapeVariantCmdsTest : public CommandHubTest {
 protected:
  // The command the item runs, started as the menu starts it, with the clicks and the typed
  // value; the curves the drawing holds afterwards.
  int Draw(const VariantCase& c) {
    kxClearAllManager();
    kxCreateAllManager();
    db.DeleteAllEntity();
    EXPECT_EQ(hub.RunAppCmd(c.cmdId, c.sub), 1);
    for (const auto& p : c.clicks) {
      Move(p[0] + 1, p[1] + 3);
      Click(p[0], p[1]);
    }
    if (c.typed) {
      EXPECT_EQ(hub.GetCurCmd()->OnKeyInDouble(*c.typed), 1);
    }
    return db.GetCount();
  }
};

TEST_F(ShapeVariantCmdsTest, EachVariantBuildsItsNamedShape) {
  const double s3 = std::sqrt(3.0);
  const VariantCase cases[] = {
      {"start, end and the direction leaving the start", 32788, 32786, 1, {{10, 0}, {-10, 0}, {10, 7}}, {},
       [](CGeCurve* c) { ExpectArc(c, 0, 0, 10, kPi); }},
      {"start, end and a typed radius: the smaller arc", 32789, 32786, 2, {{0, 0}, {20, 0}}, 20.0,
       [s3](CGeCurve* c) {
         ExpectArc(c, 10, 10 * s3, 20, kPi / 3);
         ExpectFigures(c, {20 * kPi / 3, 0, {0, 10 * s3 - 20, 20, 0}});
       }},
      {"start, end and a negative radius: the larger arc", 32789, 32786, 2, {{0, 0}, {20, 0}}, -20.0,
       [s3](CGeCurve* c) { ExpectArc(c, 10, -10 * s3, 20, 5 * kPi / 3); }},
      {"centre, start and end: the end gives the direction only", 32790, 32786, 3, {{0, 0}, {10, 0}, {0, 4}}, {},
       [](CGeCurve* c) {
         ExpectArc(c, 0, 0, 10, kPi / 2);
         double e[2];
         c->GetEndPoint(e);
         EXPECT_NEAR(e[0], 0, 1e-9);
         EXPECT_NEAR(e[1], 10, 1e-9);
       }},
      {"centre, start and end the long way round", 32790, 32786, 3, {{0, 0}, {0, 10}, {10, 0}}, {},
       [](CGeCurve* c) { ExpectArc(c, 0, 0, 10, 3 * kPi / 2); }},
      {"rounded corners", 32780, 32777, 1, {{0, 0}, {40, 20}}, 5.0,
       [](CGeCurve* c) {
         auto* comb = dynamic_cast<CGeCombCurve*>(c);
         ASSERT_NE(comb, nullptr);
         EXPECT_EQ(comb->GetSegmentCount(), 8);
         ExpectFigures(c, {120 - 40 + 10 * kPi, 800 - (4 - kPi) * 25, {0, 0, 40, 20}});
         double s[2];
         c->GetStartPoint(s);
         EXPECT_NEAR(s[0], 5, 1e-9) << "starts by the first corner";
         EXPECT_NEAR(s[1], 0, 1e-9);
       }},
      {"rounded corners of half the shorter side leave no line there", 32780, 32777, 1, {{40, 20}, {0, 0}}, 10.0,
       [](CGeCurve* c) {
         auto* comb = dynamic_cast<CGeCombCurve*>(c);
         ASSERT_NE(comb, nullptr);
         EXPECT_EQ(comb->GetSegmentCount(), 6);
         ExpectFigures(c, {120 - 80 + 20 * kPi, 800 - (4 - kPi) * 100, {0, 0, 40, 20}});
       }},
      {"cut corners", 32781, 32777, 2, {{0, 0}, {40, 20}}, 5.0,
       [](CGeCurve* c) {
         auto* pl = dynamic_cast<CGePolyline*>(c);
         ASSERT_NE(pl, nullptr);
         EXPECT_EQ(pl->GetCount(), 9);
         ExpectFigures(c, {120 - 40 + 4 * 5 * std::sqrt(2.0), 800 - 4 * 12.5, {0, 0, 40, 20}});
       }},
      {"the plain rectangle is still plain", 32777, 32777, 0, {{0, 0}, {40, 20}}, {},
       [](CGeCurve* c) {
         ASSERT_NE(dynamic_cast<CGePolyline*>(c), nullptr);
         ExpectFigures(c, {120, 800, {0, 0, 40, 20}});
       }},
  };
  for (const VariantCase& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(Draw(c), 1);
    c.check(ShapeOf(Entities()[0]));
    EXPECT_EQ(gGetActManager()->GetCount(), 1) << "one undoable action";
    EXPECT_EQ(hub.GetCurCmd(), hub.GetCmd(c.cmdId)) << "ready for the next one";
    Key(VK_ESCAPE);
    EXPECT_EQ(hub.GetCurCmd(), nullptr);
  }
}

// The tangent arc continues a curve already drawn from its nearer end, leaving it the way the
// curve runs; a click that finds no open curve starts nothing.
TEST_F(ShapeVariantCmdsTest, TangentArcContinuesTheNearerEndOfACurve) {
  const double a[2] = {0, 0}, b[2] = {10, 0};
  db.AddTail(new CDbCurve(new CGeLine(a, b)));
  ASSERT_EQ(hub.RunAppCmd(32786, 4), 1);
  Click(50, 50);
  EXPECT_EQ(db.GetCount(), 1);
  EXPECT_TRUE(hub.GetPrompt().Find(L"near the end") >= 0);
  Click(9, 0.2);
  Click(10, 20);
  ASSERT_EQ(db.GetCount(), 2);
  ExpectArc(ShapeOf(Entities()[1]), 10, 10, 10, kPi);
  // From the start of the line the arc leaves backwards, along -x.
  Click(1, -0.2);
  Click(0, 20);
  ASSERT_EQ(db.GetCount(), 3);
  ExpectArc(ShapeOf(Entities()[2]), 0, 10, 10, -kPi);
}

// Typed values that give no shape are refused with the limit in the shown unit; the command
// keeps its clicks and takes the next value. A typed length is in the shown unit.
TEST_F(ShapeVariantCmdsTest, ValuesThatGiveNoShapeAreRefusedAndTypedAgain) {
  struct Case {
    const char* name;
    UINT cmdId;
    int sub;
    double bad, good;
    const wchar_t* limit;
  } cases[] = {
      {"radius below half the chord", 32786, 2, 5.0, 10.0, L"10.000 mm"},
      {"fillet wider than half the shorter side", 32777, 1, 10.5, 10.0, L"10.000 mm"},
      {"chamfer of nothing", 32777, 2, 0.0, 3.0, L"10.000 mm"},
      {"negative chamfer", 32777, 2, -2.0, 3.0, L"10.000 mm"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    db.DeleteAllEntity();
    ASSERT_EQ(hub.RunAppCmd(c.cmdId, c.sub), 1);
    Click(0, 0);
    Click(20, c.cmdId == 32786 ? 0 : 30);
    EXPECT_TRUE(hub.GetPrompt().Find(L"Type") >= 0) << "asks for the value";
    Click(5, 5);  // a click while the value is asked for adds nothing
    // Enter with nothing typed says what is wanted.
    EXPECT_EQ(hub.GetCurCmd()->OnReturn(), 0);
    EXPECT_TRUE(hub.GetPrompt().Find(L"Nothing typed") >= 0) << CString(hub.GetPrompt()).ToUtf8();
    EXPECT_EQ(hub.GetCurCmd()->OnKeyInDouble(c.bad), 0);
    EXPECT_EQ(db.GetCount(), 0);
    EXPECT_TRUE(hub.GetPrompt().Find(c.limit) >= 0) << CString(hub.GetPrompt()).ToUtf8();
    EXPECT_EQ(hub.GetCurCmd()->OnKeyInDouble(c.good), 1);
    EXPECT_EQ(db.GetCount(), 1);
    EXPECT_EQ(hub.GetCurCmd()->OnKeyInDouble(c.good), 0) << "no value asked for now";
    Key(VK_ESCAPE);
  }
  // Inches: a radius of 1 is 25.4 mm.
  settings.SetUnit(CKXGlobal::kUnitInch);
  db.DeleteAllEntity();
  hub.RunAppCmd(32786, 2);
  Click(0, 0);
  Click(20, 0);
  hub.GetCurCmd()->OnKeyInDouble(1.0);
  ASSERT_EQ(db.GetCount(), 1);
  EXPECT_NEAR(dynamic_cast<CGeArc*>(ShapeOf(Entities()[0]))->m_dRadius, 25.4, 1e-9);
  settings.SetUnit(CKXGlobal::kUnitMM);
  // Esc while the value is asked for adds nothing.
  db.DeleteAllEntity();
  hub.RunAppCmd(32777, 1);
  Click(0, 0);
  Click(20, 30);
  Key(VK_ESCAPE);
  EXPECT_EQ(hub.GetCurCmd(), nullptr);
  EXPECT_EQ(db.GetCount(), 0);
}
