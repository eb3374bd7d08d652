// Exact contours of one Z level: the level's section segments are looked for only in the grid
// cells along each border chain of the covered regions, each cell keeps the outer envelope of
// its segments, and the cells' pieces are joined round the chain into one closed curve.
#pragma once

#include <functional>
#include <vector>

#include "millvane/surfpaths/LayerBorder.h"
#include "millvane/surfpaths/SectionProfile.h"

class CIntLineSet;
class CProtectNet;

namespace layer {

// The cell records of a chain with the section segments handed to them; (x0, y0, x1, y1) in
// world coordinates.
struct RecordSegs {
  CellRecord cell;
  std::vector<std::array<double, 4>> segs;
  // A record at a bridged diagonal contact faces the other region: it is turned round, so that
  // its envelope keeps the section nearest its own region.
  bool flip = false;
};

// Turns round every record spanning the 2 x 2 block of a bridged diagonal contact.
void MarkSaddleRecords(const std::vector<Saddle>& saddles, std::vector<RecordSegs>& recs);

// Hands the segments of the set to the records they fall into: corner records first, then the
// axis steps; a segment across a record's box is cut there and its outer parts stay for other
// records. The set is left as it was.
void AssignSections(const CProtectNet& net, const CIntLineSet& sections, std::vector<RecordSegs>& recs);

// The closed contour of one border chain from its records (steps after the assignment: empty
// records dropped, junctions chosen, like corners merged, each record's envelope taken, the
// pieces joined and closed); simplified with tol, keeping out of the covered region (on the
// contour's right). Empty when fewer than three points remain.
PtCurve ChainContour(const CProtectNet& net, std::vector<RecordSegs>& recs, double tol);

// Curve editing after the join: removes small notches and zig-zags (curves of at least four
// points), those only whose removal keeps the curve out of the covered region on its right.
void RemoveSmallDefects(PtCurve& c);

// Whether the model stands above the level at (x, y).
using AboveLevel = std::function<bool(double x, double y)>;

// Removes the records' segments that lie inside the covered area. The section of every part of
// the model is taken, also where another part stands above the level (the corner circle of a
// box's top under its top face, the tube of a bottom edge under the top edge's reach); left in,
// such a segment can be the outermost one a border cell holds, and the contour is drawn through
// it into the material. A segment is buried when the model stands above the level on both
// sides of it, just off it, at each of three places along it: a piece of the true contour has
// the open side next to it.
void DropBuriedSegments(std::vector<RecordSegs>& recs, const AboveLevel& above);

// Moves the points of a closed contour, and the stretches between them (sampled every 0.05),
// that lie in the covered region (on the contour's right) out to the region's edge on their
// left, where it lies within 0.16.
void KeepOutOfCover(PtCurve& c, const AboveLevel& above);

// The model's tip height at (x, y).
using HeightAt = std::function<double(double x, double y)>;

// True only where `above` holds at every point of the box [x0, x1] x [y0, y1]; false when that
// is not known.
using AboveBox = std::function<bool(double x0, double y0, double x1, double y1)>;

// How the pocket search reads the ground of a level z.
struct Ground {
  // The model's tip height: open ground is sunk where its lowest point is.
  HeightAt height;
  // Ground lying deeper under the level than the tolerance, which a contour must not put inside
  // the cover.
  AboveLevel sunk;
  // Where the ground stands above z + 0.0001, in place of comparing `height` with it (a test that
  // stops at the first part standing above); `height` then serves only for the lowest point of
  // the open ground, and the depth of a node `covered` finds open where `height` stands above z
  // is asked too.
  AboveLevel covered;
  // Given with `covered`: whether the model covers a whole box, so that the sections inside such
  // a box are passed over at once (false whenever that is not known).
  AboveBox coveredBox;
  // The model's cheaper test beside a `covered` that reads the true surface: beside the sections
  // only ground the model leaves open seeds a fill, and just inside the contours ground the model
  // covers is asked of `covered` at every third sample only.
  AboveLevel modelCovered;
  // Where the ground stands above the level itself: the found ground's outline is placed where
  // this changes between a node of the ground and a covered one (where `covered` changes when
  // not given).
  AboveLevel edge;
};

// Opens pockets of the level that the contours put inside the covered region: wherever a section
// of the level (one side open) lies inside the cover and farther than 0.02 from every contour,
// and just inside every contour, the open ground there is filled on a grid of `h` as far as the
// contours' cover holds it, and when its lowest point is sunk, that ground is cut out of the
// contours it lies in (an inlet a chord bridged) or added as a contour of its own (a pocket
// between the net's nodes); ground too wide to fill whole (60,000 nodes) is left. Contours keep
// the covered region on their right, closed. `seeds` are further places on open ground in or at
// the cover to fill from; with `seedsOnly` the search starts from them alone. Contours the search
// redraws go to the end of the list: the index of the first of them is returned (the list's
// size when none was redrawn).
size_t OpenMissedPockets(std::vector<PtCurve>& contours, const CIntLineSet& sections, double z, const Ground& ground,
                         double h, const std::vector<Pt2>& seeds = {}, bool seedsOnly = false);

// Where an outline (clockwise) has a point inside another outline, the two overlap, and the
// cover they hold between them is not what either alone or the even-odd count says: all the
// contours are then replaced by the outline of their cover (winding non-zero), outlines clockwise
// and holes counter-clockwise. True when they were.
bool MergeOverlappingOutlines(std::vector<PtCurve>& contours);

// Every contour of the level z: the borders of the covered nodes, their cell records, the
// sections assigned to them (less the buried ones, when `above` is given), one closed curve per
// region, kept out of the region that `deep` finds covered when given. `exclude` drops the
// border of the largest region first.
std::vector<PtCurve> LevelContours(CProtectNet& net, const CIntLineSet& sections, double z,
                                   double tol, bool exclude, const AboveLevel& above = {},
                                   const AboveLevel& deep = {});

// The border chains of the level as closed polygons through their nodes: the covered regions'
// outlines to within one cell, where no section is there to refine them.
std::vector<PtCurve> LevelBorderPolygons(CProtectNet& net, double z);

}  // namespace layer
