/*
 * Checks how ExtractedPathOf splits an entry's name into the components to use below an output
 * folder, or refuses it with a reason. A table gives the entry, the project folder and the
 * outcome, in which either parts or refusal is filled, never both.
 */
#include "project/ExtractedEntryPath.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace tessor {
namespace {

// Empty when the folder cannot be read; the test stops then, since the case built on cwd would no
// longer lie below the project.
std::string WorkingFolder() {
  char buffer[4096];
  return ::getcwd(buffer, sizeof buffer) != nullptr ? buffer : "";
}

// Hostile and ordinary names alike: what stays is always a list of plain components, none of
// them "..", "." or empty, so joined below the output folder they cannot leave it.
TEST(ExtractedEntryPath, KeepsTheComponentsBelowTheProjectFolderAndRefusesTheRest) {
  const std::string cwd = WorkingFolder();
  ASSERT_FALSE(cwd.empty());
  const struct {
    const char* name;
    std::string entry;
    // A relative folder such as "t" is taken from the working folder, and absolute entries are
    // measured against it; the relative "assets/tex/a.png" simply keeps its components.
    std::string projectFolder;
    std::vector<std::string> parts;
    // Where two reasons apply, the cases fix which one is given: the name with a NUL byte also
    // holds "..", yet the NUL is reported, and an absolute path climbing out is refused for its
    // ".." and not as lying outside.
    std::string refusal;
  } cases[] = {
      {"Plain", "a.png", "", {"a.png"}, ""},
      {"Nested", "assets/tex/a.png", "t", {"assets", "tex", "a.png"}, ""},
      {"DotsAndDoubleSlashesDropped", "./assets//./a.png", "t", {"assets", "a.png"}, ""},
      {"DotsInsideANameAreAName", "a..b/...", "", {"a..b", "..."}, ""},
      {"Utf8Name", "текстуры/ä.png", "", {"текстуры", "ä.png"}, ""},
      {"ControlBytesAreValidNames", "a\033[31m\r.png", "", {"a\033[31m\r.png"}, ""},
      {"BackslashIsPartOfTheName", "assets\\a.png", "", {"assets\\a.png"}, ""},
      {"AbsoluteBelowTheProject", cwd + "/t/assets/a.png", "t", {"assets", "a.png"}, ""},
      {"AbsoluteBelowAnAbsoluteProject", "/games/t/a.png", "/games/t", {"a.png"}, ""},
      {"AbsoluteBelowAProjectGivenWithDots", "/games/t/a.png", "/games/x/../t/", {"a.png"}, ""},
      {"AbsoluteElsewhere", "/etc/passwd", "/games/t", {}, "lies outside the project's folder"},
      {"AbsoluteSiblingWithTheSamePrefix",
       "/games/t2/a.png",
       "/games/t",
       {},
       "lies outside the project's folder"},
      {"ParentAtTheStart", "../secret", "", {}, "climbs out of the folder with '..'"},
      {"ParentInTheMiddle", "a/../../b", "", {}, "climbs out of the folder with '..'"},
      {"ParentThatWouldStayInside", "a/../b", "", {}, "climbs out of the folder with '..'"},
      {"AbsoluteClimbingOut",
       "/games/t/../../etc/passwd",
       "/games/t",
       {},
       "climbs out of the folder with '..'"},
      {"NotUtf8", "caf\xe9.png", "", {}, "not valid UTF-8"},
      {"OverlongSlash",
       "a\xc0\xaf..\xc0\xaf"
       "b",
       "",
       {},
       "not valid UTF-8"},
      {"NulByte", std::string("a\0/../b", 7), "", {}, "holds a NUL byte"},
      {"Empty", "", "", {}, "names no file"},
      {"OnlyDots", "./.", "", {}, "names no file"},
      {"TheProjectFolderItself", "/games/t/", "/games/t", {}, "names no file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ExtractedEntryPath path = ExtractedPathOf(c.entry, c.projectFolder);
    EXPECT_EQ(path.parts, c.parts);
    EXPECT_EQ(path.refusal, c.refusal);
  }
}

}  // namespace
}  // namespace tessor
