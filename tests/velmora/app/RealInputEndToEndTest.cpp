// The program driven through the X server as a user drives it: the real pointer and keyboard.
#include "ProgramOnScreen.h"

#include "db/DBase.h"
#include "db/DbAccess.h"

#include <QCursor>

namespace screen_test {
namespace {

using RealInputTest = ProgramOnScreenTest;

// The line tool started by its letter key and two clicks of the real pointer leaves one line, and
// the pointer rests where it was put.
TEST_P(RealInputTest, PointerAndKeysReachTheView) {
  if (!real_input::Available()) GTEST_SKIP() << "no XTEST on this display";
  ASSERT_TRUE(Start({}));
  const QPoint a(peer->width() / 4, peer->height() / 3), b(peer->width() / 2, peer->height() / 3);
  RealMove(a);
  EXPECT_EQ(QCursor::pos(), Global(a));
  EXPECT_TRUE(peer->underMouse());
  const int before = gGetDBase()->GetCount();
  RealKey('l');
  RealClick(a);
  RealClick(b);
  RealKey(XK_Escape);
  EXPECT_EQ(gGetDBase()->GetCount(), before + 1);
}

INSTANTIATE_TEST_SUITE_P(View, RealInputTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "OpenGL" : "TwoD"; });

}  // namespace
}  // namespace screen_test
