// The text corpora of loop cases in tests/data. Offsets and booleans: fields separated by '|',
// loops written as "poly x,y x,y ..." or "circle cx,cy r [cw]" and joined by ';'. Chaining: the
// figures, then after ':' the segments joined by ';' (each file's head states its format). Every
// problem (missing file, bad line, repeated name, no case at all) is collected so that a test
// can fail naming it.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "geometry/shapes2d/GeCircle.h"
#include "geometry/shapes2d/GeLine.h"
#include "geometry/shapes2d/GeLoop.h"
#include "tests/support/geometry/GeOffsetTestUtil.h"
#include "tests/support/CorpusLines.h"

namespace corpus {

using offset_test::P;

// One loop of a case: a polygon through its points, or a whole circle.
struct LoopSpec {
  bool circle = false;
  std::vector<P> pts;  // polygon vertices, or the circle's centre
  double radius = 0;
  bool ccw = true;  // circles only; a polygon's order gives its direction

  // The same figure moved by `shift` after a turn of half a revolution when `flip`, drawn the
  // other way round when `reverse`.
  LoopSpec Transformed(P shift, bool flip, bool reverse) const {
    LoopSpec out = *this;
    for (P& p : out.pts) {
      if (flip) p = {-p[0], -p[1]};
      p = {p[0] + shift[0], p[1] + shift[1]};
    }
    if (reverse) {
      std::reverse(out.pts.begin(), out.pts.end());
      out.ccw = !ccw;
    }
    return out;
  }

