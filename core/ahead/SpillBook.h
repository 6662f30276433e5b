#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tessor {

// A stretch of the spill file that holds one record's entry data.
struct SpillRegion {
  std::uint64_t offset = 0;
  std::size_t bytes = 0;
};

// Where records waiting on disk lie in the spill file, kept apart from the file itself so that
// places can be handed out under a lock while the writes and reads happen outside it.
//
// Places are handed out one after another from the end and never reused: a record is written
// into its place while others are read back, and a place given back is only punched out of the
// file by whoever holds it.
class SpillBook {
 public:
  // possible: there is somewhere to make the file at all.
  explicit SpillBook(bool possible) noexcept : m_open(possible) {}

  // Whether records may still go out. A file that could not be made or took fewer bytes than
  // written (a full disk) closes the book for good: what would follow would fail the same way.
  bool Open() const noexcept { return m_open; }
  void Close() noexcept { m_open = false; }

  // A place for bytes at the end of the file.
  SpillRegion Place(std::size_t bytes) noexcept;
  // A place no longer needed: its room on disk may go back to the file system. Best effort, as
  // that return is: short of memory to note it, the room stays taken until the file closes.
  void GiveBack(const SpillRegion& region) noexcept;
  // The places given back since the last call, each handed out once.
  std::vector<SpillRegion> TakeGivenBack() noexcept;

 private:
  bool m_open;
  std::uint64_t m_end = 0;
  std::vector<SpillRegion> m_givenBack;
};

}  // namespace tessor
