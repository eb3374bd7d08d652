/*
 * Exercises a recording device context that logs each drawing primitive as a call record, along
 * with the rectangle arithmetic and font objects it works with. Each test builds its own
 * CRecordingDC, drives drawing calls, then reads GetCalls to check the kind, points, pen, text
 * colour and font captured at the time of each call. ClearCalls empties the log between cases.
 * Calls with bad arguments return FALSE and add no record, and selecting pens or fonts is never
 * logged.
 */
#include "platform/afx/Afx.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using Kind = CRecordingDC::Kind;

TEST(CRecordingDC, RecordsPrimitivesWithThePenInForce) {
  CRecordingDC dc;
  CPen green(PS_SOLID, 2, RGB(0, 0x7D, 0));
  CPen dotted(PS_DOT, 1, 0xAA00C3);
  // SelectObject hands back the pen it replaces; keeping it lets the test restore it before the
  // ellipse.
  CPen* original = dc.SelectObject(&green);
  ASSERT_NE(original, nullptr);
  EXPECT_EQ(original->GetStyle(), PS_SOLID);  // a default pen is always selected

  dc.MoveTo(1, 2);
  EXPECT_EQ(dc.LineTo(5, 6), TRUE);
  EXPECT_EQ(dc.GetCurrentPosition(), CPoint(5, 6));
  EXPECT_EQ(dc.SelectObject(&dotted), &green);
  const POINT bez[4] = {{0, 0}, {1, 1}, {2, 1}, {3, 0}};
  EXPECT_EQ(dc.PolyBezier(bez, 4), TRUE);
  EXPECT_EQ(dc.SelectObject(original), &dotted);
  dc.Ellipse(CRect(-4, -4, 4, 4));

  const auto& calls = dc.GetCalls();
  // Pen selections add no record, so only the four primitives appear.
  ASSERT_EQ(calls.size(), 4u);
  EXPECT_EQ(calls[0].kind, Kind::MoveTo);
  EXPECT_EQ(calls[1].kind, Kind::LineTo);
  // LineTo records both ends: the position MoveTo left, (1,2), and the target, (5,6).
  EXPECT_EQ(calls[1].points, (std::vector<CPoint>{{1, 2}, {5, 6}}));
  EXPECT_EQ(calls[1].penColor, RGB(0, 0x7D, 0));
  EXPECT_EQ(calls[1].penWidth, 2);
  EXPECT_EQ(calls[2].kind, Kind::PolyBezier);
  EXPECT_EQ(calls[2].penStyle, PS_DOT);
  EXPECT_EQ(calls[2].points.size(), 4u);
  EXPECT_EQ(calls[3].kind, Kind::Ellipse);
  EXPECT_EQ(calls[3].points, (std::vector<CPoint>{{-4, -4}, {4, 4}}));
  // The ellipse comes after the original pen was restored, so it carries that pen's black.
  EXPECT_EQ(calls[3].penColor, RGB(0, 0, 0));
  EXPECT_EQ(dc.Count(Kind::LineTo), 1u);
}

TEST(CRecordingDC, RejectsMalformedPointRuns) {
  CRecordingDC dc;
  // Only the counts matter here; the seven points are all zero.
  const POINT pts[7] = {};
  EXPECT_EQ(dc.Polyline(pts, 1), FALSE);
  EXPECT_EQ(dc.Polyline(nullptr, 3), FALSE);
  EXPECT_EQ(dc.Polyline(pts, 2), TRUE);
  // Accepted Bezier counts are one start point plus three per segment: 4, 7, 10 and so on. So 1,
  // 3, 5 and 6 fail, and 7 (1 + 3 × 2) passes.
  for (int n : {1, 3, 5, 6}) EXPECT_EQ(dc.PolyBezier(pts, n), FALSE) << n;
  EXPECT_EQ(dc.PolyBezier(pts, 7), TRUE);
  // Only the Polyline of 2 and the PolyBezier of 7 were recorded.
  EXPECT_EQ(dc.GetCalls().size(), 2u);
  EXPECT_EQ(dc.SelectObject(static_cast<CPen*>(nullptr)), nullptr);
}

