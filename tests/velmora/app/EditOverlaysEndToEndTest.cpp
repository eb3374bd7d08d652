// What the editing commands show while the pointer moves, on a real display in the 2D view and in
// the view drawn through OpenGL: the drawing commands' bands, the selection frame, the moved or
// turned selection, the pasted entities under the pointer and the rectangle of an imported
// picture, each where the click will put it.
#include "OverlayOnScreen.h"

#include "db/DbAccess.h"
#include "db/DbImage.h"
#include "db/Selector.h"
#include "velmora/commands/CommandIds.h"
#include "velmora/ordvale/Ordvale.h"
#include "velmora/shell/ImportExportCmds.h"

namespace screen_test {
namespace {

using P = std::array<double, 2>;

class EditOverlaysOnScreenTest : public OverlayOnScreenTest {
 protected:
  void Prepare() override {
    rect = AddOutline({{0, 0}, {40, 0}, {40, 30}, {0, 30}});
    ShowBox(-60, -45, 100, 75);
    RealMove(At(20, 60));
  }
  using OverlayOnScreenTest::At;
  static QPoint At(const P& p) { return OverlayOnScreenTest::At(p[0], p[1]); }
  // Share of the sides of the world box a-b that changed between the pictures, the least of the four.
  static double BoxChanged(const QImage& before, const QImage& after, const P& a, const P& b) {
    const P c[4] = {a, {b[0], a[1]}, b, {a[0], b[1]}};
    double least = 1.0;
    for (int i = 0; i < 4; ++i) least = std::min(least, ChangedAlong(before, after, At(c[i]), At(c[(i + 1) % 4])));
    return least;
  }
  // The least and the most ink found along a side of the world box a-b.
  static std::pair<double, double> InkOnBox(const QImage& img, const P& a, const P& b) {
    const P c[4] = {a, {b[0], a[1]}, b, {a[0], b[1]}};
    double least = 1.0, most = 0.0;
    for (int i = 0; i < 4; ++i) {
      const double ink = InkAlong(img, At(c[i]), At(c[(i + 1) % 4]));
      least = std::min(least, ink), most = std::max(most, ink);
    }
    return {least, most};
  }
  static _tagBox2D Box(CDbEntity* e) {
    _tagBox2D b{};
    e->GetBox(&b);
    return b;
  }
  // Selects the rectangle with a click on its lower side.
  void SelectRect() {
    const _tagBox2D b = Box(rect);
    RealClick(At({(b.min[0] + b.max[0]) / 2, b.min[1]}) + QPoint(0, -1));
    ASSERT_EQ(gGetSelector()->GetCount(), 1);
  }

