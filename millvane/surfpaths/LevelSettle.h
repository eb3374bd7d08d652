// Puts a level's contours where the true surface crosses the level. The tool-centre model stands
// a few hundredths off the surface the cutter meets (its edge tubes and corner circles are
// chords, its faces are not), and on a gentle slope that is a wide step sideways: a contour
// traced on the model serves as a guide only. Each of its points, and samples at least every
// 0.05 between them, is moved along the guide's normal (or, where that finds nothing, along the
// slope) to where the exact drop-cutter height crosses the level; a gap whose middle leaves the
// crossing is halved until it fits or is narrower than a thousandth (a wall), small loops the
// moves tie are cut, and the points are thinned again within the band.
#pragma once

#include <functional>
#include <vector>

#include "millvane/surfpaths/SectionProfile.h"

namespace layer {

// The exact drop-cutter height at (x, y) where it lies above floor; floor otherwise.
using DropAbove = std::function<double(double x, double y, double floor)>;

// Settles closed contours of level z (the covered region on their right) onto the level: every
// point ends where the drop height crosses z, on the open side within 0.001, or within 0.004 of
// z vertically; so are samples at least every 0.05 along every chord after the halving (the
// chords then thinned within 0.004). A point whose crossing lies farther along its normal than
// 0.5 (2 out of the material) and farther than 0.1 along the slope goes where it lies in the
// material or deeper than tol on open ground (the model alone puts it there), and stays where
// it was otherwise. Contours keep their direction and stay closed; one with fewer than three
// points left stays as the model drew it, except a small outline, which is dropped, as is a
// small outline none of whose points reaches the level. Only the contours from `from` on are settled. The points
// left on open ground are returned: there the contour may hold open ground inside its cover.
std::vector<Pt2> SettleOnLevel(std::vector<PtCurve>& contours, double z, double tol, const DropAbove& drop,
                               size_t from = 0);

// Drops the holes (contours round open ground, counter-clockwise) that lie outside the cover of
// the other contours: settled onto the same crossing as the outline beside them, the sliver of
// cover between a hole and its outline can close or turn inside out, and the hole then stands on
// open ground, where it would put the ground it holds under cover. Whether a hole lies in the
// cover is told just inside its longest segment, by the other contours' crossings (even-odd).
void DropStrayHoles(std::vector<PtCurve>& contours);

}  // namespace layer