TEST(CRecordingDC, ModesReturnPreviousValuesAndCaps) {
  // The arguments come back from GetDeviceCaps as HORZRES, VERTRES, LOGPIXELSX and LOGPIXELSY, in
  // that order.
  CRecordingDC dc(800, 600, 120, 96);
  EXPECT_EQ(dc.SetROP2(R2_XORPEN), R2_COPYPEN);
  // An unknown mode returns 0 and leaves XOR in force, as the next call shows.
  EXPECT_EQ(dc.SetROP2(99), 0);
  EXPECT_EQ(dc.SetROP2(R2_COPYPEN), R2_XORPEN);
  EXPECT_EQ(dc.SetBkMode(TRANSPARENT), OPAQUE);
  EXPECT_EQ(dc.SetBkColor(RGB(1, 2, 3)), RGB(255, 255, 255));
  EXPECT_EQ(dc.GetBkColor(), RGB(1, 2, 3));
  // SetPixel returns the colour it set, and the record keeps it in pixelColor.
  EXPECT_EQ(dc.SetPixel(3, 4, 0x55FF3C), 0x55FF3Cu);
  EXPECT_EQ(dc.GetCalls().back().pixelColor, 0x55FF3Cu);
  EXPECT_EQ(dc.GetDeviceCaps(HORZRES), 800);
  EXPECT_EQ(dc.GetDeviceCaps(VERTRES), 600);
  EXPECT_EQ(dc.GetDeviceCaps(LOGPIXELSX), 120);
  EXPECT_EQ(dc.GetDeviceCaps(LOGPIXELSY), 96);
}

TEST(CRect, LayoutArithmetic) {
  CRect r(10, 20, 30, 60);
  EXPECT_EQ(r.Width(), 20);
  EXPECT_EQ(r.Height(), 40);
  EXPECT_EQ(r.CenterPoint(), CPoint(20, 40));
  EXPECT_TRUE(r.PtInRect(CPoint(10, 20)));
  EXPECT_FALSE(r.PtInRect(CPoint(30, 20)));  // right edge is outside
  r.InflateRect(2, 3);
  // Inflating by (2,3) widens each side: 10-2=8, 20-3=17, 30+2=32, 60+3=63.
  EXPECT_EQ(r, CRect(8, 17, 32, 63));
  r.OffsetRect(-8, -17);
  EXPECT_EQ(r.TopLeft(), CPoint(0, 0));
  CRect x;
  // The two rectangles only touch at x=5 and share no area, so the intersection fails and x is
  // left all zero.
  EXPECT_FALSE(x.IntersectRect(CRect(0, 0, 5, 5), CRect(5, 0, 9, 5)));
  EXPECT_TRUE(x.IsRectNull());
  EXPECT_TRUE(x.UnionRect(CRect(0, 0, 5, 5), CRect(3, -1, 9, 2)));
  // The union takes the smallest left and top and the largest right and bottom: (0,-1,9,5).
  EXPECT_EQ(x, CRect(0, -1, 9, 5));
  CRect flipped(5, 5, 0, 0);
  // A left greater than its right counts as empty until NormalizeRect swaps the corners.
  EXPECT_TRUE(flipped.IsRectEmpty());
  flipped.NormalizeRect();
  EXPECT_EQ(flipped, CRect(0, 0, 5, 5));
  EXPECT_EQ(CPoint(5, 7) - CPoint(2, 3), CSize(3, 4));
}

TEST(CRecordingDC, TextAndSolidFillsKeepTheirTextColourAndNormalisedRectangle) {
  CRecordingDC dc;
  EXPECT_EQ(dc.SetTextColor(RGB(1, 2, 3)), RGB(0, 0, 0));
  const wchar_t text[] = L"abcdef";
  struct Case {
    int count;
    std::wstring expected;
  } cases[] = {{-1, L"abcdef"}, {3, L"abc"}, {0, L""}};
  for (const Case& c : cases) {
    dc.ClearCalls();
    ASSERT_TRUE(dc.TextOut(5, 7, text, c.count));
    ASSERT_EQ(dc.GetCalls().size(), 1u);
    const auto& call = dc.GetCalls()[0];
    EXPECT_EQ(call.kind, CRecordingDC::Kind::TextOut);
    EXPECT_EQ(call.text, c.expected);
    EXPECT_EQ(call.points[0], CPoint(5, 7));
    // Text records keep the text colour in pixelColor.
    EXPECT_EQ(call.pixelColor, RGB(1, 2, 3));
  }
  dc.ClearCalls();
  // Null text fails and leaves the log empty.
  EXPECT_FALSE(dc.TextOut(0, 0, nullptr));
  EXPECT_TRUE(dc.GetCalls().empty());
  // A rectangle given corner-swapped is filled as the same area.
  ASSERT_TRUE(dc.FillSolidRect(RECT{30, 40, 10, 20}, RGB(9, 8, 7)));
  ASSERT_EQ(dc.GetCalls().size(), 1u);
  EXPECT_EQ(dc.GetCalls()[0].kind, CRecordingDC::Kind::FillSolidRect);
  EXPECT_EQ(dc.GetCalls()[0].points[0], CPoint(10, 20));
  EXPECT_EQ(dc.GetCalls()[0].points[1], CPoint(30, 40));
  EXPECT_EQ(dc.GetCalls()[0].pixelColor, RGB(9, 8, 7));
}

