// The scene kept as a picture: a frame that puts it back shows exactly what was drawn when it
// was kept, whatever the target held since; another camera, viewport or background, a scene
// forgotten or a new context keep nothing to put back.
#include "platform/vurode/OpenGLDC.h"
#include "support/GLContext.h"

#include <vector>

namespace {

class KeptSceneTest : public GLTest {
 protected:
  // A red and a blue square on white.
  void Scene() {
    dc().SetBkColor(RGB(255, 255, 255));
    dc().Ready();
    for (const auto& [x0, color] : {std::pair{-24.0, RGB(255, 0, 0)}, std::pair{8.0, RGB(0, 0, 255)}}) {
      dc().SetColor(color);
      glBegin(GL_QUADS);
      glVertex3d(x0, -8, 0);
      glVertex3d(x0 + 16, -8, 0);
      glVertex3d(x0 + 16, 8, 0);
      glVertex3d(x0, 8, 0);
      glEnd();
    }
    dc().Finish();
  }
};

TEST_F(KeptSceneTest, PutBackExactlyForTheSameCameraOnly) {
  SetPlanView(-32, 32, -32, 32);
  EXPECT_FALSE(dc().RestoreScene()) << "nothing kept yet";
  Scene();
  dc().KeepScene();
  ASSERT_TRUE(dc().IsSceneKept());
  const std::vector<unsigned char> kept = gl().ReadRGB();
  ASSERT_GT(gl().CountPixels(RGB(255, 0, 0)), 200);

  // A frame of something else, then the scene put back in a frame of its own.
  dc().SetBkColor(RGB(255, 255, 255));
  dc().Ready();
  dc().Finish();
  ASSERT_EQ(gl().CountPixels(RGB(255, 0, 0)), 0);
  dc().Ready();
  ASSERT_TRUE(dc().RestoreScene());
  // Drawn over it as a marker is: it stays on top.
  dc().SetColor(RGB(0, 160, 0));
  const double mark[2][3] = {{-30, 20, 0}, {30, 20, 0}};
  dc().DrawPolyline(mark, 2);
  dc().Finish();
  std::vector<unsigned char> now = gl().ReadRGB();
  int changed = 0;
  for (size_t i = 0; i < now.size(); i += 3) changed += now[i] != kept[i] || now[i + 1] != kept[i + 1] || now[i + 2] != kept[i + 2];
  EXPECT_EQ(changed, gl().CountPixels(RGB(0, 160, 0))) << "every pixel but the marker's as kept";
  EXPECT_GT(changed, 0);

  // Another camera, another background, a forgotten scene: nothing to put back.
  SetPlanView(-40, 40, -32, 32);
  dc().Ready();
  EXPECT_FALSE(dc().RestoreScene());
  SetPlanView(-32, 32, -32, 32);
  dc().SetBkColor(RGB(0, 0, 0));
  dc().Ready();
  EXPECT_FALSE(dc().RestoreScene());
  dc().SetBkColor(RGB(255, 255, 255));
  dc().Ready();
  EXPECT_TRUE(dc().RestoreScene());
  dc().ForgetScene();
  EXPECT_FALSE(dc().RestoreScene());
  // A context made afresh holds none.
  Scene();
  dc().KeepScene();
  ASSERT_TRUE(dc().InitGL());
  dc().Ready();
  EXPECT_FALSE(dc().RestoreScene());
}

}  // namespace
