// "Command.cfg": the check that closes it finds any flipped byte before a setting changes; a
// damaged, empty, oversized or non-regular file is reported once with its reason, the defaults
// are used, and a sound file takes its place at exit; a file from before the check still loads.
#include "ShellFixture.h"

#include "velmora/commands/CommandTable.h"
#include "velmora/shell/CommandConfig.h"
#include "velmora/shell/KxTabWnd.h"
#include "velmora/shell/ShellCommands.h"

#include <gmock/gmock.h>

#include <sys/stat.h>

using testing::HasSubstr;

namespace {

// The hub with every command of the program, and a tab strip, as the frame has them.
struct Settings {
  COrdvale hub;
  CKxTabWnd tabs;
  Settings() {
    gSetOrdvale(&hub);
    cmdSetShellCommandMaker(&shellMakeCommand);
    cmdRegisterAppCommands();
    cmdRegisterMainCommands();
  }
  ~Settings() {
    cmdSetShellCommandMaker(nullptr);
    gSetOrdvale(nullptr);
  }
  std::vector<BYTE> Stored() { return KxStoreCommandConfig(tabs, &hub); }
};

}  // namespace

TEST(CommandConfig, EveryFlippedByteIsFoundAndChangesNothing) {
  Settings s;
  const std::vector<BYTE> defaults = s.Stored();
  s.hub.m_nShowCoord = 0;
  s.tabs.SetStripHidden(TRUE);
  const std::vector<BYTE> changed = s.Stored();
  CString why;
  // What the frame wrote loads back.
  Settings fresh;
  ASSERT_TRUE(KxLoadCommandConfig(changed.data(), changed.size(), fresh.tabs, &fresh.hub, why));
  EXPECT_EQ(fresh.Stored(), changed);
  // Each byte flipped in turn: refused, and the settings are the defaults they were.
  Settings target;
  for (size_t i = 0; i < changed.size(); ++i) {
    for (BYTE mask : {BYTE(0x01), BYTE(0xFF)}) {
      std::vector<BYTE> damaged = changed;
      damaged[i] ^= mask;
      ASSERT_FALSE(KxLoadCommandConfig(damaged.data(), damaged.size(), target.tabs, &target.hub, why)) << i;
      EXPECT_FALSE(why.IsEmpty());
      ASSERT_EQ(target.Stored(), defaults) << i;
    }
  }
}

