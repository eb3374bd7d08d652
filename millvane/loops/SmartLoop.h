// The smart loop: one closed chain of sections with its doubled signed area (positive =
// counter-clockwise outer boundary, negative = clockwise island), box and height, plus the
// loops it owns: islands (holes) and children (loops generated from it). Offsets, booleans and
// ordering consume the loops handed to them and return new lists linked through next/prev.
#pragma once

#include <cstdint>
#include <vector>

#include "millvane/loops/SmartCurve.h"

#include "millvane/loops/CutRecords.h"

class CPathCombine;
class CPathEntity;
class CSectRowIndex;
class CSmartCurveLib;

// Loop state bits.
enum : uint8_t {
  kLoopCrossed = 0x01,  // crosses a loop of another kind during clipping
  kLoopEmitted = 0x04,
  kLoopLinkTarget = 0x10,
};

// Offset modes (the mode of OffsetContour, OffsetContourList, OffsetContoursTogether and
// acGeLoopListOffset); any other mode copies the contour.
enum : int {
  kOffsetInward = 0,   // the pocket step: the outer loop shrunk, its islands grown
  kOffsetOutward = 2,  // the outer loop grown, its islands shrunk
};

// Orders of ResortContour.
enum : int {
  kResortByDist = 0,          // SortByDist, islands too unless nested in their outer loop
  kResortNest = 1,            // nested by containment, smallest first, then flattened
  kResortNestReversed = 2,    // as kResortNest, the final order reversed
  kResortAscendingArea = 3,   // by ascending absolute area
  kResortDescendingArea = 4,  // by descending absolute area
};

// ExtractAllLoop: the loop before its islands (any other mode: the islands first).
enum : int { kListLoopFirst = 2 };

// Where a point lies against a loop (IsPointIn) or a contour, the loop less its islands
// (IsOnContour).
enum : int {
  kPointOutside = 0,
  kPointInside = 1,
  kPointOnBoundary = 2,
};

class CSmartLoop {
 public:
  CSmartLoop();
  // A loop owns its curve, children and islands: a member-wise copy would free them twice.
  // CopyLoop and CopyContour make real copies.
  CSmartLoop(const CSmartLoop&) = delete;
  CSmartLoop& operator=(const CSmartLoop&) = delete;
  virtual ~CSmartLoop();

  CSmartLoop* CopyLoop() const;
  CSmartLoop* CopyContour() const;
  int CreateLoop(const double corner1[2], const double corner2[2]);
  CSmartCurve* UpdateSect(CSmartCurve* c);
  void SetHeight(double z) { height = z; }
  void SetContourInfo(double z, int fromOrigin);
  void SetBoundInfo(int bound);
  int InitBuffer();
  void DefineBox();
  void RotateContour(double angle);
  void ReverseLoop(int negate);
  void ReverseContour(int negate);

  CSmartCurve* GetCurve() const { return curve; }
  CSmartLoop* GetIsland() const { return islands; }
  CSmartLoop* GetChild() const { return children; }
  CSmartSect* GetSectHead() const { return curve ? curve->head : nullptr; }
  CSmartSect* GetSectTail() const { return curve ? curve->tail : nullptr; }
  CSmartSect* GetSectMid() const;

  int AddIsland(CSmartLoop* loop);
  void RemoveIsland(CSmartLoop* loop);
  int AddChild(CSmartLoop* loop);
  void RemoveChild(CSmartLoop* loop);
  void DeleteChild(CSmartLoop* loop);
  int InsertNewLoop(CSmartLoop* loop);
  double Area() const;

  // kPointInside, kPointOutside or kPointOnBoundary.
  int IsPointIn(const double p[2]) const;
  int IsPtOnContour(const double p[2]) const;
  int IsLoopOn(const CSmartLoop* loop) const;
  double MinDistPoint(const double p[2]) const;
  int IsLineInt(const CSmartLine* line) const;
  int LineIntCurve(const CSmartLine* line, CSmartCurve*& out) const;
  int GetYLineInt(double y, double (*points)[2], CSmartSect** sects, int max) const;
  // The same crossings, read from the sections an index of this contour files near y.
  int GetYLineInt(double y, double (*points)[2], CSmartSect** sects, int max,
                  const CSectRowIndex* index) const;
  int GetYLineIntContour(double y, double (*points)[2], int max) const;
  int GetLineInt(const double p[2], const double q[2], double (*points)[2], CSmartSect** sects,
                 int max) const;
  int GetCircleInt(const double centre[2], double radius, double (*points)[2],
                   CSmartSect** sects, int max) const;
  int GetCircleInt(const CSmartArc* arc, double (*points)[4], CSmartSect** sects, int max) const;
  // Merges vertex duplicates of crossings on one horizontal line and sorts them along x.
  static int SortPointSect(double (*points)[2], CSmartSect** sects, int count);

