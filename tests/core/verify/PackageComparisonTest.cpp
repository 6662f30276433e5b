/*
 * Builds small packages in memory, compares them in pairs and checks which entry changes and
 * header differences are reported. PackageOf joins a header and one record per content; Compare
 * reads both packages, digests their entries and turns each change into a short string, so that
 * tables can state the expected changes as text. A flag passed through Compare decides whether
 * stored bytes count as a difference or only what they mean.
 */
#include "core/verify/PackageComparison.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/io/MemoryByteSource.h"
#include "tests/support/PackageTestWriter.h"

namespace tessor {
namespace {

using testing::TestHeaderFields;

// A record: its content, stored as level 9 deflates it, or in stored blocks with a leading '~'
// ("~abc" is "abc" in other bytes).
std::string Record(const std::string& content) {
  // Only the first '~' is the marker and it is cut off: "~~a" stores "~a". A content that itself
  // begins with '~' can therefore not be had in deflated form.
  return content.rfind('~', 0) == 0 ? testing::StoredRecordBytes(content.substr(1))
                                    : testing::RecordBytes(content);
}

// The item count always follows from the contents, whatever the caller put in fields; a test that
// needs a wrong count has to patch the bytes afterwards.
std::string PackageOf(const std::vector<std::string>& contents, TestHeaderFields fields = {}) {
  fields.itemCount = static_cast<std::int32_t>(contents.size());
  std::string bytes = testing::TestHeaderBytes(fields);
  for (const std::string& content : contents) {
    bytes += Record(content);
  }
  return bytes;
}

// A change as one short line, so a table can say what is expected:
// "removed 2+1 @2+0", "moved 3+2 @2+2 after 2+1 @2+0".
std::string Describe(const EntryChange& change) {
  // Indexed by the numeric value of the kind, so the names must stay in the order of the
  // enumerators, and a new kind needs a name here.
  static const char* const kKinds[] = {"changed", "removed", "added", "moved", "otherBytes"};
  // First index and count: "3+2" is entries 3 and 4. A count of 0 marks a place between entries,
  // as "2+0" does on the side where a removed entry is absent.
  const auto range = [](std::size_t first, std::size_t count) {
    return std::to_string(first) + "+" + std::to_string(count);
  };
  std::string text = std::string(kKinds[static_cast<int>(change.kind)]) + " " +
                     range(change.oldFirst, change.oldCount) + " @" +
                     range(change.newFirst, change.newCount);
  // Sizes are printed for this kind alone, so the tables do not check them for the others.
  if (change.kind == EntryChange::Kind::kChanged) {
    text += " " + std::to_string(change.oldSize) + "->" + std::to_string(change.newSize);
  }
  // The cause is the removal or addition that shifted the entries, given as the ranges of that
  // earlier change.
  if (change.kind == EntryChange::Kind::kMoved) {
    text += " after " + range(change.causeOldFirst, change.causeOldCount) + " @" +
            range(change.causeNewFirst, change.causeNewCount);
  }
  return text;
}

struct Compared {
  PackageComparison comparison;
  std::vector<std::string> changes;
};

Compared Compare(const std::string& before, const std::string& after, bool compareBytes) {
  // The sources are declared before the readers, so they are destroyed after them and no reader
  // outlasts its source.
  const MemoryByteSource oldSource(before);
  const MemoryByteSource newSource(after);
  const PackageReader oldReader(oldSource);
  const PackageReader newReader(newSource);
  Compared result{ComparePackages(oldReader, DigestEntries(oldReader, oldSource, 2), newReader,
                                  DigestEntries(newReader, newSource, 2), compareBytes),
                  {}};
  // Keeps the order of the report, so the tables check the order of the changes too.
  for (const EntryChange& change : result.comparison.entries) {
    result.changes.push_back(Describe(change));
  }
  return result;
}

// In RemovedThenChangedKeepsTheShift, removing b takes c from 2 to 1. D replaces d, 3 against 2,
// and is listed as changed rather than moved. The shift of one outlives it: e and f go from 4 to 3
// and still name the removal of b as their cause.
TEST(PackageComparison, NamesEachChangeAndTheShiftItCauses) {
  const struct {
    const char* name;
    std::vector<std::string> before;
    std::vector<std::string> after;
    // A move is listed only while the shift is not zero. In RemovalAndAdditionCancelOut, c moves
    // from 2 to 1, then the added x makes up for the lost b, and d, at 3 in both packages, is not
    // mentioned.
    std::vector<std::string> changes;
    // Not simply whether changes is empty: otherBytes entries are listed, yet the packages count
    // as the same when bytes are not compared.
    bool same;
  } cases[] = {
      {"Equal", {"a", "b", "c"}, {"a", "b", "c"}, {}, true},
      {"OneChanged", {"a", "b", "c"}, {"a", "bigger", "c"}, {"changed 1+1 @1+1 1->6"}, false},
      {"RemovedInTheMiddle",
       {"a", "b", "c", "d", "e"},
       {"a", "b", "d", "e"},
       {"removed 2+1 @2+0", "moved 3+2 @2+2 after 2+1 @2+0"},
       false},
      {"AddedAtTheStart",
       {"a", "b"},
       {"new", "a", "b"},
       {"added 0+0 @0+1", "moved 0+2 @1+2 after 0+0 @0+1"},
       false},
      {"AddedAtTheEndMovesNothing", {"a", "b"}, {"a", "b", "c"}, {"added 2+0 @2+1"}, false},
      {"RemovedThenChangedKeepsTheShift",
       {"a", "b", "c", "d", "e", "f"},
       {"a", "c", "D", "e", "f"},
       {"removed 1+1 @1+0", "moved 2+1 @1+1 after 1+1 @1+0", "changed 3+1 @2+1 1->1",
        "moved 4+2 @3+2 after 1+1 @1+0"},
       false},
      {"RemovalAndAdditionCancelOut",
       {"a", "b", "c", "d"},
       {"a", "c", "x", "d"},
       {"removed 1+1 @1+0", "moved 2+1 @1+1 after 1+1 @1+0", "added 3+0 @2+1"},
       false},
      {"OtherCompressorSameContent",
       {"a", "b", "c"},
       {"a", "~b", "~c"},
       {"otherBytes 1+2 @1+2"},
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Compared compared = Compare(PackageOf(c.before), PackageOf(c.after), false);
    EXPECT_EQ(compared.changes, c.changes);
    EXPECT_EQ(compared.comparison.Same(), c.same);
    // Only the item count, when the lists' lengths differ.
    ASSERT_EQ(compared.comparison.header.size(), c.before.size() == c.after.size() ? 0u : 1u);
    for (const HeaderDifference& difference : compared.comparison.header) {
      EXPECT_EQ(difference.field, "itemCount");
    }
  }
}

// The counts overlap: c has the same content, has moved and has other bytes, so it counts three
// times. Same, changed and removed add up to the 6 old entries (4 + 1 + 1); same, changed and
// added to the 7 new ones (4 + 1 + 2).
TEST(PackageComparison, CountsEachKindOnce) {
  const Compared compared = Compare(PackageOf({"a", "b", "c", "d", "e", "f"}),
                                    PackageOf({"a", "~c", "X", "e", "f", "g", "h"}), false);
  const PackageComparison& c = compared.comparison;
  EXPECT_EQ(c.sameCount, 4u);   // a c e f
  EXPECT_EQ(c.movedCount, 3u);  // c e f
  EXPECT_EQ(c.otherBytesCount, 1u);
  EXPECT_EQ(c.changedCount, 1u);  // d -> X
  EXPECT_EQ(c.removedCount, 1u);  // b
  EXPECT_EQ(c.addedCount, 2u);    // g h
}

// Stored bytes and positions count only when asked for: a rebuild with another compressor is
// the same package to a game, not to a byte-for-byte mirror.
TEST(PackageComparison, BytesComparedOnlyWhenAsked) {
  const std::string before = PackageOf({"a", "b"});
  const std::string after = PackageOf({"a", "~b"});
  EXPECT_TRUE(Compare(before, after, false).comparison.Same());
  EXPECT_FALSE(Compare(before, after, true).comparison.Same());
}

TEST(PackageComparison, HeaderFieldsAsTheOptionsMeanThemOrByteForByte) {
  TestHeaderFields otherFlags;
  otherFlags.cryptographyFlag = 9;  // off as 5 is, another draw
  TestHeaderFields otherFiller;
  otherFiller.fillerByte = 8;
  otherFiller.fillerLength = 70;
  TestHeaderFields otherDigest;
  otherDigest.digest[0] = 1;
  TestHeaderFields optionOn;
  // Zero means on, while 5 and 9 both mean off. Without byte comparison the report therefore names
  // the option and its state, not the flag's number.
  optionOn.cryptographyFlag = 0;
  TestHeaderFields passwordOff;
  passwordOff.passwordFlag = 3;
  const struct {
    const char* name;
    TestHeaderFields after;
    bool compareBytes;
    // Each is the field's name, the old value and the new value, joined by spaces.
    std::vector<std::string> fields;
  } cases[] = {
      {"AnotherOffDrawIsTheSameOption", otherFlags, false, {}},
      {"AnotherOffDrawByteForByte", otherFlags, true, {"cryptographyFlag 5 9"}},
      {"FillerIgnored", otherFiller, false, {}},
      {"FillerByteForByte",
       otherFiller,
       true,
       {"fixedFiller byte 0: 0x07 byte 0: 0x08", "fillerLength 64 70",
        "variableFiller byte 0: 0x07 byte 0: 0x08"}},
      {"Digest",
       otherDigest,
       false,
       {"passwordDigest 00000000000000000000000000000000 01000000000000000000000000000000"}},
      {"OptionTurnedOn", optionOn, false, {"cryptographyOption off on"}},
      {"OptionTurnedOff", passwordOff, false, {"passwordOption on off"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Compared compared = Compare(PackageOf({"a"}), PackageOf({"a"}, c.after), c.compareBytes);
    std::vector<std::string> fields;
    for (const HeaderDifference& difference : compared.comparison.header) {
      fields.push_back(difference.field + " " + difference.oldValue + " " + difference.newValue);
    }
    EXPECT_EQ(fields, c.fields);
    // Both packages hold the same single record, so the header alone decides the result.
    EXPECT_EQ(compared.comparison.Same(), c.fields.empty());
  }
}

TEST(PackageComparison, ItemCountIsCompared) {
  std::string after = PackageOf({"a"});
  TestHeaderFields fields;
  fields.itemCount = 2;  // a file was missing at this build
  // Both headers use the default filler, so they are equally long and the record behind them stays
  // untouched. The result claims 2 items but holds 1 record.
  after.replace(0, testing::TestHeaderBytes(fields).size(), testing::TestHeaderBytes(fields));
  const Compared compared = Compare(PackageOf({"a"}), after, false);
  ASSERT_EQ(compared.comparison.header.size(), 1u);
  EXPECT_EQ(compared.comparison.header[0].field, "itemCount");
  EXPECT_FALSE(compared.comparison.Same());
}

}  // namespace
}  // namespace tessor
