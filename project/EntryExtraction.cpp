/*
 * Writes chosen package entries to files in two phases. First the names are settled in one shared
 * set: listed paths claim theirs, then the entries written by number claim what is left. After
 * that each entry is written in turn, with its subfolders opened one inside the other and its
 * record inflated piece by piece into an ExtractedFile. Trouble with one name or record becomes a
 * note and the loop goes on, while a stop request returns what has been written so far.
 */
#include "project/EntryExtraction.h"

#include <memory>
#include <set>

#include "core/base/Errors.h"
#include "core/base/FailureDescription.h"
#include "core/format/PackageFormatError.h"
#include "project/ExtractFolder.h"
#include "project/ExtractedEntryPath.h"
#include "project/ExtractedFile.h"

namespace tessor {
namespace {

// Thrown out of the InflateRecord callback to abandon a record halfway; ExtractEntries catches it
// and reports the stop.
struct StoppedWhileWriting {};

// Gives the key under which a path is claimed: "src" and "a.txt" become "src/a.txt", comparable
// with the plain numbered names.
std::string Joined(const std::vector<std::string>& parts) {
  std::string path;
  for (const std::string& part : parts) {
    path += path.empty() ? part : "/" + part;
  }
  return path;
}

}  // namespace

ExtractionOutcome ExtractEntries(const PackageReader& reader,
                                 const std::vector<EntryToExtract>& entries,
                                 const std::string& projectFolder, const std::string& folder,
                                 const std::function<bool()>& stopped) {
  ExtractionOutcome outcome;
  const ExtractFolder root(folder);
  // Names are claimed before anything is written, so two entries never share one file and an
  // entry by number never takes the name a listed path chose.
  std::set<std::string> taken;
  // An empty target means the entry is written by its number, directly in root.
  std::vector<std::vector<std::string>> targets(entries.size());
  for (std::size_t e = 0; e < entries.size(); ++e) {
    const EntryToExtract& entry = entries[e];
    if (entry.listedLine.empty()) {
      continue;
    }
    ExtractedEntryPath path = ExtractedPathOf(entry.listedLine, projectFolder);
    if (path.refusal.empty() && !taken.insert(Joined(path.parts)).second) {
      path.refusal = "is listed twice";
    }
    if (!path.refusal.empty()) {
      outcome.notes.push_back("entry " + std::to_string(entry.index) + ": '" + entry.listedLine +
                              "' " + path.refusal + "; written as " + ExtractedName(entry.index));
      continue;
    }
    targets[e] = std::move(path.parts);
  }
  std::vector<bool> skipped(entries.size(), false);
  // Runs after all listed paths have made their claims. An entry number given twice is caught here
  // too, as its second claim fails.
  for (std::size_t e = 0; e < entries.size(); ++e) {
    if (targets[e].empty() && !taken.insert(ExtractedName(entries[e].index)).second) {
      outcome.notes.push_back("entry " + std::to_string(entries[e].index) + ": " +
                              ExtractedName(entries[e].index) + " is taken; not written");
      skipped[e] = true;
    }
  }
  for (std::size_t e = 0; e < entries.size(); ++e) {
    if (stopped && stopped()) {
      outcome.stopped = true;
      return outcome;
    }
    if (skipped[e]) {
      continue;
    }
    const std::size_t index = entries[e].index;
    std::vector<std::string> parts = targets[e];
    std::vector<std::unique_ptr<ExtractFolder>> subfolders;
    try {
      // Stops before the last part, which is the file's name: "a/b/c.txt" opens a in root, then b
      // in a.
      for (std::size_t p = 0; p + 1 < parts.size(); ++p) {
        subfolders.push_back(std::make_unique<ExtractFolder>(
            subfolders.empty() ? root : *subfolders.back(), parts[p]));
      }
    } catch (const EFCreateError& refused) {
      outcome.notes.push_back(
          "entry " + std::to_string(index) + ": " +
          MessageWithSystemText(refused.Message(), SystemErrorText(refused.ErrorNumber())) +
          "; written as " + ExtractedName(index));
      // Emptying both makes the lines below choose root and the numbered name. Folders already
      // created on the way stay on disk.
      subfolders.clear();
      parts.clear();
    }
    const ExtractFolder& into = subfolders.empty() ? root : *subfolders.back();
    const std::string name = parts.empty() ? ExtractedName(index) : parts.back();
    // Checked before the record is inflated, so an entry whose name exists costs no decompression.
    if (into.Holds(name)) {
      outcome.notes.push_back(into.PathOf(name) + " exists; entry " + std::to_string(index) +
                              " not written");
      continue;
    }
    try {
      ExtractedFile file(into, name);
      reader.InflateRecord(index, [&](const std::uint8_t* bytes, std::size_t count) {
        if (stopped && stopped()) {
          throw StoppedWhileWriting{};
        }
        file.Write(bytes, count);
      });
      // Reached just when InflateRecord returns normally; damage or a stop leaves by exception and
      // skips the commit.
      file.Commit(false);
    } catch (const EPackageFormatError& damaged) {
      outcome.notes.push_back(damaged.Detail() + "; not written");
      // Other errors pass through to the caller, who then gets no outcome, not even for files
      // already written.
      continue;
    } catch (const StoppedWhileWriting&) {
      outcome.stopped = true;
      return outcome;
    }
    outcome.written.push_back(into.PathOf(name));
  }
  return outcome;
}

}  // namespace tessor
