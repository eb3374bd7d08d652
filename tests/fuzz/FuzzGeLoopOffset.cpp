// The kernel's loop offset (CGeTool2D::LoopOffset) of one decoded outline of lines and arcs
// (FuzzOutlines.h), checked by the oracle of GeLoopOffsetCheck.h.
#include <cstdint>
#include <string>

#include "tests/support/geometry/GeLoopOffsetCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzgeo::Input in;
  if (!fuzzgeo::Decode(data, size, true, in)) return 0;
  const std::string fault = fuzzgeo::CheckGeLoopOffset(in);
  if (!fault.empty()) fuzzgeo::Fault(fault);
  return 0;
}
