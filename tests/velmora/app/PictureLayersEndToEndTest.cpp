// A picture placed over curves drawn before it lies under them in the plan view, in the 2D view
// and in the view drawn through OpenGL: the curves stay in sight across the picture.
#include "OverlayOnScreen.h"

#include "db/DbImage.h"
#include "velmora/commands/CommandIds.h"
#include "velmora/ordvale/Ordvale.h"

namespace screen_test {
namespace {

class PictureLayersOnScreenTest : public OverlayOnScreenTest {
 protected:
  void Prepare() override {
    ShowBox(-60, -45, 100, 75);
    RealMove(At(80, 60));
  }
};

TEST_P(PictureLayersOnScreenTest, CurvesDrawnBeforeAPictureStayInSightOverIt) {
  // A line drawn with the pointer, then a light picture placed across it.
  Command(ID_DRAW_LINE);
  RealClick(At(-30, 10));
  RealClick(At(70, 10));
  RealKey(XK_Escape);
  ASSERT_EQ(gGetDBase()->GetCount(), 1);

  const QRgb light = qRgb(120, 200, 255);
  const std::filesystem::path png = m_dir / "plate.png";
  QImage picture(40, 20, QImage::Format_RGB32);
  picture.fill(light);
  ASSERT_TRUE(picture.save(QString::fromStdString(png.string())));
  ASSERT_TRUE(Import(png));
  RealClick(At(0, 0));
  ASSERT_EQ(gGetDBase()->GetCount(), 2);
  ASSERT_EQ(gGetDBase()->GetEntityList().GetTail()->GetType(), DB_ENT_IMAGE);
  RealMove(At(80, 60));

  const QImage shown = Screen();
  // The picture shows over most of its rectangle...
  auto near = [](QRgb a, QRgb b) {
    return std::abs(qRed(a) - qRed(b)) <= 8 && std::abs(qGreen(a) - qGreen(b)) <= 8 &&
           std::abs(qBlue(a) - qBlue(b)) <= 8;
  };
  const QRect plate = QRect(At(0, 20), At(40, 0)).normalized().adjusted(3, 3, -3, -3);
  int lit = 0;
  for (int y = plate.top(); y <= plate.bottom(); ++y)
    for (int x = plate.left(); x <= plate.right(); ++x) lit += near(shown.pixel(x, y), light);
  EXPECT_GT(lit, plate.width() * plate.height() * 3 / 4) << "the picture is drawn";
  // ...and the line crosses it in its own dark colour.
  const double crossing = Along(shown, At(3, 10), At(37, 10),
                                [&](int x, int y) { return qGray(shown.pixel(x, y)) < 100; });
  EXPECT_GT(crossing, 0.9) << "the line shows across the picture";
}

INSTANTIATE_TEST_SUITE_P(View, PictureLayersOnScreenTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "OpenGL" : "TwoD"; });

}  // namespace
}  // namespace screen_test