  // Offsets (positive distance moves sections to their left).
  CSmartLoop* OffsetLoop(double d, const QNC_CornerType& corner);
  CSmartLoop* OffsetIsland(double d, const QNC_CornerType& corner, int firstKind);
  CSmartLoop* OffsetContour(int mode, double d, double dIsland, const QNC_CornerType& corner);
  static CSmartLoop* OffsetContourList(CSmartLoop* list, int mode, const double distances[2],
                                       const QNC_CornerType& corner);
  static CSmartLoop* BuildContour(CSmartLoop* list);
  // The contours OffsetContourList(list, mode, {d, d}, corner) gives for mode 0 (inwards) or 2
  // (outwards; chains reversed, areas kept), found in one pass over the loops and islands of
  // all contours (offset together and cut against each other, the result kept where it lies
  // the distance from all of them) instead of offsetting each and combining the offsets by
  // booleans: for contours with many islands. Loops keep the chains' start points the
  // re-chaining gives them and kind 0. Null for other modes, a distance below 1e-6 or nothing
  // left. The contours are not changed.
  static CSmartLoop* OffsetContoursTogether(CSmartLoop* list, int mode, double d,
                                            const QNC_CornerType& corner);
  // The contours OffsetContourList gives in mode 2 for the area a closed chain winds round
  // (the points about which its winding number is not zero; the chain may cross itself), found
  // from the chain as it is: outside that area the distance to the chain is the distance to the
  // area, so the chain is offset to both sides and the stretches lying in the area or nearer
  // the chain than d go. Null for a distance below 1e-6 or nothing left. The chain is not
  // changed.
  static CSmartLoop* OffsetWoundOutwards(CSmartCurve* chain, double d,
                                         const QNC_CornerType& corner);

  // Booleans and ordering.
  int LoopLoopInt(CSmartLoop* other);
  int ContourContourInt(CSmartLoop* other);
  // kPointInside (inside the loop and strictly inside no island), kPointOnBoundary (on the
  // loop or an island) or kPointOutside; a loop whose area is not positive holds every point.
  static int IsOnContour(const CSmartLoop* contour, const double p[2]);
  CSmartCurve* ContourBreak() const;
  static CSmartLoop* ClipLoops(CSmartLoop* list);
  static CSmartLoop* WeldContours(CSmartLoop* list);
  static CSmartLoop* IntersectLoop(CSmartLoop* list);
  static CSmartLoop* SubtractContours(CSmartLoop* a, CSmartLoop* b);
  // The loops relinked in machining order, a short tour through their start points: the two
  // chains of loops whose nearest ends lie closest are joined over and over (greedy matching),
  // each joined chain untangled by reversing the stretch between two of its segments that cross
  // (2-opt), and the tour read from its end of smaller x. Fewer than three loops keep their
  // order. The array form links the loops it is given; both return the new head.
  static CSmartLoop* SortByDist(CSmartLoop* list);
  static CSmartLoop* SortByDist(CSmartLoop** array, int count);
  void ResortIsland(CSmartLoop** array);
  static CSmartLoop* ResortContour(CSmartLoop* list, int type, int nestInOuter);
  CSmartLoop* ExtractContour(int flattenAll);

  // Follow pocket: the tree of successive inward offsets. 0 (tree left empty) for a step that
  // is not a finite number above 1e-6, for absurd input (see CutRecords.h) or on cancel.
  int FollowContour(QNC_CutFollowDef& def, const QNC_CornerType& corner, int maxLevel);
  int FollowContour(int style, double step, const QNC_CornerType& corner, int maxLevel,
                    double halfStepLimit);
  CSmartLoop* FollowPath(int type, double step, const QNC_CornerType& corner);

  // Linking of a pocket tree and its emission into path chains. A loop that no section of its
  // parent matches gets the connect end (1000000, 1000000) and is never entered by a link: it
  // starts a cut of its own.
  int CreateFollowPath(CPathCombine* combine, QNC_CutFollowDef& def,
                       const QNC_CornerType& corner, const QNC_OrderType& order);
  int ExtractFollowPath(CPathCombine* combine, const QNC_CutFollowDef& def,
                        const QNC_OrderType& order);
  int ConnectFollowPath(int style, uint32_t flags);
  // Other link placers: each treats the children first, then splits its own chain.
  int ConnectAllChild();
  int ConnectFollowChild();
  int ConnectFollowIsland();
  int ConnectMiddleChild();
  int ConnectMiddleIsland();
  // Links each island to a loop offset from it (kind -1), or else to this loop (kind 1).
  int ConnectOuterIsland();
  int CreateConnectPoint(CSmartSect* sect, const double p[2], double out[2]);
  void UpdateConnectPoint(const double start[2], const double end[2]);
  void BreakConnectPoint();
  int GetFirstCntSect(CSmartSect*& out);
  CSmartSect* GetBeginSect() const;
  CSmartLoop* GetNextLoop(const double p[2], int style);
  CSmartLoop* GetFirstLoop(int style);
  CSmartLoop* FindExportChild();
  CSmartLoop* FindExportIsland();
  // One run of loops into curve, from this loop's head section on; returns 1.
  int ExtractCutinPath(int style, uint32_t flags, CSmartCurve* curve);
  // Deburring: every loop is cut whole, and with 0x04 gone over again up to where the inner
  // loops are entered and back, so the cut returns along itself.
  int ExtractDeburyPath(int style, uint32_t flags, CSmartCurve* curve);
  int LoopToSect(CPathCombine* combine, int style);
  // The tree as one curve per tree (after ConnectAllChild); a loop no link reached is cut
  // whole from its head.
  int ExtractAllChild(CPathCombine* combine, uint32_t flags);
  int ExtractAllCurve(CPathCombine* combine, double point[2], double lastPoint[2]);
  int ExtractCurve(CPathCombine* combine, int skipNegative, int outerFirst, double z);
  int ExtractAllLoop(int mode, std::vector<CSmartLoop*>& array);
  int IntSectContour(const CSmartSect* sect) const;

