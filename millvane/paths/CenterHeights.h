// Heights of a tool-centre model at many points: the model's parts sorted into square buckets
// by their XY reach, so that a point meets only the parts of its bucket instead of every part
// of the model. Answers exactly what ProjPntOnMdl answers with every part marked. Built for a
// model as it stands; rotating or rebuilding the model needs a new index.
#pragma once

#include <cstdint>
#include <vector>

class CMillCenter;

class CCenterHeights {
 public:
  // Buckets of side `bucket` (widened as needed to keep their number bounded) over the model.
  // An empty index (every height left as given) for a missing model or a bucket that is not a
  // positive finite number.
  void Build(const CMillCenter* model, double bucket);
  // Raises p[2] to the highest tip height of the model at (p[0], p[1]).
  void Raise(double p[3]) const;
  // Whether Raise would lift (x, y, z) above z; the answer is given at the first part that
  // lifts the point.
  bool Above(double x, double y, double z) const;
  // The same, trying first the part named by hint (from an earlier call; -1 for none) and
  // naming in it the part that lifted the point. The answer does not depend on the hint.
  bool Above(double x, double y, double z, int& hint) const;
  // Whether Above holds at every point of the box [x0, x1] x [y0, y1] at z, as far as the
  // buckets' floors (below) show it; false when they do not, whatever the model.
  bool AboveAll(double x0, double y0, double x1, double y1, double z) const;

 private:
  // Part kinds: face-table triangle, face-table quad, strip quad, sharp point, the sharp points
  // along one steep step (a tall step has thousands, which one part answers for in a few
  // steps).
  enum Kind : uint8_t { kTri, kQuad, kStrip, kSharp, kRun };
  struct Entry {
    Kind kind;
    int rec;   // face table or strip; unused for sharp points
    int a, b;  // element (strip quads: chain point and sample; a run: its sharp points [a, b))
    // The part's XY box and top, to pass over it without touching the model.
    double x0, y0, x1, y1, top;
  };
  // The stages of Build, in order (each says what it takes and gives where it is defined).
  void Clear();
  void AddMeshParts(const CMillCenter& model);
  void AddSharpParts(const CMillCenter& model);
  bool PartsBox(double box[4]) const;
  void LayOutBuckets(const double box[4], double bucket);
  void FillBuckets();
  void SortByTop();
  void BuildFloors();
  double BucketFloor(int cc, int rr, double limit) const;
  // Whether the part's XY box is finite (a part with a box that is not is in no bucket).
  static bool Finite(const Entry& e);
  // The buckets a part with a finite box reaches.
  void Cells(const Entry& it, int& c0, int& c1, int& r0, int& r1) const;
  // Whether the part lifts (x, y, z) above z.
  bool Lifts(const Entry& e, double x, double y, double z) const;
  // The points of a run that may lift (x, y, z): those above z that may lie within the cutter's
  // reach, as a first and a last index, the first the highest; false when there are none.
  bool RunPoints(const Entry& e, double x, double y, double z, int& first, int& last) const;
  const CMillCenter* model_ = nullptr;
  double x0_ = 0, y0_ = 0, size_ = 0;
  int nx_ = 0, ny_ = 0;
  std::vector<Entry> parts_;  // every part once
  std::vector<int> start_;    // entries of bucket k: entries_[start_[k] .. start_[k + 1])
  std::vector<int> entries_;  // the buckets' parts (indices into parts_), in the parts' order
  std::vector<int> byTop_;    // the same parts of each bucket by falling top
  // Each bucket's floor: a height under which one sharp point of the bucket lifts every point
  // of the bucket (-inf where none does), so that Above answers such a point at once.
  std::vector<double> floor_;
};
