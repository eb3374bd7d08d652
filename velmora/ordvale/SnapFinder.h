// The hub's snap step: where a point given with the pointer lands. Around the cursor, every
// snap kind switched on in the settings' snap flag word offers candidates over the entities
// the view shows (locked ones too: locked means not editable, not unseen); the nearest wins,
// ties going to the earlier kind in the order End, Near, Point, Mid, Perp, Center, Inter, Tan,
// Quad, Grid, Guidline. With the navigation word set, a cursor that meets no candidate is
// drawn onto the horizontal and vertical tracking lines through the last points snapped to.
#pragma once

#include <array>
#include <deque>
#include <vector>

#include "platform/afx/String.h"
#include "platform/vurode/Position.h"
#include "platform/win/WinTypes.h"

class CDBase;
class CDC;
class CKXGlobal;
class COpenGLDC;
class CVurode;

// Bits of the settings' snap flag word.
enum : UINT {
  HUB_SNAP_END = 0x1,
  HUB_SNAP_NEAR = 0x2,
  HUB_SNAP_POINT = 0x4,
  HUB_SNAP_MID = 0x8,
  HUB_SNAP_CENTER = 0x10,
  HUB_SNAP_INTER = 0x20,
  HUB_SNAP_PERP = 0x40,
  HUB_SNAP_TAN = 0x80,
  HUB_SNAP_QUAD = 0x100,
  HUB_SNAP_GRID = 0x400,
  HUB_SNAP_GUIDE = 0x800,
};

// What one snap query found.
struct CSnapHit {
  BOOL found = FALSE;
  double pt[2] = {0.0, 0.0};  // the snapped point
  CString label;              // "End", "Mid", ..., "Guidline", "Track"
  // Tracking: the remembered points whose lines the point lies on (0, 1 or 2).
  int nTrack = 0;
  double track[2][2] = {{0.0, 0.0}, {0.0, 0.0}};
};

class CSnapFinder {
 public:
  // Remembered snap points that tracking lines run through.
  static constexpr size_t kTrackPoints = 4;

  // The winning candidate within the settings' pick radius (in world units) of the cursor.
  // ref: the running command's last point, from which Perp and Tan are measured (null: none);
  // it becomes the settings' snap reference point for the shapes. FALSE (hit.found FALSE)
  // when nothing is switched on or nothing lies near.
  BOOL Find(CDBase* db, CVurode* view, CKXGlobal* settings, const Position& cursor, const double* ref,
            CSnapHit& hit);
  // A point snapped to becomes a tracking point (the newest first).
  void Remember(const CSnapHit& hit);
  void ForgetTracking() { m_track.clear(); }
  const std::deque<std::array<double, 2>>& TrackPoints() const { return m_track; }

  // The marker of a hit: a square about the point, its label beside it, and the tracking
  // lines, in the marker colour, a fixed size on the screen.
  static constexpr COLORREF kMarkerColor = RGB(255, 128, 0);
  static void DrawMarker(CDC* dc, CVurode* view, const CSnapHit& hit);
  static void DrawMarker(COpenGLDC* dc, CVurode* view, const CSnapHit& hit);

 private:
  // Tracking, when nothing else was found: the cursor drawn onto the horizontal and vertical
  // lines through the remembered points within d of it. FALSE (hit untouched) when none is.
  BOOL Track(const Position& cursor, double d, CSnapHit& hit) const;

  std::deque<std::array<double, 2>> m_track;
};
