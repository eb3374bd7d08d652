// Offset of a noisy 2,000-vertex polygon through the kernel-loop entry point, against Clipper's
// round-joined offset of the same polygon. BM_GeLoopListOffsetNoisy reports the ratio of its
// time to Clipper's as the counter "vs_clipper" (below 1: faster than Clipper); so does
// BM_GeLoopListOffsetStar for the 8,000-vertex noisy star offset inwards by 2.
// Built with -DVELMORA_CAVC_DIR=<CavalierContours checkout>, BM_GeLoopListOffsetStarVsCavc
// times CavalierContours' offset (exact arcs) of noisy stars at three depths beside ours and
// reports "cavc_over_ours", the median ratio of its processor time to ours (above 1: faster
// than CavalierContours), and "area_diff", the area of its offset of the polygon ours took
// (the input after the in-place simplification) less ours.
// BM_SmallOutlineVsCavc (also with CavalierContours) offsets small outlines of lines and arcs,
// a 120 x 80 box with rounded corners and six semicircular bites, a 60 x 40 plate with runs of
// five small arcs whose offsets vanish, and glyph-sized outlines of 4 to 40 sections, timing
// the offset call alone (inputs built once on both sides), and reports "cavc_over_ours" and
// "area_diff" the same way.
// The route of the offset (acLoopOffsetRouteName) each case takes is its label: the box, the
// plate and the glyphs (rounded corners, lines and arcs alternating or arcs of different circles
// in a row) the flat route; the stars (thousands of lines, thinned first) the general route.
// Growth: BM_GeLoopListOffsetSquares offsets a grid of n separate 10 x 10 squares by 1 (inward
// and outward), BM_GeLoopListOffsetWideCircle one noisy circle of n vertices 0.1 apart; each
// reports at its largest size the counter "exponent", the log-log slope of the best time
// between the last two sizes. BM_GeLoopListOffsetJittered offsets circles that cross themselves
// all along, BM_GeLoopListOffsetRadial a radial-noise circle of 131,072 vertices, and
// BM_GeLoopListOffsetArcRunTwice an outline millions across that runs twice over one arc.
// Built with -DVELMORA_BASELINE_MILLVANE=<an earlier build's libmillvane.so>, the same offsets
// run through that library too, in this process.
#include <benchmark/benchmark.h>

#include <polyclipping/clipper.hpp>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <vector>
#include <map>
#include <numbers>
#include <utility>

#include "geometry/shapes2d/GeArc.h"
#include "geometry/shapes2d/GeLine.h"
#include "geometry/shapes2d/GeLoop.h"
#include "geometry/shapes2d/GePolyline.h"
#include "millvane/loops/LoopListOffset.h"
#include "tests/support/geometry/BulgeLoop.h"
#include "tests/support/geometry/FuzzKernelLoops.h"
#include "tests/support/geometry/SmallOutlines.h"
#include "tests/support/millvane/MitreWedges.h"

#include <ctime>

#ifdef VELMORA_WITH_CAVC
#include <cavc/polylineoffset.hpp>
#endif
#ifdef VELMORA_BASELINE_MILLVANE
#include <dlfcn.h>
#endif

