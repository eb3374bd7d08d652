// Booleans of polygons whose contours are simple and cross only the other operand's, and
// cleanly: the pieces of the contours between their crossings are kept or dropped as they lie
// in or out of the other operand, without the clipper's sweep. Anything else (a contour that
// touches or crosses itself or another of its operand, edges that overlap or meet at a vertex,
// a spike) is left to the clipper.
#pragma once

#include <polyclipping/clipper.hpp>

namespace gpc_simple {

// result := subject <op> clip, filled even-odd, on the integer grid: the contours in the order
// of the clipper's tree (each outer boundary, counter-clockwise, followed by its holes and the
// islands within them, depth first), every vertex of the operands kept where it bounds the
// result and the crossings rounded to the grid. False, with result left empty, when the
// operands are not of that kind; the caller then clips them as usual.
bool Clip(ClipperLib::ClipType op, const ClipperLib::Paths& subject, const ClipperLib::Paths& clip,
          ClipperLib::Paths& result);

}  // namespace gpc_simple
