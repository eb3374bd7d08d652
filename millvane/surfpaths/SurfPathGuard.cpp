#include "millvane/surfpaths/SurfPathGuard.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "millvane/loops/PathCombine.h"
#include "millvane/loops/PathEntity.h"
#include "millvane/paths/ExactDrop.h"
#include "millvane/paths/MillCenter.h"
#include "millvane/paths/PathGroup.h"
#include "platform/vurode/Tool.h"

namespace {

using P3 = std::array<double, 3>;

constexpr double kPi = 3.14159265358979323846;
// Sideways steps that may clear a sample grazing a cliff, and the directions tried on each ring.
constexpr double kGraze[3] = {0.0025, 0.005, 0.01};
constexpr int kDirections = 16;
// Halvings of a corrected chord before a stretch goes over the model instead.
constexpr int kMaxHalvings = 12;

class Guard {
 public:
  Guard(CExactDrop& drop, double tol, double reach, SrfGuardCount& count)
      : drop_(drop), tol_(tol), reach_(reach), count_(count) {}

  // The entity's samples at the fixed step, both ends included; vertex[i] marks the samples
  // that are the entity's own points (a polyline's vertices, every sample of an arc), which a
  // mended entity must keep.
  static std::vector<P3> Samples(const CPathEntity* e, std::vector<char>& vertex) {
    std::vector<P3> out;
    vertex.clear();
    auto steps = [](const P3& a, const P3& b) {
      const double len = std::sqrt((b[0] - a[0]) * (b[0] - a[0]) + (b[1] - a[1]) * (b[1] - a[1]) +
                                   (b[2] - a[2]) * (b[2] - a[2]));
      return std::max(1, static_cast<int>(std::ceil(len / kSrfGuardStep)));
    };
    auto along = [&](const P3& a, const P3& b) {
      const int n = steps(a, b);
      for (int k = 0; k < n; ++k) {
        const double f = static_cast<double>(k) / n;
        out.push_back(
            {a[0] + f * (b[0] - a[0]), a[1] + f * (b[1] - a[1]), a[2] + f * (b[2] - a[2])});
        vertex.push_back(k == 0);
      }
    };
    if (e->type == kPathPLine) {
      const auto* pl = static_cast<const CPathPLine3D*>(e);
      if (!pl->points) return out;
      // Counted first: a long run's samples are not moved about as they grow.
      size_t total = 1;
      for (int i = 0; i < pl->count; ++i)
        total += static_cast<size_t>(
            steps({pl->points[i][0], pl->points[i][1], pl->points[i][2]},
                  {pl->points[i + 1][0], pl->points[i + 1][1], pl->points[i + 1][2]}));
      out.reserve(total);
      vertex.reserve(total);
      for (int i = 0; i < pl->count; ++i)
        along({pl->points[i][0], pl->points[i][1], pl->points[i][2]},
              {pl->points[i + 1][0], pl->points[i + 1][1], pl->points[i + 1][2]});
      out.push_back({pl->points[pl->count][0], pl->points[pl->count][1], pl->points[pl->count][2]});
      vertex.push_back(1);
      return out;
    }
    if (e->type == kPathArc) {
      const auto* arc = static_cast<const CPathArc3D*>(e);
      double s[3], t[3];
      if (arc->PointAt(0.0, s) && arc->PointAt(1.0, t)) {
        const double len = std::hypot(arc->GetLength(), t[2] - s[2]);
        const int n = std::max(1, static_cast<int>(std::ceil(len / kSrfGuardStep)));
        for (int k = 0; k <= n; ++k) {
          double p[3];
          arc->PointAt(static_cast<double>(k) / n, p);
          out.push_back({p[0], p[1], p[2]});
          vertex.push_back(1);
        }
        return out;
      }
    }
    double s[3], t[3];
    e->GetEndPoint(0, s);
    e->GetEndPoint(1, t);
    along({s[0], s[1], s[2]}, {t[0], t[1], t[2]});
    out.push_back({t[0], t[1], t[2]});
    vertex.push_back(1);
    return out;
  }

  // How far above p the drop height stands, when p is in the material by more than the
  // tolerance; 0 otherwise. Heights are asked from the level that matters up: what lies below
  // it is passed over unseen.
  double Cuts(const P3& p) {
    ++count_.samples;
    const double level = p[2] + tol_, h = drop_.Above(p[0], p[1], level);
    if (!std::isfinite(h)) return 1e300;
    if (h <= level) return 0;
    for (double rho : kGraze) {
      if (rho > tol_) break;
      const double lower = level - rho;
      for (int k = 0; k < kDirections; ++k) {
        const double a = 2 * kPi * k / kDirections;
        if (drop_.Above(p[0] + rho * std::cos(a), p[1] + rho * std::sin(a), lower) <= lower)
          return 0;
      }
    }
    return h - p[2];
  }

