// The offset of one small kernel loop of lines and arcs worked on plain records: ends, centre,
// radius and turn of every section, every question answered by points, the kernel loop read and
// the result written without the chain objects in between.
#pragma once

#include "geometry/shapes2d/ShapeListUtil.h"
#include "millvane/loops/CutRecords.h"

// Offsets one kernel loop (at most kSmallOffsetSections lines and arcs, no two lines or two arcs
// in a row) by d >= 1e-6 in mode kOffsetInward or kOffsetOutward with rounded convex corners
// (cornerKind, a QNC_CornerType kind, kCornerKindRound), appending the result to out as
// acGeLoopListOffset does. The loop is only read. False, with out untouched, where the case is
// not clear-cut: any other corner kind, an outline that crosses or touches itself, joints that
// do not meet, an arc whose offset collapses, a corner closed other than by trimming both
// offsets at their crossing or by an arc (a sharp corner on an arc, a bridge, a gap), crossings
// of the offset that are tangent, coincident or at a section's end, a stretch without a
// partner, or nothing left; the chain offsets take it then.
bool acFlatLoopOffset(CGeLoop* loop, double d, int cornerKind, int mode, CGeLoopList* out);

// How near the circles of two arcs in a row lie (centres and radii both) where the thinning of a
// kernel loop (CGeLoop::Lean within twice the curve tolerance) may merge them: its merge
// tolerance, ten times its own, with a margin for the single precision it is taken in. Arcs
// farther apart stay as they are.
double acLeanArcMergeReach();
