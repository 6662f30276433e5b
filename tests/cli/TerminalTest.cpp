// tessor-pak at a terminal, through the real binary on a pseudo-terminal: the password prompt
// and the terminal's echo, and the progress line on a narrow, resized terminal during a long
// file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <termios.h>
#include <unistd.h>

#include <regex>
#include <set>
#include <string>
#include <vector>

#include "core/base/Md5.h"
#include "tests/cli/ProgramRun.h"
#include "tests/cli/TerminalLine.h"
#include "tests/cli/TerminalSession.h"
#include "tests/support/PackageTestReader.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/support/TestBytes.h"

namespace tessor::testing {
namespace {

bool EchoIsOn(const TerminalSession& session) {
  return (session.Settings().c_lflag & ECHO) != 0;
}

bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// A file of zeros that takes no disk: quick to read, and deflated at a steady pace.
void WriteSparseFile(const std::string& path, off_t size) {
  const int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(descriptor, 0);
  ASSERT_EQ(::ftruncate(descriptor, size), 0);
  ::close(descriptor);
}

class TerminalTest : public ::testing::Test {
 protected:
  std::string Project() const { return m_folder / "list.tpk"; }
  std::string Package() const { return m_folder / "p.tedf"; }

  void WriteProject(const std::vector<std::string>& paths) {
    std::string text;
    for (const std::string& path : paths) {
      text += path + "\r\n";
    }
    WriteFileBytes(Project(), text);
  }