  // p put back onto the true surface: sideways to the waterline of its own height (the nearest
  // clear point found on rings about it, then halving between the two), else up onto the drop
  // height. False when it cannot be done (no clear point within the cutter's reach, or no finite
  // height).
  bool Correct(P3& p, bool sideways) {
    const double z = p[2];
    const double h = drop_.Above(p[0], p[1], z);
    if (!std::isfinite(h)) return false;
    if (sideways) {
      // Sideways only while that is the shorter way out: over a flat stretch a hair above a
      // level, going up by the hair puts the move right where the nearest clear point sideways
      // may lie far off.
      const double clear = 0.25 * tol_, reach = std::min(reach_, h - z);
      for (double rho = 0.0025; rho <= reach + 0.0025; rho *= 2)
        for (int k = 0; k < kDirections; ++k) {
          const double a = 2 * kPi * k / kDirections;
          P3 out{p[0] + rho * std::cos(a), p[1] + rho * std::sin(a), z};
          if (!(drop_.Above(out[0], out[1], z + clear) <= z + clear)) continue;
          P3 in = p;
          for (int i = 0; i < 30 && std::hypot(out[0] - in[0], out[1] - in[1]) > 1e-5; ++i) {
            const P3 m{0.5 * (in[0] + out[0]), 0.5 * (in[1] + out[1]), z};
            (drop_.Above(m[0], m[1], z + clear) <= z + clear ? out : in) = m;
          }
          p = out;
          return true;
        }
    }
    p[2] = std::max(z, h);
    return true;
  }

  // The entity's points put right, or empty when nothing cuts in. Its own points stay, with
  // the corrected samples and the clear ones either side of them; the chords between them are
  // checked again where they touch a corrected point.
  std::vector<P3> Mend(const CPathEntity* e) {
    std::vector<char> vertex;
    const std::vector<P3> pts = Samples(e, vertex);
    if (pts.empty()) return {};
    const size_t n = pts.size();
    // The samples of each straight piece shown clear at once; the rest are asked one by one.
    std::vector<char> clear(n, 0), piece;
    for (size_t i = 0; i + 1 < n;) {
      size_t j = i + 1;
      while (j + 1 < n && !vertex[j]) ++j;
      if (j - i >= 3) {
        piece.resize(j - i + 1);
        drop_.ClearAlong(reinterpret_cast<const double(*)[3]>(pts.data() + i),
                         static_cast<int>(j - i + 1), tol_, piece.data());
        for (size_t k = i; k <= j; ++k) clear[k] |= piece[k - i];
      }
      i = j;
    }
    bool inRun = false;
    std::vector<P3> put;
    std::vector<char> moved;
    for (size_t i = 0; i < n; ++i) {
      if (clear[i]) {
        ++count_.samples;
        inRun = false;
        continue;
      }
      if (!Cuts(pts[i])) {
        inRun = false;
        continue;
      }
      if (put.empty()) {
        put = pts;
        moved.assign(n, 0);
      }
      if (!inRun) ++count_.corrections;
      inRun = true;
      moved[i] = 1;
      const P3& before = pts[i > 0 ? i - 1 : i];
      const P3& after = pts[i + 1 < n ? i + 1 : i];
      if (!Correct(put[i], Sideways(before, after))) Correct(put[i], false);
    }
    if (put.empty()) return {};
    std::vector<size_t> kept;
    for (size_t i = 0; i < n; ++i)
      if (vertex[i] || moved[i] || (i > 0 && moved[i - 1]) || (i + 1 < n && moved[i + 1]))
        kept.push_back(i);
    std::vector<P3> out{put[kept[0]]};
    for (size_t k = 0; k + 1 < kept.size(); ++k) {
      const size_t a = kept[k], b = kept[k + 1];
      // Two clear points with only clear samples between them: a piece of one of the entity's
      // own chords, checked already.
      if (!moved[a] && !moved[b]) out.push_back(put[b]);
      else Refine(put[a], put[b], Sideways(pts[a], pts[b]), 0, out);
    }
    return out;
  }

 private:
  // A level move, or one running more up or down than along, goes sideways onto the waterline of
  // its own height; any other goes up onto the drop height.
  static bool Sideways(const P3& a, const P3& b) {
    const double dz = std::fabs(b[2] - a[2]);
    return dz == 0 || dz >= std::hypot(b[0] - a[0], b[1] - a[1]);
  }

