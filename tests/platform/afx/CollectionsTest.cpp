/*
 * Exercises the collection classes: the linked list's positions, node blocks and misuse checks,
 * typed pointer lists over both pointer bases, the object list's stored form, and the array's
 * bounds and editing. Lists are compared against std::list or expected vectors through a helper
 * that also checks the backward links. A self-counting value type shows that each element is built
 * and destroyed exactly once, even when a copy throws midway.
 */
#include "TestClasses.h"

#include <gtest/gtest.h>

#include <climits>
#include <list>
#include <memory>
#include <random>
#include <stdexcept>
#include <vector>

namespace {

// Returns the forward contents. It also checks that walking from the tail gives the same sequence
// reversed and that GetCount agrees, so every call tests both link directions.
std::vector<int> Contents(const CList<int, int>& l) {
  std::vector<int> out;
  for (POSITION pos = l.GetHeadPosition(); pos;) out.push_back(l.GetNext(pos));
  // Walking backwards must give the same sequence reversed.
  std::vector<int> back;
  for (POSITION pos = l.GetTailPosition(); pos;) back.push_back(l.GetPrev(pos));
  EXPECT_EQ(std::vector<int>(back.rbegin(), back.rend()), out);
  EXPECT_EQ(static_cast<size_t>(l.GetCount()), out.size());
  return out;
}

}  // namespace

// The kept node ends up with 50 inserted neighbours on each side and 100 more values at the ends,
// 201 nodes in all.
TEST(CList, PositionsSurviveGrowthAndShrinkAround) {
  CList<int, int> list;
  const POSITION keep = list.AddTail(100);
  for (int i = 0; i < 50; ++i) {
    list.AddHead(-i);
    list.AddTail(i);
    list.InsertBefore(keep, 1000 + i);
    list.InsertAfter(keep, 2000 + i);
  }
  // Remove everything except the kept node, from both sides and next to it.
  while (list.GetCount() > 1) {
    // Once the kept node becomes the head, only the tail side shrinks, so the loop still ends with
    // the kept node alone.
    if (list.GetHeadPosition() != keep) list.RemoveHead();
    if (list.GetTailPosition() != keep) list.RemoveTail();
  }
  EXPECT_EQ(list.GetAt(keep), 100);
  EXPECT_EQ(list.GetHeadPosition(), keep);
  EXPECT_EQ(list.GetTailPosition(), keep);
  list.SetAt(keep, 7);
  EXPECT_EQ(list.GetHead(), 7);
}

// A fixed seed makes the 3000 edits repeatable. Each handle pairs a POSITION with the matching
// std::list iterator, and both stay valid while other nodes come and go.
TEST(CList, MatchesAReferenceListUnderRandomEdits) {
  std::mt19937 rng(12345);
  CList<int, int> list;
  std::list<int> ref;
  std::vector<std::pair<POSITION, std::list<int>::iterator>> handles;
  for (int step = 0; step < 3000; ++step) {
    const int op = static_cast<int>(rng() % 6);
    // With no handles left, every op becomes an add, so the insert and remove branches always have
    // a live handle to work from.
    if (op <= 1 || handles.empty()) {
      handles.emplace_back(op == 0 ? list.AddHead(step) : list.AddTail(step),
                           op == 0 ? ref.insert(ref.begin(), step) : ref.insert(ref.end(), step));
      continue;
    }
    const size_t k = rng() % handles.size();
    auto [pos, it] = handles[k];
    if (op == 2) {
      handles.emplace_back(list.InsertBefore(pos, step), ref.insert(it, step));
    } else if (op == 3) {
      handles.emplace_back(list.InsertAfter(pos, step), ref.insert(std::next(it), step));
    } else {
      EXPECT_EQ(list.GetAt(pos), *it);
      list.RemoveAt(pos);
      ref.erase(it);
      // The removed node's handle is dropped so no stale POSITION is used again.
      handles.erase(handles.begin() + static_cast<std::ptrdiff_t>(k));
    }
  }
  EXPECT_EQ(Contents(list), std::vector<int>(ref.begin(), ref.end()));
  for (const auto& [pos, it] : handles) ASSERT_EQ(list.GetAt(pos), *it);
}

