// Circle and ellipse records (exact layout, round trips, damaged and hostile files), their
// snap candidates and node markers, and their place in the curve factory.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "geometry/shapes2d/GeCircle.h"
#include "geometry/shapes2d/GeEllipse.h"
#include "geometry/shapes2d/SnapAt.h"
#include "platform/afx/RecordingDC.h"
#include "platform/vurode/KXGlobal.h"
#include "platform/vurode/ViewState.h"
#include "support/ArchiveBytes.h"
#include "support/VurodeFixture.h"

namespace ge_circle_ellipse_archive_snap_test {

namespace {

using archive_bytes::Fields;
using archive_bytes::Stored;

// Returns a heap object read from the bytes; the caller owns it, which is why every use wraps it
// in a unique_ptr or deletes it at once.
CObject* Load(const std::vector<BYTE>& bytes) { return archive_bytes::LoadObject(bytes); }

// Reads 4 bytes at the offset as an int32 in host byte order; memcpy lets the offset be unaligned.
int32_t Int(const std::vector<BYTE>& b, size_t at) {
  int32_t v;
  std::memcpy(&v, b.data() + at, 4);
  return v;
}
// Reads 8 bytes at the offset as a double, the same way Int reads an int32.
double Dbl(const std::vector<BYTE>& b, size_t at) {
  double v;
  std::memcpy(&v, b.data() + at, 8);
  return v;
}
// Overwrites 8 bytes at the offset with a double; the hostile-size test uses it to plant values no
// constructor would accept.
void PutDbl(std::vector<BYTE>& b, size_t at, double v) { std::memcpy(b.data() + at, &v, 8); }

using CircleEllipseArchiveTest = VurodeTest;

// The circle's fields are a 4-byte flag, centre x, centre y, radius and a 4-byte direction, so the
// offsets are 0, 4, 12, 20 and 28, and the size is 4 + 24 + 4 = 32.
TEST_F(CircleEllipseArchiveTest, CircleRecordIsFlagCentreRadiusDirection) {
  const double c[2] = {1.25, -3.5};
  CGeCircle circle(c, 2.75, 0);
  const auto b = Fields(circle);
  ASSERT_EQ(b.size(), 4u + 3 * 8 + 4);
  EXPECT_EQ(Int(b, 0), 1);
  EXPECT_EQ(Dbl(b, 4), 1.25);
  EXPECT_EQ(Dbl(b, 12), -3.5);
  EXPECT_EQ(Dbl(b, 20), 2.75);
  EXPECT_EQ(Int(b, 28), 0);

  gSetCurveDicTol(0.001);  // loading rebuilds the buffer with the tolerance now in force
  std::unique_ptr<CObject> ob(Load(Stored(&circle)));
  auto* back = dynamic_cast<CGeCircle*>(ob.get());
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->m_ptCenter[1], -3.5);
  EXPECT_EQ(back->m_dRadius, 2.75);
  EXPECT_EQ(back->m_nDir, 0);
  EXPECT_EQ(back->m_nClosed, 1);
  // The loaded copy is expected to hold more buffer points than the original, so the 0.001
  // tolerance set above must be finer than the one the original was built with.
  EXPECT_GT(back->SWCount(), circle.SWCount());
}

// The ellipse's fields are a flag, two centre doubles, two semi-axes, a rotation and a direction,
// so the offsets are 0, 4, 12, 20, 28, 36 and 44, and the size is 4 + 40 + 4 = 48.
TEST_F(CircleEllipseArchiveTest, EllipseRecordIsFlagCentreAxesRotationDirection) {
  const double c[2] = {-2.0, 0.5};
  CGeEllipse ell(c, 4.0, 1.5, 0.625, 1);
  const auto b = Fields(ell);
  ASSERT_EQ(b.size(), 4u + 5 * 8 + 4);
  EXPECT_EQ(Int(b, 0), 1);
  EXPECT_EQ(Dbl(b, 4), -2.0);
  EXPECT_EQ(Dbl(b, 12), 0.5);
  EXPECT_EQ(Dbl(b, 20), 4.0);
  EXPECT_EQ(Dbl(b, 28), 1.5);
  EXPECT_EQ(Dbl(b, 36), 0.625);
  EXPECT_EQ(Int(b, 44), 1);

  std::unique_ptr<CObject> ob(Load(Stored(&ell)));
  auto* back = dynamic_cast<CGeEllipse*>(ob.get());
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->m_dB, 1.5);
  EXPECT_EQ(back->m_dRotation, 0.625);
  // The tolerance is unchanged here, so the rebuilt buffer must match the original point for
  // point.
  ASSERT_EQ(back->SWCount(), ell.SWCount());
  EXPECT_EQ(back->SWPoints()[3][0], ell.SWPoints()[3][0]);
}

