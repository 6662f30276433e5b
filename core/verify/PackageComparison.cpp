/*
 * Turns two opened packages and their entry digests into a list of header differences and a list
 * of entry runs with totals. The content digests alone decide which entries are paired; the stored
 * digests are looked at afterwards, for pairs already made. The collector then walks the pairs
 * once from front to back, describing the gap before each pair, then the pair itself, and finally
 * the gap after the last one. That order matters, because a moved run takes its cause from the gap
 * handled before it.
 */
#include "core/verify/PackageComparison.h"

#include <algorithm>

#include "core/base/Hex.h"
#include "core/base/OutOfMemoryBoundary.h"
#include "core/verify/DigestAlignment.h"

namespace tessor {
namespace {

// Any value other than kOptionOn reads as "off", so two different off values count as equal when
// bytes are not compared.
std::string OptionText(std::uint8_t flag) {
  return flag == package::kOptionOn ? "on" : "off";
}

// "byte N: 0xAA" for each side at the first byte where two fillers differ.
void CompareFiller(const char* field, const std::string& oldFiller, const std::string& newFiller,
                   std::vector<HeaderDifference>& differences) {
  if (oldFiller == newFiller) {
    return;
  }
  const std::size_t shorter = std::min(oldFiller.size(), newFiller.size());
  std::size_t at = 0;
  while (at < shorter && oldFiller[at] == newFiller[at]) {
    ++at;
  }
  // When one filler is the start of the other, at equals the shorter length: fillers of 3 and 5
  // bytes with the same first three give "ends at byte 3" for one and the value of byte 3 for the
  // other.
  const auto byteAt = [at](const std::string& filler) {
    return at < filler.size() ? "byte " + std::to_string(at) + ": " +
                                    HexByte(static_cast<std::uint8_t>(filler[at]))
                              : "ends at byte " + std::to_string(at);
  };
  differences.push_back({field, byteAt(oldFiller), byteAt(newFiller)});
}

std::vector<HeaderDifference> CompareHeaders(const PackageHeader& before,
                                             const PackageHeader& after, bool compareBytes) {
  std::vector<HeaderDifference> differences;
  const auto add = [&](const char* field, const std::string& oldValue,
                       const std::string& newValue) {
    if (oldValue != newValue) {
      differences.push_back({field, oldValue, newValue});
    }
  };
  if (compareBytes) {
    add("passwordFlag", std::to_string(before.passwordFlag), std::to_string(after.passwordFlag));
  } else {
    add("passwordOption", OptionText(before.passwordFlag), OptionText(after.passwordFlag));
  }
  add("passwordDigest", HexOf(DigestBytes(before.digest)), HexOf(DigestBytes(after.digest)));
  if (compareBytes) {
    add("cryptographyFlag", std::to_string(before.cryptographyFlag),
        std::to_string(after.cryptographyFlag));
  } else {
    add("cryptographyOption", OptionText(before.cryptographyFlag),
        OptionText(after.cryptographyFlag));
  }
  if (compareBytes) {
    CompareFiller("fixedFiller", before.fixedFiller, after.fixedFiller, differences);
    add("fillerLength", std::to_string(before.fillerLength), std::to_string(after.fillerLength));
    CompareFiller("variableFiller", before.variableFiller, after.variableFiller, differences);
  }
  add("itemCount", std::to_string(before.itemCount), std::to_string(after.itemCount));
  return differences;
}

// Walks the aligned pairs and the gaps between them, in order, into runs of changes.
class ChangeCollector {
 public:
  // Good for one Collect call: the cursors start at 0 and are not reset, and the counts and runs
  // are added to result. The readers, digests and result are held by reference and must outlive
  // the collector.
  ChangeCollector(const PackageReader& oldReader, const std::vector<EntryDigest>& oldEntries,
                  const PackageReader& newReader, const std::vector<EntryDigest>& newEntries,
                  PackageComparison& result)
      : m_oldReader(oldReader),
        m_oldEntries(oldEntries),
        m_newReader(newReader),
        m_newEntries(newEntries),
        m_result(result) {}

  // Needs pairs that rise strictly in both indices. The cursors stand just past the last pair, so
  // a pair that went backwards would make the unsigned subtractions in Gap wrap around.
  void Collect(const std::vector<AlignedPair>& pairs) {
    for (const AlignedPair& pair : pairs) {
      Gap(pair.oldIndex, pair.newIndex);
      Paired(pair);
      m_oldNext = pair.oldIndex + 1;
      m_newNext = pair.newIndex + 1;
    }
    Gap(m_oldEntries.size(), m_newEntries.size());
  }

 private:
  std::int64_t OldSize(std::size_t i) const { return m_oldReader.Records()[i].uncompressedSize; }
  std::int64_t NewSize(std::size_t j) const { return m_newReader.Records()[j].uncompressedSize; }

