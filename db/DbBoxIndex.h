// A spatial index over the boxes of the database's entities, so that questions about the
// neighbourhood of a point (snapping under the pointer) cost what the neighbourhood holds, not
// what the drawing holds. The database tells it of every entity it takes in or gives up.
//
// Boxes are kept in a stack of loose square grids, one per power-of-two size: an entity lives
// in the grid whose cells are at least as large as its box, in the cell holding its box's
// centre, so a query looks at the few cells around its own box in each grid in use. Entities
// without a box (guide lines, empty entities) and boxes too far out for the grids' cell
// numbers are kept apart: the first are offered to every query, the others tested one by one.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/numora/Numora.h"

class CDbEntity;

class CDbBoxIndex {
 public:
  CDbBoxIndex() = default;
  CDbBoxIndex(const CDbBoxIndex&) = delete;
  CDbBoxIndex& operator=(const CDbBoxIndex&) = delete;

  // Takes note of the entity's box as it is now (an entity already held is placed again).
  void Insert(const CDbEntity* entity);
  void Erase(const CDbEntity* entity);
  void Clear();
  int GetCount() const { return static_cast<int>(m_where.size()); }

  // Every entity whose box meets the box (borders touching count), and every entity without a
  // box; each once, in no particular order. Nothing for an empty or non-finite box.
  void Query(const _tagBox2D& box, std::vector<const CDbEntity*>& out) const;

 private:
  static constexpr int kNoLevel = INT32_MIN;
  struct Where {
    int level;      // power of two of the cell size, kNoLevel: kept apart
    uint64_t cell;  // packed cell numbers
    _tagBox2D box;
  };
  struct Item {
    const CDbEntity* entity;
    _tagBox2D box;
  };
  using Cells = std::unordered_map<uint64_t, std::vector<Item>>;
  struct Level {
    int power;
    Cells cells;
    size_t count = 0;
  };

  Level& LevelOf(int power);
  static void RemoveFrom(std::vector<Item>& list, const CDbEntity* entity);

  std::unordered_map<const CDbEntity*, Where> m_where;
  std::vector<Level> m_levels;                // few: one per size class in use
  std::vector<Item> m_apart;  // out of the grids: tested one by one
};
