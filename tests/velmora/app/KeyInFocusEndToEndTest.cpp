// The first keys typed after a command starts reach its key-in field wherever the keyboard was:
// after a click on the Line button of the panel toolbar, or on the layer strip, "0,0" and Enter
// give the line its start without a click into the field. "@dx,dy" and "@distance<angle" go on
// from the last point; a radius of 0 is refused with the reason.
#include "KeyInOnScreen.h"

#include "db/DBase.h"
#include "db/DbCurve.h"
#include "geometry/shapes2d/GeCircle.h"
#include "geometry/shapes2d/GeLine.h"
#include "platform/panlet/KxToolBar.h"
#include "platform/vurode/ViewState.h"
#include "velmora/commandlib/DrawCmds.h"
#include "velmora/commands/CommandIds.h"
#include "velmora/ordvale/Ordvale.h"
#include "velmora/shell/KxTabWnd.h"

#include <string>

namespace screen_test {
namespace {

using KeyInFocusTest = KeyInOnScreenTest;

TEST_P(KeyInFocusTest, KeysAfterAToolbarClickReachTheFieldAndAtEntryGoesOnFromTheLastPoint) {
  if (!real_input::Available()) GTEST_SKIP() << "no XTEST on this display";
  ASSERT_TRUE(Start({}));
  ShowWorld();
  ClickToolButton(ID_DRAW_LINE);
  ASSERT_TRUE(Until([&] { return Hub()->GetCurCmd() == Hub()->GetCmd(ID_DRAW_LINE); }));
  // Onto the view without a click, then typed.
  RealMove(QPoint(peer->width() / 2, peer->height() / 2));
  RealType("0,0\n");
  auto* line = dynamic_cast<CPointsDrawCmd*>(Hub()->GetCurCmd());
  ASSERT_NE(line, nullptr);
  ASSERT_TRUE(Until([&] { return line->Pending().size() == 1; })) << CString(StatusLine().c_str()).ToUtf8();
  EXPECT_EQ(line->Pending()[0][0], 0);
  EXPECT_EQ(line->Pending()[0][1], 0);
  EXPECT_EQ(FieldText(), L"");
  // 50 to the right of it; then the next line starts 30 straight up from there and runs 20 to
  // the left.
  RealType("@50,0\n");
  ASSERT_TRUE(Until([&] { return Count() == 1; }));
  RealType("@30<90\n@20<180\n");
  ASSERT_TRUE(Until([&] { return Count() == 2; }));
  auto* first = dynamic_cast<CGeLine*>(Curve(0));
  auto* second = dynamic_cast<CGeLine*>(Curve(1));
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(first->m_ptStart[0], 0);
  EXPECT_EQ(first->m_ptEnd[0], 50);
  EXPECT_EQ(first->m_ptEnd[1], 0);
  EXPECT_EQ(second->m_ptStart[0], 50);
  EXPECT_EQ(second->m_ptStart[1], 30);
  EXPECT_EQ(second->m_ptEnd[0], 30);
  EXPECT_EQ(second->m_ptEnd[1], 30);
  RealKey(XK_Escape);
  EXPECT_TRUE(Until([&] { return Hub()->GetCurCmd() == nullptr; }));
}

TEST_P(KeyInFocusTest, KeysAfterAClickOnTheLayerStripReachTheFieldAndAZeroRadiusSaysWhy) {
  if (!real_input::Available()) GTEST_SKIP() << "no XTEST on this display";
  ASSERT_TRUE(Start({}));
  ShowWorld();
  RealClick(QPoint(peer->width() - 60, 30));
  RealKey('c');
  ASSERT_TRUE(Until([&] { return Hub()->GetCurCmd() == Hub()->GetCmd(ID_DRAW_CIRCLE); }));
  CKxWndTab* strip = frame->GetKxTabWnd()->GetTabStrip();
  ASSERT_NE(strip, nullptr);
  QWidget* w = PeerOf(strip);
  ASSERT_NE(w, nullptr);
  RealClick(QPoint(w->width() - 8, w->height() / 2), w);
  ASSERT_TRUE(Until([&] { return w->hasFocus(); }));
  RealType("20,10\n");
  ASSERT_TRUE(Until([&] { return StatusLine().find(L"radius") != std::wstring::npos; }));
  RealType("0\n");
  ASSERT_TRUE(Until([&] { return StatusLine().find(L"Not accepted") != std::wstring::npos; }));
  EXPECT_NE(StatusLine().find(L"the radius must be greater than 0"), std::wstring::npos)
      << CString(StatusLine().c_str()).ToUtf8();
  EXPECT_EQ(FieldText(), L"") << "the field empties for the next try";
  RealType("7.5\n");
  ASSERT_TRUE(Until([&] { return Count() == 1; }));
  auto* circle = dynamic_cast<CGeCircle*>(Curve(0));
  ASSERT_NE(circle, nullptr);
  EXPECT_EQ(circle->m_ptCenter[0], 20);
  EXPECT_EQ(circle->m_ptCenter[1], 10);
  EXPECT_EQ(circle->m_dRadius, 7.5);
  RealKey(XK_Escape);
  EXPECT_TRUE(Until([&] { return Hub()->GetCurCmd() == nullptr; }));
}

INSTANTIATE_TEST_SUITE_P(View, KeyInFocusTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "OpenGL" : "TwoD"; });

}  // namespace
}  // namespace screen_test