// Values that count themselves and can be told to fail their next copy.
struct Counted {
  // Incremented by every constructor that succeeds and decremented by the destructor, so it equals
  // the number of objects alive.
  static inline int live = 0;
  // Makes exactly one copy constructor throw, then clears itself; the throw comes before ++live,
  // so the failed copy is never counted.
  static inline bool failNextCopy = false;
  int v;
  explicit Counted(int x) : v(x) { ++live; }
  Counted(const Counted& o) : v(o.v) {
    if (failNextCopy) {
      failNextCopy = false;
      throw std::runtime_error("copy");
    }
    ++live;
  }
  Counted(Counted&& o) noexcept : v(o.v) { ++live; }
  Counted& operator=(const Counted&) = default;
  ~Counted() { --live; }
  bool operator==(const Counted& o) const { return v == o.v; }
};

// Each block size passed to the list constructor must give the same element lifetimes.
TEST(CList, NodesFromBlocksAreBuiltAndDestroyedOnce) {
  for (INT_PTR blockSize : {INT_PTR(0), INT_PTR(1), INT_PTR(3), INT_PTR(10)}) {
    SCOPED_TRACE(blockSize);
    {
      CList<Counted> list(blockSize);
      std::vector<POSITION> kept;
      for (int round = 0; round < 3; ++round) {
        // Grow over several blocks, free places in the middle, fill them again.
        for (int i = 0; i < 20; ++i) kept.push_back(list.AddTail(Counted(i)));
        // Removes the odd-indexed kept nodes, 10 of the 20, so slots inside the blocks come free
        // for the 10 heads that follow.
        for (size_t k = 1; k < kept.size(); k += 2) list.RemoveAt(kept[k]);
        for (int i = 0; i < 10; ++i) list.AddHead(Counted(100 + i));
        // The temporaries are already gone here, so every live Counted is a list element: 20 in
        // each round.
        EXPECT_EQ(Counted::live, list.GetCount());
        // The kept nodes stayed where they were.
        for (size_t k = 0; k < kept.size(); k += 2) EXPECT_EQ(list.GetAt(kept[k]).v, int(k));
        // 109 is the last value added at the head.
        const Counted head = list.RemoveHead();
        EXPECT_EQ(head.v, 109);
        // A copy that fails leaves the list as it was, and it goes on.
        const INT_PTR count = list.GetCount();
        Counted::failNextCopy = true;
        // InsertAfter copies head; when that copy throws, the count and the links must stay as
        // they were.
        EXPECT_THROW(list.InsertAfter(kept[0], head), std::runtime_error);
        EXPECT_EQ(list.GetCount(), count);
        EXPECT_EQ(list.GetAt(kept[0]).v, 0);
        // after is the old successor of kept[0]; the node inserted next must sit between the two.
        POSITION after = kept[0];
        list.GetNext(after);
        const POSITION made = list.InsertAfter(kept[0], head);
        POSITION p = kept[0];
        list.GetNext(p);
        EXPECT_EQ(p, made);
        EXPECT_EQ(list.GetNext(p).v, 109);
        EXPECT_EQ(p, after);
        // Emptied one by one, then all at once: nothing is left alive either way.
        if (round == 0) {
          while (!list.IsEmpty()) list.RemoveTail();
        } else {
          list.RemoveAll();
        }
        // The list is empty, so only head is still alive; it is destroyed at the end of this
        // round.
        EXPECT_EQ(Counted::live, 1);  // head
        kept.clear();
      }
      for (int i = 0; i < 7; ++i) list.AddTail(Counted(i));
    }
    EXPECT_EQ(Counted::live, 0);  // the destructor destroyed the seven
  }
}