TEST_F(CircleEllipseArchiveTest, DamagedRecordsFailWithTheArchiveException) {
  const double c[2] = {0.0, 0.0};
  CGeCircle circle(c, 1.0, 1);
  CGeEllipse ell(c, 2.0, 1.0, 0.0, 0);
  for (const CObject* ob : {static_cast<const CObject*>(&circle), static_cast<const CObject*>(&ell)}) {
    const auto full = Stored(ob);
    // A cut at 4 keeps only the first 4 bytes. A cut at size − 12 drops the last double and the
    // direction int. A cut at size − 1 loses one byte of the direction.
    for (size_t cut : {size_t{4}, full.size() - 12, full.size() - 1}) {
      std::vector<BYTE> part(full.begin(), full.begin() + static_cast<long>(cut));
      // Deleting the result keeps a load that wrongly succeeds from leaking, and streaming the cut
      // labels which truncation failed.
      EXPECT_THROW(delete Load(part), CArchiveException) << cut;
    }
  }
}

// Values no drawing makes (a vast or missing radius) still load in bounded time and memory.
TEST_F(CircleEllipseArchiveTest, HostileSizesLoadWithBoundedBuffers) {
  const double c[2] = {0.0, 0.0};
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // The last 12 bytes are the radius and the direction, so size − 12 is the radius. Both a vast
  // radius and a negative one must still load.
  for (double r : {1e300, -5.0}) {
    CGeCircle circle(c, 1.0, 1);
    auto bytes = Stored(&circle);
    PutDbl(bytes, bytes.size() - 12, r);
    std::unique_ptr<CObject> ob(Load(bytes));
    auto* back = dynamic_cast<CGeCircle*>(ob.get());
    ASSERT_NE(back, nullptr);
    // The loaded buffer is capped at 16385 points whatever radius was read.
    EXPECT_LE(back->SWCount(), 16385);
  }
  {
    CGeCircle circle(c, 1.0, 1);
    auto bytes = Stored(&circle);
    PutDbl(bytes, bytes.size() - 12, nan);
    EXPECT_THROW(delete Load(bytes), CArchiveException);  // no circle has a NaN radius
  }
  // For the ellipse, the last 28 bytes are A, B, rotation and direction, so size − 28 lands on A.
  for (double a : {1e300, 1e150}) {
    CGeEllipse ell(c, 2.0, 1.0, 0.0, 1);
    auto bytes = Stored(&ell);
    PutDbl(bytes, bytes.size() - 28, a);  // the first semi-axis
    std::unique_ptr<CObject> ob(Load(bytes));
    auto* back = dynamic_cast<CGeEllipse*>(ob.get());
    ASSERT_NE(back, nullptr);
    // The planted value is kept as read; only the buffer size is bounded.
    EXPECT_EQ(back->m_dA, a);
    EXPECT_LE(back->SWCount(), 16385);
    double t = 0.0;
    unsigned seg = 0;
    back->EvParam(1.0, t, seg);  // must come back, whatever it answers
  }
}

// The factory answers type codes with blank objects: no buffer points yet, and a direction of 1.
TEST_F(CircleEllipseArchiveTest, FactoryMakesEmptyCirclesAndEllipses) {
  std::unique_ptr<CGeCurve> circle(CreateCurve(GE_TYPE_CIRCLE));
  std::unique_ptr<CGeCurve> ell(CreateCurve(GE_TYPE_ELLIPSE));
  ASSERT_TRUE(circle && ell);
  EXPECT_EQ(circle->GetType(), GE_TYPE_CIRCLE);
  EXPECT_EQ(ell->GetType(), GE_TYPE_ELLIPSE);
  EXPECT_EQ(circle->SWCount(), 0);
  EXPECT_EQ(static_cast<CGeCircle*>(circle.get())->m_nDir, 1);
  const double c[2] = {0.0, 0.0};
  CGeCircle real(c, 2.0, 0);
  // The expected value is half of the 4π circumference of a radius-2 circle, matching the length
  // up to parameter 0.5.
  EXPECT_NEAR(geCurveLength(&real, 0.5, 1), 2.0 * std::numbers::pi, 1e-12);
}

// ---- snapping ----

struct Candidate {
  // One expected snap candidate: its label and its position in the curve's coordinates.
  std::string label;
  double x, y;
};

