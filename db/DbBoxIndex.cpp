/*
 * Indexes entity boxes on a grid with one level per power-of-two cell size. Each entity sits in
 * exactly one cell: at the level chosen from its box's larger side, in the cell holding its box's
 * centre. m_where records that placement, so Erase and a repeated Insert find it directly. Boxes
 * that are not finite, or whose cell lies out of range, go to m_apart, which every query scans in
 * full.
 */
#include "db/DbBoxIndex.h"

#include <algorithm>
#include <cmath>

#include "db/DbEntity.h"

namespace {

// Cell sizes from 2^-30 (a dot) to 2^60; cell numbers within +-2^30 so that a cell range
// never overflows and two numbers pack into one key.
constexpr int kMinPower = -30;
constexpr int kMaxPower = 60;
constexpr double kMaxCell = 1073741824.0;  // 2^30

uint64_t Pack(int64_t cx, int64_t cy) {
  // Example: cells (-1, 2) pack to 0xFFFFFFFF00000002; Unpack casts through int32, so -1 comes
  // back signed.
  return (static_cast<uint64_t>(static_cast<uint32_t>(static_cast<int32_t>(cx))) << 32) |
         static_cast<uint32_t>(static_cast<int32_t>(cy));
}

void Unpack(uint64_t key, int64_t& cx, int64_t& cy) {
  cx = static_cast<int32_t>(static_cast<uint32_t>(key >> 32));
  cy = static_cast<int32_t>(static_cast<uint32_t>(key & 0xFFFFFFFFu));
}

bool IsFiniteBox(const _tagBox2D& b) {
  // An inverted box fails, as does one with a NaN or infinite side.
  return std::isfinite(b.min[0]) && std::isfinite(b.min[1]) && std::isfinite(b.max[0]) && std::isfinite(b.max[1]) &&
         b.max[0] >= b.min[0] && b.max[1] >= b.min[1];
}

bool Meets(const _tagBox2D& a, const _tagBox2D& b) {
  return a.min[0] <= b.max[0] && b.min[0] <= a.max[0] && a.min[1] <= b.max[1] && b.min[1] <= a.max[1];
}

}  // namespace

CDbBoxIndex::Level& CDbBoxIndex::LevelOf(int power) {
  for (Level& level : m_levels)
    if (level.power == power) return level;
  m_levels.push_back(Level{power, {}, 0});
  return m_levels.back();
}

void CDbBoxIndex::RemoveFrom(std::vector<Item>& list, const CDbEntity* entity) {
  const auto at = std::find_if(list.begin(), list.end(), [entity](const Item& i) { return i.entity == entity; });
  if (at == list.end()) return;
  *at = list.back();
  list.pop_back();
}

void CDbBoxIndex::Insert(const CDbEntity* entity) {
  if (!entity) return;
  // Erasing first lets Insert also move an entity whose box has changed.
  Erase(entity);
  _tagBox2D box;
  BOX2D_Init0(&box);
  // Reading the box changes nothing; the entities' box operation is not marked const.
  const_cast<CDbEntity*>(entity)->GetBox(&box);
  Where where{kNoLevel, 0, box};
  if (IsFiniteBox(box)) {
    const double extent = std::max(box.max[0] - box.min[0], box.max[1] - box.min[1]);
    int power = kMinPower;
    // frexp gives extent = m * 2^power with m in [0.5, 1). Extent 3 gives power 2 (cell 4) and
    // extent 4 gives power 3 (cell 8); a zero extent keeps the smallest level.
    if (extent > 0) std::frexp(extent, &power);  // 2^power >= extent
    power = std::clamp(power, kMinPower, kMaxPower);
    const double size = std::ldexp(1.0, power);
    // Example: x from 5 to 7 in cells of 4 has centre 6 and cell floor(1.5) = 1.
    const double cx = std::floor(0.5 * (box.min[0] + box.max[0]) / size);
    const double cy = std::floor(0.5 * (box.min[1] + box.max[1]) / size);
    // Beyond 2^30 the int32 casts in Pack would wrap, so such entities go apart instead.
    if (std::fabs(cx) < kMaxCell && std::fabs(cy) < kMaxCell) {
      where.level = power;
      where.cell = Pack(static_cast<int64_t>(cx), static_cast<int64_t>(cy));
    }
  }
  if (where.level == kNoLevel) {
    m_apart.push_back(Item{entity, box});
  } else {
    Level& level = LevelOf(where.level);
    level.cells[where.cell].push_back(Item{entity, box});
    ++level.count;
  }
  m_where.emplace(entity, where);
}

void CDbBoxIndex::Erase(const CDbEntity* entity) {
  const auto at = m_where.find(entity);
  if (at == m_where.end()) return;
  const Where where = at->second;
  m_where.erase(at);
  if (where.level == kNoLevel) {
    RemoveFrom(m_apart, entity);
    return;
  }
  for (auto level = m_levels.begin(); level != m_levels.end(); ++level) {
    if (level->power != where.level) continue;
    const auto cell = level->cells.find(where.cell);
    if (cell != level->cells.end()) {
      RemoveFrom(cell->second, entity);
      if (cell->second.empty()) level->cells.erase(cell);
    }
    // An emptied level is dropped, so queries stop visiting it.
    if (--level->count == 0) m_levels.erase(level);
    return;
  }
}

void CDbBoxIndex::Clear() {
  m_where.clear();
  m_levels.clear();
  m_apart.clear();
}

void CDbBoxIndex::Query(const _tagBox2D& box, std::vector<const CDbEntity*>& out) const {
  if (!IsFiniteBox(box)) return;
  for (const Item& item : m_apart)
    if (!IsFiniteBox(item.box) || Meets(item.box, box)) out.push_back(item.entity);
  for (const Level& level : m_levels) {
    // A box of this level lies within half a cell of the cell holding its centre.
    const double size = std::ldexp(1.0, level.power);
    // A box no wider than its cell, centred in cell c, reaches from c*size - size/2 to (c+1)*size
    // + size/2, hence the extra cell on the low side. Example: size 4 and x from 10 to 12 give
    // cells 1 to 3.
    const auto first = [&](double v) { return std::clamp(std::floor((v - 0.5 * size) / size) - 1, -kMaxCell, kMaxCell); };
    const auto last = [&](double v) { return std::clamp(std::floor((v + 0.5 * size) / size), -kMaxCell, kMaxCell); };
    const double x0 = first(box.min[0]), x1 = last(box.max[0]);
    const double y0 = first(box.min[1]), y1 = last(box.max[1]);
    const auto take = [&](const std::vector<Item>& items) {
      for (const Item& item : items)
        if (Meets(item.box, box)) out.push_back(item.entity);
    };
    // Whichever is fewer: the cells the box covers, or the cells in use.
    if ((x1 - x0 + 1) * (y1 - y0 + 1) <= static_cast<double>(level.cells.size())) {
      for (double x = x0; x <= x1; ++x)
        for (double y = y0; y <= y1; ++y) {
          const auto cell = level.cells.find(Pack(static_cast<int64_t>(x), static_cast<int64_t>(y)));
          if (cell != level.cells.end()) take(cell->second);
        }
    } else {
      for (const auto& [key, items] : level.cells) {
        int64_t cx = 0, cy = 0;
        Unpack(key, cx, cy);
        if (cx >= x0 && cx <= x1 && cy >= y0 && cy <= y1) take(items);
      }
    }
  }
}