TEST(CList, FindIndexAndMisuse) {
  CList<int, int> list;
  // Reading or removing on an empty list, and stepping from or removing a null position, each
  // throw CInvalidArgException.
  EXPECT_THROW(list.GetHead(), CInvalidArgException);
  EXPECT_THROW(list.RemoveTail(), CInvalidArgException);
  POSITION none = nullptr;
  EXPECT_THROW(list.GetNext(none), CInvalidArgException);
  EXPECT_THROW(list.RemoveAt(nullptr), CInvalidArgException);
  for (int v : {5, 6, 5, 7}) list.AddTail(v);
  const POSITION first5 = list.Find(5);
  EXPECT_EQ(first5, list.GetHeadPosition());
  // The search starts after the given position, so it finds the 5 at index 2 and then nothing past
  // it.
  const POSITION second5 = list.Find(5, first5);
  EXPECT_EQ(second5, list.FindIndex(2));
  EXPECT_EQ(list.Find(5, second5), nullptr);
  EXPECT_EQ(list.FindIndex(4), nullptr);
  EXPECT_EQ(list.FindIndex(-1), nullptr);
  // Only the elements present at the call are appended, so the list does not keep chasing its own
  // growing tail.
  list.AddTail(&list);  // appending itself doubles it once
  EXPECT_EQ(Contents(list), (std::vector<int>{5, 6, 5, 7, 5, 6, 5, 7}));
  list.AddHead(&list);
  EXPECT_EQ(list.GetCount(), 16);
  // A null position inserts at the head for InsertBefore and at the tail for InsertAfter.
  const POSITION head = list.InsertBefore(nullptr, 1);
  const POSITION tail = list.InsertAfter(nullptr, 2);
  EXPECT_EQ(head, list.GetHeadPosition());
  EXPECT_EQ(tail, list.GetTailPosition());
}

TEST(CTypedPtrList, TypedAccessOverBothBases) {
  CTypedPtrList<CObList, CTestValue*> values;
  CTestValue a(1), b(2);
  values.AddTail(&a);
  values.AddTail(static_cast<CTestValue*>(nullptr));  // null entries are allowed
  values.AddHead(&b);
  POSITION pos = values.GetHeadPosition();
  EXPECT_EQ(values.GetNext(pos), &b);
  EXPECT_EQ(values.GetNext(pos), &a);
  EXPECT_EQ(values.GetNext(pos), nullptr);
  EXPECT_EQ(pos, nullptr);
  EXPECT_EQ(values.Find(&a), values.FindIndex(1));
  CTypedPtrList<CObList, CTestValue*> more;
  // Appending another list copies all three entries, the null one included.
  more.AddTail(&values);
  EXPECT_EQ(more.GetCount(), 3);
  EXPECT_EQ(more.RemoveHead()->m_v, 2);

  struct Plain { int x; };
  Plain p{9};
  CTypedPtrList<CPtrList, Plain*> plain;
  plain.AddTail(&p);
  EXPECT_EQ(plain.GetHead()->x, 9);
  EXPECT_EQ(plain.RemoveTail(), &p);
  EXPECT_TRUE(plain.IsEmpty());
}

TEST(CObList, SerializeWritesCountThenObjects) {
  CTestValue a(3);
  CObList list;
  list.AddTail(&a);
  list.AddTail(static_cast<CObject*>(nullptr));
  list.AddTail(&a);
  // The expected bytes fix the exact stored form of the count and the three entries, the third
  // being the same object as the first.
  const std::vector<BYTE> bytes = Store([&](CArchive& ar) { list.Serialize(ar); });
  const std::vector<BYTE> want = {0x03, 0x00, 0xFF, 0xFF, 0x02, 0x00, 0x0A, 0x00, 'C', 'T', 'e', 's', 't', 'V',
                                  'a', 'l', 'u', 'e', 0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0x00};
  EXPECT_EQ(bytes, want);
  Load(bytes, [](CArchive& ar) {
    CObList loaded;
    // Loading appends, so the null placed here stays at index 0 and the loaded entries start at
    // index 1.
    loaded.AddTail(static_cast<CObject*>(nullptr));  // loading appends
    loaded.Serialize(ar);
    ASSERT_EQ(loaded.GetCount(), 4);
    POSITION pos = loaded.FindIndex(1);
    CObject* first = loaded.GetNext(pos);
    EXPECT_EQ(loaded.GetNext(pos), nullptr);
    // The first and third entries load as one pointer, so it is deleted once.
    EXPECT_EQ(loaded.GetNext(pos), first);
    EXPECT_EQ(static_cast<CTestValue*>(first)->m_v, 3);
    delete first;
  });
}

