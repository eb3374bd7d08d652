// The exact drop-cutter over the triangles a tool-centre model was built from: every facet's
// face, edges and corners as the mesh mill model answers them, with the facets and edges filed in
// a grid by how far they reach, so that a height asks only those near its point. The surface
// paths check their finished moves against it.
#pragma once

#include <memory>
#include <vector>

class CGeMesh;
class CNcMesh;
class CTool;

// The largest coordinate a mesh may have for heights over it to mean anything: a cutter's size
// still shows against it, and heights stay clear of the cutter's no-contact value.
inline constexpr double kMaxDropCoordinate = 1e9;

class CExactDrop {
 public:
  CExactDrop();
  ~CExactDrop();
  CExactDrop(const CExactDrop&) = delete;
  CExactDrop& operator=(const CExactDrop&) = delete;

  // Keeps a copy of the mesh's triangles; false (nothing kept) for a mesh the mill model refuses,
  // one with a coordinate beyond kMaxDropCoordinate or one without triangles.
  bool Add(CGeMesh* mesh);
  // Readies the heights for the cutter: facet offsets, boxes and the grid, made again only when
  // the cutter or the orientation changed since. False when nothing can be answered.
  bool Prepare(const CTool* tool);
  // Turns every triangle about the z axis (turns accumulate).
  void Rotate(double angle);
  // The tip height at (x, y) of the cutter resting on the triangles when that lies above z;
  // otherwise z. NaN for a point that is not one (x or y not finite, z NaN). Prepare first.
  double Above(double x, double y, double z) const;
  // Which of n points along one straight line, in order, stand clear: clear[k] is set only where
  // Above(x, y, z + tol) at point k would give z + tol back, and left 0 where that is not shown
  // (the caller asks Above there). Every point's facets are tried as Above tries them; an edge
  // is asked its exact contact at a few of the points only, the others bounded from those: the
  // cutter's height over a facet, an edge or a corner is concave along any line (the cutter is
  // convex), so the chord through two heights bounds every height beyond them. Prepare first.
  void ClearAlong(const double (*p)[3], int n, double tol, char* clear);
  // The highest vertex: a tip at that height or above touches nothing.
  double Top() const { return top_; }
  bool Empty() const { return meshes_.empty(); }

 private:
  struct Grid {
    double x0 = 0, y0 = 0, cell = 1;
    int nx = 0, ny = 0;
    // Cell c holds facets fItems[fStart[c] .. fStart[c + 1]) and likewise edges, highest
    // first; fTop and eTop hold their tops (rounded up), for a height to stop at the first item
    // below it.
    std::vector<int> fStart, fItems, eStart, eItems;
    std::vector<float> fTop, eTop;
  };
  void Build(size_t m);
  bool SameTool(const CTool* tool) const;
  void ClearOver(size_t m, const double (*p)[3], int n);

  std::vector<std::unique_ptr<CNcMesh>> meshes_;
  std::vector<Grid> grids_;
  // The cutter's height at a distance, at most, by the squared distance in equal steps up to its
  // reach: a quick bound that spares most edges the exact contact.
  std::vector<double> low_;
  double lowScale_ = 0.0;
  CTool* tool_ = nullptr;  // own copy of the cutter prepared for
  bool stale_ = true;
  double top_ = -1e300;
  // Bounds from chords of heights are trusted only for the cutter kinds whose contacts are
  // known to be exact maxima over a convex profile, and for coordinates small enough that the
  // heights' rounding stays under noise_.
  bool chords_ = false;
  double noise_ = 0.0, scale_ = 0.0;
  // Scratch of ClearAlong: each point's level and place along the line, the points shown not
  // clear, and items already taken from another cell.
  std::vector<double> level_, along_;
  std::vector<char> notClear_;
  std::vector<unsigned> fSeen_, eSeen_;
  std::vector<int> fTake_, eTake_;
  unsigned seen_ = 0;
};
