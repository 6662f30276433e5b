// The editor's command line, parsed and answered without Qt or a display.
#include "ui/app/EditorArguments.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace tessor::ui {
namespace {

using Action = EditorArguments::Action;

// One row of the parsing table: a whole command line and the three results it must give. The
// project is compared as an optional, so nullopt demands that no path was set at all, which
// differs from an empty path. Rows that show help, show the version or refuse expect nullopt even
// where a project was named earlier on the line.
struct ParseCase {
  const char* name;
  std::vector<std::string> args;
  Action action;
  std::optional<std::string> project;  // for kOpenWindow
  std::string refusal;                 // for kRefuse
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ParseCase. Without it a failing row would be printed as raw bytes.
void PrintTo(const ParseCase& row, std::ostream* out) {
  *out << row.name;
}

// Empty because TestWithParam already supplies GetParam(). The table's tests run in the suite
// Rows/ParseEditorArgumentsTest, apart from the plain TESTs below that use the same name.
class ParseEditorArgumentsTest : public ::testing::TestWithParam<ParseCase> {};

// Each row is parsed against the same working folder, which is why expected paths for relative
// names begin with /work/here. The package path is not compared here; it has its own test below.
TEST_P(ParseEditorArgumentsTest, Parses) {
  const ParseCase& c = GetParam();
  const EditorArguments parsed = ParseEditorArguments(c.args, "/work/here");
  EXPECT_EQ(parsed.action, c.action);
  EXPECT_EQ(parsed.projectPath, c.project);
  EXPECT_EQ(parsed.refusal, c.refusal);
}

// The tail of each refusal. It holds no line end, because the parser's text has none:
// AnswerWithoutWindow adds it when it prints.
const std::string kTry = " (try 'tessor-pak-editor --help')";

INSTANTIATE_TEST_SUITE_P(
    Rows, ParseEditorArgumentsTest,
    ::testing::Values(
        ParseCase{"Nothing", {}, Action::kOpenWindow, std::nullopt, ""},
        ParseCase{"RelativeProject", {"game.tpk"}, Action::kOpenWindow, "/work/here/game.tpk", ""},
        ParseCase{"AbsoluteProject", {"/p/game.tpk"}, Action::kOpenWindow, "/p/game.tpk", ""},
        ParseCase{
            "ProjectInFolder", {"a/../b.tpk"}, Action::kOpenWindow, "/work/here/a/../b.tpk", ""},
        ParseCase{"DashedNameAfterEnd",
                  {"--", "-odd.tpk"},
                  Action::kOpenWindow,
                  "/work/here/-odd.tpk",
                  ""},
        ParseCase{"LoneDashAfterEnd", {"--", "-"}, Action::kOpenWindow, "/work/here/-", ""},
        ParseCase{"Help", {"--help"}, Action::kShowHelp, std::nullopt, ""},
        ParseCase{"ShortHelp", {"-h"}, Action::kShowHelp, std::nullopt, ""},
        ParseCase{"HelpAfterProject", {"game.tpk", "--help"}, Action::kShowHelp, std::nullopt, ""},
        ParseCase{"Version", {"--version"}, Action::kShowVersion, std::nullopt, ""},
        ParseCase{
            "FirstAnswerWins", {"--version", "--help"}, Action::kShowVersion, std::nullopt, ""},
        ParseCase{
            "HelpAfterEndIsAName", {"--", "--help"}, Action::kOpenWindow, "/work/here/--help", ""},
        // Qt's own options are the user's typing like any other: refused, never passed on.
        ParseCase{"QtReverse",
                  {"-reverse"},
                  Action::kRefuse,
                  std::nullopt,
                  "tessor-pak-editor: unknown option '-reverse'" + kTry},
        ParseCase{"QtPlatform",
                  {"-platform", "offscreen"},
                  Action::kRefuse,
                  std::nullopt,
                  "tessor-pak-editor: unknown option '-platform'" + kTry},
        ParseCase{"LongUnknown",
                  {"game.tpk", "--verbose"},
                  Action::kRefuse,
                  std::nullopt,
                  "tessor-pak-editor: unknown option '--verbose'" + kTry},
        ParseCase{"HelpWithValue",
                  {"--help=all"},
                  Action::kRefuse,
                  std::nullopt,
                  "tessor-pak-editor: unknown option '--help=all'" + kTry},
        ParseCase{"LoneDash",
                  {"-"},
                  Action::kRefuse,
                  std::nullopt,
                  "tessor-pak-editor: unknown option '-'" + kTry},
        // A line end or an escape in the refused text would break its one line or act on the
        // terminal.
        ParseCase{"ControlBytesShownEscaped",
                  {"-x\n\x1b[2J\\"},
                  Action::kRefuse,
                  std::nullopt,
                  "tessor-pak-editor: unknown option '-x\\012\\033[2J\\\\'" + kTry},
        ParseCase{"TwoProjects",
                  {"a.tpk", "b.tpk"},
                  Action::kRefuse,
                  std::nullopt,
                  "tessor-pak-editor: one project at a time, not 2" + kTry},
        ParseCase{"EmptyProject",
                  {""},
                  Action::kRefuse,
                  std::nullopt,
                  "tessor-pak-editor: the project path is empty" + kTry}),
    [](const ::testing::TestParamInfo<ParseCase>& info) { return std::string(info.param.name); });

// With no folder known, nothing goes in front, not even the slash: /game.tpk would be a different
// file.
TEST(ParseEditorArgumentsTest, UnknownWorkingFolderKeepsTheProjectAsGiven) {
  EXPECT_EQ(ParseEditorArguments({"game.tpk"}, "").projectPath, "game.tpk");
}

// Both kinds of path give kOpenWindow, so only which of the two optionals is set tells them apart.
// The extension is matched without regard to case, and only the last one counts: game.tedf.tpk is
// a project. A name that is nothing but .tedf has no extension, only a leading dot, so it is a
// project too.
TEST(ParseEditorArgumentsTest, APackageNameOpensAViewInsteadOfLoadingAProject) {
  const struct {
    const char* arg;
    std::optional<std::string> package;
    std::optional<std::string> project;
  } cases[] = {
      {"game.tedf", "/work/here/game.tedf", std::nullopt},
      {"/p/GAME.TEDF", "/p/GAME.TEDF", std::nullopt},
      {"game.tedf.tpk", std::nullopt, "/work/here/game.tedf.tpk"},
      {"art/.tedf", std::nullopt, "/work/here/art/.tedf"},
      {".tedf", std::nullopt, "/work/here/.tedf"},
  };
  for (const auto& c : cases) {
    // The cases share the same checks, so the trace is what names the failing one.
    SCOPED_TRACE(c.arg);
    const EditorArguments parsed = ParseEditorArguments({c.arg}, "/work/here");
    EXPECT_EQ(parsed.action, Action::kOpenWindow);
    EXPECT_EQ(parsed.packagePath, c.package);
    EXPECT_EQ(parsed.projectPath, c.project);
  }
}

// No status means that nothing was answered and the window should open. Help and version give 0
// and write to out; a refusal gives 2 and writes to err.
TEST(AnswerWithoutWindowTest, EachActionPrintsWhereItBelongsAndSaysTheStatus) {
  const struct {
    const char* name;
    std::vector<std::string> args;
    std::optional<int> status;
    // Only the beginning is compared, so the rest of the help text and the version number can
    // change without touching this table.
    std::string outStart;
    std::string err;
  } cases[] = {
      {"window", {"game.tpk"}, std::nullopt, "", ""},
      {"help", {"--help"}, 0, "Usage: tessor-pak-editor [PROJECT | PACKAGE]\n", ""},
      {"version", {"--version"}, 0, "tessor-pak-editor ", ""},
      {"refusal",
       {"-reverse"},
       2,
       "",
       "tessor-pak-editor: unknown option '-reverse' (try 'tessor-pak-editor --help')\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(AnswerWithoutWindow(ParseEditorArguments(c.args, "/w"), out, err), c.status);
    EXPECT_EQ(out.str().substr(0, c.outStart.size()), c.outStart);
    // Every text starts with the empty string, so the check above would pass a refusal that also
    // wrote to out. Comparing emptiness closes that gap.
    EXPECT_EQ(out.str().empty(), c.outStart.empty());
    EXPECT_EQ(err.str(), c.err);
  }
}

TEST(AnswerWithoutWindowTest, VersionNamesTheLicense) {
  std::ostringstream out;
  std::ostringstream err;
  AnswerWithoutWindow(ParseEditorArguments({"--version"}, "/w"), out, err);
  EXPECT_NE(out.str().find("Copyright (c) The Tessor Pak Editor developers\n"), std::string::npos);
  EXPECT_NE(out.str().find("License: MIT"), std::string::npos) << out.str();
}

}  // namespace
}  // namespace tessor::ui