  // The unpaired entries before [oldEnd, newEnd): as many changed one for one as both sides
  // have, the rest removed or added.
  void Gap(std::size_t oldEnd, std::size_t newEnd) {
    // With both cursors at 3 and the next pair at old 6, new 4, removed is 3 and added is 1: old 3
    // is reported as changed into new 3, then old 4 and 5 as removed with newFirst 4 and newCount
    // 0. The pair that follows has moved by -2.
    const std::size_t removed = oldEnd - m_oldNext;
    const std::size_t added = newEnd - m_newNext;
    const std::size_t changed = std::min(removed, added);
    for (std::size_t t = 0; t < changed; ++t) {
      EntryChange change;
      change.kind = EntryChange::Kind::kChanged;
      change.oldFirst = m_oldNext + t;
      change.oldCount = 1;
      change.newFirst = m_newNext + t;
      change.newCount = 1;
      change.oldSize = OldSize(change.oldFirst);
      change.newSize = NewSize(change.newFirst);
      m_result.entries.push_back(change);
    }
    m_result.changedCount += changed;
    // Equal counts leave the shift of later entries as it was, so m_cause keeps its earlier value.
    if (removed == added) {
      return;
    }
    EntryChange change;
    change.kind = removed > added ? EntryChange::Kind::kRemoved : EntryChange::Kind::kAdded;
    change.oldFirst = m_oldNext + changed;
    change.oldCount = removed - changed;
    change.newFirst = m_newNext + changed;
    change.newCount = added - changed;
    // A size is given only for a run of one entry; longer runs leave it at 0.
    if (change.oldCount == 1) {
      change.oldSize = OldSize(change.oldFirst);
    }
    if (change.newCount == 1) {
      change.newSize = NewSize(change.newFirst);
    }
    m_result.removedCount += change.oldCount;
    m_result.addedCount += change.newCount;
    m_cause = change;
    m_result.entries.push_back(change);
  }

  void Paired(const AlignedPair& pair) {
    ++m_result.sameCount;
    const bool moved = pair.oldIndex != pair.newIndex;
    // Found whether or not bytes are compared, so the result can hold kOtherBytes runs and Same()
    // still be true.
    const bool otherBytes =
        m_oldEntries[pair.oldIndex].stored != m_newEntries[pair.newIndex].stored;
    m_result.movedCount += moved ? 1 : 0;
    m_result.otherBytesCount += otherBytes ? 1 : 0;
    if (!moved && !otherBytes) {
      return;
    }
    // A pair can be both moved and stored differently. It then raises both counts but is listed
    // only as moved, so otherBytesCount may exceed the entries in kOtherBytes runs.
    const EntryChange::Kind kind =
        moved ? EntryChange::Kind::kMoved : EntryChange::Kind::kOtherBytes;
    // The pair joins the last run only if it continues it on both sides, which gives the whole run
    // one shift. A run of old 6-7 and new 4-5 takes in the pair (8, 6), but (9, 7) would start a
    // new run.
    if (!m_result.entries.empty()) {
      EntryChange& last = m_result.entries.back();
      if (last.kind == kind && last.oldFirst + last.oldCount == pair.oldIndex &&
          last.newFirst + last.newCount == pair.newIndex) {
        ++last.oldCount;
        ++last.newCount;
        return;
      }
    }
    EntryChange change;
    change.kind = kind;
    change.oldFirst = pair.oldIndex;
    change.oldCount = 1;
    change.newFirst = pair.newIndex;
    change.newCount = 1;
    // The shift starts at 0 and changes only across a gap with unequal counts, so m_cause has been
    // set by the time a pair is found moved.
    if (moved) {
      change.causeOldFirst = m_cause.oldFirst;
      change.causeOldCount = m_cause.oldCount;
      change.causeNewFirst = m_cause.newFirst;
      change.causeNewCount = m_cause.newCount;
    }
    m_result.entries.push_back(change);
  }

  const PackageReader& m_oldReader;
  const std::vector<EntryDigest>& m_oldEntries;
  const PackageReader& m_newReader;
  const std::vector<EntryDigest>& m_newEntries;
  PackageComparison& m_result;
  std::size_t m_oldNext = 0;
  std::size_t m_newNext = 0;
  EntryChange m_cause;  // the latest removal or addition, which set the shift now in force
};

// Keeps one digest per entry in the same order, so the indices in the aligned pairs are also valid
// for the entries and the reader's records.
std::vector<Sha256Digest> ContentDigests(const std::vector<EntryDigest>& entries) {
  std::vector<Sha256Digest> digests;
  digests.reserve(entries.size());
  for (const EntryDigest& entry : entries) {
    digests.push_back(entry.content);
  }
  return digests;
}

}  // namespace

// Moves and other stored bytes count against sameness only when bytes were compared; an entry
// changed, removed or added always does.
bool PackageComparison::Same() const noexcept {
  return header.empty() && changedCount == 0 && removedCount == 0 && addedCount == 0 &&
         (!bytesCompared || (otherBytesCount == 0 && movedCount == 0));
}

// Each entries vector must belong to its reader and cover all its records, as sizes are looked up
// in Records() by entry index. The problem field is not examined here, so a damaged entry would be
// paired by a meaningless digest.
PackageComparison ComparePackages(const PackageReader& oldReader,
                                  const std::vector<EntryDigest>& oldEntries,
                                  const PackageReader& newReader,
                                  const std::vector<EntryDigest>& newEntries, bool compareBytes) {
  return WithOutOfMemoryAsFailure([&] {
    PackageComparison result;
    result.bytesCompared = compareBytes;
    result.header = CompareHeaders(oldReader.Header(), newReader.Header(), compareBytes);
    ChangeCollector(oldReader, oldEntries, newReader, newEntries, result)
        .Collect(AlignDigests(ContentDigests(oldEntries), ContentDigests(newEntries)));
    return result;
  });
}

}  // namespace tessor