namespace {
constexpr double kDistance = 1.0;

// Uniform numbers in [0, 1) from a fixed seed, so every run and machine sees the same polygons.
struct SeededUniform {
  uint64_t state = 0x9E3779B97F4A7C15ull;
  double operator()() {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return double(state >> 11) / double(uint64_t(1) << 53);
  }
};

// A circle of radius 50, or with lobes the star r = 50 + lobes cos 9a, whose vertices are moved
// radially by up to +-0.6.
std::vector<std::array<double, 2>> NoisyPolygon(int n, double lobes = 0.0) {
  SeededUniform uniform;
  std::vector<std::array<double, 2>> p(size_t(n), std::array<double, 2>{});
  for (int i = 0; i < n; ++i) {
    const double a = 2 * std::numbers::pi * i / n;
    const double r = 50.0 + lobes * std::cos(9 * a) + 1.2 * (uniform() - 0.5);
    p[size_t(i)] = {r * std::cos(a), r * std::sin(a)};
  }
  return p;
}

CGeLoop* GeLoopOf(const std::vector<std::array<double, 2>>& p) {
  auto* g = new CGeLoop;
  for (size_t i = 0; i < p.size(); ++i)
    g->m_CurveList.AddTail(new CGeLine(p[i].data(), p[(i + 1) % p.size()].data()));
  return g;
}

void OffsetOnce(const std::vector<std::array<double, 2>>& p, double d = kDistance) {
  CGeLoopList in, out;
  in.AddTail(GeLoopOf(p));
  acGeLoopListOffset(&in, d, kCornerKindRound, kOffsetInward, &out);
  benchmark::DoNotOptimize(out.GetCount());
  geDelGeLoopList(&in, false);
  geDelGeLoopList(&out, false);
}

constexpr double kScale = 1e5;

void ClipperOnce(const std::vector<std::array<double, 2>>& p, double d = kDistance) {
  ClipperLib::Path path;
  for (auto& q : p)
    path.push_back({ClipperLib::cInt(std::llround(q[0] * kScale)), ClipperLib::cInt(std::llround(q[1] * kScale))});
  ClipperLib::ClipperOffset co;
  co.ArcTolerance = 0.001 * kScale;
  co.AddPath(path, ClipperLib::jtRound, ClipperLib::etClosedPolygon);
  ClipperLib::Paths out;
  co.Execute(out, -d * kScale);  // inward, as offset mode 0
  benchmark::DoNotOptimize(out.size());
}

// Best of a few timed runs, in seconds.
template <typename F>
double BestTime(F f, int runs) {
  double best = 1e300;
  for (int i = 0; i < runs; ++i) {
    const auto t0 = std::chrono::steady_clock::now();
    f();
    best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
  }
  return best;
}

void BM_GeLoopListOffsetNoisy(benchmark::State& st) {
  const auto p = NoisyPolygon(int(st.range(0)));
  const double clipper = BestTime([&] { ClipperOnce(p); }, 5);
  double best = 1e300;
  for (auto _ : st) {
    const auto t0 = std::chrono::steady_clock::now();
    OffsetOnce(p);
    best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
  }
  st.counters["vs_clipper"] = best / clipper;
}
BENCHMARK(BM_GeLoopListOffsetNoisy)->Arg(500)->Arg(2000)->Arg(8000)->Unit(benchmark::kMillisecond);

void BM_ClipperOffsetNoisy(benchmark::State& st) {
  const auto p = NoisyPolygon(int(st.range(0)));
  for (auto _ : st) ClipperOnce(p);
}
BENCHMARK(BM_ClipperOffsetNoisy)->Arg(500)->Arg(2000)->Arg(8000)->Unit(benchmark::kMillisecond);

void BM_GeLoopListOffsetStar(benchmark::State& st) {
  const auto p = NoisyPolygon(int(st.range(0)), 18.0);
  const double clipper = BestTime([&] { ClipperOnce(p, 2.0); }, 3);
  double best = 1e300;
  for (auto _ : st) best = std::min(best, BestTime([&] { OffsetOnce(p, 2.0); }, 1));
  st.counters["vs_clipper"] = best / clipper;
  st.counters["clipper_ms"] = clipper * 1e3;
}
BENCHMARK(BM_GeLoopListOffsetStar)->Arg(8000)->Unit(benchmark::kMillisecond);

#ifdef VELMORA_WITH_CAVC
// Vertices of a closed outline of lines and arcs with the bulge of the section that leaves
// them (tan of a quarter of its signed sweep, 0 for a line), counter-clockwise.
using bulgeloop::BulgeVertex;

// CavalierContours' offset of the outline by d (its positive distance is inwards for a
// counter-clockwise outline, as offset mode 0); the summed area of its results.
double CavcArea(const std::vector<BulgeVertex>& v, double d) {
  cavc::Polyline<double> pl;
  for (const BulgeVertex& q : v) pl.addVertex(q.x, q.y, q.bulge);
  pl.isClosed() = true;
  const auto out = cavc::parallelOffset(pl, d);
  double area = 0.0;
  for (const auto& r : out) area += cavc::getArea(r);
  return area;
}

// The same for a polygon offset inwards by d.
double CavcOnce(const std::vector<std::array<double, 2>>& p, double d) {
  std::vector<BulgeVertex> v;
  v.reserve(p.size());
  for (const auto& q : p) v.push_back({q[0], q[1], 0.0});
  return CavcArea(v, d);
}

// Calls curve(g, start, end) for every curve of every loop of the list, in order, and
// loopEnd() after each loop's last curve.
template <class CurveFn, class LoopEndFn>
void ForEachCurve(CGeLoopList& list, CurveFn&& curve, LoopEndFn&& loopEnd) {
  for (POSITION pos = list.GetHeadPosition(); pos;) {
    CGeLoop* r = list.GetNext(pos);
    for (POSITION c = r->m_CurveList.GetHeadPosition(); c;) {
      CGeCurve* g = r->m_CurveList.GetNext(c);
      double a[2], b[2];
      g->GetStartPoint(a);
      g->GetEndPoint(b);
      curve(g, a, b);
    }
    loopEnd();
  }
}

// Summed signed area of kernel loops of lines and arcs, exactly: the chords' shoelace and the
// segments between the arcs and their chords (the loops' own areas come from points in single
// precision).
double LoopListArea(CGeLoopList& list) {
  double area = 0.0;
  ForEachCurve(
      list,
      [&](CGeCurve* g, const double* a, const double* b) {
        area += 0.5 * (a[0] * b[1] - b[0] * a[1]);
        if (g->GetType() == 2) {
          const auto* arc = static_cast<CGeArc*>(g);
          const double rr = arc->m_dRadius, w = arc->m_dSweep;
          area += 0.5 * rr * rr * (w - std::sin(w));
        }
      },
      [] {});
  return area;
}

// Summed area of the kernel loops an offset returns (islands negative), the polygon the offset
// took after simplifying its input in place, and the route that made it.
double OffsetArea(const std::vector<std::array<double, 2>>& p, double d,
                  std::vector<std::array<double, 2>>& taken, LoopOffsetRoute& route) {
  CGeLoopList in, out;
  in.AddTail(GeLoopOf(p));
  acGeLoopListOffset(&in, d, kCornerKindRound, kOffsetInward, &out, &route);
  const double area = LoopListArea(out);
  taken.clear();
  CGeLoop* src = in.GetHead();
  for (POSITION pos = src->m_CurveList.GetHeadPosition(); pos;) {
    CGeCurve* c = src->m_CurveList.GetNext(pos);
    double q[2];
    if (c->GetType() == 32) {
      auto* pl = static_cast<CGePolyline*>(c);
      for (int i = 0; i + 1 < pl->GetCount(); ++i) {
        pl->GetPoint(i, q);
        taken.push_back({q[0], q[1]});
      }
    } else {
      c->GetStartPoint(q);
      taken.push_back({q[0], q[1]});
    }
  }
  geDelGeLoopList(&in, false);
  geDelGeLoopList(&out, false);
  return area;
}

// Best of a few runs in seconds of this thread's processor time: both offsets run on one
// thread, and on a loaded machine wall time measures the neighbours as much as the offset.
template <typename F>
double BestCpuTime(F f, int runs) {
  auto now = [] {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
  };
  double best = 1e300;
  for (int i = 0; i < runs; ++i) {
    const double t0 = now();
    f();
    best = std::min(best, now() - t0);
  }
  return best;
}

// The noisy star of n vertices offset inwards by d: ours and CavalierContours' back to back on
// this thread, seven times. "cavc_over_ours" is the median of their ratios (above 1: faster than
// CavalierContours), "ratio_min" and "ratio_max" the spread; "area_diff" is CavalierContours'
// area, offsetting the polygon ours took after simplifying the input, less ours: the sharp
// corners may make it up to "mitre_allowance" in size.
void BM_GeLoopListOffsetStarVsCavc(benchmark::State& st) {
  const int n = int(st.range(0));
  const double d = double(st.range(1));
  const auto p = NoisyPolygon(n, 18.0);
  std::vector<double> ratios;
  double cavcBest = 1e300, oursBest = 1e300;
  // Once each untimed, so that neither pays for first touches of memory.
  OffsetOnce(p, d);
  benchmark::DoNotOptimize(CavcOnce(p, d));
  for (auto _ : st) {
    const double ours = BestCpuTime([&] { OffsetOnce(p, d); }, 1);
    const double cavc = BestCpuTime([&] { benchmark::DoNotOptimize(CavcOnce(p, d)); }, 1);
    ratios.push_back(cavc / ours);
    cavcBest = std::min(cavcBest, cavc);
    oursBest = std::min(oursBest, ours);
  }
  std::sort(ratios.begin(), ratios.end());
  st.counters["cavc_over_ours"] = ratios[ratios.size() / 2];
  st.counters["ratio_min"] = ratios.front();
  st.counters["ratio_max"] = ratios.back();
  st.counters["cavc_ms"] = cavcBest * 1e3;
  st.counters["ours_ms"] = oursBest * 1e3;
  std::vector<std::array<double, 2>> taken;
  LoopOffsetRoute route = LoopOffsetRoute::kGeneral;
  const double ours = std::fabs(OffsetArea(p, d, taken, route));
  st.SetLabel(acLoopOffsetRouteName(route));
  st.counters["area_diff"] = std::fabs(CavcOnce(taken, d)) - ours;
  st.counters["mitre_allowance"] = MitreWedges(p, d);
}
BENCHMARK(BM_GeLoopListOffsetStarVsCavc)
    ->ArgsProduct({{2000, 8000}, {1, 2, 6}})
    ->Iterations(7)
    ->Unit(benchmark::kMillisecond);

// Small outlines of lines and arcs, as engraved text offsets thousands of them.

using smalloutlines::BittenBox;
using smalloutlines::WavyPlate;

CGeLoop* BulgeLoop(const std::vector<BulgeVertex>& v) { return bulgeloop::KernelLoopOf(v); }

// Our offset of a loop list (d > 0 outwards, mode 2; d < 0 inwards, mode 0) into out; taken,
// when given, gets the route that made it.
void OffsetBulgeList(CGeLoopList& in, double d, CGeLoopList& out, LoopOffsetRoute* taken = nullptr) {
  acGeLoopListOffset(&in, std::fabs(d), kCornerKindRound, d > 0 ? kOffsetOutward : kOffsetInward,
                     &out, taken);
}

// Everything the kernel loops of a list hold (types, ends, and an arc's centre, radius, start
// vector and sweep), to tell whether an offset left its input as it was.
std::vector<double> LoopListPrint(CGeLoopList& list) {
  std::vector<double> f;
  ForEachCurve(
      list,
      [&](CGeCurve* g, const double* a, const double* b) {
        f.insert(f.end(), {double(g->GetType()), a[0], a[1], b[0], b[1]});
        if (g->GetType() == 2) {
          const auto* arc = static_cast<CGeArc*>(g);
          f.insert(f.end(), {arc->m_ptCenter[0], arc->m_ptCenter[1], arc->m_dRadius,
                             arc->m_vStart[0], arc->m_vStart[1], arc->m_dSweep});
        }
      },
      [&] { f.push_back(-1.0); });
  return f;
}

// The bitten box (first argument 0), the wavy plate (1) or a glyph of that many sections,
// offset by the second argument in hundredths (positive outwards); the label names the route of
// the offset that takes the case. What is timed is the cost of the offset call on
// each side: both inputs (our kernel loop, CavalierContours' polyline of bulge vertices) are
// built once, before any timing, and each call is timed together with freeing its result (our
// kernel loops; their polylines). Each side's batch of calls runs back to back on this thread,
// eleven times. "cavc_over_ours" is the median ratio of CavalierContours' time to ours (above
// 1: faster than CavalierContours), "ours_us" and "cavc_us" the best time of one call,
// "area_diff" the two results' areas apart (computed outside the timing). Our offset must leave
// its input as it was, since every call reuses it: the run stops with an error otherwise.
void BM_SmallOutlineVsCavc(benchmark::State& st) {
  const int n = int(st.range(0));
  const double d = double(st.range(1)) / 100.0;
  const auto v = n == 0 ? BittenBox() : n == 1 ? WavyPlate() : smalloutlines::Glyph(n);
  const int batch = n <= 1 ? 50 : 200;
  CGeLoopList in;
  in.AddTail(BulgeLoop(v));
  cavc::Polyline<double> pl;
  for (const BulgeVertex& q : v) pl.addVertex(q.x, q.y, q.bulge);
  pl.isClosed() = true;
  const std::vector<double> before = LoopListPrint(in);
  double ourArea = 0.0;
  {
    CGeLoopList out;
    LoopOffsetRoute route = LoopOffsetRoute::kGeneral;
    OffsetBulgeList(in, d, out, &route);
    ourArea = LoopListArea(out);
    geDelGeLoopList(&out, false);
    st.SetLabel(acLoopOffsetRouteName(route));
  }
  double theirArea = 0.0;
  for (const auto& r : cavc::parallelOffset(pl, -d)) theirArea += cavc::getArea(r);
  auto ours = [&] {
    for (int i = 0; i < batch; ++i) {
      CGeLoopList out;
      OffsetBulgeList(in, d, out);
      benchmark::DoNotOptimize(out.GetCount());
      geDelGeLoopList(&out, false);
    }
  };
  auto cavc = [&] {
    for (int i = 0; i < batch; ++i) benchmark::DoNotOptimize(cavc::parallelOffset(pl, -d).size());
  };
  ours();
  cavc();
  if (LoopListPrint(in) != before) {
    geDelGeLoopList(&in, false);
    st.SkipWithError("the offset changed its input");
    return;
  }
  std::vector<double> ratios;
  double oursBest = 1e300, cavcBest = 1e300;
  for (auto _ : st) {
    const double o = BestCpuTime(ours, 1), c = BestCpuTime(cavc, 1);
    ratios.push_back(c / o);
    oursBest = std::min(oursBest, o);
    cavcBest = std::min(cavcBest, c);
  }
  geDelGeLoopList(&in, false);
  std::sort(ratios.begin(), ratios.end());
  st.counters["cavc_over_ours"] = ratios[ratios.size() / 2];
  st.counters["ratio_min"] = ratios.front();
  st.counters["ours_us"] = oursBest / batch * 1e6;
  st.counters["cavc_us"] = cavcBest / batch * 1e6;
  st.counters["area_diff"] = std::fabs(std::fabs(ourArea) - std::fabs(theirArea));
}
BENCHMARK(BM_SmallOutlineVsCavc)
    ->ArgsProduct({{0}, {200, -200, -500}})
    ->ArgsProduct({{1}, {100, -100, 200, -200}})
    ->ArgsProduct({{4, 12, 40}, {30, -30, -80}})
    ->Iterations(11)
    ->Unit(benchmark::kMillisecond);
#endif

// Outlines traced from noisy pictures: a circle of radius 50 whose n vertices are moved by up to
// +-0.6 in x and in y, so that it crosses itself all along.
std::vector<std::array<double, 2>> JitteredCircle(int n) {
  SeededUniform uniform;
  std::vector<std::array<double, 2>> p(size_t(n), std::array<double, 2>{});
  for (int i = 0; i < n; ++i) {
    const double a = 2 * std::numbers::pi * i / n;
    const double x = 50.0 * std::cos(a) + 1.2 * (uniform() - 0.5);
    p[size_t(i)] = {x, 50.0 * std::sin(a) + 1.2 * (uniform() - 0.5)};
  }
  return p;
}

using OffsetEntry = void (*)(CGeLoopList*, double, int, int, CGeLoopList*);

// One offset by d = 1 (corner kind 2) through the given entry, in seconds of this thread's
// processor time.
double OffsetSeconds(OffsetEntry entry, const std::vector<std::array<double, 2>>& p, int mode) {
  CGeLoopList in, out;
  in.AddTail(GeLoopOf(p));
  timespec t0{}, t1{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t0);
  entry(&in, 1.0, kCornerKindRound, mode, &out);
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t1);
  benchmark::DoNotOptimize(out.GetCount());
  geDelGeLoopList(&in, false);
  geDelGeLoopList(&out, false);
  return double(t1.tv_sec - t0.tv_sec) + 1e-9 * double(t1.tv_nsec - t0.tv_nsec);
}

