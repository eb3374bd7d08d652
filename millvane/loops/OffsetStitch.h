// The records the direct offsets of small outlines cut and re-chain their raw offset with: a
// crossing stored on one of its sections, a stretch of one section between crossings, and a
// run of stretches from one crossing to the next.
#pragma once

#include <cstddef>
#include <vector>

namespace offset_stitch {

// A crossing of the raw offset stored on one of its two sections.
struct Cut {
  int sect;
  double t;  // its order along the section
  double p[2];
  int cross;  // the crossing's number, shared by its two cuts
};

// A stretch of one raw section between cuts (or its ends); the crossing it starts and ends at,
// kJoint at a joint with its neighbour.
constexpr int kJoint = -1;

struct Piece {
  int sect;
  double t0, t1;
  double p0[2], p1[2];
  int startCross, endCross;
};

// A run of pieces from one crossing to the next: pieces [first, first + count) taken round the
// ring.
struct Slice {
  int first, count;
  int startCross, endCross;
  bool kept;
  bool used;
};

// The slices of a ring of pieces: takes the pieces in ring order, gives the runs from one
// crossing to the next, starting at the first piece that starts at a crossing (a ring with none
// is one slice from its first piece).
inline void SlicesOf(const std::vector<Piece>& pieces, std::vector<Slice>& slices) {
  const size_t n = pieces.size();
  size_t start = 0;
  while (start < n && pieces[start].startCross == kJoint) ++start;
  slices.clear();
  for (size_t k = 0; k < n;) {
    Slice sl{int((start + k) % n), 0, pieces[(start + k) % n].startCross, -1, false, false};
    while (k < n) {
      const Piece& p = pieces[(start + k) % n];
      ++sl.count;
      ++k;
      if (p.endCross != kJoint) {
        sl.endCross = p.endCross;
        break;
      }
    }
    slices.push_back(sl);
  }
}

// Whether two boxes (left, bottom, right, top) meet, each grown by margin.
inline bool BoxesMeet(const double a[4], const double b[4], double margin) {
  return a[0] <= b[2] + margin && b[0] <= a[2] + margin && a[1] <= b[3] + margin &&
         b[1] <= a[3] + margin;
}

}  // namespace offset_stitch