// Gives every snap test the same 400×400 view at scale 0.05 and a snap reach of 0.5, with the snap
// object wired to this view and this global state.
class CircleEllipseSnapTest : public VurodeTest {
 protected:
  void SetUp() override {
    VurodeTest::SetUp();
    m_view.SetViewRect(CRect(0, 0, 400, 400));
    m_view.SetScale(0.05);
    m_view.SetOrigin(0.0, 0.0);
    m_snap.m_pVurode = &m_view;
    m_snap.m_pKXGlobal = &m_kx;
    // The mask enables all seven candidate kinds; single tests narrow it to the kinds they check.
    m_snap.m_nMask = SNAP_END | SNAP_NEAR | SNAP_MID | SNAP_CENTER | SNAP_PERP | SNAP_TAN |
                     SNAP_QUAD;
    m_snap.m_dSnapDist = 0.5;
  }
  // Places the cursor at (x, y), in the same coordinates as the curves.
  void At(double x, double y) {
    m_snap.m_pos.x = x;
    m_snap.m_pos.y = y;
  }
  // Sets the reference point from which Tan and Perp candidates are measured.
  void Ref(double x, double y) {
    const double p[2] = {x, y};
    m_kx.SetSnapRefPoint(p);
  }
  // Compares count, order, labels and positions within 1e-6. Every candidate a bare curve yields
  // carries no entity.
  static void Expect(const CSnapResult& r, const std::vector<Candidate>& want) {
    ASSERT_EQ(r.GetSize(), static_cast<int>(want.size()));
    for (int i = 0; i < r.GetSize(); ++i) {
      std::string label;
      // Narrows each wide character to char, which is enough for the ASCII labels compared here.
      for (wchar_t ch : std::wstring(r.GetLabel(i).GetString())) label += static_cast<char>(ch);
      EXPECT_EQ(label, want[i].label) << i;
      EXPECT_NEAR(r.GetPos(i).x, want[i].x, 1e-6) << i;
      EXPECT_NEAR(r.GetPos(i).y, want[i].y, 1e-6) << i;
      EXPECT_EQ(r.GetEntity(i), nullptr);
    }
  }
  CVurode m_view;
  CKXGlobal m_kx;
  CSnapAt m_snap;
};

// For the radius-5 circle with the cursor at (5.1, 0.2), the rim and the right quadrant (5, 0) are
// within reach, but a closed circle has no end candidates.
TEST_F(CircleEllipseSnapTest, CircleOffersNearQuadTanPerpButNoEnds) {
  const double c[2] = {0.0, 0.0};
  CGeCircle circle(c, 5.0, 0);
  CSnapResult r;
  At(5.1, 0.2);
  EXPECT_EQ(circle.GetSnapPos(&m_snap, r), 1);
  // The nearest rim point is the cursor scaled by r / |cursor|, a radial projection from the
  // centre.
  const double nx = 5.0 * 5.1 / std::hypot(5.1, 0.2), ny = 5.0 * 0.2 / std::hypot(5.1, 0.2);
  Expect(r, {{"Near", nx, ny}, {"Quad", 5.0, 0.0}});

  // Tangent points of (10, 0) lie at (2.5, +-4.33); the foot of the reference is (5, 0).
  CSnapResult r2;
  Ref(10.0, 0.0);
  At(2.6, 4.2);
  EXPECT_EQ(circle.GetSnapPos(&m_snap, r2), 1);
  const double ty = 5.0 * std::sqrt(3.0) / 2.0;
  // The count is checked first so that a short result fails cleanly. The lower tangent point and
  // the foot (5, 0) lie beyond reach of the cursor.
  ASSERT_GE(r2.GetSize(), 2);
  Expect(r2, {{"Near", 5.0 * 2.6 / std::hypot(2.6, 4.2), 5.0 * 4.2 / std::hypot(2.6, 4.2)},
              {"Tan", 2.5, ty}});

  CSnapResult r3;
  // The cursor is 0.14 from the centre but about 4.86 from the rim, so only Center is offered.
  At(0.1, -0.1);
  EXPECT_EQ(circle.GetSnapPos(&m_snap, r3), 1);
  Expect(r3, {{"Center", 0.0, 0.0}});

  CSnapResult none;
  // Without the global state there is no candidate and the call returns 0.
  m_snap.m_pKXGlobal = nullptr;
  EXPECT_EQ(circle.GetSnapPos(&m_snap, none), 0);
}

TEST_F(CircleEllipseSnapTest, CircleQuadrantsWithinReachHideAlignedOnes) {
  const double c[2] = {0.0, 0.0};
  CGeCircle circle(c, 5.0, 1);
  m_snap.m_nMask = SNAP_QUAD;
  // With alignment on, a candidate out of reach is still offered when its x or its y alone is
  // within reach of the cursor.
  m_snap.m_bAlign = 1;
  CSnapResult r;
  At(0.2, 5.1);  // the top within reach; left and right quadrants are aligned in y only far off
  EXPECT_EQ(circle.GetSnapPos(&m_snap, r), 1);
  Expect(r, {{"Quad", 0.0, 5.0}});
  CSnapResult aligned;
  At(5.2, 3.0);  // none within reach: the right quadrant is aligned in x
  EXPECT_EQ(circle.GetSnapPos(&m_snap, aligned), 1);
  Expect(aligned, {{"Quad", 5.0, 0.0}});
}

