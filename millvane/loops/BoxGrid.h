// Boxes filed in a uniform grid, so that the boxes near a query box are found by reading the
// cells it covers instead of every box. Queries return a superset of the boxes that meet: the
// callers keep their own exact tests, and take the candidates in ascending index, the order a
// plain scan would meet them, so their results do not change.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

// Indices listed by cell, stored flat: every index is counted into its cells first, then placed
// (in the order placed), so that a grid of many cells costs two arrays instead of a list each.
class CCellLists {
 public:
  void Reset(size_t cells) {
    start_.assign(cells + 1, 0);
    items_.clear();
  }
  void Count(size_t cell) { ++start_[cell + 1]; }
  // After the counting, before the placing.
  void Finish() {
    for (size_t c = 1; c < start_.size(); ++c) start_[c] += start_[c - 1];
    items_.resize(start_.back());
    fill_.assign(start_.begin(), start_.end() - 1);
  }
  void Place(size_t cell, int item) { items_[fill_[cell]++] = item; }
  const int* begin(size_t cell) const { return items_.data() + start_[cell]; }
  const int* end(size_t cell) const { return items_.data() + start_[cell + 1]; }
  bool Empty() const { return start_.size() <= 1; }
  size_t Cells() const { return start_.empty() ? 0 : start_.size() - 1; }

 private:
  std::vector<size_t> start_, fill_;
  std::vector<int> items_;
};

class CBoxGrid {
 public:
  // Boxes are min x, min y, max x, max y. A box that is not finite, or that would cover many
  // cells, is kept aside and returned by every query.
  explicit CBoxGrid(const std::vector<std::array<double, 4>>& boxes);

  // Indices of the boxes that may meet box grown by margin, ascending (or, unless sorted, in
  // no particular order), each once.
  void Query(const double box[4], double margin, std::vector<int>& out, bool sorted = true);

 private:
  int Coord(double v, int axis) const;

  // Below this many boxes none is filed: queries read them all (few_).
  static constexpr size_t kDirectBelow = 24;
  std::vector<std::array<double, 4>> few_;
  CCellLists cells_;
  std::vector<int> aside_;
  std::vector<uint32_t> seen_;
  uint32_t stamp_ = 0;
  int dim_[2] = {0, 0};
  double origin_[2] = {0, 0};
  double cell_ = 1.0;
};
