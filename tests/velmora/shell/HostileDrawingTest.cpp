// Drawings and paths made to hang or flood the program: entity lists of tens of millions of
// nulls, or counts no file of that size can hold, are refused through File > Open in bounded
// time and memory; a pipe named as the drawing on the command line or in the recent files is
// refused with its reason instead of holding the program in open.
#include "ShellFixture.h"

#include "support/ArchiveBytes.h"

#include <gmock/gmock.h>

#include <chrono>
#include <sys/resource.h>
#include <sys/stat.h>

using testing::HasSubstr;

namespace {

using Buffer = archive_bytes::Bytes;

// Peak resident memory of this process so far.
int64_t PeakBytes() {
  rusage use{};
  getrusage(RUSAGE_SELF, &use);
  return int64_t(use.ru_maxrss) * 1024;
}

// A count as a list stores one past 0xFFFE entries.
Buffer Count32(uint32_t n) { return archive_bytes::Cat({Buffer{0xFF, 0xFF}, archive_bytes::Le32(n)}); }

// A drawing file as the program writes one up to its entity list (thumbnail, notes, version),
// then the list's bytes as given, then `zeros` zero bytes: two of them are a null entry.
void WriteDrawing(const fs::path& path, const Buffer& list, size_t zeros) {
  const Buffer head = archive_bytes::Store([](CArchive& ar) {
    CPreviewDlg preview;
    preview.BitmapSerialize(ar);
    ar << CString(L"") << int(DB_STREAM_VERSION);
  });
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(head.data()), std::streamsize(head.size()));
  out.write(reinterpret_cast<const char*>(list.data()), std::streamsize(list.size()));
  const std::string chunk(1 << 20, '\0');
  for (size_t left = zeros; left > 0;) {
    const size_t n = std::min(left, chunk.size());
    out.write(chunk.data(), std::streamsize(n));
    left -= n;
  }
}

}  // namespace

class HostileDrawingTest : public ShellTest {
 protected:
  // A drawing of one line, changed since it was saved.
  void StartWithALine() {
    Start();
    Draw({{0, 0, 5, 5}});
  }
  // The open drawing is the one StartWithALine made.
  void ExpectTheDrawingKept() {
    EXPECT_EQ(gGetDBase()->GetCount(), 1);
    EXPECT_TRUE(doc->IsModified());
  }
};

TEST_F(HostileDrawingTest, ListsOfMillionsOfNullsAreRefusedInBoundedTimeAndMemory) {
  constexpr size_t k64MB = size_t(64) << 20;
  // An entity list of one curve-list entity whose curves are all nulls: a list where nulls are
  // tolerated, and left out as they are read.
  CDbCurveList empty;
  Buffer nullCurves = archive_bytes::Store([&](CArchive& ar) {
    ar.WriteCount(1);
    ar << static_cast<const CObject*>(&empty);
  });
  nullCurves.resize(nullCurves.size() - 2);  // the curve count, 0, gives way to a large one
  const Buffer count = Count32(uint32_t(k64MB / 2));
  nullCurves.insert(nullCurves.end(), count.begin(), count.end());
  const struct {
    const char* name;
    Buffer list;
    double seconds;
  } cases[] = {
      // As many entities as there are null entries in the file.
      {"a null for every two bytes", Count32(uint32_t(k64MB / 2)), 2.0},
      // Few enough entities for the bytes, but each a null.
      {"a fitting count of nulls", Count32(uint32_t(k64MB / DB_ENTITY_MIN_STORED_BYTES)), 2.0},
      // Read to the end, at two bytes a null, holding none of them.
      {"a curve list of nulls", nullCurves, 10.0},
  };
  StartWithALine();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteDrawing(m_dir / "hostile.vlm", c.list, k64MB);
    backend.boxes.clear();
    backend.answers = {IDNO};  // the line is not saved first
    backend.files = {Path("hostile.vlm")};
    const int64_t peakBefore = PeakBytes();
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_FALSE(doc->FileOpen());
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    EXPECT_LT(seconds, c.seconds);
    EXPECT_LT(PeakBytes() - peakBefore, int64_t(300) << 20);
    ASSERT_EQ(backend.boxes.size(), 2u);
    EXPECT_THAT(backend.boxes[1], HasSubstr(L"Failed to open document."));
    ExpectTheDrawingKept();
  }
  fs::remove(m_dir / "hostile.vlm");
}

TEST_F(HostileDrawingTest, APipeNamedAsTheDrawingIsRefusedWithItsReason) {
  ASSERT_EQ(::mkfifo((m_dir / "pipe.vlm").c_str(), 0600), 0);
  const std::wstring why = L"Failed to open document.\n" + Path("pipe.vlm") +
                           L"\nIt is not a regular file (a pipe, a device or a socket).";
  // On the command line: start-up ends with the reason instead of waiting for a writer.
  Start(false, {(m_dir / "pipe.vlm").string()});
  EXPECT_FALSE(started);
  EXPECT_EQ(backend.boxes, std::vector<std::wstring>{why});
  Stop();
  // In the recent files.
  backend.boxes.clear();
  StartWithALine();
  app->AddToRecentFileList(Path("pipe.vlm").c_str());
  backend.answers = {IDNO};
  EXPECT_FALSE(doc->OpenRecent(0));
  ASSERT_EQ(backend.boxes.size(), 2u);
  EXPECT_EQ(backend.boxes[1], why);
  ExpectTheDrawingKept();
  // Imported.
  backend.boxes.clear();
  backend.files = {Path("pipe.vlm")};
  Command(ID_FILE_IMPORT);
  EXPECT_THAT(backend.boxes, testing::Contains(why));
  ExpectTheDrawingKept();
  struct stat st;
  ASSERT_EQ(::stat((m_dir / "pipe.vlm").c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
}