TEST_F(CircleEllipseSnapTest, EllipseQuadrantsFollowTheRotation) {
  const double c[2] = {1.0, 1.0};
  // A rotation of π/2 puts the quadrants at (1, 5), (1, −3), (−1, 1) and (3, 1).
  CGeEllipse ell(c, 4.0, 2.0, std::numbers::pi / 2, 1);  // first axis points up
  m_snap.m_nMask = SNAP_QUAD | SNAP_CENTER;
  m_snap.m_bAlign = 1;
  CSnapResult r;
  At(1.1, 5.2);
  EXPECT_EQ(ell.GetSnapPos(&m_snap, r), 1);
  Expect(r, {{"Center", 1.0, 1.0}, {"Quad", 1.0, 5.0}});  // the centre is aligned, once
  m_snap.m_bAlign = 0;
  CSnapResult r2;
  // With alignment off, only the left quadrant (−1, 1), about 0.22 away, is within reach.
  At(-1.2, 1.1);
  EXPECT_EQ(ell.GetSnapPos(&m_snap, r2), 1);
  Expect(r2, {{"Quad", -1.0, 1.0}});
}

TEST_F(CircleEllipseSnapTest, EllipseTangentAndPerpendicularFromTheReference) {
  const double c[2] = {0.0, 0.0};
  CGeEllipse ell(c, 4.0, 2.0, 0.0, 0);
  m_snap.m_nMask = SNAP_TAN | SNAP_PERP;
  // From (0, 5) the tangents touch the ellipse where x^2/16 + y^2/4 = 1 and y = 4/5.
  Ref(0.0, 5.0);
  // Substituting y = 0.8 gives x = 4·√0.84 ≈ 3.666. Only this right-hand tangent point is near the
  // cursor.
  const double tx = 4.0 * std::sqrt(1.0 - 0.16);
  CSnapResult r;
  At(tx + 0.1, 0.9);
  EXPECT_EQ(ell.GetSnapPos(&m_snap, r), 1);
  Expect(r, {{"Tan", tx, 0.8}});
  CSnapResult r2;
  At(0.1, 2.1);  // the foot of the reference is the top vertex
  EXPECT_EQ(ell.GetSnapPos(&m_snap, r2), 1);
  Expect(r2, {{"Perp", 0.0, 2.0}});
}

TEST_F(CircleEllipseSnapTest, NodeMarkersSitAtStartQuarterAndCentre) {
  // Registers the view so that DrawNode and WorldtoScreen map points the same way.
  gSetVurode(&m_view);
  using Kind = CRecordingDC::Kind;
  const double c[2] = {1.0, 2.0};
  // Each marker is a box of the given half-size around the screen image of the point, recorded as
  // its two corner points.
  const auto expectAt = [&](const CRecordingDC::Call& call, Kind kind, const double p[2],
                            int half) {
    EXPECT_EQ(call.kind, kind);
    const CPoint sp = m_view.WorldtoScreen(p);
    ASSERT_EQ(call.points.size(), 2u);
    EXPECT_EQ(call.points[0], CPoint(sp.x - half, sp.y - half));
    EXPECT_EQ(call.points[1], CPoint(sp.x + half, sp.y + half));
  };
  CRecordingDC dc;
  CGeCircle circle(c, 3.0, 0);
  // A circle draws two markers: a green circle of half-size 4 at its start (centre + (r, 0)) and a
  // square of half-size 3 at its centre.
  circle.DrawNode(&dc, 0, 0);  // the flags do not matter to closed curves
  ASSERT_EQ(dc.GetCalls().size(), 2u);
  const double start[2] = {4.0, 2.0};
  expectAt(dc.GetCalls()[0], Kind::Ellipse, start, 4);
  EXPECT_EQ(dc.GetCalls()[0].penColor, RGB(0, 125, 0));
  expectAt(dc.GetCalls()[1], Kind::Rectangle, c, 3);

  dc.ClearCalls();
  CGeEllipse ell(c, 3.0, 2.0, std::numbers::pi / 2, 0);
  // With the first axis turned up, the start is the top (1, 5). Going clockwise, a quarter turn
  // reaches the right-hand point at semi-axis 2, which is (3, 2).
  ell.DrawNode(&dc, 0, 0);
  ASSERT_EQ(dc.GetCalls().size(), 3u);
  const double top[2] = {1.0, 5.0}, quarter[2] = {3.0, 2.0};  // clockwise: t = 0.25 on the right
  expectAt(dc.GetCalls()[0], Kind::Ellipse, top, 4);
  expectAt(dc.GetCalls()[1], Kind::Rectangle, quarter, 3);
  expectAt(dc.GetCalls()[2], Kind::Rectangle, c, 3);
}

}  // namespace

}  // namespace ge_circle_ellipse_archive_snap_test
