// A mistyped option or command is answered with the one probably meant.
#include "cli/NearMiss.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "cli/ArgumentParser.h"
#include "cli/UsageError.h"

namespace tessor::cli {
namespace {

const std::vector<std::string> kBuildOptions = {
    "output", "use-password", "use-crypt", "password-file", "password-stdin", "autosave", "seed",
    "jobs",   "no-cache",     "quiet",     "help"};

TEST(NearMissTest, NamesTheOptionASlipAway) {
  struct Case {
    std::string typed;
    std::optional<std::string> meant;
  };
  const Case cases[] = {
      {"pasword-file", "password-file"},    // a letter missing
      {"passwword-file", "password-file"},  // one too many
      {"pasword-stdn", "password-stdin"},   // two missing
      {"use-crpyt", "use-crypt"},           // two swapped
      {"qiuet", "quiet"},
      {"outptu", "output"},
      {"seeds", "seed"},
      {"password", std::nullopt},  // a whole word short of either: no guess
      {"frobnicate", std::nullopt},
      {"x", std::nullopt},   // too short to tell
      {"jo", std::nullopt},  // half of it would be a guess
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    EXPECT_EQ(NearestName(c.typed, kBuildOptions), c.meant);
  }
  EXPECT_EQ(NearestName("biuld", {"build", "list", "verify", "extract"}), "build");
  EXPECT_EQ(NearestName("lsit", {"build", "list", "verify", "extract"}), "list");
}

TEST(NearMissTest, TheParserAsksWhetherTheNearOptionWasMeant) {
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  const Case cases[] = {
      {{"--pasword-file", "f"}, "unknown option --pasword-file; did you mean --password-file?"},
      {{"--pasword-file=f"}, "unknown option --pasword-file; did you mean --password-file?"},
      {{"--bogus"}, "unknown option --bogus"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.front());
    std::vector<OptionSpec> specs;
    for (const std::string& name : kBuildOptions) {
      specs.push_back({name, 0, name == "password-file"});
    }
    ArgumentParser parser(specs);
    try {
      parser.Parse(c.args);
      ADD_FAILURE() << "accepted";
    } catch (const UsageError& error) {
      EXPECT_EQ(std::string(error.what()), c.message);
    }
  }
}

}  // namespace
}  // namespace tessor::cli