  CDbEntity* rect = nullptr;
};

// Each drawing command's band follows the pointer once the first points are down, and the last
// click adds the curve.
TEST_P(EditOverlaysOnScreenTest, DrawingCommandsShowTheirBands) {
  struct Case {
    const char* name;
    unsigned long key;  // the shortcut letter, or 0 to run `id`
    UINT id;
    std::vector<P> clicks;
    P cursor;
    std::vector<std::pair<P, P>> segments;  // the band lies along these
    std::vector<P> points;                  // and passes these
  };
  const double s = std::sqrt(0.5) * 10;
  const Case cases[] = {
      {"line", 'l', 0, {{-40, -30}}, {-10, -30}, {{{-40, -30}, {-10, -30}}}, {}},
      {"rectangle", 'r', 0, {{-40, -35}}, {-10, -10}, {{{-40, -35}, {-10, -35}}, {{-10, -35}, {-10, -10}},
                                                       {{-10, -10}, {-40, -10}}, {{-40, -10}, {-40, -35}}}, {}},
      {"circle", 'c', 0, {{70, -20}}, {80, -20}, {}, {{60, -20}, {70, -10}, {70, -30}}},
      {"arc", 'a', 0, {{50, 40}, {60, 50}}, {70, 40}, {}, {{60 - s, 40 + s}, {60 + s, 40 + s}}},
      {"polyline", 0, ID_DRAW_POLYLINE, {{-40, 50}, {-20, 60}}, {0, 50},
       {{{-40, 50}, {-20, 60}}, {{-20, 60}, {0, 50}}}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int count = gGetDBase()->GetCount();
    const QImage before = Screen();
    if (c.key)
      RealKey(c.key);
    else
      Command(c.id);
    ASSERT_NE(gGetOrdvale()->GetCurCmd(), nullptr);
    for (const P& p : c.clicks) RealClick(At(p));
    RealMove(At(c.cursor));
    const QImage banded = Screen();
    for (const auto& [a, b] : c.segments) EXPECT_GT(ChangedAlong(before, banded, At(a), At(b)), 0.85);
    for (const P& p : c.points) EXPECT_TRUE(ChangedNear(before, banded, At(p))) << p[0] << ", " << p[1];
    RealClick(At(c.cursor));
    if (!c.key) RealClick(At(c.cursor), nullptr, 3);  // the polyline ends with a right click
    EXPECT_EQ(gGetDBase()->GetCount(), count + 1);
    RealKey(XK_Escape);
    EXPECT_EQ(gGetOrdvale()->GetCurCmd(), nullptr);
  }
}

// The selection tool's frame shows while dragging and selects what lies wholly inside.
TEST_P(EditOverlaysOnScreenTest, SelectionFrameShowsWhileDragging) {
  const P a{-20, -20}, b{50, 40};
  const QImage before = Screen();
  RealMove(At(a));
  RealButton(1, true);
  RealMove(At({10, 10}));
  RealMove(At(b));
  EXPECT_GT(BoxChanged(before, Screen(), a, b), 0.85);
  RealButton(1, false);
  ASSERT_EQ(gGetSelector()->GetCount(), 1);
  EXPECT_EQ(gGetSelector()->GetList().GetHead(), rect);
  EXPECT_LT(ChangedAlong(before, Screen(), At({-20, -20}), At({50, -20})), 0.1) << "the frame is gone";
}

// Move and rotate show the selection where the next click puts it: moved by base point to
// pointer, turned about the base point towards the pointer (here a quarter turn about the
// rectangle's middle).
TEST_P(EditOverlaysOnScreenTest, MovedAndTurnedSelectionFollowsThePointer) {
  for (const UINT id : {ID_XFORM_MOVE, ID_XFORM_ROTATE}) {
    SCOPED_TRACE(id);
    SelectRect();
    const _tagBox2D was = Box(rect);
    const P base{(was.min[0] + was.max[0]) / 2, (was.min[1] + was.max[1]) / 2};
    const double w = was.max[0] - was.min[0], h = was.max[1] - was.min[1];
    const bool move = id == ID_XFORM_MOVE;
    const P to = move ? P{base[0] + 30, base[1] - 35} : P{base[0], base[1] + 40};
    const _tagBox2D expected = move ? _tagBox2D{{to[0] - w / 2, to[1] - h / 2}, {to[0] + w / 2, to[1] + h / 2}}
                                    : _tagBox2D{{base[0] - h / 2, base[1] - w / 2}, {base[0] + h / 2, base[1] + w / 2}};
    const QImage before = Screen();
    Command(id);
    RealClick(At(base));
    RealMove(At(to));
    EXPECT_GT(BoxChanged(before, Screen(), {expected.min[0], expected.min[1]}, {expected.max[0], expected.max[1]}), 0.85);
    RealClick(At(to));
    EXPECT_EQ(gGetOrdvale()->GetCurCmd(), nullptr);
    ASSERT_EQ(gGetDBase()->GetCount(), 1);
    rect = gGetDBase()->GetEntityList().GetHead();
    const _tagBox2D got = Box(rect);
    for (int i = 0; i < 2; ++i) {
      EXPECT_NEAR(got.min[i], expected.min[i], 0.5);
      EXPECT_NEAR(got.max[i], expected.max[i], 0.5);
    }
    RealKey(XK_Escape);
  }
}

// Ctrl+C, Ctrl+V: the copies follow the pointer by the middle they were copied around, also
// after the view was drawn anew under them, and a click lands them there.
TEST_P(EditOverlaysOnScreenTest, PastedEntitiesFollowThePointer) {
  SelectRect();
  RealChord(XK_Control_L, 'c');
  RealKey(XK_Escape);
  const QImage before = Screen();
  RealChord(XK_Control_L, 'v');
  ASSERT_NE(gGetOrdvale()->GetCurCmd(), nullptr) << "paste runs";
  RealMove(At({-30, -20}));
  EXPECT_GT(BoxChanged(before, Screen(), {-50, -35}, {-10, -5}), 0.85);
  // PageDown draws the view anew under the copies; moved on, they leave nothing behind.
  RealKey(XK_Next);
  RealMove(At({70, -20}));
  const QImage moved = Screen();
  EXPECT_GT(InkOnBox(moved, {50, -35}, {90, -5}).first, 0.85) << "the copies at the pointer";
  EXPECT_LT(InkOnBox(moved, {-50, -35}, {-10, -5}).second, 0.1) << "nothing where they were";
  RealClick(At({-30, -20}));
  EXPECT_EQ(gGetOrdvale()->GetCurCmd(), nullptr);
  ASSERT_EQ(gGetDBase()->GetCount(), 2);
  const _tagBox2D got = Box(gGetDBase()->GetEntityList().GetTail());
  EXPECT_NEAR(got.min[0], -50, 0.5);
  EXPECT_NEAR(got.max[1], -5, 0.5);
}

// An imported picture's rectangle follows the pointer by its lower left corner, also after the
// view was drawn anew under it, and the click places the picture there.
TEST_P(EditOverlaysOnScreenTest, ImportedPictureIsPlacedByItsRectangle) {
  const std::filesystem::path png = m_dir / "part.png";
  QImage picture(40, 20, QImage::Format_RGB32);
  picture.fill(Qt::gray);
  ASSERT_TRUE(picture.save(QString::fromStdString(png.string())));
  ASSERT_TRUE(Import(png));
  auto* import = dynamic_cast<CImportCmd*>(gGetOrdvale()->GetCurCmd());
  ASSERT_NE(import, nullptr);
  ASSERT_EQ(import->GetPendingCount(), 1);
  const _tagBox2D box = import->GetPendingBox();
  const double w = box.max[0] - box.min[0], h = box.max[1] - box.min[1];
  ASSERT_GT(w, 0);
  const QImage before = Screen();
  RealMove(At({-50, -40}));
  RealMove(At({-45, -35}));
  EXPECT_GT(BoxChanged(before, Screen(), {-45, -35}, {-45 + w, -35 + h}), 0.85);
  // PageDown draws the view anew under the rectangle; moved on, it leaves nothing behind.
  RealKey(XK_Next);
  RealMove(At({50, -35}));
  const QImage moved = Screen();
  EXPECT_GT(InkOnBox(moved, {50, -35}, {50 + w, -35 + h}).first, 0.85) << "at the pointer";
  EXPECT_LT(InkOnBox(moved, {-45, -35}, {-45 + w, -35 + h}).second, 0.1) << "nothing where it was";
  RealClick(At({-45, -35}));
  EXPECT_EQ(gGetOrdvale()->GetCurCmd(), nullptr);
  ASSERT_EQ(gGetDBase()->GetCount(), 2);
  CDbEntity* placed = gGetDBase()->GetEntityList().GetTail();
  EXPECT_EQ(placed->GetType(), DB_ENT_IMAGE);
  const _tagBox2D got = Box(placed);
  EXPECT_NEAR(got.min[0], -45, 0.5);
  EXPECT_NEAR(got.min[1], -35, 0.5);
}

INSTANTIATE_TEST_SUITE_P(View, EditOverlaysOnScreenTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "OpenGL" : "TwoD"; });

}  // namespace
}  // namespace screen_test
