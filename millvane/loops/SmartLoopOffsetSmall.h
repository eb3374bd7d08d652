// The direct offset of one small outline of lines and arcs: the raw offset cut at its own
// crossings by brute force, the slices that keep the distance from the source stitched into
// loops, without the grids, indexes and region walk the general offset sets up per call.
#pragma once

#include <memory>

#include "geometry/shapes2d/ShapeListUtil.h"
#include "millvane/loops/CutRecords.h"
#include "millvane/loops/SmartCurve.h"

// Outlines of up to this many sections take the direct path.
constexpr int kSmallOffsetSections = 128;

// The raw offset of a closed chain to its left by d: each section's offset (the source section
// pointing at it through offsetCopy), the joints the corner rules make placed after the offset
// of their first section, reversed when asked. bridges gets the number of bridge joints (lines
// between offsets that overlap but neither meet nor cross).
std::unique_ptr<CSmartCurve> acRawLoopOffset(CSmartCurve* curve, double d,
                                             const QNC_CornerType& corner, bool reverse,
                                             int& bridges);

// Offsets one closed chain (healed, at most kSmallOffsetSections sections) by d >= 1e-6 in
// mode kOffsetInward or kOffsetOutward and appends the result to out as acGeLoopListOffset
// does (each result's islands, then its outer loop). False, with out untouched and the chain
// still the same closed outline (sections of no length dropped, perhaps reversed), where the
// outline is not one the direct path settles without doubt: it crosses or touches itself, its
// offset has crossings that are tangent, coincident or meet at a joint, a slice finds no
// partner, or nothing is left; the general offset takes it then.
bool acSmallLoopOffset(CSmartCurve* chain, double d, const QNC_CornerType& corner, int mode,
                       CGeLoopList* out);

// The kernel loop of a smart chain's lines and arcs (arcs that do not convert are left out);
// nullptr when nothing converts. The caller owns it.
CGeLoop* acGeLoopOfChain(const CSmartCurve* c);