  // Scan (zig-zag), spiral and radial pockets. Path points live in the cut-point lists of the
  // sections they lie on (the spiral keeps the points that lie on no boundary in arcs[0]'s
  // list): clear those lists (InitBuffer) when the path is made. The spiral's arcs[0] spans
  // angles up to pi about its centre, arcs[1] the angles beyond. The builders return 0 and
  // append nothing for a step, pitch or angle step that cannot make progress, for input beyond
  // the limits in CutRecords.h and on cancel; also when nothing could be cut.
  int CreateLinearPath(CPathCombine* combine, const QNC_CutLinearDef& def,
                       const QNC_CornerType& corner, const QNC_OrderType& order);
  static CSmartLPoint* GenerateScanPoint(CSmartLoop* loops, double step, int maximum);
  int ExtractLinearPath(CPathCombine* combine, const QNC_CutLinearDef& def,
                        const QNC_OrderType& order, CSmartLPoint* points);
  static CSmartLPoint* GenerateSpiralPoint(CSmartLoop* loops, CSmartArc* arcs[2], double step,
                                           CSmartCurveLib* library);
  static CSmartLPoint* GenerateSpiralPoint(CSmartLoop* loops, CSmartArc* arcs[2], double step);
  int ExtractSpiralPath(CPathCombine* combine, const QNC_CutSpiralDef& def,
                        const QNC_OrderType& order, CSmartLPoint* points,
                        CSmartCurveLib* library);
  int ExtractSpiralPath(CPathCombine* combine, const QNC_CutSpiralDef& def,
                        const QNC_OrderType& order, CSmartLPoint* points, CSmartArc* arcs[2]);
  int CreateEmitPath(CPathCombine* combine, const QNC_CutEmitDef& def);

  double height = 0.0;
  double box[6] = {0, 0, 0, 0, 0, 0};  // min x, y, z, max x, y, z
  CSmartCurve* curve = nullptr;
  double area = 0.0;
  CSmartLoop* next = nullptr;
  CSmartLoop* prev = nullptr;
  CSmartLoop* work = nullptr;
  CSmartLoop* islands = nullptr;
  CSmartLoop* parent = nullptr;
  CSmartLoop* children = nullptr;
  int32_t kind = 0;
  int32_t level = -1;
  double connectStart[2] = {1e10, 1e10};
  double connectEnd[2] = {1e10, 1e10};
  uint8_t state = 0;
};

// Input guards of the pocket builders (limits in CutRecords.h): a contour with a chain, within
// the limits, whose loops cross neither themselves nor each other; for the follow pocket also
// a usable step.
bool acPocketShapeOk(const CSmartLoop* contour);
// Whether every coordinate of every section of the contour and its islands is finite.
bool acContourFinite(const CSmartLoop* contour);
bool acPocketInputOk(const CSmartLoop* contour, double step);
// Frees every entity of the chain after keepLast (all of them for null): what a failed call
// had appended.
void acTrimCombineAfter(CPathCombine* combine, CPathEntity* keepLast);
// Destroys every loop of a next-linked list.
void acDeleteLoopList(CSmartLoop* list);
// Loops sorted into contours: each loop of non-negative area, in ascending area, takes the
// unplaced loops of non-positive area lying in it as islands; loops left unplaced (holes in no
// loop) are destroyed. The contours, linked in that order.
CSmartLoop* acNestLoops(CSmartLoop* list);
// Appends list b after list a; returns the head.
CSmartLoop* acJoinLoopLists(CSmartLoop* a, CSmartLoop* b);
// A next-linked list built by appending lists at its end: each append walks only the list
// appended, where acJoinLoopLists walks the whole list built so far.
class CLoopListEnd {
 public:
  void Append(CSmartLoop* list);
  CSmartLoop* head = nullptr;

 private:
  CSmartLoop* tail_ = nullptr;
};