TEST(CObList, HostileCountFailsWithoutGrowingTheList) {
  // A count these few bytes cannot back must throw before any entry is added.
  const std::vector<BYTE> bytes = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 0x00, 0x00};
  Load(bytes, [](CArchive& ar) {
    CObList list;
    EXPECT_THROW(list.Serialize(ar), CArchiveException);
    EXPECT_TRUE(list.IsEmpty());
  });
}

TEST(CArray, IndexesAreChecked) {
  CArray<double, double> a;
  EXPECT_THROW(a.GetAt(0), CInvalidArgException);
  a.SetSize(3);
  EXPECT_EQ(a[2], 0.0);  // new elements are zero
  // Each accessor rejects a negative index, one just past the end, and one far beyond any size.
  for (INT_PTR bad : {INT_PTR{-1}, INT_PTR{3}, INT_PTR{1} << 40}) {
    EXPECT_THROW(a[bad], CInvalidArgException) << bad;
    EXPECT_THROW(a.SetAt(bad, 1.0), CInvalidArgException) << bad;
    EXPECT_THROW(a.ElementAt(bad), CInvalidArgException) << bad;
  }
  // Removing 2 elements from index 2 would run past the size of 3.
  EXPECT_THROW(a.RemoveAt(2, 2), CInvalidArgException);
  EXPECT_THROW(a.SetSize(-1), CInvalidArgException);
  EXPECT_THROW(a.SetAtGrow(-1, 0.0), CInvalidArgException);
  EXPECT_EQ(a.GetSize(), 3);
}

TEST(CArray, ImpossibleSizeIsAMemoryExceptionAndKeepsContents) {
  struct Rec { float x, y; };
  CArray<Rec, const Rec&> a;
  a.Add({1, 2});
  // The failed resize throws CMemoryException and leaves the one stored element intact.
  EXPECT_THROW(a.SetSize(LLONG_MAX / 2), CMemoryException);
  ASSERT_EQ(a.GetSize(), 1);
  EXPECT_EQ(a[0].y, 2.0f);
}

TEST(CArray, EditingMembersAgainstAVector) {
  CArray<int, int> a;
  for (int i = 0; i < 5; ++i) EXPECT_EQ(a.Add(i), i);
  a.InsertAt(1, 9, 2);       // 0 9 9 1 2 3 4
  a.RemoveAt(4, 2);          // 0 9 9 1 4
  a.SetAtGrow(6, a[1]);      // 0 9 9 1 4 0 9  (the value comes from the array itself)
  // The array holds 7 elements, so index 7 is filled with 0 and the 5 goes at index 8, giving 9
  // elements.
  a.InsertAt(8, 5);          // past the end: grows with zeros first
  // Append returns the index of its first new element, 9, and leaves 18 elements.
  EXPECT_EQ(a.Append(a), 9); // doubles
  CArray<int, int> b;
  b.Copy(a);
  // b copies the 18 elements, then inserts another 18 at the front: 36 elements, four runs of
  // once, upper bound 35.
  b.InsertAt(0, &a);
  const std::vector<int> once = {0, 9, 9, 1, 4, 0, 9, 0, 5};
  std::vector<int> want;
  for (int k = 0; k < 4; ++k) want.insert(want.end(), once.begin(), once.end());
  ASSERT_EQ(b.GetSize(), static_cast<INT_PTR>(want.size()));
  EXPECT_TRUE(std::equal(want.begin(), want.end(), b.GetData()));
  EXPECT_EQ(b.GetUpperBound(), 35);
  b.RemoveAll();
  // RemoveAll frees the storage, so no data pointer is left.
  EXPECT_EQ(b.GetData(), nullptr);
}

TEST(CStringArray, HoldsStrings) {
  CStringArray paths;
  paths.Add(L"b.vlm");
  paths.Add(CString(L"a.vlm"));
  // Growing to index 3 leaves index 2 as an empty string.
  paths.SetAtGrow(3, L"d.vlm");
  EXPECT_EQ(paths.GetSize(), 4);
  EXPECT_TRUE(paths[2].IsEmpty());
  EXPECT_EQ(paths[3], L"d.vlm");
  EXPECT_TRUE(paths.IsKindOf(RUNTIME_CLASS(CObject)));
}
