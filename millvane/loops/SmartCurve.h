// A chain of smart sections: the unit that offsets and booleans cut at crossings, split into
// pieces and re-chain into closed loops.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "millvane/loops/SmartSect.h"

class CSmartLoop;

class CSmartCurve {
 public:
  CSmartCurve() = default;
  virtual ~CSmartCurve();
  CSmartCurve(const CSmartCurve&) = delete;
  CSmartCurve& operator=(const CSmartCurve&) = delete;

  int AppendSect(CSmartSect* s);
  int InsertSectAfter(CSmartSect* s, CSmartSect* after);
  // Unlinks a section without destroying it.
  void DetachSect(CSmartSect* s);
  int IsClosed() const;
  int ReverseCurve();
  void CurveBox(double min[2], double max[2]) const;
  CSmartCurve* CloneCurve() const;
  int PointAtFraction(double x, double out[2]) const;
  CSmartSect* NearestStart(const double p[2], double& dist, double out[2]) const;
  void StartAt(CSmartSect* s);
  void RotateCurve(double angle);
  // Appends every section of from to to and destroys from.
  static void MoveSects(CSmartCurve* from, CSmartCurve* to);
  // Cuts every pair of sections that cross (neighbours at their shared joint excepted) and
  // stores the crossings as cut points; 1 when some pair crossed. Sections whose entry in
  // passOver (by position in the chain) is set take no part. ringEnd, when given, makes the
  // chain a row of closed rings: for each position, the position of its ring's last section
  // (neighbours are then consecutive sections of one ring, or a ring's first and last).
  int MarkSelfCrossings(const std::vector<char>* passOver = nullptr,
                        const std::vector<int>* ringEnd = nullptr);
  // Calls meet(i, k, joint) for every pair of sections at chain positions i < k whose boxes
  // meet (within 0.0001), except neighbours joined end to start that are both lines; joint is
  // the shared point of other neighbours (one crossing there is their joint), else null.
  // passOver and ringEnd as for MarkSelfCrossings.
  // The search stops when meet returns true.
  void ForEachMeetingPair(const std::vector<char>* passOver, const std::vector<int>* ringEnd,
                          const std::function<bool(int, int, const double*)>& meet) const;
  // Whether two sections cross (neighbours at their shared joint excepted); the search stops at
  // the first crossing.
  bool CrossesItself() const;
  // The loops bounding the region the chain winds round (the points about which its winding
  // number is not zero), each with the region on its left: outer boundaries counter-clockwise,
  // holes clockwise; nothing of zero width (a spike out and back, a cut traced in and out) is
  // left on them. The chain's sections are consumed. Where two sections run along each other
  // over some length, or the winding numbers cannot be told apart (a ray through the chain
  // disagrees with the crossings), the region is the polygon clipper's union of the chain by
  // non-zero winding numbers (arcs as chords within 1e-5, fewer where the chords of the chain
  // would come to more than 12288 in all), on its grid of 2^-32; null where
  // the clipper cannot take the chain. crossed (optional) tells whether the chain crossed or
  // ran along itself.
  CSmartLoop* ChainRegion(bool* crossed = nullptr);
  void SplitAtCuts();
  CSmartCurve* SplitIntoCurves() const;
  void SplitInPlace();
  void HealJoints();
  // Drops the sections of no length (a vertex repeated), keeping one where all are.
  void DropEmptySects();
  CSmartLoop* ChainLoops();
  // Appends lines and arcs through a row of n + 1 points; limits = {tolerance, minimum cosine
  // of a long chord against the arc's tangent}; midPoints (optional) holds one point per gap
  // that the arc must also pass within the tolerance.
  void FitArcs(int n, const double (*points)[2], const double limits[2],
               const double (*midPoints)[2]);

  int64_t spare = 0;
  int32_t count = 0;
  CSmartSect* head = nullptr;
  CSmartSect* tail = nullptr;
  CSmartCurve* next = nullptr;
  uint8_t flags = 0;
};

// Twice the signed area a closed chain bounds, exactly: arcs as arcs (a loop's own area takes
// them in chords within 0.01, in which a sliver between an arc and its chord has none).
double acTwiceArea(const CSmartCurve* c);

// The winding number of closed chains about p: the signed count of their crossings with a ray
// from p (+1 where a chain runs from the ray's right to its left). For p off the chains.
int acWindingNumber(const std::vector<const CSmartCurve*>& chains, const double p[2]);

// Winding numbers of closed chains about many points: the sections filed by rows in y, so that
// the ray from a point along +x meets only its row's sections. The same counts as
// acWindingNumber's, for points off the chains.
class CWindingIndex {
 public:
  explicit CWindingIndex(const std::vector<const CSmartCurve*>& chains);
  int At(const double p[2]) const;

 private:
  int Row(double y) const;

  std::vector<const CSmartSect*> all_, wide_;
  std::vector<std::vector<const CSmartSect*>> filed_;
  double y0_ = 0.0, pitch_ = 1.0;
  int rows_ = 0;
};