  std::unique_ptr<CGeLoop> Make() const {
    if (!circle) return offset_test::PolygonLoop(pts);
    auto loop = std::make_unique<CGeLoop>();
    loop->AddTail(new CGeCircle(pts[0].data(), radius, ccw ? 1 : 0), 1);
    loop->CalcBox2d();
    return loop;
  }
};

using Loops = std::vector<LoopSpec>;

inline Loops Transformed(const Loops& loops, P shift, bool flip, bool reverse) {
  Loops out;
  for (const LoopSpec& l : loops) out.push_back(l.Transformed(shift, flip, reverse));
  return out;
}

inline bool ParsePoint(const std::string& s, P& p) {
  const auto xy = Split(s, ',');
  return xy.size() == 2 && ParseNumber(xy[0], p[0]) && ParseNumber(xy[1], p[1]);
}

// "-" stands for no loops.
inline bool ParseLoops(const std::string& field, Loops& out, std::string& why) {
  out.clear();
  if (field == "-") return true;
  for (const std::string& text : Split(field, ';')) {
    std::stringstream in(text);
    std::string kind, word;
    in >> kind;
    std::vector<std::string> words;
    while (in >> word) words.push_back(word);
    LoopSpec l;
    if (kind == "poly") {
      for (const std::string& w : words) {
        P p;
        if (!ParsePoint(w, p)) return why = "bad point '" + w + "'", false;
        l.pts.push_back(p);
      }
      if (l.pts.size() < 3) return why = "a polygon needs three points", false;
    } else if (kind == "circle") {
      P c;
      if (words.size() < 2 || words.size() > 3 || !ParsePoint(words[0], c) ||
          !ParseNumber(words[1], l.radius) || !(l.radius > 0) ||
          (words.size() == 3 && words[2] != "cw"))
        return why = "circle wants 'circle cx,cy r [cw]'", false;
      l.circle = true;
      l.pts = {c};
      l.ccw = words.size() == 2;
    } else {
      return why = "unknown loop kind '" + kind + "'", false;
    }
    out.push_back(l);
  }
  return true;
}

// The case lines of a corpus file in tests/data with their line numbers; a missing or
// unreadable file is reported in errors.
inline std::vector<std::pair<int, std::string>> ReadLines(const std::string& file,
                                                         std::vector<std::string>& errors) {
  return ReadFileLines(std::string(VELMORA_TEST_DATA_DIR) + "/" + file, errors);
}

// The ways every corpus case is run: as written, and again moved, turned half a revolution and
// drawn the other way round.
struct Variant {
  const char* name;
  P shift;
  bool flip, reverse;
};
inline constexpr Variant kVariants[] = {{"as written", {0, 0}, false, false},
                                        {"translated", {137.5, -42.25}, false, false},
                                        {"rotated 180", {0, 0}, true, false},
                                        {"reversed", {0, 0}, false, true}};

// A line of tests/data/offset_cases.txt (its head says what each field holds).
struct OffsetCase {
  std::string name;
  Loops source;  // exactly one loop
  double dist = 0;
  int type = 0;
  int loops = 0;
  double area = 0, length = 0, tol = 0;
};

inline void PrintTo(const OffsetCase& c, std::ostream* os) { *os << c.name; }

// The cases of offset_cases.txt; every unreadable line, and a file with no case, in errors.
inline std::vector<OffsetCase> LoadOffsetCases(std::vector<std::string>& errors) {
  std::vector<OffsetCase> cases;
  std::set<std::string> names;
  for (const auto& [n, line] : ReadLines("offset_cases.txt", errors)) {
    const auto f = Split(line, '|');
    OffsetCase c;
    std::string why;
    double type = 0, loops = 0;
    if (f.size() != 8)
      why = "wants 8 fields";
    else if (!GoodName(f[0], names))
      why = "a name is letters, digits and '_', used once";
    else if (!ParseLoops(f[1], c.source, why))
      ;
    else if (c.source.size() != 1)
      why = "wants one loop";
    else if (!ParseNumber(f[2], c.dist) || !ParseNumber(f[3], type) || !ParseNumber(f[4], loops) ||
             !ParseNumber(f[5], c.area) || !ParseNumber(f[6], c.length) || !ParseNumber(f[7], c.tol))
      why = "bad number";
    if (!why.empty()) {
      errors.push_back("offset_cases.txt:" + std::to_string(n) + ": " + why + ": " + line);
      continue;
    }
    c.name = f[0];
    c.type = static_cast<int>(type);
    c.loops = static_cast<int>(loops);
    cases.push_back(c);
  }
  if (cases.empty()) errors.push_back("offset_cases.txt holds no case");
  return cases;
}

// A line of tests/data/boolean_cases.txt (its head says what each field holds).
struct BooleanCase {
  std::string name;
  std::string op;  // union, intersection, difference, xor or merge
  Loops subject, clip;
  int loops = 0;
  double area = 0, tol = 0;
};

inline void PrintTo(const BooleanCase& c, std::ostream* os) { *os << c.name; }

// The cases of boolean_cases.txt; every unreadable line, and a file with no case, in errors.
inline std::vector<BooleanCase> LoadBooleanCases(std::vector<std::string>& errors) {
  static const std::set<std::string> kOps = {"union", "intersection", "difference", "xor", "merge"};
  std::vector<BooleanCase> cases;
  std::set<std::string> names;
  for (const auto& [n, line] : ReadLines("boolean_cases.txt", errors)) {
    const auto f = Split(line, '|');
    BooleanCase c;
    std::string why;
    double loops = 0;
    if (f.size() != 7)
      why = "wants 7 fields";
    else if (!GoodName(f[0], names))
      why = "a name is letters, digits and '_', used once";
    else if (!kOps.count(f[1]))
      why = "unknown operation";
    else if (!ParseLoops(f[2], c.subject, why) || !ParseLoops(f[3], c.clip, why))
      ;
    else if (!ParseNumber(f[4], loops) || !ParseNumber(f[5], c.area) || !ParseNumber(f[6], c.tol))
      why = "bad number";
    if (!why.empty()) {
      errors.push_back("boolean_cases.txt:" + std::to_string(n) + ": " + why + ": " + line);
      continue;
    }
    c.name = f[0];
    c.op = f[1];
    c.loops = static_cast<int>(loops);
    cases.push_back(c);
  }
  if (cases.empty()) errors.push_back("boolean_cases.txt holds no case");
  return cases;
}

// A line of tests/data/chain_cases.txt (its head says what each field holds).
struct ChainCase {
  std::string name;
  int line = 0;
  double tol = 0;
  bool closedOnly = false;
  int loops = 0, closed = 0;
  double length = 0, area = 0;
  struct Seg {
    bool arc;
    double p[6];  // line: x0 y0 x1 y1; arc: x0 y0 xm ym x1 y1

    P Start() const { return {p[0], p[1]}; }
    P End() const { return arc ? P{p[4], p[5]} : P{p[2], p[3]}; }
  };
  std::vector<Seg> segs;

