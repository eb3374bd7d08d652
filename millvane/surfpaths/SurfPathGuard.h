// The last check of a surface path run before it returns: every move of every chain, links
// included, is sampled at a fixed step against the exact drop-cutter over the model's own
// triangles. A stretch that cuts in deeper than the run's tolerance is put back onto the true
// surface (a level move sideways onto its waterline, any other move up onto the drop height, both
// refined by halving until the chords keep out), or lifted over the model where that fails. A
// correction means an earlier step went wrong; the runs count them.
#pragma once

class CMillCenter;
class CPathGroup;

struct SrfGuardCount {
  int corrections = 0;  // stretches put back onto the surface
  int lifts = 0;        // stretches that had to go over the model instead
  long samples = 0;     // samples checked
};

// Spacing of the samples along every move.
inline constexpr double kSrfGuardStep = 0.05;
// The runs' own tolerance: their contours and profiles are simplified and fitted within it.
inline constexpr double kSrfRunTol = 0.01;

// 1 when every move was checked, and put right where needed; 0 (the group untouched) when the
// model has no triangles or cutter to check against. A sample counts as cutting in when the drop
// height stands more than tol above it and no step of 0.0025, 0.005 or 0.01 (up to tol)
// sideways leaves less than tol, the step included, to climb (a sample grazing a cliff is not in
// the material).
int SrfGuardGroup(CMillCenter* model, CPathGroup& group, double tol, SrfGuardCount& count);
