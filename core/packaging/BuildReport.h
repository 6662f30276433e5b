#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/packaging/BuildReportObserver.h"

namespace tessor {

// The lines that tell the user what the last build did. Lines are appended; the report is
// cleared as a whole, by a build as its first step. A line may also name the file it concerns
// (a failure to read or write one) and what the system said of the failure ("No space left on
// device"), which the line's fixed text does not say.
class BuildReport {
 public:
  static constexpr const char* kEmptyListLine =
      "ERR: List of files to add to the package - clear...";
  static constexpr const char* kEmptyListSummaryLine = "#> errors: 1 | warnings: 0";
  // The last line of a build the user stopped, after its summary; the second when the package
  // was being written in place, so the previous one could not be kept.
  static constexpr const char* kStoppedLine = "Build stopped: the previous package was kept.";
  static constexpr const char* kStoppedInPlaceLine =
      "Build stopped: the package written in place is left incomplete.";

  // Drops every line and every kept place.
  void ClearReport();
  // file: the file the line concerns, or ""; cause: the system's words for its failure, or "".
  void AppendLine(std::string line, std::string file = {}, std::string cause = {});
  void AppendEmptyListLines();

  // An item made on a thread of its own ends while commands run, yet its outcome belongs where
  // the item began: lines appended meanwhile must follow it. Keep takes that place at the end,
  // Fill puts the line there once known (no line at all when a clear came in between, as that
  // clear came after it), Forget gives the place up. Returns the place's key.
  std::uint64_t Keep();
  void Fill(std::uint64_t place, std::string line, std::string file = {}, std::string cause = {});
  void Forget(std::uint64_t place) noexcept;

  std::size_t LineCount() const noexcept { return m_lines.size(); }
  const std::string& LineAt(std::size_t index) const { return m_lines.at(index); }
  const std::vector<std::string>& Lines() const noexcept { return m_lines; }
  // The file the line at index concerns; "" for most lines.
  const std::string& FileOf(std::size_t index) const { return m_files.at(index); }
  // What the system said of the failure the line at index tells; "" for most lines.
  const std::string& CauseOf(std::size_t index) const { return m_causes.at(index); }

  // The observer must outlive the report or be unset; nullptr unsets it.
  void SetObserver(BuildReportObserver* observer) noexcept { m_observer = observer; }

  // For a reader that only passes the lines on, so that a build of millions of missing files
  // keeps none of them: from here on a line is handed to sink as soon as no kept place may still
  // come before it, and is not kept (nor told to the observer); with their file and cause.
  using LineSink = std::function<void(std::string line, std::string file, std::string cause)>;
  void PassLinesTo(LineSink sink);
  // Hands the lines still kept to the sink, once no place is kept before them.
  void PassOn();

 private:
  struct KeptPlace {
    std::uint64_t key;
    std::size_t index;  // where its line goes, among the lines there now
  };

  void MakeRoom();

  std::vector<std::string> m_lines;
  std::vector<std::string> m_files;   // beside m_lines, one for each line
  std::vector<std::string> m_causes;  // likewise
  std::vector<KeptPlace> m_kept;      // in the order they were kept
  std::uint64_t m_nextKey = 1;
  BuildReportObserver* m_observer = nullptr;
  LineSink m_sink;
};

// "#> errors: <count> | warnings: 0".
std::string SummaryLine(std::int32_t errorCount);
// "ERR: <name> ошибка с сообщением : <message>", the middle text in UTF-8.
std::string FailureLine(const std::string& failureName, const std::string& message);

}  // namespace tessor
