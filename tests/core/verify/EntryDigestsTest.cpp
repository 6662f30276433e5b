#include "core/verify/EntryDigests.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/base/Errors.h"
#include "core/io/MemoryByteSource.h"
#include "tests/core/DigestOf.h"
#include "tests/support/PackageTestWriter.h"
#include "tests/support/TestBytes.h"

namespace tessor {
namespace {

using testing::DigestOf;

// Reads as the bytes do, except that anything at or past failAt fails as a broken disk would.
class FailingSource : public ByteSource {
 public:
  FailingSource(const std::string& bytes, std::uint64_t failAt)
      : m_bytes(bytes), m_failAt(failAt) {}
  std::uint64_t Size() const override { return m_bytes.Size(); }
  void ReadAt(std::uint64_t offset, void* buffer, std::size_t count) const override {
    if (offset + count > m_failAt) {
      throw EReadError("Stream read error");
    }
    m_bytes.ReadAt(offset, buffer, count);
  }

 private:
  MemoryByteSource m_bytes;
  std::uint64_t m_failAt;
};

const std::vector<std::string> kContents = {
    "alpha", "", testing::RandomBytes(1 << 20, 3), "alpha", testing::TextLike(300000, 4), "omega"};

std::string PackageOf(const std::vector<std::string>& records) {
  testing::TestHeaderFields fields;
  fields.itemCount = static_cast<std::int32_t>(records.size());
  std::string bytes = testing::TestHeaderBytes(fields);
  for (const std::string& record : records) {
    bytes += record;
  }
  return bytes;
}

std::vector<std::string> RecordsOf(const std::vector<std::string>& contents) {
  std::vector<std::string> records;
  for (const std::string& content : contents) {
    records.push_back(testing::RecordBytes(content));
  }
  return records;
}

// Whatever the number of workers, each entry gets its own content's digest and its stored
// bytes' digest, in record order.
TEST(EntryDigests, SameDigestsInRecordOrderForAnyNumberOfWorkers) {
  const std::vector<std::string> records = RecordsOf(kContents);
  const std::string bytes = PackageOf(records);
  const MemoryByteSource source(bytes);
  const PackageReader reader(source);
  for (const unsigned workers : {0u, 1u, 2u, 3u, 8u, 64u}) {
    SCOPED_TRACE(workers);
    const std::vector<EntryDigest> entries = DigestEntries(reader, source, workers);
    ASSERT_EQ(entries.size(), kContents.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
      EXPECT_EQ(entries[i].content, DigestOf(kContents[i])) << i;
      EXPECT_EQ(entries[i].stored, DigestOf(records[i])) << i;
      EXPECT_FALSE(entries[i].problem) << i;
    }
  }
}

TEST(EntryDigests, TheSameContentStoredOtherwiseKeepsItsContentDigest) {
  const std::string bytes =
      PackageOf({testing::RecordBytes(kContents[4]), testing::StoredRecordBytes(kContents[4])});
  const MemoryByteSource source(bytes);
  const PackageReader reader(source);
  const std::vector<EntryDigest> entries = DigestEntries(reader, source, 2);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].content, entries[1].content);
  EXPECT_NE(entries[0].stored, entries[1].stored);
}

// A record that does not inflate is a problem in its own entry, in the reader's words; the
// entries around it are digested as usual.
TEST(EntryDigests, ADamagedRecordIsAProblemOfItsEntryOnly) {
  std::vector<std::string> records = RecordsOf({"before", "damaged", "after"});
  records[1][records[1].size() - 1] ^= 0x55;  // the checksum no longer matches
  const std::string bytes = PackageOf(records);
  const MemoryByteSource source(bytes);
  const PackageReader reader(source);
  for (const unsigned workers : {1u, 3u}) {
    const std::vector<EntryDigest> entries = DigestEntries(reader, source, workers);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].content, DigestOf("before"));
    EXPECT_EQ(entries[2].content, DigestOf("after"));
    ASSERT_TRUE(entries[1].problem);
    EXPECT_EQ(entries[1].problem->offset, reader.Records()[1].offset);
    EXPECT_NE(entries[1].problem->message.find("record 1"), std::string::npos)
        << entries[1].problem->message;
  }
}

// A stop asked for (Ctrl-C, SIGTERM) keeps the workers from starting another record, so a long
// digest ends soon after; the records already started are finished.
TEST(EntryDigests, AStopRequestStartsNoFurtherRecord) {
  const std::vector<std::string> records = RecordsOf(kContents);
  const std::string bytes = PackageOf(records);
  const MemoryByteSource source(bytes);
  const PackageReader reader(source);
  int asked = 0;
  const std::vector<EntryDigest> entries =
      DigestEntries(reader, source, 1, [&asked] { return ++asked > 2; });
  ASSERT_EQ(entries.size(), kContents.size());
  EXPECT_EQ(entries[0].content, DigestOf(kContents[0]));
  EXPECT_EQ(entries[1].content, DigestOf(kContents[1]));
  for (std::size_t i = 2; i < entries.size(); ++i) {
    EXPECT_EQ(entries[i].content, Sha256Digest{}) << i;
  }
  for (const unsigned workers : {1u, 4u}) {
    for (const EntryDigest& entry : DigestEntries(reader, source, workers, [] { return true; })) {
      EXPECT_EQ(entry.content, Sha256Digest{});
    }
  }
}

// A file that cannot be read is no damage of one record: the failure reaches the caller from
// whichever worker met it, and every worker is joined before it does.
TEST(EntryDigests, AFailedReadFailsTheWholeDigest) {
  const std::vector<std::string> records = RecordsOf(kContents);
  const std::string bytes = PackageOf(records);
  const MemoryByteSource whole(bytes);
  const PackageReader reader(whole);
  const FailingSource failing(bytes, reader.Records()[4].DataOffset() + 10);
  for (const unsigned workers : {1u, 4u}) {
    EXPECT_THROW(DigestEntries(reader, failing, workers), EReadError);
  }
}

}  // namespace
}  // namespace tessor
