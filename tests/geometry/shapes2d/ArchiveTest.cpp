// Archive records of lines, arcs and layers: exact byte layout, round trips through the
// persistent-object format, and registration by class name when the library loads.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "geometry/shapes2d/GeArc.h"
#include "geometry/shapes2d/GeLine.h"
#include "geometry/shapes2d/Layer.h"
#include "support/ArchiveBytes.h"
#include "support/VurodeFixture.h"

namespace {

using archive_bytes::Fields;
using archive_bytes::RoundTrip;

// These read a value at a byte offset of the serialised field bytes.
int32_t Int(const std::vector<BYTE>& b, size_t at) { return archive_bytes::Get<int32_t>(b, at); }
double Dbl(const std::vector<BYTE>& b, size_t at) { return archive_bytes::Get<double>(b, at); }

using ArchiveTest = VurodeTest;

// Offsets 0, 4, 12, 20 and 28 hold the closed flag and then start x, start y, end x and end y, 4 +
// 4 * 8 = 36 bytes.
TEST_F(ArchiveTest, LineRecordIsClosedFlagThenFourDoubles) {
  const double s[2] = {1.5, -2.0}, e[2] = {3.25, 4.0};
  CGeLine line(s, e);
  const auto b = Fields(line);
  ASSERT_EQ(b.size(), 4u + 4 * 8);
  EXPECT_EQ(Int(b, 0), 0);
  EXPECT_EQ(Dbl(b, 4), 1.5);
  EXPECT_EQ(Dbl(b, 12), -2.0);
  EXPECT_EQ(Dbl(b, 20), 3.25);
  EXPECT_EQ(Dbl(b, 28), 4.0);

  // The round trip goes through the persistent-object format and yields a new object.
  std::unique_ptr<CGeLine> back(RoundTrip<CGeLine>(&line));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->m_ptEnd[0], 3.25);
  ASSERT_EQ(back->SWCount(), 2);  // the buffer is rebuilt, never stored
  EXPECT_EQ(back->SWPoints()[1][1], 4.0);
}

TEST_F(ArchiveTest, ArcRecordAndBufferRebuiltWithTheCurrentTolerance) {
  const double c[2] = {2.0, 1.0};
  CGeArc arc;
  ASSERT_EQ(arc.CreateCSEAngle(c, 10.0, 0.0, 3.0), 1);
  arc.m_nClosed = 1;
  arc.Discrete(0.01);
  const auto b = Fields(arc);
  // The record is the closed flag, the centre, the radius, the start vector, and the sweep.
  ASSERT_EQ(b.size(), 4u + 6 * 8);
  EXPECT_EQ(Int(b, 0), 1);
  EXPECT_EQ(Dbl(b, 4), 2.0);
  EXPECT_EQ(Dbl(b, 12), 1.0);
  EXPECT_EQ(Dbl(b, 20), 10.0);
  // Radius 10 at angle 0 gives the start vector (10, 0), the full vector from the centre to the
  // start, not a unit vector.
  EXPECT_EQ(Dbl(b, 28), 10.0);  // start vector x
  EXPECT_EQ(Dbl(b, 36), 0.0);
  EXPECT_EQ(Dbl(b, 44), 3.0);

  // The global tolerance is set before loading, so the rebuilt buffer uses 0.5 and not the 0.01 of
  // the saved arc.
  ASSERT_TRUE(gSetCurveDicTol(0.5));
  std::unique_ptr<CGeArc> back(RoundTrip<CGeArc>(&arc));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->m_nClosed, 1);
  EXPECT_EQ(back->m_dSweep, 3.0);
  CGeArc fresh;
  // fresh copies the arc and is discretised at 0.5, giving the count a load should rebuild; 0.5 is
  // coarser than 0.01, so there are fewer points.
  fresh.Create(&arc);
  fresh.Discrete(0.5);
  EXPECT_EQ(back->SWCount(), fresh.SWCount());
  EXPECT_LT(back->SWCount(), arc.SWCount());
}

TEST_F(ArchiveTest, LayerKeepsEveryFlagBitAndTheCounter) {
  CLayer layer(L"Cut paths");
  layer.SetColor(0x00123456);
  layer.SetID(42);
  // 0x1 | 0x2 | 0x10 | 0x400 = 0x413.
  layer.m_nFlag = 0x1 | 0x2 | 0x10 | 0x400;  // a bit no setter uses survives too
  const auto b = Fields(layer);
  ASSERT_GE(b.size(), 12u);
  EXPECT_EQ(static_cast<uint32_t>(Int(b, 0)), 0x00123456u);
  EXPECT_EQ(Int(b, 4), 42);
  EXPECT_EQ(Int(b, 8), 0x413);
  EXPECT_EQ(b[12], 0xFF);  // the wide-string marker follows

  // Loading a layer with ID 42 must leave the class-wide ID counter unchanged.
  const int counter = CLayer::m_nMaxID;
  std::unique_ptr<CLayer> back(RoundTrip<CLayer>(&layer));
  ASSERT_TRUE(back);
  EXPECT_EQ(CLayer::m_nMaxID, counter);
  EXPECT_EQ(back->GetColor(), 0x00123456u);
  EXPECT_EQ(back->GetID(), 42);
  EXPECT_EQ(back->m_nFlag, 0x413);
  EXPECT_EQ(back->GetName(), CString(L"Cut paths"));
}

// Each concrete class must be found by name, carry schema 0x80000002 and create an object of its
// own class.
TEST_F(ArchiveTest, ClassesAreRegisteredByName) {
  for (const char* name : {"CGeLine", "CGeArc", "CLayer"}) {
    CRuntimeClass* rc = CRuntimeClass::FromName(name);
    ASSERT_NE(rc, nullptr) << name;
    EXPECT_EQ(rc->m_wSchema, 0x80000002u);
    std::unique_ptr<CObject> ob(rc->CreateObject());
    ASSERT_TRUE(ob);
    EXPECT_EQ(ob->GetRuntimeClass(), rc);
  }
  // The base classes are not registered by name.
  EXPECT_EQ(CRuntimeClass::FromName("CGeCurve"), nullptr);
  EXPECT_EQ(CRuntimeClass::FromName("CGeShape2d"), nullptr);
}

TEST_F(ArchiveTest, TruncatedRecordThrows) {
  const double s[2] = {0, 0}, e[2] = {1, 1};
  CGeLine line(s, e);
  auto b = Fields(line);
  // Cutting 3 bytes leaves the end y double incomplete.
  b.resize(b.size() - 3);
  CMemFile file(b.data(), static_cast<UINT>(b.size()));
  CArchive ar(&file, CArchive::load);
  CGeLine loaded;
  EXPECT_THROW(loaded.Serialize(ar), CArchiveException);
}

// The record holds a CGeLine, so extracting it as a CGeArc throws.
TEST_F(ArchiveTest, ExtractionRefusesAnotherClass) {
  const double s[2] = {0, 0}, e[2] = {1, 1};
  CGeLine line(s, e);
  EXPECT_THROW(
      { std::unique_ptr<CGeArc> arc(RoundTrip<CGeArc>(&line)); },
      CArchiveException);
}

}  // namespace
