// The polygon clipper on two decoded polygons of up to three contours each (FuzzOutlines.h:
// contours that cross themselves and each other, spikes, near-coincident edges, scales from 1e-9
// to 3e7), checked by the oracle of GpcClipCheck.h.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/support/numora/GpcClipCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzgeo::Input in;
  if (!fuzzgeo::Decode(data, size, false, in)) return 0;
  const std::string fault = fuzzgeo::CheckGpcClip(in);
  if (!fault.empty()) {
    fprintf(stderr, "geometry fuzz: %s\n", fault.c_str());
    abort();
  }
  return 0;
}
