// Entry points for callers holding geometry-kernel loops: clean a loop list, offset it, and
// turn a kernel region into a smart loop with islands.
#pragma once

#include "geometry/shapes2d/ShapeListUtil.h"
#include "millvane/loops/SmartLoop.h"

class CGeRegion;

// Appends cleaned copies of the input loops to out (the caller owns them); the input loops are
// simplified in place and stay the caller's.
void acRefineGeLoopList(CGeLoopList* in, CGeLoopList* out);
// Offsets the loops as nested contours (mode 0 inward with islands grown, 2 outward with
// islands shrunk, others copy) and appends each result's islands, then its outer loop, to out.
// cornerKind is a QNC_CornerType kind (kCornerKind*, not the kernel's corner types); the
// corner record is {cornerKind, 165.0, 15.0}.
void acGeLoopListOffset(CGeLoopList* in, double distance, int cornerKind, int mode,
                        CGeLoopList* out);

// The routes the loop offset takes, in the order tried (which inputs each takes, and why: the
// table in LoopListOffset.cpp). All give the general route's results.
enum class LoopOffsetRoute { kFlat, kSmall, kWoundOutward, kGeneral };
const char* acLoopOffsetRouteName(LoopOffsetRoute route);
// acGeLoopListOffset, telling in taken which route made the result (the general route where
// nothing was to be made).
void acGeLoopListOffset(CGeLoopList* in, double distance, int cornerKind, int mode,
                        CGeLoopList* out, LoopOffsetRoute* taken);
// The offset by one route alone, as acGeLoopListOffset makes it when that route is the first to
// take the input: false, with out untouched, where the route does not take it or declines it.
// The input loops are thinned in place as acGeLoopListOffset thins them (by every route but the
// flat one, which takes only loops the thinning leaves as they are).
bool acGeLoopListOffsetBy(LoopOffsetRoute route, CGeLoopList* in, double distance,
                          int cornerKind, int mode, CGeLoopList* out);
// The region's first loop with sub-curves becomes the loop, later ones its islands, each
// keeping its direction; null for a null or empty region.
CSmartLoop* LoopFromRegion(CGeRegion* region);
