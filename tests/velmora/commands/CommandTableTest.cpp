// The registration table checked against the program's own ids rather than restated, and what the
// hub holds after the view's registration.
#include "CommandHubFixture.h"

#include "velmora/ordvale/Command.h"

#include <cwchar>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

// The ids' own table: every `constexpr UINT ID_... = number;` of CommandIds.h, read from the
// header's source beside the program's, name by value.
std::map<UINT, std::vector<std::string>> DeclaredIds() {
  const auto header = std::filesystem::path(__FILE__).parent_path() / "../../../velmora/commands/CommandIds.h";
  std::ifstream in(header);
  std::map<UINT, std::vector<std::string>> ids;
  const std::regex decl(R"(^constexpr UINT (ID_\w+) = (\d+);)");
  for (std::string line; std::getline(in, line);) {
    std::smatch m;
    if (std::regex_search(line, m, decl)) ids[UINT(std::stoul(m[2]))].push_back(m[1]);
  }
  return ids;
}

}  // namespace

// Each row names an id of the program's own table, and no two rows share an id, a class or a
// display name (a lookup by id or by name would find only one of them); each shortcut belongs
// to a row and no two share a key. The menus offer every row (MainMenuTest), and the hub
// registers each under its id and name (below).
TEST(CommandTable, RowsNameTheProgramsIdsEachOnce) {
  const auto declared = DeclaredIds();
  ASSERT_GT(declared.size(), 100u) << "CommandIds.h read from its source";
  std::set<UINT> ids;
  std::set<std::string> classes;
  std::set<std::wstring> names;
  size_t rows = 0;
  for (auto table : {cmdAppTable(), cmdMainTable()})
    for (const CmdRow& row : table) {
      SCOPED_TRACE(row.className);
      ++rows;
      EXPECT_TRUE(declared.count(row.id)) << "id " << row.id << " is not one of CommandIds.h";
      EXPECT_TRUE(ids.insert(row.id).second) << "id " << row.id << " twice";
      EXPECT_TRUE(classes.insert(row.className).second) << "class twice";
      EXPECT_TRUE(names.insert(row.displayName).second) << "display name twice";
      EXPECT_TRUE(row.flag == 0 || row.flag == 1) << row.flag;
    }
  EXPECT_EQ(rows, cmdAppTable().size() + cmdMainTable().size());
  std::set<std::wstring> keys;
  for (const CmdShortcut& s : cmdShortcutTable()) {
    EXPECT_TRUE(names.count(s.displayName)) << "a shortcut for no command";
    EXPECT_TRUE(keys.insert(s.key).second) << "key twice";
    EXPECT_EQ(std::wcslen(s.key), 1u);
  }
}