  // The same segments moved by `shift` after a turn of half a revolution when `flip`; when
  // `reverse`, each drawn the other way round and the list in reverse order.
  std::vector<Seg> Transformed(P shift, bool flip, bool reverse) const {
    std::vector<Seg> out = segs;
    for (Seg& s : out) {
      for (int i = 0; i < (s.arc ? 6 : 4); i += 2) {
        if (flip) s.p[i] = -s.p[i], s.p[i + 1] = -s.p[i + 1];
        s.p[i] += shift[0];
        s.p[i + 1] += shift[1];
      }
      if (reverse) {
        const int last = s.arc ? 4 : 2;
        std::swap(s.p[0], s.p[last]);
        std::swap(s.p[1], s.p[last + 1]);
      }
    }
    if (reverse) std::reverse(out.begin(), out.end());
    return out;
  }
};

inline void PrintTo(const ChainCase& c, std::ostream* os) { *os << c.name; }

// One segment ("L x0 y0 x1 y1" or "A x0 y0 xm ym x1 y1"); false when malformed.
inline bool ParseChainSeg(const std::string& text, ChainCase::Seg& seg) {
  std::istringstream in(text);
  std::string kind;
  if (!(in >> kind) || (kind != "L" && kind != "A")) return false;
  seg.arc = kind == "A";
  for (int i = 0; i < (seg.arc ? 6 : 4); ++i)
    if (!(in >> seg.p[i]) || !std::isfinite(seg.p[i])) return false;
  std::string rest;
  return !(in >> rest);
}

// The cases of chain-corpus lines; every unreadable line, and no case at all, in errors.
inline std::vector<ChainCase> ParseChainCases(const std::vector<std::pair<int, std::string>>& lines,
                                              std::vector<std::string>& errors) {
  std::vector<ChainCase> cases;
  std::set<std::string> names;
  for (const auto& [no, text] : lines) {
    const auto bad = [&, no = no](const std::string& why) {
      errors.push_back("line " + std::to_string(no) + ": " + why);
    };
    const auto colon = text.find(':');
    if (colon == std::string::npos) {
      bad("no ':' before the segments");
      continue;
    }
    ChainCase k;
    k.line = no;
    std::istringstream head(text.substr(0, colon));
    int closedOnly = -1;
    std::string extra;
    if (!(head >> k.name >> k.tol >> closedOnly >> k.loops >> k.closed >> k.length >> k.area) ||
        (head >> extra)) {
      bad("expected: name tol closed_only loops closed length area");
      continue;
    }
    if (!GoodName(k.name, names)) {
      bad("name '" + k.name + "' is not a unique identifier");
      continue;
    }
    if ((closedOnly != 0 && closedOnly != 1) || k.loops < 0 || k.closed < 0 || k.closed > k.loops) {
      bad("closed_only must be 0 or 1 and 0 <= closed <= loops");
      continue;
    }
    k.closedOnly = closedOnly == 1;
    std::istringstream segs(text.substr(colon + 1));
    std::string one;
    bool ok = true;
    while (ok && std::getline(segs, one, ';')) {
      if (one.find_first_not_of(" \t\r") == std::string::npos) continue;
      ChainCase::Seg s{};
      ok = ParseChainSeg(one, s);
      if (ok) k.segs.push_back(s);
    }
    if (!ok) {
      bad("malformed segment in '" + k.name + "'");
      continue;
    }
    cases.push_back(std::move(k));
  }
  if (cases.empty()) errors.push_back("no cases");
  return cases;
}

// The cases of a chain corpus in tests/data (chain_cases.txt unless named); problems in errors,
// each naming the file.
inline std::vector<ChainCase> LoadChainCases(std::vector<std::string>& errors,
                                             const std::string& file = "chain_cases.txt") {
  std::vector<std::string> found;
  const auto lines = ReadLines(file, found);
  std::vector<ChainCase> cases;
  if (found.empty()) cases = ParseChainCases(lines, found);
  for (const std::string& e : found) errors.push_back(file + ": " + e);
  return cases;
}

// Signed area (positive counter-clockwise) and length of result loops, from the curves' exact
// evaluation.
struct Figures {
  int loops = 0;
  double area = 0;
  double length = 0;
};

inline Figures Measure(CGeLoopList& loops) {
  Figures f;
  for (POSITION pos = loops.GetHeadPosition(); pos;) {
    CGeLoop* l = loops.GetNext(pos);
    if (!l) continue;
    ++f.loops;
    // Straight pieces need only their segment starts; curved ones are sampled densely.
    std::vector<P> pts;
    for (POSITION sp = l->m_CurveList.GetHeadPosition(); sp;)
      if (CGeCurve* c = l->m_CurveList.GetNext(sp)) {
        const bool straight = c->GetType() == GE_TYPE_LINE || c->GetType() == GE_TYPE_POLYLINE;
        offset_test::Sample(c, straight ? 1 : 2048, pts);
      }
    f.area += offset_test::Shoelace(pts);
    f.length += l->EvTotalArcLength();
  }
  return f;
}

}  // namespace corpus
