// Booleans of polygons filled even-odd, computed on the exact arrangement of the operands' edges:
// every crossing, touch and overlap is found and ordered along its edges in exact integer
// arithmetic, each face of the arrangement is told in or out of each operand by parity, and the
// edges between faces in the result and faces out of it are traced into rings, whose crossings
// are rounded to the grid only then, once. Nothing is fed back through a rounding pass, so the
// result holds at most the operands' vertices and one vertex per crossing of two edges, however
// near to one another the edges run (edges a fraction of a grid step apart over their length,
// where a sweep that rounds each crossing as it meets it makes new crossings of the rounded
// pieces).
#pragma once

#include <polyclipping/clipper.hpp>

#include <vector>

namespace gpc_arrangement {

// rings := subject <op> clip, filled even-odd, on the integer grid (|coordinates| below 2^62),
// laid out as the clipper's tree lists them: each outer boundary (counter-clockwise, holes[i]
// 0), then each of its holes (clockwise, 1) followed by the islands in it, depth first. Rings
// touch at vertices but neither cross nor overlap, but where rounding a crossing to the grid
// moves it; a ring the grid takes to no area, or turns the other way, is left out with the
// rings inside it. Input vertices that bound the result are kept, collinear ones included;
// crossings are kept where the boundary turns or changes edge there. Contours of fewer than
// three points and edges of no length bound nothing. False, with rings empty, for a coordinate
// out of range.
bool Clip(ClipperLib::ClipType op, const ClipperLib::Paths& subject, const ClipperLib::Paths& clip,
          ClipperLib::Paths& rings, std::vector<char>& holes);

}  // namespace gpc_arrangement
