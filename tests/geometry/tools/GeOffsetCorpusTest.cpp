// Loop offsets from the corpus tests/data/offset_cases.txt: each line is its own test, checked
// as written and again moved, turned half a revolution and drawn the other way round.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "geometry/shapes2d/ShapeListUtil.h"
#include "geometry/tools/GeTool2D.h"
#include "support/VurodeFixture.h"
#include "tests/support/geometry/LoopCorpus.h"

namespace ge_offset_corpus_test {

namespace {

using corpus::OffsetCase;

std::vector<std::string> gErrors;

const std::vector<OffsetCase>& Cases() {
  static const std::vector<OffsetCase> cases = corpus::LoadOffsetCases(gErrors);
  return cases;
}

TEST(OffsetCorpus, ReadsCleanly) {
  Cases();
  for (const std::string& e : gErrors) ADD_FAILURE() << e;
}

class OffsetCorpusTest : public VurodeTest, public ::testing::WithParamInterface<OffsetCase> {};

TEST_P(OffsetCorpusTest, Figures) {
  const OffsetCase& c = GetParam();
  for (const corpus::Variant& v : corpus::kVariants) {
    SCOPED_TRACE(v.name);
    auto loop = c.source[0].Transformed(v.shift, v.flip, v.reverse).Make();
    // Drawn the other way round, the same side lies at the negated distance.
    const double sign = v.reverse ? -1 : 1;
    CGeLoopList out;
    CGeTool2D().LoopOffset(loop.get(), sign * c.dist, c.type, &out);
    const corpus::Figures got = corpus::Measure(out);
    geDelGeLoopList(&out, false);
    EXPECT_EQ(got.loops, c.loops);
    EXPECT_NEAR(got.area, sign * c.area, c.tol);
    EXPECT_NEAR(got.length, c.length, c.tol);
  }
}

INSTANTIATE_TEST_SUITE_P(Corpus, OffsetCorpusTest, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<OffsetCase>& i) { return i.param.name; });

}  // namespace

}  // namespace ge_offset_corpus_test