TEST(CommandConfig, FilesWithoutTheCheckLoadWhenTheyEndWithTheHub) {
  Settings s;
  s.hub.m_nShowCoord = 0;
  std::vector<BYTE> legacy = s.Stored();
  legacy.resize(legacy.size() - 8);  // as written before the check
  Settings target;
  const std::vector<BYTE> defaults = target.Stored();
  CString why;
  const struct {
    const char* name;
    std::vector<BYTE> bytes;
    bool loads;
    const wchar_t* why;
  } cases[] = {
      {"without the check", legacy, true, L""},
      {"a byte too many", [&] { auto b = legacy; b.push_back(0); return b; }(), false, L"The file is damaged."},
      {"cut short", {legacy.begin(), legacy.end() - 3}, false, L"The file is truncated."},
      {"empty", {}, false, L"The file is empty."},
      {"too large", std::vector<BYTE>(kMaxCommandConfigBytes + 1, 0), false, L"The file is too large."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(bool(KxLoadCommandConfig(c.bytes.data(), c.bytes.size(), target.tabs, &target.hub, why)), c.loads);
    EXPECT_EQ(why, CString(c.why));
    EXPECT_EQ(target.hub.m_nShowCoord, c.loads ? 0 : 1);
    target.hub.m_nShowCoord = 1;
    EXPECT_EQ(target.Stored(), defaults);
  }
}

TEST_F(ShellTest, ADamagedCommandConfigurationIsReportedOnceAndTheDefaultsAreUsed) {
  // A configuration that differs from the defaults, as the program wrote it.
  Start();
  gGetOrdvale()->m_nShowCoord = 0;
  Command(ID_VIEW_LAYER_BAR);
  ASSERT_TRUE(frame->GetKxTabWnd()->IsStripHidden());
  Stop();
  const fs::path cfg = m_dir / "Command.cfg", bad = m_dir / "Command.cfg.bad";
  const std::string written = Bytes(cfg);
  auto put = [&](const std::string& bytes) {
    fs::remove_all(cfg);
    std::ofstream(cfg, std::ios::binary) << bytes;
  };
  const std::string flipped = written.substr(0, 9) + char(written[9] ^ 4) + written.substr(10);
  const std::string large(kMaxCommandConfigBytes + 1, 'x');
  const struct {
    const char* name;
    std::function<void()> make;
    const wchar_t* why;
    const std::string* kept;  // the bytes kept beside as Command.cfg.bad
  } cases[] = {
      {"a flipped bit", [&] { put(flipped); }, L"The file is damaged.", &flipped},
      {"empty", [&] { put(""); }, L"The file is empty.", nullptr},
      {"too large", [&] { put(large); }, L"The file is too large.", &large},
      {"a folder", [&] { fs::remove(cfg); fs::create_directory(cfg); }, L"It is a folder, not a file.", nullptr},
      {"a pipe", [&] { fs::remove_all(cfg); ::mkfifo(cfg.c_str(), 0600); },
       L"It is not a regular file (a pipe, a device or a socket).", nullptr},
  };
  const std::string empty;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(bad);
    c.make();
    const bool regular = fs::is_regular_file(cfg);
    backend.boxes.clear();
    Start();
    ASSERT_TRUE(started);
    ASSERT_EQ(backend.boxes.size(), 1u);
    EXPECT_EQ(backend.boxes[0],
              L"The command configuration \"Command.cfg\" is damaged; the default settings are used.\n" +
                  std::wstring(c.why) + (regular ? L"\nThe damaged file is kept as \"Command.cfg.bad\"." : L""));
    EXPECT_EQ(gGetOrdvale()->m_nShowCoord, 1);
    EXPECT_FALSE(frame->GetKxTabWnd()->IsStripHidden());
    Stop();
    // The damaged bytes are kept; a sound file takes the name at exit, but a folder stays
    // what it is.
    if (regular) EXPECT_TRUE(Bytes(bad) == (c.kept ? *c.kept : empty));
    else EXPECT_FALSE(fs::exists(bad));
    if (fs::is_directory(cfg)) continue;
    EXPECT_TRUE(fs::is_regular_file(cfg));
    backend.boxes.clear();
    Start();
    EXPECT_TRUE(backend.boxes.empty());
    Stop();
  }
  // Where it cannot be kept aside (every name for it is taken), it is not written over.
  for (const char* taken : {"", ".1", ".2", ".3", ".4", ".5", ".6", ".7", ".8", ".9"})
    std::ofstream(m_dir / ("Command.cfg.bad" + std::string(taken))) << "older";
  put(flipped);
  backend.boxes.clear();
  Start();
  ASSERT_EQ(backend.boxes.size(), 1u);
  EXPECT_NE(backend.boxes[0].find(L"It could not be kept aside"), std::wstring::npos);
  Stop();
  EXPECT_TRUE(Bytes(cfg) == flipped);
  fs::remove_all(cfg);
}

TEST_F(ShellTest, CommandConfigurationAndBackupAreNeverTakenFromOrWrittenThroughOthers) {
  const fs::path cfg = m_dir / "Command.cfg";
  const fs::path elsewhere = m_dir / "elsewhere";
  fs::create_directories(elsewhere);
  const fs::path target = elsewhere / "target";
  std::ofstream(target, std::ios::binary) << "someone else's";
  // A link, and a file others may write to: neither read nor written over.
  const struct {
    const char* name;
    std::function<void()> make;
    const wchar_t* why;
  } cases[] = {
      {"a link", [&] { fs::create_symlink(target, cfg); }, L"it is a symbolic link"},
      {"writable by others",
       [&] {
         std::ofstream(cfg, std::ios::binary) << "planted";
         fs::permissions(cfg, fs::perms(0666));
       },
       L"other users may change it"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(cfg);
    c.make();
    const auto before = fs::symlink_status(cfg).type();
    backend.boxes.clear();
    Start();
    ASSERT_TRUE(started);
    ASSERT_EQ(backend.boxes.size(), 1u);
    EXPECT_EQ(backend.boxes[0], L"The command configuration \"Command.cfg\" is not read: " + std::wstring(c.why) +
                                    L". The default settings are used.");
    Stop();
    EXPECT_EQ(fs::symlink_status(cfg).type(), before);
    EXPECT_EQ(Bytes(target), "someone else's");
  }
  fs::remove_all(cfg);

  // The backup: a link in its place is left alone, and so is the file it names.
  const fs::path backup = m_dir / "backup.vlm";
  fs::create_symlink(target, backup);
  gGetKXGlobal()->SetAutoSave(TRUE);
  Start();
  Draw({{0, 0, 3, 4}});
  backend.boxes.clear();
  EXPECT_FALSE(doc->AutoSave());
  EXPECT_TRUE(fs::is_symlink(backup));
  EXPECT_EQ(Bytes(target), "someone else's");
  ASSERT_EQ(backend.boxes.size(), 1u);
  EXPECT_NE(backend.boxes[0].find(L"is not written: it is a symbolic link"), std::wstring::npos);
  EXPECT_FALSE(doc->AutoSave());
  EXPECT_EQ(backend.boxes.size(), 1u);  // once a run
  Stop();
}
