// Text from an input method, on a real display: the view takes input methods, and the text one
// commits there does what the same text typed does (a command's letter starts it, a point goes
// into the key-in field and Enter hands it over). The display has no input method of its own:
// the committed text is sent to the focus object as the toolkit's input-method bridges send it.
#include "KeyInOnScreen.h"

#include "db/DBase.h"
#include "geometry/shapes2d/GeLine.h"
#include "velmora/commands/CommandIds.h"

#include <QInputMethodEvent>
#include <QInputMethodQueryEvent>

namespace screen_test {
namespace {

class InputMethodTest : public KeyInOnScreenTest {
 protected:
  // What an input method hands over when the user confirms its text.
  void Commit(const QString& text) {
    QObject* to = QGuiApplication::focusObject();
    ASSERT_NE(to, nullptr);
    QInputMethodEvent commit;
    commit.setCommitString(text);
    QCoreApplication::sendEvent(to, &commit);
    Settle();
  }
  // Whether the focus object takes input methods (what the bridges ask before they send any).
  static bool TakesInputMethods() {
    QObject* to = QGuiApplication::focusObject();
    if (!to) return false;
    QInputMethodQueryEvent query(Qt::ImEnabled);
    QCoreApplication::sendEvent(to, &query);
    return query.value(Qt::ImEnabled).toBool();
  }
};

TEST_P(InputMethodTest, CommittedTextActsAsTypedTextInTheView) {
  if (!real_input::Available()) GTEST_SKIP() << "no XTEST on this display";
  ASSERT_TRUE(Start({}));
  ShowWorld();
  RealClick(QPoint(peer->width() - 60, 30));
  ASSERT_TRUE(Until([&] { return peer->hasFocus() && QGuiApplication::focusObject() == peer; }));
  EXPECT_TRUE(TakesInputMethods()) << "the view takes input methods";

  // The line's letter starts it; its start point goes into the key-in field.
  Commit(QStringLiteral("l"));
  ASSERT_TRUE(Until([&] { return Running(); }));
  Commit(QStringLiteral("10,20"));
  EXPECT_TRUE(Until([&] { return FieldText() == L"10,20"; }));
  RealKey(XK_Return);
  ASSERT_TRUE(Until([&] { return FieldText().empty(); }));
  // The end point, committed where the keyboard is now.
  Commit(QStringLiteral("40 60"));
  EXPECT_TRUE(Until([&] { return FieldText() == L"40 60"; }));
  RealKey(XK_Return);
  ASSERT_TRUE(Until([&] { return Count() == 1; }));
  auto* line = dynamic_cast<CGeLine*>(LastCurve());
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->m_ptStart[0], 10);
  EXPECT_EQ(line->m_ptStart[1], 20);
  EXPECT_EQ(line->m_ptEnd[0], 40);
  EXPECT_EQ(line->m_ptEnd[1], 60);
  RealKey(XK_Escape);
  EXPECT_TRUE(Until([&] { return !Running(); }));
}

INSTANTIATE_TEST_SUITE_P(View, InputMethodTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "OpenGL" : "TwoD"; });

}  // namespace
}  // namespace screen_test
