// Loop chaining over the corpus tests/data/chain_cases.txt (its head states the line format):
// each case is its own test, compared by loop count, closed count, total length and area.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "geometry/shapes2d/GeArc.h"
#include "geometry/shapes2d/GeLine.h"
#include "geometry/shapes2d/GeLoop.h"
#include "geometry/tools/GeTool2D.h"
#include "support/VurodeFixture.h"
#include "tests/support/geometry/LoopCorpus.h"

namespace chain_corpus_test {

namespace {

using corpus::ChainCase;

struct Corpus {
  std::vector<ChainCase> cases;
  std::vector<std::string> errors;  // empty only for a readable, non-empty, well-formed corpus
};

Corpus ParseCorpus(std::istream& in) {
  Corpus c;
  c.cases = corpus::ParseChainCases(corpus::ReadLines(in), c.errors);
  return c;
}

Corpus LoadCorpus(const std::string& file) {
  Corpus c;
  c.cases = corpus::LoadChainCases(c.errors, file);
  return c;
}

const Corpus& TheCorpus() {
  static const Corpus c = LoadCorpus("chain_cases.txt");
  return c;
}

std::vector<ChainCase> Cases() { return TheCorpus().cases; }

TEST(ChainCorpus, ReadsEveryLine) {
  const Corpus& c = TheCorpus();
  for (const std::string& e : c.errors) ADD_FAILURE() << e;
  EXPECT_FALSE(c.cases.empty());
}

TEST(ChainCorpus, EmptyUnreadableOrMalformedCorporaReportErrors) {
  EXPECT_FALSE(LoadCorpus("no_such_corpus.txt").errors.empty());
  const char* bad[] = {
      "",                                              // nothing at all
      "# only a comment\n\n",                          // no cases
      "sq 0.001 0 1 1 16 16 L 0 0 4 0\n",              // no colon
      "sq 0.001 0 1 1 16 : L 0 0 4 0\n",               // a figure short
      "sq 0.001 2 1 1 16 16 : L 0 0 4 0\n",            // closed_only not 0/1
      "sq 0.001 0 1 2 16 16 : L 0 0 4 0\n",            // more closed than loops
      "sq 0.001 0 1 1 16 16 : L 0 0 4\n",              // short segment
      "sq 0.001 0 1 1 16 16 : Q 0 0 4 0\n",            // unknown segment
      "sq 0.001 0 1 1 16 16 : L 0 0 nan 0\n",          // non-finite coordinate
      "a-b 0.001 0 1 1 16 16 : L 0 0 4 0\n",           // name not an identifier
      "s 0.001 0 0 0 0 0 :\ns 0.001 0 0 0 0 0 :\n",    // duplicate name
  };
  for (const char* text : bad) {
    std::istringstream in(text);
    EXPECT_FALSE(ParseCorpus(in).errors.empty()) << '"' << text << '"';
  }
  std::istringstream good("ok 0.001 0 1 1 16 16 : L 0 0 4 0 ; A 0 0 1 1 2 0\n");
  const Corpus c = ParseCorpus(good);
  EXPECT_TRUE(c.errors.empty());
  ASSERT_EQ(c.cases.size(), 1u);
  EXPECT_EQ(c.cases[0].segs.size(), 2u);
}

class ChainCorpusCase : public VurodeTest, public testing::WithParamInterface<ChainCase> {};

TEST_P(ChainCorpusCase, MatchesItsFigures) {
  const ChainCase& k = GetParam();
  SCOPED_TRACE(testing::Message() << "chain_cases.txt line " << k.line);
  CGeCurveList curves;
  for (const ChainCase::Seg& s : k.segs) {
    if (!s.arc) {
      curves.AddTail(new CGeLine(&s.p[0], &s.p[2]));
      continue;
    }
    auto arc = std::make_unique<CGeArc>();
    ASSERT_EQ(arc->Create3Pnt(&s.p[0], &s.p[2], &s.p[4]), 1) << "arc through collinear points";
    curves.AddTail(arc.release());
  }
  CGeLoopList loops;
  CGeTool2D().ReCreateLoop(&curves, &loops, k.tol, k.closedOnly, true);
  EXPECT_EQ(curves.GetCount(), static_cast<INT_PTR>(k.segs.size())) << "copies leave the input";
  int closed = 0;
  double length = 0, area = 0;
  for (POSITION pos = loops.GetHeadPosition(); pos;) {
    CGeLoop* l = loops.GetNext(pos);
    length += l->EvTotalArcLength();
    if (l->IsLoop(k.tol)) {
      ++closed;
      area += std::fabs(l->EvArea(k.tol));
    }
  }
  EXPECT_EQ(loops.GetCount(), k.loops);
  EXPECT_EQ(closed, k.closed);
  EXPECT_NEAR(length, k.length, 1e-4 + 1e-4 * k.length);
  // Areas come from point strings, whose chords cut arcs short by up to 0.005.
  EXPECT_NEAR(area, k.area, 1e-4 + 2e-3 * k.area);
  while (!loops.IsEmpty()) delete loops.RemoveHead();
  while (!curves.IsEmpty()) delete curves.RemoveHead();
}

INSTANTIATE_TEST_SUITE_P(Corpus, ChainCorpusCase, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<ChainCase>& info) { return info.param.name; });

// A corpus that failed to load is reported by ChainCorpus.ReadsEveryLine, not by silence here.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(ChainCorpusCase);

}  // namespace

}  // namespace chain_corpus_test