// Best seconds by (mode, size) of the jittered circles, for the growth between sizes.
std::map<std::pair<int, long>, double> gJittered;

// Jittered circles offset inwards (mode 0) and outwards (mode 2): "seconds", the best of the
// runs; at 16,000 vertices "growth", its time over that of 4,000 (the goal: within a factor of
// 6), and at 131,072 the time alone (the goal: under 10 s).
void BM_GeLoopListOffsetJittered(benchmark::State& st) {
  const int n = int(st.range(0)), mode = int(st.range(1));
  const auto p = JitteredCircle(n);
  double best = 1e300;
  for (auto _ : st) best = std::min(best, OffsetSeconds(&acGeLoopListOffset, p, mode));
  st.counters["seconds"] = best;
  gJittered[{mode, n}] = best;
  if (n == 16000 && gJittered.count({mode, 4000})) st.counters["growth"] = best / gJittered[{mode, 4000}];
}
BENCHMARK(BM_GeLoopListOffsetJittered)
    ->ArgsProduct({{4000, 16000}, {kOffsetInward, kOffsetOutward}})
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GeLoopListOffsetJittered)
    ->ArgsProduct({{131072}, {kOffsetInward, kOffsetOutward}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// The 131,072-vertex circle with radial noise only (it does not cross itself; its raw offset
// tangles all along): under 10 s.
void BM_GeLoopListOffsetRadial(benchmark::State& st) {
  const auto p = NoisyPolygon(int(st.range(0)));
  double best = 1e300;
  for (auto _ : st) best = std::min(best, OffsetSeconds(&acGeLoopListOffset, p, int(st.range(1))));
  st.counters["seconds"] = best;
}
BENCHMARK(BM_GeLoopListOffsetRadial)
    ->ArgsProduct({{131072}, {kOffsetInward, kOffsetOutward}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

#ifdef VELMORA_BASELINE_MILLVANE
// The same offsets through the entry of an earlier build of the library (the path given at
// configure time), loaded into this process with its own symbols first: "speedup" is its time
// over ours, side by side.
OffsetEntry BaselineEntry() {
  static OffsetEntry entry = [] {
    void* h = dlopen(VELMORA_BASELINE_MILLVANE, RTLD_NOW | RTLD_LOCAL | RTLD_DEEPBIND);
    return h ? reinterpret_cast<OffsetEntry>(
                   dlsym(h, "_Z18acGeLoopListOffsetP13CTypedPtrListI7CObListP7CGeLoopEdiiS4_"))
             : nullptr;
  }();
  return entry;
}

void BM_GeLoopListOffsetJitteredVsBaseline(benchmark::State& st) {
  const OffsetEntry old = BaselineEntry();
  if (!old) {
    st.SkipWithError("baseline library not loaded");
    return;
  }
  const int n = int(st.range(0)), mode = int(st.range(1));
  const auto p = st.range(2) ? JitteredCircle(n) : NoisyPolygon(n);
  double ours = 1e300, theirs = 1e300;
  for (auto _ : st) {
    ours = std::min(ours, OffsetSeconds(&acGeLoopListOffset, p, mode));
    theirs = std::min(theirs, OffsetSeconds(old, p, mode));
  }
  st.counters["ours_s"] = ours;
  st.counters["baseline_s"] = theirs;
  st.counters["speedup"] = theirs / ours;
}
// Jittered (last argument 1) at 1,000 and 4,000 vertices and radial noise (0) at 32,768; the
// baseline takes about 100 s for the jittered 16,000 and 837 s for the radial 131,072.
BENCHMARK(BM_GeLoopListOffsetJitteredVsBaseline)
    ->ArgsProduct({{1000, 4000}, {kOffsetInward, kOffsetOutward}, {1}})
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GeLoopListOffsetJitteredVsBaseline)
    ->ArgsProduct({{32768}, {kOffsetInward, kOffsetOutward}, {0}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
#endif

// Best times by (benchmark, size), so that the largest size can report the slope to the one
// before it (sizes run in ascending order).
std::map<std::pair<int, long>, double> gBest;

void ReportExponent(benchmark::State& st, int which, double best, long lastSize) {
  const long n = long(st.range(0));
  st.counters["best_ms"] = best * 1e3;
  gBest[{which, n}] = best;
  auto it = gBest.find({which, n});
  if (n == lastSize && it != gBest.begin() && std::prev(it)->first.first == which) {
    const auto& [key, prevBest] = *std::prev(it);
    st.counters["exponent"] = std::log(best / prevBest) / std::log(double(n) / double(key.second));
  }
}

constexpr long kLastSquares = 65536;

void BM_GeLoopListOffsetSquares(benchmark::State& st) {
  const int n = int(st.range(0)), mode = int(st.range(1));
  const int side = static_cast<int>(std::ceil(std::sqrt(double(n))));
  double best = 1e300;
  for (auto _ : st) {
    st.PauseTiming();
    CGeLoopList in, out;
    for (int i = 0; i < n; ++i) {
      const double x = (i % side) * 20.0, y = (i / side) * 20.0;
      in.AddTail(GeLoopOf({{x, y}, {x + 10, y}, {x + 10, y + 10}, {x, y + 10}}));
    }
    st.ResumeTiming();
    const auto t0 = std::chrono::steady_clock::now();
    acGeLoopListOffset(&in, 1.0, kCornerKindRound, mode, &out);
    best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    benchmark::DoNotOptimize(out.GetCount());
    st.PauseTiming();
    geDelGeLoopList(&in, false);
    geDelGeLoopList(&out, false);
    st.ResumeTiming();
  }
  ReportExponent(st, mode, best, kLastSquares);
}
BENCHMARK(BM_GeLoopListOffsetSquares)
    ->ArgsProduct({{1024, 4096, 16384, kLastSquares}, {kOffsetInward, kOffsetOutward}})
    ->Unit(benchmark::kMillisecond);

constexpr long kLastCircle = 65536;

void BM_GeLoopListOffsetWideCircle(benchmark::State& st) {
  const int n = int(st.range(0));
  uint64_t state = 0x9E3779B97F4A7C15ull;
  std::vector<std::array<double, 2>> p(size_t(n), std::array<double, 2>{});
  const double r0 = n * 0.1 / (2 * std::numbers::pi);
  for (int i = 0; i < n; ++i) {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    const double a = 2 * std::numbers::pi * i / n;
    const double r = r0 + 0.1 * (double(state >> 11) / double(uint64_t(1) << 53) - 0.5);
    p[size_t(i)] = {r * std::cos(a), r * std::sin(a)};
  }
  double best = 1e300;
  for (auto _ : st) best = std::min(best, BestTime([&] { OffsetOnce(p); }, 1));
  ReportExponent(st, 10, best, kLastCircle);
}
BENCHMARK(BM_GeLoopListOffsetWideCircle)
    ->Arg(8192)->Arg(16384)->Arg(32768)->Arg(kLastCircle)
    ->Unit(benchmark::kMillisecond);

// An outline 37 million across of 16 sections, one arc some ten million in radius run twice
// between two more, offset inwards by a million: the region walk cannot settle an arc run
// twice and the region comes from the clipper's union of the arcs' chords, those of the arc run
// twice lying on one another.
void BM_GeLoopListOffsetArcRunTwice(benchmark::State& st) {
  const fuzzgeo::Outline o = {{0, 1750000, 0},
                              {0, 0, 0},
                              {0, 0, 0},
                              {39062.5, 39062.5, 0},
                              {0, 25390.625, 0},
                              {30.517578125, 25509.834289550781, -0.375},
                              {11250000, 39062.5, 0.703125},
                              {-25750000, 10000000, 0},
                              {0, 25390.625, 0},
                              {30.517578125, 25509.834289550781, -0.375},
                              {11250000, 39062.5, 0},
                              {0, 0, 0.40625},
                              {8172851.5625, -5877929.6875, 0},
                              {8172854.4235229492, -5877929.6875, 0},
                              {750000, -23000000, 0},
                              {0, 0, 0}};
  for (auto _ : st) {
    CGeLoopList in, out;
    in.AddTail(fuzzgeo::KernelLoop(o));
    acGeLoopListOffset(&in, 1e6, kCornerKindRound, kOffsetInward, &out);
    benchmark::DoNotOptimize(out.GetCount());
    geDelGeLoopList(&in, false);
    geDelGeLoopList(&out, false);
  }
}
BENCHMARK(BM_GeLoopListOffsetArcRunTwice)->Unit(benchmark::kMillisecond);

}  // namespace
