// The smart-loop offset of kernel loops (acGeLoopListOffset) on a decoded outline of lines and
// arcs that may cross itself, run near-coincident or spike, at scales from 1e-9 to 3e7
// (FuzzOutlines.h), checked by the oracle of LoopOffsetCheck.h.
#include <cstdint>
#include <string>

#include "tests/support/millvane/LoopOffsetCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzgeo::Input in;
  if (!fuzzgeo::Decode(data, size, true, in)) return 0;
  const std::string fault = fuzzgeo::CheckLoopOffset(in);
  if (!fault.empty()) fuzzgeo::Fault(fault);
  return 0;
}
