// The region walk (CSmartCurve::ChainRegion) of one decoded outline of lines and arcs that may
// cross itself, run back over itself, spike or nearly touch (FuzzOutlines.h), checked by the
// oracle of ChainRegionCheck.h.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/support/millvane/ChainRegionCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzgeo::Input in;
  if (!fuzzgeo::Decode(data, size, true, in)) return 0;
  const std::string fault = fuzzgeo::CheckChainRegion(in);
  if (!fault.empty()) {
    fprintf(stderr, "geometry fuzz: %s\n", fault.c_str());
    abort();
  }
  return 0;
}
