// The hub's snap query per pointer move over large drawings: every snap kind switched on, the
// pointer at entity ends across the drawing. At a fixed density the time stays flat from 1,000
// to 100,000 entities (the box index finds the neighbourhood); at a fixed size it grows with
// the entities that crowd around the pointer. Also the index's upkeep when one entity is added
// and taken out again.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "db/DBase.h"
#include "db/DbCurve.h"
#include "geometry/shapes2d/GeCircle.h"
#include "platform/vurode/Accessors.h"
#include "platform/vurode/KXGlobal.h"
#include "platform/vurode/ViewState.h"
#include "velmora/ordvale/SnapFinder.h"

namespace {

// A drawing of n lines (8 mm long, any direction) and circles (radius 2 to 6 mm) strewn over a
// square holding `perCm2` entities per square centimetre, shown at 0.1 mm a pixel, so that the
// 5 pixel pick radius is half a millimetre.
struct Drawing {
  CDBase db;
  CKXGlobal settings;
  CVurode view;
  std::vector<Position> pointers;

  Drawing(int n, double perCm2) {
    view.SetViewRect(CRect(0, 0, 1400, 900));
    view.SetScale(0.1);
    gSetVurode(&view);
    gSetKXGlobal(&settings);
    settings.SetPickRad(5);
    settings.SetSnapFlag(0xDFF);
    const double side = std::sqrt(n / perCm2) * 10.0;
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> at(0, side), turn(0, 6.283185307179586), radius(2, 6);
    for (int i = 0; i < n; ++i) {
      const double x = at(rng), y = at(rng);
      if (i % 4 == 3) {
        const double c[2] = {x, y};
        db.AddTail(new CDbCurve(new CGeCircle(c, radius(rng), 1)));
      } else {
        const double a = turn(rng), p[2] = {x, y}, q[2] = {x + 8 * std::cos(a), y + 8 * std::sin(a)};
        db.AddTail(dbGenLine(p, q));
        // Pointers a pixel or two off some of the ends.
        if (pointers.size() < 256 && i % 97 == 0) pointers.emplace_back(q[0] + 0.13, q[1] - 0.17);
      }
    }
    view.SetOrigin(side / 2, side / 2);
  }
  ~Drawing() {
    gSetVurode(nullptr);
    gSetKXGlobal(nullptr);
  }
};

void Query(benchmark::State& state, int n, double perCm2) {
  Drawing d(n, perCm2);
  CSnapFinder finder;
  size_t i = 0, found = 0;
  const double ref[2] = {0, 0};
  for (auto _ : state) {
    CSnapHit hit;
    finder.Find(&d.db, &d.view, &d.settings, d.pointers[i++ % d.pointers.size()], ref, hit);
    found += hit.found ? 1 : 0;
    benchmark::DoNotOptimize(hit);
  }
  state.counters["snapped"] = benchmark::Counter(double(found) / double(state.iterations()));
}

// Same density, growing drawing.
void SnapQueryBySize(benchmark::State& state) { Query(state, int(state.range(0)), 5.0); }
BENCHMARK(SnapQueryBySize)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// 100,000 entities, crowding around the pointer (entities per square centimetre).
void SnapQueryByDensity(benchmark::State& state) { Query(state, 100000, double(state.range(0))); }
BENCHMARK(SnapQueryByDensity)->Arg(1)->Arg(5)->Arg(50)->Arg(500)->Unit(benchmark::kMicrosecond);

// The index kept up to date: one entity added and taken out of a drawing of 100,000.
void IndexUpkeep(benchmark::State& state) {
  Drawing d(100000, 5.0);
  const double p[2] = {10, 10}, q[2] = {18, 12};
  CDbEntity* e = dbGenLine(p, q);
  for (auto _ : state) {
    d.db.AddTail(e);
    d.db.Remove(e);
  }
  delete e;
}
BENCHMARK(IndexUpkeep)->Unit(benchmark::kMicrosecond);

}  // namespace