  // Appends the chord a-b (a already there) as checked points ending in b.
  void Refine(const P3& a, const P3& b, bool sideways, int depth, std::vector<P3>& out) {
    const double len = std::sqrt((b[0] - a[0]) * (b[0] - a[0]) + (b[1] - a[1]) * (b[1] - a[1]) +
                                 (b[2] - a[2]) * (b[2] - a[2]));
    const int n = std::max(2, static_cast<int>(std::ceil(len / kSrfGuardStep)));
    bool bad = false;
    for (int k = 1; k < n && !bad; ++k) {
      const double f = static_cast<double>(k) / n;
      bad =
          Cuts({a[0] + f * (b[0] - a[0]), a[1] + f * (b[1] - a[1]), a[2] + f * (b[2] - a[2])}) > 0;
    }
    if (!bad) {
      out.push_back(b);
      return;
    }
    P3 m{0.5 * (a[0] + b[0]), 0.5 * (a[1] + b[1]), 0.5 * (a[2] + b[2])};
    if (depth < kMaxHalvings && len > 1e-4 && (Correct(m, sideways) || Correct(m, false))) {
      Refine(a, m, sideways, depth + 1, out);
      Refine(m, b, sideways, depth + 1, out);
      return;
    }
    // Nothing between them keeps out: over the model, straight up from a and down onto b.
    ++count_.lifts;
    const double top = std::max({drop_.Top(), a[2], b[2]});
    out.push_back({a[0], a[1], top});
    out.push_back({b[0], b[1], top});
    out.push_back(b);
  }

  CExactDrop& drop_;
  double tol_, reach_;
  SrfGuardCount& count_;
};

CPathPLine3D* PolyOf(const std::vector<P3>& pts, const CPathEntity* like) {
  if (pts.size() < 2) return nullptr;
  auto* pl = new CPathPLine3D;
  if (!pl->SetPoints(static_cast<int>(pts.size()) - 1,
                     reinterpret_cast<const double(*)[3]>(pts.data()))) {
    delete pl;
    return nullptr;
  }
  if (like) {
    pl->code = like->code;
    pl->header[0] = like->header[0];
    pl->header[1] = like->header[1];
  }
  return pl;
}

// Puts n in the chain in e's place and frees e.
void Replace(CPathCombine& chain, CPathEntity* e, CPathEntity* n) {
  n->prev = e->prev;
  n->next = e->next;
  (e->prev ? e->prev->next : chain.head) = n;
  (e->next ? e->next->prev : chain.tail) = n;
  e->prev = e->next = nullptr;
  delete e;
}

}  // namespace

int SrfGuardGroup(CMillCenter* model, CPathGroup& group, double tol, SrfGuardCount& count) {
  if (!model || !model->exact || !model->tool || !model->exact->Prepare(model->tool)) return 0;
  Guard guard(*model->exact, tol, model->tool->MaxRadius(), count);
  for (CPathCombine* c = group.head; c; c = c->next) {
    // Which entities met their successor before: only those are joined again below (a chain
    // without links runs on from one contour to the next without a move between them).
    std::vector<char> met;
    for (CPathEntity* e = c->head; e && e->next; e = e->next) {
      double a[3], b[3];
      e->GetEndPoint(1, a);
      e->next->GetEndPoint(0, b);
      met.push_back(std::fabs(a[0] - b[0]) + std::fabs(a[1] - b[1]) + std::fabs(a[2] - b[2]) <
                    1e-6);
    }
    std::vector<CPathEntity*> mended;
    for (CPathEntity* e = c->head; e;) {
      CPathEntity* next = e->next;
      const std::vector<P3> pts = guard.Mend(e);
      if (!pts.empty())
        if (CPathPLine3D* pl = PolyOf(pts, e)) {
          Replace(*c, e, pl);
          e = pl;
        }
      mended.push_back(e);
      e = next;
    }
    // A mended end moves where its neighbour's start did not (one sideways, the other up): the
    // two are joined again, by a checked move of their own.
    for (size_t k = 0; k + 1 < mended.size(); ++k) {
      if (!met[k]) continue;
      CPathEntity* e = mended[k];
      double a[3], b[3];
      e->GetEndPoint(1, a);
      mended[k + 1]->GetEndPoint(0, b);
      if (std::fabs(a[0] - b[0]) + std::fabs(a[1] - b[1]) + std::fabs(a[2] - b[2]) < 1e-9) continue;
      std::vector<P3> join{{a[0], a[1], a[2]}, {b[0], b[1], b[2]}};
      CPathPLine3D* link = PolyOf(join, e);
      if (!link) continue;
      const std::vector<P3> pts = guard.Mend(link);
      if (!pts.empty()) {
        delete link;
        link = PolyOf(pts, e);
        if (!link) continue;
      }
      c->InsertAfter(link, e);
    }
  }
  return 1;
}
