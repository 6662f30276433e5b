#include "core/verify/DigestAlignment.h"

#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <string>
#include <vector>

#include "tests/core/DigestOf.h"

namespace tessor {
namespace {

using testing::DigestOf;

// One digest per letter: "abca" is four entries, the first and last of the same content.
std::vector<Sha256Digest> Entries(const std::string& letters) {
  std::vector<Sha256Digest> digests;
  for (const char letter : letters) {
    digests.push_back(DigestOf(std::string(1, letter)));
  }
  return digests;
}

// The longest common subsequence's length, the slow and certain way.
std::size_t CommonLength(const std::string& a, const std::string& b) {
  std::vector<std::vector<std::size_t>> table(a.size() + 1,
                                              std::vector<std::size_t>(b.size() + 1, 0));
  for (std::size_t i = 1; i <= a.size(); ++i) {
    for (std::size_t j = 1; j <= b.size(); ++j) {
      table[i][j] = a[i - 1] == b[j - 1] ? table[i - 1][j - 1] + 1
                                         : std::max(table[i - 1][j], table[i][j - 1]);
    }
  }
  return table[a.size()][b.size()];
}

// Pairs rise on both sides and join equal entries only.
void ExpectValidPairs(const std::vector<AlignedPair>& pairs, const std::string& before,
                      const std::string& after) {
  for (std::size_t p = 0; p < pairs.size(); ++p) {
    ASSERT_LT(pairs[p].oldIndex, before.size());
    ASSERT_LT(pairs[p].newIndex, after.size());
    EXPECT_EQ(before[pairs[p].oldIndex], after[pairs[p].newIndex]) << "pair " << p;
    if (p > 0) {
      EXPECT_LT(pairs[p - 1].oldIndex, pairs[p].oldIndex);
      EXPECT_LT(pairs[p - 1].newIndex, pairs[p].newIndex);
    }
  }
}

TEST(DigestAlignment, PairsWhatStayedAndFollowsAShift) {
  const struct {
    const char* name;
    std::string before;
    std::string after;
    std::size_t editBound;
    std::vector<AlignedPair> pairs;
  } cases[] = {
      {"Equal", "abc", "abc", 1000, {{0, 0}, {1, 1}, {2, 2}}},
      {"BothEmpty", "", "", 1000, {}},
      {"AllNew", "", "ab", 1000, {}},
      {"AllGone", "ab", "", 1000, {}},
      {"NothingInCommon", "abc", "xyz", 1000, {}},
      {"OneRemovedShiftsTheRestUp", "abcde", "abde", 1000, {{0, 0}, {1, 1}, {3, 2}, {4, 3}}},
      {"OneInsertedShiftsTheRestDown", "abcd", "xabcd", 1000, {{0, 1}, {1, 2}, {2, 3}, {3, 4}}},
      {"OneChangedKeepsItsPlace", "abcd", "abXd", 1000, {{0, 0}, {1, 1}, {3, 3}}},
      {"RemovedAndChanged", "abcdef", "abdXf", 1000, {{0, 0}, {1, 1}, {3, 2}, {5, 4}}},
      {"RepeatedContentStillShifts", "aaaab", "aaab", 1000, {{0, 0}, {1, 1}, {2, 2}, {4, 3}}},
      // Too many edits for the search: the entries found once on each side anchor it instead.
      {"PastTheBoundUniqueAnchors", "xaybzc", "aXbYcZ", 1, {{1, 0}, {3, 2}, {5, 4}}},
      {"PastTheBoundAnchorsKeepWhatStayed", "pqrsABCD", "wxyzABC", 2, {{4, 4}, {5, 5}, {6, 6}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<AlignedPair> pairs =
        AlignDigests(Entries(c.before), Entries(c.after), c.editBound);
    EXPECT_EQ(pairs, c.pairs);
    ExpectValidPairs(pairs, c.before, c.after);
  }
}

// Within the bound the search finds a longest common subsequence: as many pairs as the slow
// table says, on random small sequences over few letters (many repeats, many ties).
TEST(DigestAlignment, WithinTheBoundKeepsAsManyPairsAsCanBeKept) {
  std::mt19937 engine(11);
  for (int round = 0; round < 300; ++round) {
    std::string before;
    std::string after;
    const std::size_t beforeLength = engine() % 30;
    const std::size_t afterLength = engine() % 30;
    for (std::size_t i = 0; i < beforeLength; ++i) {
      before += static_cast<char>('a' + engine() % 4);
    }
    for (std::size_t i = 0; i < afterLength; ++i) {
      after += static_cast<char>('a' + engine() % 4);
    }
    SCOPED_TRACE(before + " -> " + after);
    const std::vector<AlignedPair> pairs = AlignDigests(Entries(before), Entries(after), 1000);
    ExpectValidPairs(pairs, before, after);
    EXPECT_EQ(pairs.size(), CommonLength(before, after));
  }
}

// Past the bound the result is still a valid pairing, never a failure.
TEST(DigestAlignment, PastTheBoundStillPairsValidly) {
  std::mt19937 engine(12);
  for (int round = 0; round < 200; ++round) {
    std::string before;
    std::string after;
    for (std::size_t i = 0; i < 40; ++i) {
      before += static_cast<char>('a' + engine() % 20);
      after += static_cast<char>('a' + engine() % 20);
    }
    SCOPED_TRACE(before + " -> " + after);
    ExpectValidPairs(AlignDigests(Entries(before), Entries(after), 3), before, after);
  }
}

// 100,000 entries, one left out near the start and one added near the end: every other entry is
// paired, and quickly (a quadratic table would take minutes and gigabytes).
TEST(DigestAlignment, AHundredThousandEntriesWithAShift) {
  std::vector<Sha256Digest> before;
  for (int i = 0; i < 100000; ++i) {
    before.push_back(DigestOf(std::to_string(i)));
  }
  std::vector<Sha256Digest> after = before;
  after.erase(after.begin() + 16);
  after.insert(after.begin() + 90000, DigestOf("new"));
  const auto start = std::chrono::steady_clock::now();
  const std::vector<AlignedPair> pairs = AlignDigests(before, after);
  const auto took = std::chrono::steady_clock::now() - start;
  ASSERT_EQ(pairs.size(), 99999u);
  EXPECT_EQ(pairs[16], (AlignedPair{17, 16}));
  EXPECT_EQ(pairs[89999], (AlignedPair{90000, 89999}));
  EXPECT_EQ(pairs[90000], (AlignedPair{90001, 90001}));
  EXPECT_LT(took, std::chrono::seconds(5));
}

}  // namespace
}  // namespace tessor
