// The order a sweep along x takes the sections of a ring in: (left side of the box, index)
// pairs sorted by key, then index. A ring runs along its outline, so its keys come in long
// rising and falling runs (a box's bottom left to right, its top back): the runs are found,
// the falling ones turned, and merged, where a general sort would compare the pairs some
// n log n times over. The order is the one std::sort gives the pairs: with distinct indices
// they are totally ordered and have one sorted order. A key that is not a number (no order
// among the keys then) leaves the pairs to std::sort itself.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace sweep_order {

using Key = std::pair<double, uint32_t>;

inline bool Before(const Key& a, const Key& b) {
  return a.first < b.first || (a.first == b.first && a.second < b.second);
}

// The pairs (keys, filled by the caller) and the storage the sort works in, kept between
// calls.
struct Sorter {
  std::vector<Key> keys;

  void Sort() {
    const size_t n = keys.size();
    if (n < 2) return;
    for (const Key& k : keys)
      if (std::isnan(k.first)) {
        std::sort(keys.begin(), keys.end());
        return;
      }
    if (n <= 12) {  // a few: put in place one by one
      for (size_t i = 1; i < n; ++i) {
        const Key k = keys[i];
        size_t j = i;
        for (; j > 0 && Before(k, keys[j - 1]); --j) keys[j] = keys[j - 1];
        keys[j] = k;
      }
      return;
    }
    // The runs, each turned to rise: ends[r] is one past the last pair of run r.
    ends.clear();
    for (size_t i = 0; i < n;) {
      size_t j = i + 1;  // one past the run
      if (j < n && Before(keys[j], keys[i])) {
        while (j < n && Before(keys[j], keys[j - 1])) ++j;
        std::reverse(keys.begin() + std::ptrdiff_t(i), keys.begin() + std::ptrdiff_t(j));
      } else {
        while (j < n && !Before(keys[j], keys[j - 1])) ++j;
      }
      ends.push_back(j);
      i = j;
    }
    // Neighbouring runs merged pairwise until one is left.
    merged.resize(n);
    while (ends.size() > 1) {
      size_t start = 0, kept = 0;
      for (size_t r = 0; r < ends.size(); r += 2) {
        const size_t mid = ends[r];
        const size_t end = r + 1 < ends.size() ? ends[r + 1] : mid;
        std::merge(keys.begin() + std::ptrdiff_t(start), keys.begin() + std::ptrdiff_t(mid),
                   keys.begin() + std::ptrdiff_t(mid), keys.begin() + std::ptrdiff_t(end),
                   merged.begin() + std::ptrdiff_t(start),
                   [](const Key& a, const Key& b) { return Before(a, b); });
        ends[kept++] = end;
        start = end;
      }
      ends.resize(kept);
      keys.swap(merged);
    }
  }

 private:
  std::vector<Key> merged;
  std::vector<size_t> ends;
};

}  // namespace sweep_order
