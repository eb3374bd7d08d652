/*
 * Frees arrays of plug-in map objects, putting the work off while the guard has more than one
 * reference. ReleaseMaps either destroys an array at once or detaches its maps and queues it, and
 * the last Release destroys every queued array before deleting the guard.
 */
#include "sockwell/PlugInGuard.h"

#include "sockwell/PlugInCalls.h"
#include "sockwell/PlugInMap.h"

void CPlugInGuard::Destroy(CPlugInMap** maps, int count, bool viaFree) {
  if (!maps) return;
  for (int i = 0; i < count; ++i) {
    CPlugInMap* m = maps[i];
    maps[i] = nullptr;
    if (!m) continue;
    // Each destruction runs as a recorded call into the module that owns the map.
    sockwell::CModuleCall call(sockwell::CModuleCall::OwnerOf(m), sockwell::ModuleEntry::kMapObject);
    if (viaFree) m->Free();
    else delete m;
  }
  delete[] maps;
}

void CPlugInGuard::Release(CPlugInGuard* g) {
  if (--g->nRefs > 0) return;
  for (const Deferred& d : g->deferred) Destroy(d.maps, d.count, d.viaFree);
  delete g;
}

void CPlugInGuard::ReleaseMaps(CPlugInGuard* g, CPlugInMap**& maps, int& count, bool viaFree) {
  if (g && g->nRefs > 1 && maps) {
    for (int i = 0; i < count; ++i)
      if (maps[i]) maps[i]->SetPlugInFor(nullptr);
    g->deferred.push_back({maps, count, viaFree});
  } else {
    Destroy(maps, count, viaFree);
  }
  maps = nullptr;
  count = 0;
}