// A font asks for a face of at most 31 characters and sizes in bounds; a device context uses
// the one selected (the first selection hands back null: the device's own was in force); a
// window keeps its font and tells the window layer, and null gives the toolkit's own back.
TEST(CFont, CreatedWithinItsBoundsSelectedAndSetOnWindows) {
  CFont font;
  EXPECT_FALSE(font.IsCreated());
  LOGFONTW lf{};
  EXPECT_FALSE(font.GetLogFont(&lf));
  const auto make = [](CFont& f, int height, int width, int weight, const wchar_t* face) {
    return f.CreateFont(height, width, 0, 0, weight, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                        CLIP_DEFAULT_PRECIS, PROOF_QUALITY, FF_MODERN | DEFAULT_PITCH, face);
  };
  // This face name is longer than 31 characters.
  EXPECT_FALSE(make(font, 10, 6, FW_NORMAL, L"A face name of thirty-two letters"));
  EXPECT_FALSE(make(font, 20000, 6, FW_NORMAL, L"MS Sans Serif"));
  EXPECT_FALSE(make(font, 10, -1, FW_NORMAL, L"MS Sans Serif"));
  EXPECT_FALSE(make(font, 10, 6, 1001, L"MS Sans Serif"));
  // Failed creations leave the font uncreated.
  EXPECT_FALSE(font.IsCreated());
  ASSERT_TRUE(make(font, 10, 6, FW_NORMAL, L"MS Sans Serif"));
  ASSERT_TRUE(font.GetLogFont(&lf));
  EXPECT_EQ(lf.lfHeight, 10);
  EXPECT_EQ(lf.lfWidth, 6);
  EXPECT_EQ(lf.lfQuality, PROOF_QUALITY);
  EXPECT_EQ(lf.lfPitchAndFamily, FF_MODERN | DEFAULT_PITCH);
  EXPECT_EQ(std::wstring(lf.lfFaceName), L"MS Sans Serif");

  CRecordingDC dc;
  EXPECT_EQ(dc.GetCurrentFont(), nullptr);
  EXPECT_EQ(dc.SelectObject(&font), nullptr);
  EXPECT_EQ(dc.SelectObject(static_cast<CFont*>(nullptr)), nullptr) << "null changes nothing";
  dc.TextOut(0, 0, L"x");
  ASSERT_EQ(dc.GetCalls().size(), 1u);
  EXPECT_EQ(dc.GetCalls()[0].font, &font);

  CWnd wnd;
  ASSERT_TRUE(wnd.Create(nullptr, L"", 0, RECT{0, 0, 10, 10}, nullptr, 0));
  wnd.SetFont(&font, FALSE);
  EXPECT_EQ(wnd.GetFont(), &font);
  LOGFONTW set{};
  ASSERT_TRUE(::GetWindowFontW(wnd.GetSafeHwnd(), &set));
  // The window layer holds a byte-for-byte copy of the font's LOGFONTW.
  EXPECT_EQ(std::memcmp(&set, &lf, sizeof lf), 0);
  wnd.SetFont(nullptr, FALSE);
  EXPECT_EQ(wnd.GetFont(), nullptr);
  // Once the font is cleared, the window layer reports no font at all.
  EXPECT_FALSE(::GetWindowFontW(wnd.GetSafeHwnd(), &set));
  wnd.DestroyWindow();
}