  TemporaryFolder m_folder;
};

// At a terminal the password is asked for and not shown as it is typed; the echo comes back
// however the reading ends. From a pipe nothing is asked.
TEST_F(TerminalTest, PasswordStdinPromptsWithEchoOffAndRestoresIt) {
  WriteFileBytes(m_folder / "a", "alpha");
  WriteProject({m_folder / "a"});
  struct Case {
    const char* name;
    std::string typed;
    int status;
    std::string afterPrompt;  // what the terminal shows after "Password: "
    bool packageWritten;
  };
  const Case cases[] = {
      {"Typed", "s3cret word\r", 0, "\r\n", true},
      {"CtrlC", "s3cret\x03", 130, "\r\ntessor-pak build: interrupted; nothing written\r\n", false},
      {"CtrlDOnAnEmptyLine", "\x04", 2,
       "\r\ntessor-pak build: No password on standard input: give an empty line for an empty "
       "password\r\n",
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ::unlink(Package().c_str());
    TerminalSession session(
        {"build", Project(), "-o", Package(), "--password-stdin", "--use-password", "--quiet"}, 80);
    ASSERT_TRUE(session.ReadUntil([](const std::string& shown) {
      return Has(shown, "Password: ");
    })) << session.Shown();
    ASSERT_TRUE(EchoIsOn(session) == false) << "echo on while the password is typed";
    session.Type(c.typed);
    EXPECT_EQ(session.Wait(), c.status);
    EXPECT_TRUE(EchoIsOn(session)) << "echo left off";
    EXPECT_EQ(session.Shown(), "Password: " + c.afterPrompt);
    EXPECT_EQ(PathExists(Package()), c.packageWritten);
    if (c.packageWritten) {
      EXPECT_EQ(ReadTestPackage(ReadFileBytes(Package())).digest, Md5Of("s3cret word"));
      EXPECT_EQ(session.Out(), "#> errors: 0 | warnings: 0\n");
    }
  }
  const ProgramResult piped = RunTessorPak(
      {"build", Project(), "-o", Package(), "--password-stdin", "--use-password"}, "piped\n");
  EXPECT_EQ(piped.status, 0);
  EXPECT_EQ(piped.err, "");
  EXPECT_EQ(ReadTestPackage(ReadFileBytes(Package())).digest, Md5Of("piped"));
}

// verify asks for the password as build does, with the echo off while it is typed; Ctrl-C
// there stops it as a signal does.
TEST_F(TerminalTest, VerifyAsksForThePasswordAsBuildDoes) {
  WriteFileBytes(m_folder / "a", "alpha");
  WriteFileBytes(m_folder / "pw", "s3cret word");
  WriteProject({m_folder / "a"});
  ASSERT_EQ(RunTessorPak({"build", Project(), "-o", Package(), "--password-file", m_folder / "pw"})
                .status,
            0);
  const struct {
    const char* name;
    std::string typed;
    int status;
    std::string out;  // found on standard output
  } cases[] = {
      {"Right", "s3cret word\r", 0, "password digest matches"},
      {"Wrong", "not it\r", 1, "offset 2: the password digest"},
      {"CtrlC", "s3cret\x03", 130, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TerminalSession session({"verify", Package(), "--password-stdin"}, 80);
    ASSERT_TRUE(session.ReadUntil([](const std::string& shown) {
      return Has(shown, "Password: ");
    })) << session.Shown();
    EXPECT_FALSE(EchoIsOn(session)) << "echo on while the password is typed";
    session.Type(c.typed);
    EXPECT_EQ(session.Wait(), c.status) << session.Shown();
    EXPECT_TRUE(EchoIsOn(session)) << "echo left off";
    EXPECT_FALSE(Has(session.Shown(), "s3cret")) << session.Shown();
    EXPECT_TRUE(Has(session.Out(), c.out)) << session.Out();
  }
}

// On a 40-column terminal the progress line is redrawn in place, always shorter than the
// terminal, leaving nothing of a longer drawing behind and nothing at all at the end.
TEST_F(TerminalTest, OnFortyColumnsTheProgressIsOneLineWithNoDebris) {
  WriteSparseFile(m_folder / "zeros", 48 << 20);
  std::vector<std::string> paths;
  for (int i = 0; i < 20; ++i) {
    paths.push_back(m_folder / ("small" + std::to_string(i)));
    WriteFileBytes(paths.back(), RandomBytes(50000, static_cast<unsigned>(i)));
  }
  paths.push_back(m_folder / "zeros");
  WriteProject(paths);
  TerminalSession session({"build", Project(), "-o", Package(), "--jobs", "1"}, 40);
  ASSERT_EQ(session.Wait(), 0) << session.Shown();
  TerminalLine line(40);
  line.Feed(session.Shown());
  EXPECT_EQ(line.Problems(), std::vector<std::string>{}) << session.Shown();
  EXPECT_EQ(line.NewLines(), 0u);
  EXPECT_EQ(line.Shown(), "");
  ASSERT_GE(line.Draws().size(), 2u);
  // The last drawing counts every byte, in whichever form fits.
  EXPECT_TRUE(Has(line.Draws().back(), "49.0 MiB/49.0 MiB")) << line.Draws().back();
  EXPECT_EQ(session.Out(), "#> errors: 0 | warnings: 0\n");
}

// The progress line as it reads on a wide terminal: "files D/N  X of T ...".
struct WideDraw {
  std::string files;
  std::string bytesDone;
};

std::vector<WideDraw> WideDraws(const std::vector<std::string>& draws) {
  static const std::regex kDraw("files (\\d+/\\d+)  ([0-9.]+ [KMGT]?i?B) of .*");
  std::vector<WideDraw> parsed;
  for (const std::string& draw : draws) {
    std::smatch match;
    if (std::regex_match(draw, match, kDraw)) {
      parsed.push_back({match[1], match[2]});
    }
  }
  return parsed;
}

// One 200 MB file: the bytes done move while it is read, whether it is deflated at its step
// or by a worker ahead of it. The build is stopped once that is seen.
TEST_F(TerminalTest, BytesMoveDuringOneLargeFile) {
  WriteSparseFile(m_folder / "large", 200'000'000);
  WriteProject({m_folder / "large"});
  for (const char* jobs : {"1", "2"}) {
    SCOPED_TRACE(jobs);
    TerminalSession session({"build", Project(), "-o", Package(), "--jobs", jobs}, 120);
    const auto movedTwice = [](const std::string& shown) {
      TerminalLine line(120);
      line.Feed(shown);
      std::set<std::string> inside;
      for (const WideDraw& draw : WideDraws(line.Draws())) {
        if (draw.files == "0/1" && draw.bytesDone != "0 B") {
          inside.insert(draw.bytesDone);
        }
      }
      return inside.size() >= 2;
    };
    EXPECT_TRUE(session.ReadUntil(movedTwice)) << session.Shown();
    session.Kill();
  }
}

// Made narrower during the build, the terminal gets shorter lines from the next drawing on.
TEST_F(TerminalTest, AResizedTerminalGetsLinesOfItsNewWidth) {
  WriteSparseFile(m_folder / "large", 200'000'000);
  WriteProject({m_folder / "large"});
  TerminalSession session({"build", Project(), "-o", Package(), "--jobs", "1"}, 100);
  ASSERT_TRUE(session.ReadUntil([](const std::string& shown) {
    TerminalLine line(100);
    line.Feed(shown);
    return line.Draws().size() >= 2;
  })) << session.Shown();
  TerminalLine wide(100);
  wide.Feed(session.Shown());
  EXPECT_GT(wide.Draws().front().size(), 40u) << "the first drawing was already narrow";
  const std::size_t resizedAt = session.Shown().size();
  session.Resize(40);
  // Drawings already on their way may still be wide; from the first narrow one on, all fit.
  const auto narrowDraws = [resizedAt](const std::string& shown) {
    TerminalLine line(100);
    line.Feed(shown.substr(resizedAt));
    std::size_t narrow = 0;
    for (const std::string& draw : line.Draws()) {
      narrow += draw.size() < 40 ? 1 : 0;
    }
    return narrow >= 3;
  };
  ASSERT_TRUE(session.ReadUntil(narrowDraws)) << session.Shown().substr(resizedAt);
  session.Kill();
  TerminalLine after(100);
  after.Feed(session.Shown().substr(resizedAt));
  bool narrowSeen = false;
  for (const std::string& draw : after.Draws()) {
    narrowSeen = narrowSeen || draw.size() < 40;
    if (narrowSeen) {
      EXPECT_LT(draw.size(), 40u) << draw;
    }
  }
}

}  // namespace
}  // namespace tessor::testing
