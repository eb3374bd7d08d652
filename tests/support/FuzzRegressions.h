// Replays the inputs a geometry fuzz target once failed on (tests/fuzz/regressions/<target>/)
// through that target's oracle, so they run in every test run, not only where the fuzz targets
// are built. check(input) returns "" when the oracle holds, else what failed.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/FuzzOutlines.h"

template <class Check>
void ReplayFuzzRegressions(const char* target, bool withArcs, Check check) {
  const std::filesystem::path dir =
      std::filesystem::path(VELMORA_TEST_DATA_DIR) / ".." / "fuzz" / "regressions" / target;
  int files = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    SCOPED_TRACE(e.path().filename().string());
    std::ifstream f(e.path(), std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(f), {}};
    fuzzgeo::Input in;
    if (!fuzzgeo::Decode(bytes.data(), bytes.size(), withArcs, in)) {
      ADD_FAILURE() << "the input no longer decodes";
      continue;
    }
    EXPECT_EQ(check(in), "");
    ++files;
  }
  EXPECT_GT(files, 0) << "no inputs in " << dir;
}