// Every class of the two outside libraries exists; own classes exist as far as this build has
// them, and every command that exists is registered and found by its id and its name.
TEST_F(CommandHubTest, EveryRowThatCanBeMadeIsRegistered) {
  std::set<UINT> missing;
  for (const CmdRow& row : cmdAppTable()) {
    SCOPED_TRACE(row.className);
    CCommand* byId = hub.GetCmd(row.id);
    if (row.library != CmdLibrary::Own) {
      ASSERT_NE(byId, nullptr) << "outside classes all exist";
    }
    if (!byId) {
      missing.insert(row.id);
      continue;
    }
    EXPECT_EQ(byId->GetCmdName(), CString(row.displayName));
    EXPECT_EQ(byId->GetFlag(), row.flag);
    EXPECT_EQ(hub.GetCmd(row.displayName), byId);
  }
  for (const CmdRow& row : cmdMainTable()) {
    CCommand* cmd = hub.GetMainCmd(row.id);
    if (!cmd) {
      missing.insert(row.id);
      continue;
    }
    EXPECT_EQ(cmd->CCommand::GetCmdName(), CString(row.displayName));
    // The selection tools add the enter-3D flag to their row's: the resting mode is where the
    // view is switched between 2D and 3D.
    const int own = row.id == ID_MODE_SELECTION ? CCommand::kFlagEnter3D : 0;
    EXPECT_EQ(cmd->GetFlag(), row.flag | own);
  }
  // A row is missing only when its own class is not built yet.
  for (UINT id : missing) {
    bool own = false;
    for (const CmdRow& row : cmdAppTable()) own |= row.id == id && row.library == CmdLibrary::Own;
    for (const CmdRow& row : cmdMainTable()) own |= row.id == id && row.library == CmdLibrary::Own;
    EXPECT_TRUE(own) << id;
    std::unique_ptr<CCommand> made;
    for (const CmdRow& row : cmdAppTable())
      if (row.id == id) made.reset(cmdCreateForRow(row));
    EXPECT_EQ(made, nullptr) << id;
  }
  // The view commands are the program's own classes present here.
  for (UINT id : {32808u, 32809u, 32807u, 32805u, 33128u, 32806u, 32810u, 32812u, 32811u})
    EXPECT_NE(hub.GetCmd(id), nullptr) << id;

  ASSERT_NE(hub.GetMainCmd(32853), nullptr);
  EXPECT_EQ(hub.GetCurMainCmd(), hub.GetMainCmd(32853));
  EXPECT_EQ(hub.GetCurMainCmd()->HostType(), CCommand::kHostSelect);
  EXPECT_EQ(hub.GetMainCmd(32855)->HostType(), CCommand::kHostText);
  // Registered although no menu item carries them.
  EXPECT_NE(hub.GetCmd(32839u), nullptr);
  EXPECT_NE(hub.GetCmd(33063u), nullptr);
  // The display name, not the menu text, is what a lookup by name matches.
  EXPECT_EQ(hub.GetCmd(L"Zoom In")->GetID(), 32808u);
  EXPECT_EQ(hub.GetCmd(L"Zoom Out")->GetID(), 32809u);
  EXPECT_EQ(hub.GetCmd(L"Convert to Curves"), nullptr);
  EXPECT_NE(hub.GetCmd(L"Covert to Curves"), nullptr);
}

TEST_F(CommandHubTest, ShortcutsAndSecondRegistration) {
  EXPECT_EQ(hub.GetCmd(L"Bezier")->GetShortCut(), CString(L"B"));
  EXPECT_EQ(hub.GetCmd(L"Line")->GetShortCut(), CString(L"L"));
  EXPECT_EQ(hub.GetCmd(L"Polyline")->GetShortCut(), CString(L""));
  // A second view on the same hub registers nothing twice.
  CCommand* line = hub.GetCmd(32774u);
  cmdRegisterAppCommands();
  cmdRegisterMainCommands();
  EXPECT_EQ(hub.GetCmd(32774u), line);
  // Typing the shortcut while no command runs starts the command.
  hub.OnChar(L'l', 1, 0);
  EXPECT_EQ(hub.GetCurCmd(), line);
}

// The commands without a body end at once, change nothing and are offered disabled.
TEST_F(CommandHubTest, IdleCommandsEndAtOnce) {
  AddLine(0, 0, 10, 0);
  const std::set<UINT> working = {32774, 32903, 32777, 32786, 32775, 32795, 32933, 32818, 32839};
  int idle = 0;
  for (const CmdRow& row : cmdAppTable()) {
    if (row.library == CmdLibrary::Own || working.count(row.id)) continue;
    CCommand* cmd = hub.GetCmd(row.id);
    ASSERT_NE(cmd, nullptr);
    EXPECT_EQ(hub.RunAppCmd(cmd, 0), 0) << row.className;
    EXPECT_EQ(hub.GetCurCmd(), nullptr) << row.className;
    EXPECT_EQ(cmd->IsEnable(0), 0) << row.className;
    Click(5, 5);
    ++idle;
  }
  EXPECT_GT(idle, 50);
  EXPECT_EQ(db.GetCount(), 1);
  EXPECT_EQ(gGetActManager()->GetCount(), 0);
}
