// The database's box index: every query answers what a scan of all boxes answers, through
// additions, removals, re-insertions and clearing, over boxes from a dot to the whole drawing
// and far out of the grids' range; entities without a box are always offered.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>

#include "DbTestSupport.h"
#include "db/DbAidLine.h"

namespace {

class DbBoxIndexTest : public DbTest {
 protected:
  // What a scan finds: boxes meeting the query, and every entity without a box.
  static std::set<const CDbEntity*> Scan(CDBase& db, const _tagBox2D& q) {
    std::set<const CDbEntity*> hits;
    for (CDbEntity* e : Entities(db)) {
      _tagBox2D b;
      e->GetBox(&b);
      if (!BOX2D_IsValid(&b) || (b.min[0] <= q.max[0] && q.min[0] <= b.max[0] && b.min[1] <= q.max[1] &&
                                 q.min[1] <= b.max[1]))
        hits.insert(e);
    }
    return hits;
  }
  static std::set<const CDbEntity*> Query(CDBase& db, const _tagBox2D& q) {
    std::vector<const CDbEntity*> out;
    db.GetBoxIndex().Query(q, out);
    std::set<const CDbEntity*> hits(out.begin(), out.end());
    EXPECT_EQ(hits.size(), out.size()) << "each entity once";
    return hits;
  }
  void CompareRandomQueries(CDBase& db, std::mt19937& rng, int n) {
    std::uniform_real_distribution<double> at(-1200, 1200);
    std::uniform_real_distribution<double> size(-3, 3.5);  // 10^size
    for (int i = 0; i < n; ++i) {
      const double x = at(rng), y = at(rng), w = std::pow(10.0, size(rng)), h = std::pow(10.0, size(rng));
      const _tagBox2D q{{x, y}, {x + w, y + h}};
      ASSERT_EQ(Query(db, q), Scan(db, q)) << "query " << i;
    }
  }
};

TEST_F(DbBoxIndexTest, AnswersAsAScanDoesThroughEdits) {
  CDBase db;
  std::mt19937 rng(45);
  std::uniform_real_distribution<double> at(-1000, 1000);
  std::uniform_real_distribution<double> size(-3, 3);
  std::uniform_real_distribution<double> turn(0, 6.283185307179586);
  std::vector<CDbEntity*> lines;
  for (int i = 0; i < 3000; ++i) {
    const double x = at(rng), y = at(rng), len = std::pow(10.0, size(rng)), a = turn(rng);
    lines.push_back(MakeLine(x, y, x + len * std::cos(a), y + len * std::sin(a)));
    db.AddTail(lines.back());
  }
  // A dot, a line far beyond the grids' cell numbers, guide lines (no box).
  db.AddTail(MakeLine(5, 5, 5, 5));
  db.AddTail(MakeLine(1e12, 1e12, 1e12 + 1, 1e12));
  db.AddTail(new CDbAidLine(3, CDbAidLine::HORIZONTAL, 1));
  db.AddTail(new CDbAidLine(-7, CDbAidLine::VERTICAL, 1));
  EXPECT_EQ(db.GetBoxIndex().GetCount(), db.GetCount());
  CompareRandomQueries(db, rng, 300);
  // The far line and the dot are found where they are.
  const _tagBox2D far{{1e12 - 1, 1e12 - 1}, {1e12 + 0.5, 1e12 + 1}};
  EXPECT_EQ(Query(db, far), Scan(db, far));
  EXPECT_EQ(Query(db, far).size(), 3u) << "the far line and the two guide lines";
  const _tagBox2D dot{{5, 5}, {5, 5}};
  EXPECT_EQ(Query(db, dot), Scan(db, dot));

  // Every third line out (as a deletion does), half of them back before their neighbours (as
  // its undo does).
  std::vector<std::pair<CDbEntity*, CDbEntity*>> out;
  for (size_t i = 0; i < lines.size(); i += 3) {
    CDbEntity* next = nullptr;
    ASSERT_TRUE(db.Remove(lines[i], &next));
    out.emplace_back(lines[i], next);
  }
  CompareRandomQueries(db, rng, 200);
  for (size_t i = 0; i < out.size(); i += 2) db.InsertBefore(out[i].second, out[i].first);
  for (size_t i = 1; i < out.size(); i += 2) delete out[i].first;
  EXPECT_EQ(db.GetBoxIndex().GetCount(), db.GetCount());
  CompareRandomQueries(db, rng, 200);

  db.DeleteAllEntity();
  EXPECT_EQ(db.GetBoxIndex().GetCount(), 0);
  EXPECT_TRUE(Query(db, _tagBox2D{{-1e6, -1e6}, {1e6, 1e6}}).empty());
}

TEST_F(DbBoxIndexTest, BadQueriesFindNothing) {
  CDBase db;
  db.AddTail(MakeLine(0, 0, 1, 1));
  db.AddTail(new CDbAidLine(3, CDbAidLine::HORIZONTAL, 1));
  const double nan = std::nan("");
  for (const _tagBox2D& q : {_tagBox2D{{nan, 0}, {1, 1}}, _tagBox2D{{0, 0}, {INFINITY, 1}}, _tagBox2D{{1, 1}, {0, 0}}})
    EXPECT_TRUE(Query(db, q).empty());
  // The whole plane of finite numbers holds everything.
  const double big = 1.7e308;
  EXPECT_EQ(Query(db, _tagBox2D{{-big, -big}, {big, big}}).size(), 2u);
}

}  // namespace
