// The program's shell commands as the desktop gives them: "velmora /p drawing.vlm" prints the
// drawing without showing a window and ends, and start-up leaves the desktop an entry that opens
// and prints drawings and a MIME type for ".vlm".
#include "ProgramFixture.h"

#include "platform/afx/DesktopTypes.h"

#include <gmock/gmock.h>

#include <QPageSize>

#include <fstream>
#include <regex>
#include <sstream>

using testing::HasSubstr;

namespace {

std::string ReadAll(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace

class CommandLineProgramTest : public ProgramFixture {};

TEST_F(CommandLineProgramTest, PrintingFromTheCommandLinePrintsUnseenAndEnds) {
  const std::filesystem::path pdf = m_dir / "printed.pdf";
  velmora::qtwin::CQtPrintBackend::Unattended u;
  u.enabled = true;
  u.pdfPath = pdf.wstring();
  u.pageSizeId = QPageSize::A4;
  session->Printing().SetUnattended(u);
  app = std::make_unique<CDraftonApp>();
  const char* argv[] = {"velmora", "/p", VELMORA_SAMPLE};
  app->SetCommandLine(3, argv);
  // Done once printed: start-up goes no further, and the window was never shown.
  EXPECT_FALSE(app->InitInstance());
  EXPECT_TRUE(app->IsShellPrintDone());
  ASSERT_NE(app->m_pMainWnd, nullptr);
  EXPECT_FALSE(app->m_pMainWnd->IsWindowVisible());
  const std::string bytes = ReadAll(pdf);
  ASSERT_EQ(bytes.rfind("%PDF", 0), 0u);
  const std::regex page(R"(/Type\s*/Page[^s])");
  EXPECT_GE(std::distance(std::sregex_iterator(bytes.begin(), bytes.end(), page), std::sregex_iterator()), 1);
}

TEST_F(CommandLineProgramTest, StartUpTellsTheDesktopAboutDrawings) {
  ASSERT_TRUE(Start());
  const std::filesystem::path data = m_dir / "data";
  const std::string entry = ReadAll(data / "applications" / "velmora.desktop");
  const std::string program = std::filesystem::read_symlink("/proc/self/exe").string();
  EXPECT_THAT(entry, HasSubstr("\nExec=" + AfxDesktopExecArg(program) + " %f\n"));
  EXPECT_THAT(entry, HasSubstr("\nExec=" + AfxDesktopExecArg(program) + " /p %f\n"));
  EXPECT_THAT(entry, HasSubstr("\nMimeType=application/x-velmora.document;\n"));
  const std::string package = ReadAll(data / "mime" / "packages" / "velmora.document.xml");
  EXPECT_THAT(package, HasSubstr("<comment>Velmora Document</comment>"));
  EXPECT_THAT(package, HasSubstr("<glob pattern=\"*.vlm\"/>"));
}
