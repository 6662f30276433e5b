/*
 * Checks PackageVerifier on a small package that each case damages, or sets against a changed
 * password or project. A case first alters its Inputs or the files on disk, then the verifier
 * runs, and its findings are compared with the expected offsets, record numbers and message
 * fragments. Since the package bytes are made before the change, a file edited on disk disagrees
 * with its record. A separate test uses a source that fails past a given position and expects the
 * read error itself to reach the caller.
 */
#include "core/verify/PackageVerifier.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/base/Errors.h"
#include "core/base/Md5.h"
#include "core/format/PackageFormatError.h"
#include "core/io/MemoryByteSource.h"
#include "tests/support/PackageTestReader.h"
#include "tests/support/PackageTestWriter.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/support/TestBytes.h"

namespace tessor {
namespace {

using testing::ReadFileBytes;
using testing::TemporaryFolder;
using testing::WriteFileBytes;

constexpr const char* kPassword = "pass word";
// Cases reach 500 bytes into this file's compressed data, so its record has to be long; random
// bytes hardly shrink.
constexpr std::size_t kNoiseSize = 100000;

// A package of a project with a missing line, so that records and lines do not pair up one to
// one; where its records lie is read with the tests' own reader.
struct BuiltPackage {
  // Each test run builds its own folder, so a case may rewrite, replace or add files without
  // affecting the others.
  TemporaryFolder folder;
  std::vector<std::string> lines;
  std::string bytes;
  std::vector<std::uint64_t> recordOffsets;
  std::uint64_t headerLength = 0;

