// Union of many loops: LoopMerge against uniting the loops one at a time over the same clip
// call, against a tree of unions that pairs loops by list position, and against one Clipper
// union of all contours (the clipper's own best). The growth runs show the log-log exponent.
// Built with -DVELMORA_CLIPPER2_DIR=<Clipper2's CPP/Clipper2Lib, configured once so that
// clipper.version.h exists>, LoopClip and LoopMerge are also timed against Clipper2.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <ctime>
#include <numbers>
#include <polyclipping/clipper.hpp>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "geometry/shapes2d/GeCircle.h"
#include "geometry/shapes2d/GeLine.h"
#include "geometry/shapes2d/GeLoop.h"
#include "geometry/shapes2d/ShapeListUtil.h"
#include "bench/GrowthExponent.h"
#include "geometry/tools/GeTool2D.h"
#include "tests/support/geometry/LoopMergeFold.h"

#ifdef VELMORA_WITH_CLIPPER2
#include <clipper2/clipper.h>
#endif

namespace {

// n circles of radius 1 to 2 scattered so that they overlap in clusters.
struct Circles {
  CGeLoopList loops;
  explicit Circles(int n) {
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> u(0, 1);
    const double span = 3 * std::sqrt(double(n));
    for (int i = 0; i < n; ++i) {
      const double c[2] = {span * u(rng), span * u(rng)};
      auto* l = new CGeLoop;
      l->AddTail(new CGeCircle(c, 1 + u(rng), 1), 1);
      l->EvArea(0.01);
      loops.AddTail(l);
    }
  }
  ~Circles() { geDelGeLoopList(&loops, false); }
};

void BM_LoopMergeTree(benchmark::State& state) {
  Circles c(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    CGeLoopList out;
    CGeTool2D().LoopMerge(&c.loops, &out);
    benchmark::DoNotOptimize(out.GetCount());
    geDelGeLoopList(&out, false);
  }
}
BENCHMARK(BM_LoopMergeTree)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_LoopMergeOneAtATime(benchmark::State& state) {
  Circles c(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    CGeLoopList out;
    FoldLoopMerge(&c.loops, &out);
    benchmark::DoNotOptimize(out.GetCount());
    geDelGeLoopList(&out, false);
  }
}
BENCHMARK(BM_LoopMergeOneAtATime)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

// Unions in rounds of neighbours by list position, for any order of the loops: later rounds
// clip polygons spread over the whole plane.
bool ListPairMerge(CGeLoopList* loops, CGeLoopList* result) {
  struct Poly {
    gpc_polygon p;
    Poly() { gpc_init_polygon(&p); }
    Poly(Poly&& o) noexcept : p(o.p) { gpc_init_polygon(&o.p); }
    Poly& operator=(Poly&& o) noexcept {
      std::swap(p, o.p);
      return *this;
    }
    ~Poly() { gpc_free_polygon(&p); }
  };
  std::vector<Poly> level;
  for (POSITION pos = loops->GetHeadPosition(); pos;) {
    CGeLoopList one;
    one.AddTail(loops->GetNext(pos));
    level.emplace_back();
    geLoopList2GPC(&one, &level.back().p);
  }
  while (level.size() > 1) {
    std::vector<Poly> next((level.size() + 1) / 2);
    for (size_t i = 0; i + 1 < level.size(); i += 2)
      if (!gpc_polygon_clip(GPC_UNION, &level[i].p, &level[i + 1].p, &next[i / 2].p)) return false;
    if (level.size() % 2) std::swap(next.back(), level.back());
    level.swap(next);
  }
  geGPC2LoopList(&level[0].p, result);
  return true;
}

void BM_LoopMergeGrowth(benchmark::State& state) {
  Circles c(static_cast<int>(state.range(0)));
  growth::Timed(state, "merge", double(state.range(0)), [&] {
    CGeLoopList out;
    CGeTool2D().LoopMerge(&c.loops, &out);
    state.counters["loops"] = double(out.GetCount());
    geDelGeLoopList(&out, false);
  });
}
BENCHMARK(BM_LoopMergeGrowth)->Arg(1000)->Arg(4000)->Arg(16000)->Arg(64000)->Unit(benchmark::kMillisecond);

void BM_LoopMergeListPairs(benchmark::State& state) {
  Circles c(static_cast<int>(state.range(0)));
  growth::Timed(state, "list pairs", double(state.range(0)), [&] {
    CGeLoopList out;
    ListPairMerge(&c.loops, &out);
    state.counters["loops"] = double(out.GetCount());
    geDelGeLoopList(&out, false);
  });
}
BENCHMARK(BM_LoopMergeListPairs)->Arg(1000)->Arg(4000)->Arg(16000)->Unit(benchmark::kMillisecond);

// All contours in one Clipper union with the non-zero rule: no per-loop even-odd semantics and
// no conversion back to loops, so a floor rather than an alternative.
void BM_ClipperUnionAll(benchmark::State& state) {
  Circles c(static_cast<int>(state.range(0)));
  ClipperLib::Paths paths;
  for (POSITION pos = c.loops.GetHeadPosition(); pos;) {
    CGeLoop* l = c.loops.GetNext(pos);
    ClipperLib::Path p;
    for (int i = 0; i < l->SWCount(); ++i)
      p.emplace_back(std::llround(l->SWPoints()[i][0] * gpc_scale),
                     std::llround(l->SWPoints()[i][1] * gpc_scale));
    paths.push_back(std::move(p));
  }
  for (auto _ : state) {
    ClipperLib::Clipper clip;
    clip.AddPaths(paths, ClipperLib::ptSubject, true);
    ClipperLib::PolyTree tree;
    clip.Execute(ClipperLib::ctUnion, tree, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
    benchmark::DoNotOptimize(tree.Total());
  }
}
BENCHMARK(BM_ClipperUnionAll)->Arg(100)->Arg(1000)->Arg(4000)->Arg(16000)->Arg(64000)->Unit(benchmark::kMillisecond);

#ifdef VELMORA_WITH_CLIPPER2
// A nine-lobed star r = 50 + 18 cos 9a whose n vertices are moved radially by up to +-0.6 (fixed
// seed), turned by `turn` and moved by (dx, 0).
std::vector<std::array<double, 2>> NoisyStar(int n, double turn, double dx) {
  uint64_t state = 0x9E3779B97F4A7C15ull;
  std::vector<std::array<double, 2>> p(size_t(n), std::array<double, 2>{});
  for (int i = 0; i < n; ++i) {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    const double a = 2 * std::numbers::pi * i / n;
    const double r = 50.0 + 18.0 * std::cos(9 * a) + 1.2 * (double(state >> 11) / double(uint64_t(1) << 53) - 0.5);
    p[size_t(i)] = {dx + r * std::cos(a + turn), r * std::sin(a + turn)};
  }
  return p;
}

CGeLoop* LoopOf(const std::vector<std::array<double, 2>>& p) {
  auto* g = new CGeLoop;
  for (size_t i = 0; i < p.size(); ++i)
    g->AddTail(new CGeLine(p[i].data(), p[(i + 1) % p.size()].data()), 1);
  g->EvArea(0.01);
  return g;
}

// Signed area of loops of one closed polyline each (the clipper's contours as loops).
double LoopsArea(CGeLoopList& loops) {
  double a = 0;
  for (POSITION pos = loops.GetHeadPosition(); pos;) {
    const CGeCurve* c = loops.GetNext(pos)->m_CurveList.GetHead();
    for (int i = 0; i + 1 < c->SWCount(); ++i)
      a += c->SWPoints()[i][0] * c->SWPoints()[i + 1][1] -
           c->SWPoints()[i + 1][0] * c->SWPoints()[i][1];
  }
  return a / 2;
}

double ThreadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}

// Two noisy stars (the second turned by 7 degrees and moved by 3) of n vertices each: LoopClip
// and Clipper2's boolean of the same points on the same integer grid (2^-32, the scale our
// clipper works on), each from its inputs to its outputs in model units, back to back on this
// thread, nine times. "c2_over_ours" is the median ratio of Clipper2's time to ours (above 1:
// faster than Clipper2), "ratio_min"/"ratio_max" the spread, "area_diff" Clipper2's area less
// ours.
void BM_LoopClipStarsVsClipper2(benchmark::State& st) {
  const int n = int(st.range(0));
  const gpc_op op = gpc_op(st.range(1));
  CGeLoopList subject, clip;
  subject.AddTail(LoopOf(NoisyStar(n, 0.0, 0.0)));
  clip.AddTail(LoopOf(NoisyStar(n, 7 * std::numbers::pi / 180, 3.0)));
  auto pathOf = [](CGeLoopList& l) {
    Clipper2Lib::Paths64 out;
    for (POSITION pos = l.GetHeadPosition(); pos;) {
      CGeLoop* g = l.GetNext(pos);
      Clipper2Lib::Path64 p;
      for (int i = 0; i < g->SWCount(); ++i)
        p.push_back({std::llround(g->SWPoints()[i][0] * gpc_scale),
                     std::llround(g->SWPoints()[i][1] * gpc_scale)});
      out.push_back(std::move(p));
    }
    return out;
  };
  const Clipper2Lib::ClipType types[] = {Clipper2Lib::ClipType::Difference, Clipper2Lib::ClipType::Intersection,
                                         Clipper2Lib::ClipType::Xor, Clipper2Lib::ClipType::Union};
  std::vector<double> ratios;
  double oursArea = 0, theirArea = 0;
  for (auto _ : st) {
    double t0 = ThreadSeconds();
    CGeLoopList result;
    CGeTool2D().LoopClip(&subject, &clip, op, &result);
    const double ours = ThreadSeconds() - t0;
    oursArea = LoopsArea(result);
    geDelGeLoopList(&result, false);
    t0 = ThreadSeconds();
    const Clipper2Lib::Paths64 u = Clipper2Lib::BooleanOp(types[op], Clipper2Lib::FillRule::EvenOdd,
                                                          pathOf(subject), pathOf(clip));
    Clipper2Lib::PathsD back;
    for (const auto& p : u) {
      Clipper2Lib::PathD q;
      for (const auto& v : p) q.push_back({double(v.x) / gpc_scale, double(v.y) / gpc_scale});
      back.push_back(std::move(q));
    }
    const double theirs = ThreadSeconds() - t0;
    theirArea = Clipper2Lib::Area(back);
    ratios.push_back(theirs / ours);
  }
  std::sort(ratios.begin(), ratios.end());
  st.counters["c2_over_ours"] = ratios[ratios.size() / 2];
  st.counters["ratio_min"] = ratios.front();
  st.counters["ratio_max"] = ratios.back();
  st.counters["area_diff"] = theirArea - oursArea;
  geDelGeLoopList(&subject, false);
  geDelGeLoopList(&clip, false);
}
BENCHMARK(BM_LoopClipStarsVsClipper2)
    ->ArgsProduct({{1000, 5000}, {GPC_DIFF, GPC_INT, GPC_XOR, GPC_UNION}})
    ->Iterations(9)
    ->Unit(benchmark::kMillisecond);

// LoopMerge against Clipper2's union (non-zero) of the same circles' points: "area_diff" is
// Clipper2's area less ours, "c2_over_ours" the median time ratio as above.
void BM_LoopMergeVsClipper2(benchmark::State& st) {
  Circles c(static_cast<int>(st.range(0)));
  Clipper2Lib::Paths64 paths;
  std::vector<double> ratios;
  double oursArea = 0, theirArea = 0;
  for (auto _ : st) {
    double t0 = ThreadSeconds();
    CGeLoopList out;
    CGeTool2D().LoopMerge(&c.loops, &out);
    const double ours = ThreadSeconds() - t0;
    oursArea = LoopsArea(out);
    geDelGeLoopList(&out, false);
    t0 = ThreadSeconds();
    paths.clear();
    for (POSITION pos = c.loops.GetHeadPosition(); pos;) {
      CGeLoop* l = c.loops.GetNext(pos);
      Clipper2Lib::Path64 p;
      for (int i = 0; i < l->SWCount(); ++i)
        p.push_back({std::llround(l->SWPoints()[i][0] * gpc_scale),
                     std::llround(l->SWPoints()[i][1] * gpc_scale)});
      paths.push_back(std::move(p));
    }
    const Clipper2Lib::Paths64 u = Clipper2Lib::Union(paths, Clipper2Lib::FillRule::NonZero);
    const double theirs = ThreadSeconds() - t0;
    theirArea = Clipper2Lib::Area(u) / (gpc_scale * gpc_scale);
    ratios.push_back(theirs / ours);
  }
  std::sort(ratios.begin(), ratios.end());
  st.counters["c2_over_ours"] = ratios[ratios.size() / 2];
  st.counters["area_diff"] = theirArea - oursArea;
}
BENCHMARK(BM_LoopMergeVsClipper2)->Arg(1000)->Iterations(5)->Unit(benchmark::kMillisecond);
#endif

}  // namespace
