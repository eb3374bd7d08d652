// A drawing's load costs what its bytes hold: for every entity kind, a drawing of entities whose
// points or caches would be far larger than their records (arcs a million across, a composite of
// 500 of them, 3D curves, toolpaths) loads, in a child process held to a processor-time and
// memory limit, with at most 16 bytes of memory for each byte of the file (beyond what a drawing
// of one such entity takes) and in time proportionate to its bytes; its points are made when
// first used.
#include <gtest/gtest.h>

#include <malloc.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "DbTestSupport.h"
#include "support/BoundedRun.h"
#include "support/db/HeavyDrawings.h"

namespace drawing_load_cost_test {

namespace fs = std::filesystem;

constexpr long kBytesPerFileByte = 16;
constexpr long kFixedBytes = 64 << 10;

// A /proc/self/status figure, in KB.
long StatusKb(const char* key) {
  long kb = 0;
  if (FILE* f = std::fopen("/proc/self/status", "r")) {
    char line[256];
    const size_t n = std::strlen(key);
    while (std::fgets(line, sizeof line, f))
      if (std::strncmp(line, key, n) == 0) kb = std::atol(line + n);
    std::fclose(f);
  }
  return kb;
}

class DrawingLoadCostTest : public DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    m_dir = fs::temp_directory_path() / ("velmora-load-cost-" + std::to_string(::getpid()));
    fs::create_directories(m_dir);
    m_shared = static_cast<long*>(
        ::mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
  }
  void TearDown() override {
    ::munmap(m_shared, 4096);
    std::error_code ec;
    fs::remove_all(m_dir, ec);
    DbTest::TearDown();
  }

  // Writes a drawing of `count` entities of the kind, made in a child so this process keeps
  // none of what making them took; its size in bytes.
  long Write(const heavy_drawings::Kind& kind, int count, const std::string& path) {
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
      CDBase db;
      db.InitLayer();
      kind.fill(db, count);
      CFile file;
      if (!file.Open(CString::FromUtf8(path), CFile::modeCreate | CFile::modeWrite)) ::_exit(1);
      CArchive ar(&file, CArchive::store);
      db.Serialize(ar);
      ar.Close();
      file.Close();
      ::_exit(0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    std::error_code ec;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? long(fs::file_size(path, ec)) : -1;
  }

  struct Cost {
    BoundedRun run;
    long heldBytes = 0;  // the child's peak resident memory during the load, beyond its start
  };
  // Loads the drawing in a bounded child. The child first hands back the heap it inherited,
  // so the load's memory shows in its resident size.
  Cost Load(const std::string& path) {
    Cost cost;
    cost.run = RunBounded([&] {
      ::malloc_trim(0);
      if (FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", f);  // the peak starts again from here
        std::fclose(f);
      }
      const long start = StatusKb("VmRSS:");
      CFile file;
      if (!file.Open(CString::FromUtf8(path), CFile::modeRead)) return 2;
      CArchive ar(&file, CArchive::load);
      CDBase db;
      db.Serialize(ar);
      m_shared[0] = (StatusKb("VmHWM:") - start) * 1024;
      return db.GetCount() > 0 ? 0 : 3;
    });
    cost.heldBytes = m_shared[0];
    return cost;
  }

  fs::path m_dir;
  long* m_shared = nullptr;
};

TEST_F(DrawingLoadCostTest, EveryEntityKindLoadsInMemoryAndTimeItsBytesHold) {
  // Load the code the children run once here, so they share it instead of reading it in.
  for (const heavy_drawings::Kind& kind : heavy_drawings::Kinds()) {
    const std::string path = (m_dir / "warm.db").string();
    ASSERT_GT(Write(kind, 1, path), 0) << kind.name;
    CFile file;
    ASSERT_TRUE(file.Open(CString::FromUtf8(path), CFile::modeRead));
    CArchive ar(&file, CArchive::load);
    CDBase db;
    db.Serialize(ar);
  }
  for (const heavy_drawings::Kind& kind : heavy_drawings::Kinds()) {
    SCOPED_TRACE(kind.name);
    const std::string one = (m_dir / "one.db").string(), many = (m_dir / "many.db").string();
    const long oneBytes = Write(kind, 1, one), manyBytes = Write(kind, 500, many);
    ASSERT_GT(oneBytes, 0);
    ASSERT_GT(manyBytes, oneBytes);
    const Cost base = Load(one), cost = Load(many);
    EXPECT_EQ(base.run.exitCode, 0) << base.run.Describe();
    EXPECT_EQ(cost.run.exitCode, 0) << cost.run.Describe();
    // A microsecond a byte is some twenty times what the loads take.
    EXPECT_LT(cost.run.cpuSeconds, CpuAllowance(0.2 + 1e-6 * double(manyBytes)))
        << cost.run.Describe();
    // The sanitizer keeps freed memory aside, so resident sizes say nothing there.
    if (!bounded_run_detail::kSanitized)
      EXPECT_LE(cost.heldBytes - base.heldBytes,
                kBytesPerFileByte * (manyBytes - oneBytes) + kFixedBytes)
          << manyBytes << " bytes against " << oneBytes << " took " << cost.heldBytes << " and "
          << base.heldBytes;
  }
}

}  // namespace drawing_load_cost_test
