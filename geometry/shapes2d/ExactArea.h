// Areas of loops and regions taken from the curves themselves rather than from their chords:
// exact for lines, arcs, polylines, circles and ellipses, other curves by their chords at tol.
// Signed like CGeLoop::EvArea (positive counter-clockwise, holes subtract) and, like it, 1e12
// for an empty or open loop; the loops' cached areas are left alone.
#pragma once

class CGeLoop;
class CGeRegion;

double geLoopExactArea(CGeLoop* loop, double tol);
double geRegionExactArea(CGeRegion* region, double tol);