  BuiltPackage() {
    WriteFileBytes(folder / "text.txt", "first source\n");
    WriteFileBytes(folder / "noise.bin", testing::RandomBytes(kNoiseSize, 5));
    WriteFileBytes(folder / "empty.bin", "");
    lines = {folder / "text.txt", folder / "missing", folder / "noise.bin", folder / "empty.bin"};
    // As a build packs it: an item for every line, a record for every file that exists.
    testing::TestHeaderFields header;
    header.digest = Md5Of(kPassword);
    // Counts the missing line too, so the header says 4 items while 3 records follow.
    header.itemCount = static_cast<std::int32_t>(lines.size());
    bytes = testing::TestHeaderBytes(header);
    // Must keep the order of lines, since records are paired in order with the files that exist.
    for (const char* name : {"text.txt", "noise.bin", "empty.bin"}) {
      bytes += testing::RecordBytes(ReadFileBytes(folder / name));
    }
    const testing::TestPackage package = testing::ReadTestPackage(bytes);
    headerLength = package.headerLength;
    std::uint64_t offset = headerLength;
    for (const testing::TestRecord& record : package.records) {
      recordOffsets.push_back(offset);
      // A record takes 8 bytes plus its compressed data, so one with 20 compressed bytes puts the
      // next 28 bytes further on.
      offset += 8 + static_cast<std::uint64_t>(record.compressedSize);
    }
  }
};

// What a check is given, changed by each case from the package as built.
struct Inputs {
  std::string bytes;
  std::optional<std::string> password;
  // Without lines no project is compared, and without a password the digest is not checked.
  std::optional<std::vector<std::string>> lines;
};

struct ExpectedProblem {
  // An empty offset or record is no wildcard: the finding must then have none either.
  std::optional<std::uint64_t> offset;
  std::optional<std::size_t> record;
  std::string fragment;  // found in the message
};

struct VerifierCase {
  const char* name;
  std::function<void(Inputs&, const BuiltPackage&)> change;
  // A function, because offsets and paths are known only once the package has been built.
  std::function<std::vector<ExpectedProblem>(const BuiltPackage&)> expected;
  bool notAPackage = false;
  std::size_t recordCount = 3;
};

// Found by GoogleTest through the parameter's type; without it a failing case would be printed as
// raw bytes.
void PrintTo(const VerifierCase& c, std::ostream* out) {
  *out << c.name;
}

void WithPasswordAndProject(Inputs& inputs, const BuiltPackage& built) {
  inputs.password = kPassword;
  inputs.lines = built.lines;
}

std::vector<ExpectedProblem> None(const BuiltPackage&) {
  return {};
}

// Expected findings stand in the order they are reported: one about the number of records comes
// before those about single records.
const VerifierCase kCases[] = {
    {"GoodPackageAlone", [](Inputs&, const BuiltPackage&) {}, None},
    {"GoodPackageWithPasswordAndProject", WithPasswordAndProject, None},
    {"FlippedByteInRecordData",
     [](Inputs& inputs, const BuiltPackage& built) {
       WithPasswordAndProject(inputs, built);
       // Skips the record's 8 leading bytes and flips one bit 500 bytes into the compressed data,
       // so the walk from record to record still works.
       inputs.bytes[built.recordOffsets[1] + 8 + 500] ^= 0x10;
     },
     [](const BuiltPackage& built) {
       // Only one finding, although the project is compared as well: the damaged record is not
       // reported again as differing from noise.bin.
       return std::vector<ExpectedProblem>{{built.recordOffsets[1], 1, "record 1: "}};
     }},
    {"FlippedByteInPasswordDigest",
     [](Inputs& inputs, const BuiltPackage& built) {
       WithPasswordAndProject(inputs, built);
       // The digest starts at offset 2, where the finding points, so this changes its fourth byte.
       inputs.bytes[5] ^= 0x01;
     },
     [](const BuiltPackage&) {
       return std::vector<ExpectedProblem>{{2, std::nullopt, "password digest is not the MD5"}};
     }},
    {"CutInsideTheLastRecord",
     [](Inputs& inputs, const BuiltPackage& built) {
       WithPasswordAndProject(inputs, built);
       // The last record is that of empty.bin. Cut short it no longer counts, so 2 records stand
       // against 3 existing files, and the cut itself is a second finding.
       inputs.bytes.resize(inputs.bytes.size() - 3);
     },
     [](const BuiltPackage& built) {
       return std::vector<ExpectedProblem>{
           {std::nullopt, std::nullopt,
            "the package holds 2 records, the project has 3 files that exist now"},
           {built.recordOffsets[2] + 4, 2, "record 2 is cut"}};
     },
     false, 2},
    {"CutInsideTheHeader", [](Inputs& inputs, const BuiltPackage&) { inputs.bytes.resize(300); },
     [](const BuiltPackage&) {
       return std::vector<ExpectedProblem>{{300, std::nullopt, "inside the header"}};
     },
     true, 0},
    {"ProjectFileChangedInside",
     [](Inputs& inputs, const BuiltPackage& built) {
       WithPasswordAndProject(inputs, built);
       // The X takes the place of the final e, at index 11, and the length stays the same.
       WriteFileBytes(built.folder / "text.txt", "first sourcX\n");
     },
     [](const BuiltPackage& built) {
       return std::vector<ExpectedProblem>{
           {built.recordOffsets[0], 0,
            "record 0: differs from " + built.folder / "text.txt" + " at byte 11"}};
     }},
    {"ProjectFileGrew",
     [](Inputs& inputs, const BuiltPackage& built) {
       WithPasswordAndProject(inputs, built);
       WriteFileBytes(built.folder / "empty.bin", "x");
     },
     [](const BuiltPackage& built) {
       return std::vector<ExpectedProblem>{{built.recordOffsets[2], 2,
                                            "record 2: shorter than " + built.folder / "empty.bin" +
                                                " (0 bytes, the file has more)"}};
     }},
    {"ProjectFileShrank",
     [](Inputs& inputs, const BuiltPackage& built) {
       WithPasswordAndProject(inputs, built);
       // The same arguments give the same bytes, so the file is a true prefix of the record and
       // only the length can differ.
       WriteFileBytes(built.folder / "noise.bin",
                      testing::RandomBytes(kNoiseSize, 5).substr(0, 70));
     },
     [](const BuiltPackage& built) {
       return std::vector<ExpectedProblem>{
           {built.recordOffsets[1], 1,
            "record 1: longer than " + built.folder / "noise.bin" + " (70 bytes)"}};
     }},
    {"MissingFileNowExists",
     [](Inputs& inputs, const BuiltPackage& built) {
       WithPasswordAndProject(inputs, built);
       WriteFileBytes(built.folder / "missing", "arrived later");
     },
     [](const BuiltPackage& built) {
       // The records now pair with the wrong files from the second on.
       return std::vector<ExpectedProblem>{
           {std::nullopt, std::nullopt,
            "the package holds 3 records, the project has 4 files that exist now"},
           {built.recordOffsets[1], 1, "differs from " + built.folder / "missing" + " at byte 0"},
           {built.recordOffsets[2], 2, "shorter than " + built.folder / "noise.bin"}};
     }},
    {"ProjectWithAnotherLine",
     [](Inputs& inputs, const BuiltPackage& built) {
       WithPasswordAndProject(inputs, built);
       // The added file does not exist, so the record count still agrees and only the item count,
       // the header's last 4 bytes, is off.
       inputs.lines->push_back(built.folder / "also missing");
     },
     [](const BuiltPackage& built) {
       return std::vector<ExpectedProblem>{
           {built.headerLength - 4, std::nullopt, "item count 4, the project has 5 lines"}};
     }},
    {"ListedFileIsAFifo",
     [](Inputs& inputs, const BuiltPackage& built) {
       WithPasswordAndProject(inputs, built);
       ::unlink((built.folder / "text.txt").c_str());
       // mkfifo fails on a path that exists, hence the unlink before it. A failed assertion leaves
       // only this lambda, not the test that called it.
       ASSERT_EQ(::mkfifo((built.folder / "text.txt").c_str(), 0600), 0);
     },
     [](const BuiltPackage& built) {
       return std::vector<ExpectedProblem>{
           {built.recordOffsets[0], 0, "record 0: cannot read " + built.folder / "text.txt"}};
     }},
    {"ListedFileFailsToRead",
     [](Inputs& inputs, const BuiltPackage& built) {
       WithPasswordAndProject(inputs, built);
       (*inputs.lines)[0] = "/proc/self/mem";  // reading it from address 0 gives EIO
     },
     [](const BuiltPackage& built) {
       return std::vector<ExpectedProblem>{
           {built.recordOffsets[0], 0,
            "record 0: cannot read /proc/self/mem: Stream read error: Input/output error"}};
     }},
    {"WrongPassword",
     [](Inputs& inputs, const BuiltPackage& built) {
       WithPasswordAndProject(inputs, built);
       // Differs by a trailing space alone, so a password that got trimmed on the way would
       // wrongly pass.
       inputs.password = "pass word ";
     },
     [](const BuiltPackage&) {
       return std::vector<ExpectedProblem>{
           {2, std::nullopt, "the password digest is not the MD5 of the password"}};
     }},
};

class PackageVerifierTest : public ::testing::TestWithParam<VerifierCase> {};

TEST_P(PackageVerifierTest, FindsEachProblemWithItsOffsetAndRecord) {
  const VerifierCase& c = GetParam();
  const BuiltPackage built;
  Inputs inputs{built.bytes, std::nullopt, std::nullopt};
  // Has to run before the source is made from the bytes, which it may alter or shorten.
  c.change(inputs, built);
  const MemoryByteSource source(inputs.bytes);
  std::vector<VerificationProblem> handedOn;
  const Verification verification =
      PackageVerifier(inputs.password, inputs.lines)
          .Verify(source, [&](const VerificationProblem& problem) { handedOn.push_back(problem); });

  EXPECT_EQ(verification.notAPackage, c.notAPackage);
  EXPECT_EQ(verification.recordCount, c.recordCount);
  EXPECT_EQ(verification.passwordChecked, inputs.password.has_value() && !c.notAPackage);
  EXPECT_EQ(verification.projectCompared, inputs.lines.has_value() && !c.notAPackage);
  EXPECT_EQ(handedOn, verification.problems) << "each problem is handed on once, in order";
  const std::vector<ExpectedProblem> expected = c.expected(built);
  EXPECT_EQ(verification.Passed(), expected.empty());
  // Fatal, because the loop below indexes both lists with one counter.
  ASSERT_EQ(verification.problems.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const VerificationProblem& problem = verification.problems[i];
    SCOPED_TRACE(problem.Text());
    EXPECT_EQ(problem.offset, expected[i].offset);
    EXPECT_EQ(problem.record, expected[i].record);
    EXPECT_NE(problem.message.find(expected[i].fragment), std::string::npos)
        << expected[i].fragment;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, PackageVerifierTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<VerifierCase>& info) {
                           // GoogleTest uses this as part of the test's name, so case names must
                           // be unique and hold only letters, digits and underscores.
                           return std::string(info.param.name);
                         });

// Bytes that cannot be read are a failure of the check, not a finding about the package.
class UnreadableFrom : public ByteSource {
 public:
  UnreadableFrom(const std::string& bytes, std::uint64_t from) : m_bytes(bytes), m_from(from) {}
  // Still the full size, so the failure cannot pass for a package that was cut short.
  std::uint64_t Size() const override { return m_bytes.Size(); }
  void ReadAt(std::uint64_t offset, void* buffer, std::size_t count) const override {
    // A read that ends exactly at the limit succeeds; one that crosses it fails as a whole and
    // fills nothing.
    if (offset + count > m_from) {
      throw EReadError(kStreamReadMessage);
    }
    m_bytes.ReadAt(offset, buffer, count);
  }

 private:
  MemoryByteSource m_bytes;
  std::uint64_t m_from;
};

TEST(PackageVerifierFailureTest, ReadErrorsPassToTheCaller) {
  const BuiltPackage built;
  // One failure at the very start, one within the 8 bytes in front of the first record's data, and
  // one in the second record's data, 92 bytes in.
  const std::uint64_t positions[] = {0, built.headerLength + 2, built.recordOffsets[1] + 100};
  for (const std::uint64_t from : positions) {
    SCOPED_TRACE(from);
    const UnreadableFrom source(built.bytes, from);
    try {
      PackageVerifier(std::nullopt, std::nullopt).Verify(source);
      // Reached when the verifier returns normally, which would mean it had turned the read error
      // into a finding.
      ADD_FAILURE() << "no failure";
    } catch (const EPackageFormatError& failure) {
      ADD_FAILURE() << "taken for damage: " << failure.Message();
    } catch (const EReadError& failure) {
      EXPECT_EQ(failure.Message(), kStreamReadMessage);
    }
  }
}

}  // namespace
}  // namespace tessor
