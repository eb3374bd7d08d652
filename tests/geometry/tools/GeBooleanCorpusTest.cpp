// Loop booleans from the corpus tests/data/boolean_cases.txt: each line is its own test, checked
// as written and again moved, turned half a revolution and with every loop drawn the other way
// round (the clipper fills even-odd, so direction does not matter).
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "geometry/shapes2d/ShapeListUtil.h"
#include "geometry/tools/GeTool2D.h"
#include "support/VurodeFixture.h"
#include "tests/support/geometry/LoopCorpus.h"

namespace ge_boolean_corpus_test {

namespace {

using corpus::BooleanCase;

const std::map<std::string, gpc_op> kOps = {
    {"union", GPC_UNION}, {"intersection", GPC_INT}, {"difference", GPC_DIFF}, {"xor", GPC_XOR}};

std::vector<std::string> gErrors;

const std::vector<BooleanCase>& Cases() {
  static const std::vector<BooleanCase> cases = corpus::LoadBooleanCases(gErrors);
  return cases;
}

TEST(BooleanCorpus, ReadsCleanly) {
  Cases();
  for (const std::string& e : gErrors) ADD_FAILURE() << e;
}

struct Owned {
  CGeLoopList loops;
  ~Owned() { geDelGeLoopList(&loops, false); }
};

void MakeLoops(const corpus::Loops& specs, CGeLoopList& out) {
  for (const corpus::LoopSpec& s : specs) {
    CGeLoop* l = s.Make().release();
    l->EvArea(0.001);  // fills the point buffer the clipper reads
    out.AddTail(l);
  }
}

class BooleanCorpusTest : public VurodeTest, public ::testing::WithParamInterface<BooleanCase> {};

TEST_P(BooleanCorpusTest, Figures) {
  const BooleanCase& c = GetParam();
  for (const corpus::Variant& v : corpus::kVariants) {
    SCOPED_TRACE(v.name);
    Owned subject, clip, out;
    MakeLoops(corpus::Transformed(c.subject, v.shift, v.flip, v.reverse), subject.loops);
    MakeLoops(corpus::Transformed(c.clip, v.shift, v.flip, v.reverse), clip.loops);
    if (c.op == "merge") {
      // The union of the subject's and the clip's loops together.
      CGeLoopList all;
      all.AddTail(&subject.loops);
      all.AddTail(&clip.loops);
      CGeTool2D().LoopMerge(&all, &out.loops);
    } else {
      CGeTool2D().LoopClip(&subject.loops, &clip.loops, kOps.at(c.op), &out.loops);
    }
    const corpus::Figures got = corpus::Measure(out.loops);
    EXPECT_EQ(got.loops, c.loops);
    // Outer boundaries come counter-clockwise and holes clockwise: the sum is the area.
    EXPECT_NEAR(got.area, c.area, c.tol);
  }
}

INSTANTIATE_TEST_SUITE_P(Corpus, BooleanCorpusTest, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<BooleanCase>& i) {
                           return i.param.name;
                         });

}  // namespace

}  // namespace ge_boolean_corpus_test
