// Seeded storms of commands fired through the window's own controls, many of them from inside
// running builds, some while one long item is made on its thread (and then fails, or not), with
// the dialogs answering from a few package and project paths. A small model of the rules,
// written here apart from the product code, says what the list, the report and the files on
// disk must hold afterwards.
//
// TESSOR_STORM_SEEDS=N runs seeds 1 to N (300 by default); TESSOR_STORM_SEED=N runs seed N
// alone and prints the commands it fires.
#include <QAbstractItemView>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QItemSelectionModel>
#include <QMimeData>
#include <QMouseEvent>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "core/ahead/LargeBlocks.h"
#include "core/base/Errors.h"
#include "core/packaging/BuildsAtExit.h"
#include "project/RecoveryProjects.h"
#include "project/policy/PolicyBuildResources.h"
#include "tests/ui/WindowFixture.h"

using tessor::ui::test::WindowFixture;

namespace {

// ---------------------------------------------------------------------------------------------
// The files of one storm: sources (some missing, one a folder), package and project paths the
// dialogs may answer, and the data folder autosave writes into.

// Sources larger than this are long items: made on a thread of their own while commands run.
constexpr int kInlineItemBytes = 65536;

struct Source {
  std::string path;
  std::optional<QByteArray> content;  // nullopt: nothing at the path, or a folder

  bool Long() const { return content && content->size() > kInlineItemBytes; }
};

struct Place {
  std::string root;
  std::string dataFolder;  // with its final "/"
  std::vector<Source> sources;
  std::vector<std::string> packages;      // what the package dialog may answer
  std::vector<std::string> projectsOpen;  // what the project-open dialog may answer
  std::vector<std::string> projectsSave;  // what the project-save dialog may answer
  std::string missingFolder;              // no file can be made below it

  bool InMissingFolder(const std::string& path) const {
    return path.rfind(missingFolder + "/", 0) == 0;
  }
  int SourceIndex(const std::string& path) const {
    for (std::size_t i = 0; i < sources.size(); ++i) {
      if (sources[i].path == path && sources[i].content) {
        return static_cast<int>(i);
      }
    }
    return -1;
  }
};

QByteArray SourceBytes(int index, int size) {
  QByteArray bytes(size, '\0');
  std::uint32_t state = 2654435761u * static_cast<std::uint32_t>(index + 1);
  for (char& byte : bytes) {
    state = state * 1103515245u + 12345u;
    byte = static_cast<char>('a' + (state >> 16) % (index + 3));
  }
  return bytes;
}

Place MakePlace(const std::string& root) {
  Place place;
  place.root = root;
  place.dataFolder = root + "/data/";
  place.missingFolder = root + "/nowhere";
  const int sizes[] = {0, 100, 4000, 70000};  // the last a long item
  for (int i = 0; i < 4; ++i) {
    place.sources.push_back({root + "/src" + std::to_string(i), SourceBytes(i, sizes[i])});
  }
  place.sources.push_back({root + "/gone0", std::nullopt});
  place.sources.push_back({root + "/gone1", std::nullopt});
  place.sources.push_back({root + "/data", std::nullopt});  // a folder counts as missing
  place.packages = {root + "/a.tedf", root + "/b.tedf", place.missingFolder + "/c.tedf"};
  place.projectsOpen = {root + "/p1.tpk", root + "/p2.tpk", root + "/p3.tpk",
                        place.dataFolder + "a.tpk", place.dataFolder + "c.tpk"};
  place.projectsSave = {root + "/p1.tpk", root + "/p3.tpk", place.missingFolder + "/p.tpk"};
  return place;
}

// ---------------------------------------------------------------------------------------------
// The model.

enum class Kind {
  kAdd,
  kDelete,
  kSelectAll,
  kUnselectAll,
  kClearAll,
  kLoad,
  kSave,
  kCreate,
  kFold,
  kOption,
  kClose,
  kStop,  // Esc: the innermost build not yet stopped stops at its next item or its end
  // Alt+Up, Alt+Down, Alt+Home, Alt+End with the row choice current (none when past the end).
  kMoveUp,
  kMoveDown,
  kMoveTop,
  kMoveBottom,
  kDrag,     // files[0] dropped before files[1] through the list's own drag type
  kYield,    // not a command: the build goes on to its next pause
  kItemEnd,  // not a command: the long item in progress ends, failing when choice is 1
};

struct Action {
  Kind kind = Kind::kYield;
  int depth = 0;    // builds running when it happens
  int choice = -1;  // fold or option number; the dialog's answer (-1: cancel); kItemEnd: fails
  std::vector<int> files;  // the sources " add file" answers with
};

// A report line; for a failure whose message ends in the system's wording only the part
// before that wording is known.
struct Line {
  std::string text;
  bool prefixOnly = false;
};

struct PackageState {
  enum class Kind { kAbsent, kPrevious, kBuilt } kind = Kind::kAbsent;
  std::int32_t itemCount = 0;
  std::vector<int> records;  // source numbers, in order
  bool password = false;
  bool cryptography = false;
};

const char* const kEmptyListLine = "ERR: List of files to add to the package - clear...";
const char* const kEmptyListSummary = "#> errors: 1 | warnings: 0";
const char* const kStoppedLine = "Build stopped: the previous package was kept.";
const QByteArray kPreviousPackage = "a package from before";

std::string Failure(const std::string& name, const std::string& message) {
  return "ERR: " + name +
         " \xd0\xbe\xd1\x88\xd0\xb8\xd0\xb1\xd0\xba\xd0\xb0 \xd1\x81 "
         "\xd1\x81\xd0\xbe\xd0\xbe\xd0\xb1\xd1\x89\xd0\xb5\xd0\xbd\xd0\xb8\xd0\xb5\xd0\xbc : " +
         message;
}

std::string BaseName(const std::string& path) {
  const std::string name = path.substr(path.find_last_of('/') + 1);
  const auto dot = name.find_last_of('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

const char* const kOptionNames[] = {"use_passw", "use_crypt", "use_autosave"};
const char* const kFoldToggles[] = {"Tessor11", "Tessor12", "Tessor13", "Tessor17"};
const char* const kFoldPanels[] = {"pan_pakopt", "pan_pakmore", "pan_pakrun", "pan_pakerr"};
const int kFoldedHeights[] = {21, 21, 21, 28};
const int kExpandedHeights[] = {182, 99, 52, 157};

// What the window and the disk must hold: the rules applied one command at a time. A build
// reads the list at each step, lets commands run twice after each item, writes its package
// only when it ends well, and stops at its next step once the window closes.
// How stormy the storms were, printed once at the end so a change that calms them shows.
struct Tally {
  int commands = 0;
  int insideBuilds = 0;
  int nestedBuilds = 0;
  int itemsBuilt = 0;
  int closedDuringBuild = 0;
  int stoppedBuilds = 0;
  int longItems = 0;
  int failedLongItems = 0;
  int duringLongItems = 0;
};
Tally g_tally;

struct Model {
  explicit Model(const Place& place) : m_place(place) {
    for (const std::string& path : place.packages) {
      m_packages[path] = {};
    }
    m_packages[place.packages[1]].kind = PackageState::Kind::kPrevious;
    for (const std::string& path : place.projectsOpen) {
      m_projects[path] = std::nullopt;
    }
    for (const std::string& path : place.projectsSave) {
      m_projects[path] = std::nullopt;
    }
    m_projects[place.root + "/p1.tpk"] = std::vector<std::string>{
        place.sources[0].path, place.sources[4].path, place.sources[2].path};
    m_projects[place.root + "/p2.tpk"] = std::vector<std::string>{};
  }

  const Place& m_place;
  std::vector<std::string> m_paths;
  std::vector<bool> m_marks;
  std::string m_currentProject;
  std::vector<Line> m_report;
  std::map<std::string, PackageState> m_packages;
  std::map<std::string, std::optional<std::vector<std::string>>> m_projects;
  bool m_options[3] = {};
  bool m_folded[4] = {};
  std::vector<std::string> m_asked;
  std::vector<std::string> m_errorBoxes;  // the start of each text shown
  std::vector<std::string> m_writing;     // packages held by running builds
  bool m_closing = false;
  // The paths last loaded from or saved to a project file, and the list a close keeps as a
  // recovery project when it differs from them (the storm's paths are all absolute).
  std::vector<std::string> m_savedPaths;
  std::optional<std::vector<std::string>> m_recovery;

  void WriteProject(const std::string& path, const std::vector<std::string>& paths) {
    if (m_place.InMissingFolder(path)) {
      m_errorBoxes.push_back("Cannot create file \"" + path + "\".");
    } else {
      m_projects[path] = paths;
      m_savedPaths = paths;
    }
  }

  void Close() {
    m_closing = true;
    if (!m_paths.empty() && m_paths != m_savedPaths) {
      m_recovery = m_paths;
    }
  }

  void LoadProject(int choice) {
    m_asked.push_back("open project");
    if (choice < 0) {
      return;
    }
    const std::string& path = m_place.projectsOpen[static_cast<std::size_t>(choice)];
    const auto& lines = m_projects[path];
    if (!lines) {
      m_errorBoxes.push_back("Cannot open file \"" + path + "\".");
      return;
    }
    m_paths = *lines;
    m_marks.assign(m_paths.size(), false);
    m_currentProject = path;
    m_savedPaths = m_paths;
  }

  void SaveProject(int choice) {
    if (m_paths.empty()) {
      m_report.push_back({kEmptyListLine});
      m_report.push_back({kEmptyListSummary});
    } else if (!m_currentProject.empty()) {
      WriteProject(m_currentProject, m_paths);
    } else {
      m_asked.push_back("save project");
      if (choice >= 0) {
        WriteProject(m_place.projectsSave[static_cast<std::size_t>(choice)], m_paths);
      }
    }
  }

  void Add(const Action& action) {
    m_asked.push_back("add files");
    if (action.choice < 0) {
      return;
    }
    for (const int file : action.files) {
      m_paths.push_back(m_place.sources[static_cast<std::size_t>(file)].path);
      m_marks.push_back(false);
    }
  }

  // The rows a move key takes: the checked ones, or the current row when none is.
  std::vector<bool> MovingRows(int current) const {
    std::vector<bool> moving = m_marks;
    if (std::find(moving.begin(), moving.end(), true) == moving.end() && current >= 0 &&
        static_cast<std::size_t>(current) < moving.size()) {
      moving[static_cast<std::size_t>(current)] = true;
    }
    return moving;
  }

  // One place: each moving entry swaps with a staying one just before it, top to bottom, so a
  // run passes the entry above it and a run at the top stays. Downwards the same, mirrored.
  void MoveOnePlace(int current, bool up) {
    std::vector<bool> moving = MovingRows(current);
    const auto swapAt = [&](std::size_t above) {
      std::swap(m_paths[above], m_paths[above + 1]);
      std::vector<bool>::swap(m_marks[above], m_marks[above + 1]);
      std::vector<bool>::swap(moving[above], moving[above + 1]);
    };
    const std::size_t n = m_paths.size();
    for (std::size_t k = 1; k < n; ++k) {
      const std::size_t i = up ? k : n - 1 - k;  // the entry that may move
      const std::size_t other = up ? i - 1 : i + 1;
      if (moving[i] && !moving[other]) {
        swapAt(std::min(i, other));
      }
    }
  }

  // The moving entries, in their order, before every other one (top) or after it.
  void Gather(int current, bool top) {
    const std::vector<bool> moving = MovingRows(current);
    std::vector<std::string> paths[2];
    std::vector<bool> marks[2];
    for (std::size_t i = 0; i < m_paths.size(); ++i) {
      const int group = moving[i] == top ? 0 : 1;
      paths[group].push_back(m_paths[i]);
      marks[group].push_back(m_marks[i]);
    }
    m_paths = paths[0];
    m_paths.insert(m_paths.end(), paths[1].begin(), paths[1].end());
    m_marks = marks[0];
    m_marks.insert(m_marks.end(), marks[1].begin(), marks[1].end());
  }

  // One row dragged to stand before the entry at destination.
  void Drag(int row, int destination) {
    const auto size = static_cast<int>(m_paths.size());
    if (row >= size || destination > size) {
      return;  // no such row to drag, or no such place: the drop is refused
    }
    const std::string path = m_paths[static_cast<std::size_t>(row)];
    const bool mark = m_marks[static_cast<std::size_t>(row)];
    m_paths.erase(m_paths.begin() + row);
    m_marks.erase(m_marks.begin() + row);
    const int at = destination > row ? destination - 1 : destination;
    m_paths.insert(m_paths.begin() + at, path);
    m_marks.insert(m_marks.begin() + at, mark);
  }

  void DeleteChecked() {
    std::vector<std::string> paths;
    for (std::size_t i = 0; i < m_paths.size(); ++i) {
      if (!m_marks[i]) {
        paths.push_back(m_paths[i]);
      }
    }
    m_paths = paths;
    m_marks.assign(m_paths.size(), false);
  }

  // A build up to its entry loop. Returns the package it writes, or nullopt when it ends
  // before the loop.
  std::optional<std::string> StartBuild(int choice, PackageState& building) {
    m_report.clear();
    if (m_paths.empty()) {
      m_report.push_back({kEmptyListLine});
      m_report.push_back({kEmptyListSummary});
      return std::nullopt;
    }
    m_asked.push_back("package");
    if (choice < 0) {
      return std::nullopt;
    }
    const std::string path = m_place.packages[static_cast<std::size_t>(choice)];
    // A missing folder, or a package that an enclosing build still writes.
    if (m_place.InMissingFolder(path) ||
        std::find(m_writing.begin(), m_writing.end(), path) != m_writing.end()) {
      m_report.push_back({Failure("EFCreateError", "Cannot create file \"" + path + "\". "), true});
      return std::nullopt;
    }
    building.kind = PackageState::Kind::kBuilt;
    building.itemCount = static_cast<std::int32_t>(m_paths.size());
    building.password = m_options[0];
    building.cryptography = m_options[1];
    m_writing.push_back(path);
    return path;
  }

  enum class ItemStep {
    kEnded,  // the build ends here without a summary
    kDone,   // the item's record or missing line is in
    kLong,   // a long item is made on its thread: its outcome is LongItemEnds'
  };

  // One step of the entry loop.
  ItemStep BuildItem(std::int32_t index, PackageState& building, int& missing, int& source) {
    if (m_closing) {
      return ItemStep::kEnded;
    }
    if (static_cast<std::size_t>(index) >= m_paths.size()) {
      m_report.push_back({Failure("EStringListError",
                                  "List index out of bounds (" + std::to_string(index) + ")")});
      return ItemStep::kEnded;
    }
    const std::string& path = m_paths[static_cast<std::size_t>(index)];
    source = m_place.SourceIndex(path);
    if (source >= 0 && m_place.sources[static_cast<std::size_t>(source)].Long()) {
      return ItemStep::kLong;
    }
    if (source >= 0) {
      building.records.push_back(source);
    } else {
      m_report.push_back({path});
      ++missing;
    }
    return ItemStep::kDone;
  }

  // A long item's outcome, as of the moment it began: commands run while it is made come after
  // it in the report. A failure ends the build there.
  void LongItemEnds(bool fails, int source, PackageState& building) {
    if (fails) {
      m_report.push_back({Failure("EReadError", "Stream read error")});
    } else {
      building.records.push_back(source);
    }
  }

  // stopped: Esc stopped the build, which then ends with its summary and the stopped line, a
  // close after the Esc included; its previous package stays.
  void FinishBuild(const std::string& path, const PackageState& building, bool loopDone,
                   int missing, bool stopped) {
    m_writing.pop_back();
    if (stopped) {
      m_report.push_back({"#> errors: " + std::to_string(missing) + " | warnings: 0"});
      m_report.push_back({kStoppedLine});
      return;
    }
    if (!loopDone || m_closing) {
      return;  // the previous package stays
    }
    m_packages[path] = building;
    m_report.push_back({"#> errors: " + std::to_string(missing) + " | warnings: 0"});
    if (m_options[2]) {
      // Under the build's own package, whatever a build inside it chose since.
      m_projects[m_place.dataFolder + BaseName(path) + ".tpk"] = m_paths;
    }
  }
};

// ---------------------------------------------------------------------------------------------
// The plan: a random storm run through the model, noting every command and every pause at
// which the real window must be in step with it.

class Planner {
 public:
  Planner(Model& model, const Place& place, unsigned seed)
      : m_model(model), m_place(place), m_random(seed) {}

  std::vector<Action> Plan() {
    const int topCommands = Between(8, 16);
    m_budget = Between(20, 45);
    // Half the storms close the window at one of the builds' pauses, if they get that far.
    m_closeAtPause = Chance(0.5) ? Between(1, 30) : 0;
    for (int i = 0; i < topCommands && m_budget > 0 && !m_model.m_closing; ++i) {
      Apply(Draw(/*top=*/true));
    }
    if (!m_model.m_closing) {
      Apply(Action{Kind::kClose, 0, -1, {}});
    }
    return m_plan;
  }

 private:
  int Between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(m_random); }
  bool Chance(double p) { return std::bernoulli_distribution(p)(m_random); }

  Action Draw(bool top) {
    struct Weighted {
      Kind kind;
      int weight;
    };
    const Weighted table[] = {
        {Kind::kAdd, 16},
        {Kind::kDelete, 5},
        {Kind::kSelectAll, 5},
        {Kind::kUnselectAll, 4},
        {Kind::kClearAll, 2},
        {Kind::kLoad, 6},
        {Kind::kSave, 6},
        {Kind::kCreate, top ? 24 : (m_depth < 3 ? 7 : 0)},
        {Kind::kFold, 3},
        {Kind::kOption, 6},
        {Kind::kMoveUp, 3},
        {Kind::kMoveDown, 3},
        {Kind::kMoveTop, 2},
        {Kind::kMoveBottom, 2},
        {Kind::kDrag, 3},
        // Esc while no item is held: a held item could not notice at once, as with a close.
        {Kind::kStop, top ? 1 : (m_holding == 0 ? 4 : 0)},
    };
    int total = 0;
    for (const Weighted& entry : table) {
      total += entry.weight;
    }
    int pick = Between(0, total - 1);
    Action action;
    for (const Weighted& entry : table) {
      if (pick < entry.weight) {
        action.kind = entry.kind;
        break;
      }
      pick -= entry.weight;
    }
    const bool cancel = Chance(0.1);
    switch (action.kind) {
      case Kind::kAdd:
        action.choice = cancel ? -1 : 0;
        for (int n = Between(1, 4); n > 0; --n) {
          action.files.push_back(Between(0, static_cast<int>(m_place.sources.size()) - 1));
        }
        break;
      case Kind::kLoad:
        action.choice = cancel ? -1 : Between(0, static_cast<int>(m_place.projectsOpen.size()) - 1);
        break;
      case Kind::kSave:
        action.choice = cancel ? -1 : Between(0, static_cast<int>(m_place.projectsSave.size()) - 1);
        break;
      case Kind::kCreate:
        action.choice = cancel ? -1 : Between(0, static_cast<int>(m_place.packages.size()) - 1);
        break;
      case Kind::kFold:
        action.choice = Between(0, 3);
        break;
      case Kind::kOption:
        action.choice = Between(0, 2);
        break;
      case Kind::kMoveUp:
      case Kind::kMoveDown:
      case Kind::kMoveTop:
      case Kind::kMoveBottom:
        action.choice = Between(-1, 6);
        break;
      case Kind::kDrag:
        action.files = {Between(0, 6), Between(0, 7)};
        break;
      default:
        break;
    }
    return action;
  }

  void Apply(Action action) {
    action.depth = m_depth;
    m_plan.push_back(action);
    --m_budget;
    ++g_tally.commands;
    if (m_depth > 0) {
      ++g_tally.insideBuilds;
      g_tally.nestedBuilds += action.kind == Kind::kCreate ? 1 : 0;
      g_tally.closedDuringBuild += action.kind == Kind::kClose ? 1 : 0;
    }
    Model& model = m_model;
    switch (action.kind) {
      case Kind::kAdd:
        model.Add(action);
        break;
      case Kind::kDelete:
        model.DeleteChecked();
        break;
      case Kind::kSelectAll:
        model.m_marks.assign(model.m_paths.size(), true);
        break;
      case Kind::kUnselectAll:
        model.m_marks.assign(model.m_paths.size(), false);
        break;
      case Kind::kClearAll:
        model.m_currentProject.clear();
        model.m_paths.clear();
        model.m_marks.clear();
        break;
      case Kind::kLoad:
        model.LoadProject(action.choice);
        break;
      case Kind::kSave:
        model.SaveProject(action.choice);
        break;
      case Kind::kCreate:
        Build(action.choice);
        break;
      case Kind::kFold:
        model.m_folded[action.choice] = !model.m_folded[action.choice];
        break;
      case Kind::kOption:
        model.m_options[action.choice] = !model.m_options[action.choice];
        break;
      case Kind::kClose:
        model.Close();
        break;
      case Kind::kStop:
        Stop();
        break;
      case Kind::kMoveUp:
      case Kind::kMoveDown:
        model.MoveOnePlace(action.choice, action.kind == Kind::kMoveUp);
        break;
      case Kind::kMoveTop:
      case Kind::kMoveBottom:
        model.Gather(action.choice, action.kind == Kind::kMoveTop);
        break;
      case Kind::kDrag:
        model.Drag(action.files[0], action.files[1]);
        break;
      case Kind::kYield:
      case Kind::kItemEnd:
        break;
    }
  }

  // Esc: the innermost build not yet stopped is stopped; without one, nothing happens.
  void Stop() {
    for (auto stopped = m_stopped.rbegin(); stopped != m_stopped.rend(); ++stopped) {
      if (!*stopped) {
        *stopped = true;
        ++g_tally.stoppedBuilds;
        return;
      }
    }
  }

  void Build(int choice) {
    PackageState building;
    const std::optional<std::string> path = m_model.StartBuild(choice, building);
    if (!path) {
      return;
    }
    ++m_depth;
    m_stopped.push_back(false);
    int missing = 0;
    bool loopDone = true;
    for (std::int32_t i = 0; i < building.itemCount; ++i) {
      if (m_stopped.back()) {
        loopDone = false;  // the item's step ends the build before it reads the list
        break;
      }
      int source = -1;
      const Model::ItemStep step = m_model.BuildItem(i, building, missing, source);
      if (step == Model::ItemStep::kEnded) {
        loopDone = false;
        break;
      }
      if (step == Model::ItemStep::kLong) {
        const bool fails = Chance(0.3);
        ++g_tally.longItems;
        g_tally.failedLongItems += fails ? 1 : 0;
        m_model.LongItemEnds(fails, source, building);
        WhileLongItem(fails);
        if (fails) {
          loopDone = false;
          break;
        }
      }
      ++g_tally.itemsBuilt;
      // Two pauses follow each item: before the gauge moves and after.
      Pause();
      Pause();
    }
    --m_depth;
    const bool stopped = m_stopped.back();
    m_stopped.pop_back();
    m_model.FinishBuild(*path, building, loopDone, missing, stopped);
  }

  // While the innermost build's long item is made on its thread: commands, a build among them,
  // then the item's end. The window does not close meanwhile: a held item could not notice.
  void WhileLongItem(bool fails) {
    ++m_holding;
    while (m_budget > 0 && Chance(0.5)) {
      Apply(Draw(/*top=*/false));
      ++g_tally.duringLongItems;
    }
    --m_holding;
    Action end;
    end.kind = Kind::kItemEnd;
    end.depth = m_depth;
    end.choice = fails ? 1 : 0;
    m_plan.push_back(end);
  }

  // One pause of the innermost build, between two of its steps.
  void Pause() {
    if (m_model.m_closing) {
      return;  // nothing more is fired; the builds unwind
    }
    if (++m_pauses == m_closeAtPause && m_holding == 0) {
      Apply(Action{Kind::kClose, 0, -1, {}});
      return;
    }
    while (m_budget > 0 && Chance(0.25)) {
      Apply(Draw(/*top=*/false));
      if (m_model.m_closing) {
        return;
      }
    }
    Action pause;
    pause.depth = m_depth;
    m_plan.push_back(pause);
  }

  Model& m_model;
  const Place& m_place;
  std::mt19937 m_random;
  std::vector<Action> m_plan;
  int m_budget = 0;
  int m_depth = 0;
  int m_pauses = 0;
  int m_closeAtPause = 0;
  int m_holding = 0;            // long items held on their threads
  std::vector<bool> m_stopped;  // of each running build, innermost last: Esc stopped it
};

QString Describe(const Action& action) {
  static const char* const names[] = {"add",       "delete",    "select all",  "unselect all",
                                      "clear all", "load",      "save",        "create pak",
                                      "fold",      "option",    "close",       "esc",
                                      "move up",   "move down", "move to top", "move to bottom",
                                      "drag",      "pause",     "item end"};
  QString text = QString(action.depth * 2, QLatin1Char(' ')) +
                 QString::fromUtf8(names[static_cast<int>(action.kind)]);
  if (action.kind == Kind::kDrag) {
    text += QStringLiteral(" %1 before %2").arg(action.files[0]).arg(action.files[1]);
  } else if (action.kind >= Kind::kMoveUp && action.kind <= Kind::kMoveBottom) {
    text += QStringLiteral(", current row %1").arg(action.choice);
  } else if (action.kind == Kind::kAdd && action.choice >= 0) {
    QStringList files;
    for (const int file : action.files) {
      files << QString::number(file);
    }
    text += QStringLiteral(" [") + files.join(QLatin1Char(' ')) + QStringLiteral("]");
  } else if (action.kind == Kind::kItemEnd) {
    text += action.choice == 1 ? QStringLiteral(": fails") : QStringLiteral(": done");
  } else if (action.kind != Kind::kYield && action.kind != Kind::kClose &&
             action.kind != Kind::kStop && action.kind != Kind::kDelete &&
             action.kind != Kind::kSelectAll && action.kind != Kind::kUnselectAll &&
             action.kind != Kind::kClearAll) {
    text += QStringLiteral(" ") +
            (action.choice < 0 ? QStringLiteral("cancel") : QString::number(action.choice));
  }
  return text;
}

// ---------------------------------------------------------------------------------------------
// The clock of the storm's builds, which holds each long item on its thread at its first
// reading there: the build reads it on the window's thread as the item begins, and on the
// item's thread between pieces. While the item is held, the window's event loop hears of it and
// the driver fires the plan's commands, a build among them, whose own long items are held in
// turn; then the item goes on, or fails as a read that met a shrunken file would (the pacing
// between pieces may throw). Each build has an item thread of its own, known here by the depth
// of its build.

class StormClock {
 public:
  // depth tells, on the window's thread, how many builds run; atItemHeld runs there, from its
  // event loop, each time an item is held, with the depth of the item's build.
  void SetAtItemHeld(QObject* context, std::function<int()> depth,
                     std::function<void(int)> atItemHeld) {
    m_context = context;
    m_depth = std::move(depth);
    m_atItemHeld = std::move(atItemHeld);
  }

  std::chrono::steady_clock::time_point Now() {
    std::unique_lock lock(m_mutex);
    m_time += std::chrono::milliseconds(100);  // every piece brings news
    if (std::this_thread::get_id() == m_windowThread) {
      // The innermost build begins a long item; the threads of builds as deep or deeper are
      // gone (an id may come back for a new thread).
      const int depth = m_depth();
      std::erase_if(m_threads, [depth](const auto& known) { return known.second->depth >= depth; });
      m_armed.push_back(depth);
      return m_time;
    }
    auto known = m_threads.find(std::this_thread::get_id());
    if (known == m_threads.end()) {
      if (m_armed.empty()) {
        return m_time;
      }
      // A build's first long item starts its thread right after arming.
      auto state = std::make_shared<ItemThreadState>();
      state->depth = *std::max_element(m_armed.begin(), m_armed.end());
      known = m_threads.emplace(std::this_thread::get_id(), std::move(state)).first;
    }
    const std::shared_ptr<ItemThreadState> thread = known->second;
    if (thread->failing) {
      // As a shrunken file fails every read after, a read retried (the record cache's look
      // gives way to a deflate) fails too.
      throw tessor::EReadError(tessor::kStreamReadMessage);
    }
    const auto armed = std::find(m_armed.begin(), m_armed.end(), thread->depth);
    if (armed == m_armed.end() || m_openForGood) {
      return m_time;
    }
    m_armed.erase(armed);
    thread->held = true;
    QMetaObject::invokeMethod(
        m_context, [this, depth = thread->depth] { m_atItemHeld(depth); }, Qt::QueuedConnection);
    m_changed.wait(lock, [this, &thread] { return !thread->held || m_openForGood; });
    if (thread->failing) {
      throw tessor::EReadError(tessor::kStreamReadMessage);
    }
    return m_time;
  }

  // Lets the item held for the build at depth go on; fail makes it fail at once.
  void Release(int depth, bool fail) {
    const std::lock_guard lock(m_mutex);
    for (const auto& [id, thread] : m_threads) {
      if (thread->depth == depth && thread->held) {
        thread->held = false;
        thread->failing = fail;
      }
    }
    m_changed.notify_all();
  }

  // No item is held from now on, so that the window can end its builds.
  void OpenForGood() {
    const std::lock_guard lock(m_mutex);
    m_openForGood = true;
    m_changed.notify_all();
  }

 private:
  struct ItemThreadState {
    int depth = 0;
    bool held = false;
    bool failing = false;  // its item fails, at every reading until its build arms again
  };

  std::mutex m_mutex;
  std::condition_variable m_changed;
  std::chrono::steady_clock::time_point m_time{};
  const std::thread::id m_windowThread = std::this_thread::get_id();
  QObject* m_context = nullptr;
  std::function<int()> m_depth;
  std::function<void(int)> m_atItemHeld;
  std::vector<int> m_armed;  // depths of builds whose long item began and is not yet held
  std::map<std::thread::id, std::shared_ptr<ItemThreadState>> m_threads;
  bool m_openForGood = false;
};

tessor::BuildResources StormResources(const tessor::ProgramPolicy& policy, StormClock& clock) {
  tessor::BuildResources resources = tessor::BuildResourcesFor(policy);
  resources.inlineItemBytes = kInlineItemBytes;
  resources.clock = [&clock] { return clock.Now(); };
  return resources;
}

// ---------------------------------------------------------------------------------------------
// The real window, driven from the plan. A pause is the turn of the window's event loop before
// the innermost build's next step, which the window's build runner announces; the driver fires
// the plan's commands there up to the plan's mark for the end of that pause. A build started in
// a pause runs first; the pause goes on once it has ended. Should the window take more or fewer
// steps than the rules say, the plan and the window fall out of step, and the seed fails saying
// so.

class Driver {
 public:
  Driver(WindowFixture& window, const Place& place, const std::vector<Action>& plan,
         StormClock& clock)
      : m_window(window), m_place(place), m_plan(plan), m_clock(clock) {
    QObject::connect(&m_window.form.Builds(), &tessor::ui::BuildRunner::stepDue, &m_window.form,
                     [this] { AtPause(); });
    // From the event loop, as a command would run, once the runner is done with the build.
    QObject::connect(
        &m_window.form.Builds(), &tessor::ui::BuildRunner::buildEnded, &m_window.form,
        [this] { AfterBuildEnded(); }, Qt::QueuedConnection);
    m_clock.SetAtItemHeld(
        &m_window.form, [this] { return m_window.form.Builds().Count(); },
        [this](int depth) { AtItemHeld(depth); });
  }
  // A held item must go on, or the window could not end its builds.
  ~Driver() { m_clock.OpenForGood(); }
  Driver(const Driver&) = delete;
  Driver& operator=(const Driver&) = delete;

  // Returns what went out of step, or an empty text.
  QString Run() {
    while (m_next < m_plan.size() && m_outOfStep.isEmpty()) {
      const Action& action = m_plan[m_next];
      if (action.depth != 0) {
        OutOfStep("a command the rules place inside a build came after it");
        break;
      }
      ++m_next;
      Fire(action);
      if (action.kind == Kind::kCreate) {
        m_window.FinishBuilds();
        if (m_outOfStep.isEmpty() && !m_closed && m_next < m_plan.size() &&
            m_plan[m_next].depth > 0) {
          OutOfStep("a build ended sooner than the rules say");
        }
      }
    }
    return m_outOfStep;
  }

 private:
  void OutOfStep(const char* what) {
    m_clock.OpenForGood();
    if (m_outOfStep.isEmpty()) {
      m_outOfStep =
          QStringLiteral("out of step at step %1: %2").arg(m_next).arg(QString::fromUtf8(what));
    }
  }

  // Whether the plan's next action belongs to the build now innermost; if not, says how the
  // builds went out of step.
  bool AtItsDepth(const Action& action, int running) {
    if (action.depth == running) {
      return true;
    }
    OutOfStep(action.depth < running ? "a build went on longer than the rules say"
                                     : "a build ended sooner than the rules say");
    return false;
  }

  void AtPause() {
    if (m_closed || !m_outOfStep.isEmpty()) {
      return;
    }
    const int running = m_window.form.Builds().Count();
    while (m_next < m_plan.size()) {
      const Action& action = m_plan[m_next];
      if (!AtItsDepth(action, running)) {
        return;
      }
      ++m_next;
      if (action.kind == Kind::kYield) {
        return;
      }
      if (action.kind == Kind::kItemEnd) {
        OutOfStep("an item the rules make long was made at its step");
        return;
      }
      Fire(action);
      if (m_closed || !m_outOfStep.isEmpty()) {
        return;
      }
      if (action.kind == Kind::kCreate && m_window.form.Builds().Count() > running) {
        return;  // the new build's steps come first
      }
    }
  }

  // A long item is held on its thread: the plan's commands up to the item's end run now, and
  // the item then goes on or fails, as the plan says. A build started here runs first; the
  // commands after it come at its end, when the item's build is announced again.
  void AtItemHeld(int depth) {
    const int running = m_window.form.Builds().Count();
    if (m_closed || !m_outOfStep.isEmpty()) {
      m_clock.Release(depth, false);
      return;
    }
    if (depth != running) {
      OutOfStep("an item was held for a build that is not the innermost");
      return;
    }
    m_held.push_back(depth);
    WhileHeld(depth);
  }

  // A build started while an item was held has ended: the item's commands go on.
  void AfterBuildEnded() {
    if (!m_closed && m_outOfStep.isEmpty() && !m_held.empty() &&
        m_held.back() == m_window.form.Builds().Count()) {
      WhileHeld(m_held.back());
    }
  }

  void WhileHeld(int depth) {
    const int running = depth;
    while (m_outOfStep.isEmpty() && m_next < m_plan.size()) {
      const Action& action = m_plan[m_next];
      if (!AtItsDepth(action, running)) {
        return;
      }
      ++m_next;
      if (action.kind == Kind::kItemEnd) {
        m_held.pop_back();
        m_clock.Release(depth, action.choice == 1);
        return;
      }
      if (action.kind == Kind::kYield) {
        OutOfStep("an item the rules make short was made on its thread");
        return;
      }
      Fire(action);
      if (action.kind == Kind::kCreate && m_window.form.Builds().Count() > running) {
        return;  // the new build's steps come first; the item stays held
      }
    }
  }

  void Fire(const Action& action) {
    ScriptedFileDialogsReset();
    auto& dialogs = m_window.dialogs;
    switch (action.kind) {
      case Kind::kAdd:
        if (action.choice >= 0) {
          std::vector<std::string> files;
          for (const int file : action.files) {
            files.push_back(m_place.sources[static_cast<std::size_t>(file)].path);
          }
          dialogs.m_filesToAdd.push_back(files);
        }
        m_window.Click("pak_add");
        break;
      case Kind::kDelete:
        m_window.Click("pak_delete");
        break;
      case Kind::kSelectAll:
        m_window.Click("pak_select");
        break;
      case Kind::kUnselectAll:
        m_window.Click("pak_unselect");
        break;
      case Kind::kClearAll:
        m_window.Click("pak_delprj");
        break;
      case Kind::kLoad:
        if (action.choice >= 0) {
          dialogs.m_projectsToOpen.push_back(
              m_place.projectsOpen[static_cast<std::size_t>(action.choice)]);
        }
        m_window.Click("pak_project");
        break;
      case Kind::kSave:
        if (action.choice >= 0) {
          dialogs.m_projectsToSave.push_back(
              m_place.projectsSave[static_cast<std::size_t>(action.choice)]);
        }
        m_window.Click("pak_save");
        break;
      case Kind::kCreate:
        if (action.choice >= 0) {
          dialogs.m_packages.push_back(m_place.packages[static_cast<std::size_t>(action.choice)]);
        }
        m_window.Click("pak_create");
        break;
      case Kind::kFold:
        m_window.Click(kFoldToggles[action.choice]);
        break;
      case Kind::kOption:
        m_window.Click(kOptionNames[action.choice]);
        break;
      case Kind::kClose:
        m_closed = true;
        m_window.form.close();
        break;
      case Kind::kStop:
        QTest::keyClick(m_window.Find("CheckListBox1"), Qt::Key_Escape);
        break;
      case Kind::kMoveUp:
        PressMoveKey(action.choice, Qt::Key_Up);
        break;
      case Kind::kMoveDown:
        PressMoveKey(action.choice, Qt::Key_Down);
        break;
      case Kind::kMoveTop:
        PressMoveKey(action.choice, Qt::Key_Home);
        break;
      case Kind::kMoveBottom:
        PressMoveKey(action.choice, Qt::Key_End);
        break;
      case Kind::kDrag:
        DropRow(action.files[0], action.files[1]);
        break;
      case Kind::kYield:
      case Kind::kItemEnd:
        break;
    }
    ScriptedFileDialogsReset();
  }

  QAbstractItemView* ListView() { return m_window.Find<QAbstractItemView>("CheckListBox1"); }

  void PressMoveKey(int current, Qt::Key key) {
    QAbstractItemView* view = ListView();
    if (current >= 0 && current < view->model()->rowCount()) {
      view->selectionModel()->setCurrentIndex(view->model()->index(current, 0),
                                              QItemSelectionModel::ClearAndSelect);
    } else {
      view->selectionModel()->clearCurrentIndex();
    }
    QTest::keyClick(view, key, Qt::AltModifier);
  }

  // What a drag of one row ends in: the view's drop hands the model its own drag data.
  void DropRow(int row, int destination) {
    QAbstractItemModel* model = ListView()->model();
    const std::unique_ptr<QMimeData> dragged(model->mimeData({model->index(row, 0)}));
    if (dragged != nullptr) {
      model->dropMimeData(dragged.get(), Qt::MoveAction, destination, 0, {});
    }
  }

  // An answer the window did not ask for must not be taken by a later question.
  void ScriptedFileDialogsReset() {
    auto& dialogs = m_window.dialogs;
    dialogs.m_filesToAdd.clear();
    dialogs.m_projectsToOpen.clear();
    dialogs.m_projectsToSave.clear();
    dialogs.m_packages.clear();
  }

  WindowFixture& m_window;
  const Place& m_place;
  const std::vector<Action>& m_plan;
  StormClock& m_clock;
  std::vector<int> m_held;  // depths of the builds whose item is held, innermost last
  std::size_t m_next = 0;
  bool m_closed = false;
  QString m_outOfStep;
};

// ---------------------------------------------------------------------------------------------
// Reading the results back.

std::int32_t Int32At(const QByteArray& bytes, qsizetype at) {
  std::uint32_t value = 0;
  for (int i = 3; i >= 0; --i) {
    value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
  }
  return static_cast<std::int32_t>(value);
}

// Compares a package file with what the model says it holds; an empty text when they agree.
QString ComparePackage(const QByteArray& bytes, const PackageState& expected, const Place& place) {
  if (bytes.size() < 280) {
    return QStringLiteral("only %1 bytes").arg(bytes.size());
  }
  if (static_cast<unsigned char>(bytes[0]) != 0x50) {
    return QStringLiteral("no signature");
  }
  const auto flagProblem = [](unsigned char flag, bool on, const char* name) {
    const bool ok = on ? flag == 0 : (flag >= 1 && flag <= 16);
    return ok ? QString()
              : QStringLiteral("%1 flag %2 for an option %3")
                    .arg(QString::fromUtf8(name))
                    .arg(flag)
                    .arg(on ? QStringLiteral("on") : QStringLiteral("off"));
  };
  QString problem =
      flagProblem(static_cast<unsigned char>(bytes[1]), expected.password, "password");
  if (problem.isEmpty()) {
    problem =
        flagProblem(static_cast<unsigned char>(bytes[18]), expected.cryptography, "cryptography");
  }
  if (!problem.isEmpty()) {
    return problem;
  }
  const int fillerLength = static_cast<unsigned char>(bytes[275]);
  qsizetype at = 276 + fillerLength;
  if (fillerLength < 64 || fillerLength > 191 || bytes.size() < at + 4) {
    return QStringLiteral("filler length %1").arg(fillerLength);
  }
  const std::int32_t itemCount = Int32At(bytes, at);
  if (itemCount != expected.itemCount) {
    return QStringLiteral("item count %1, expected %2").arg(itemCount).arg(expected.itemCount);
  }
  at += 4;
  std::size_t record = 0;
  while (at < bytes.size()) {
    if (bytes.size() < at + 8) {
      return QStringLiteral("a record cut short at %1").arg(at);
    }
    const std::int32_t size = Int32At(bytes, at);
    const std::int32_t stored = Int32At(bytes, at + 4);
    at += 8;
    if (stored <= 0 || bytes.size() - at < stored) {
      return QStringLiteral("record %1 stores %2 bytes").arg(record).arg(stored);
    }
    if (record >= expected.records.size()) {
      return QStringLiteral("more than the %1 records expected").arg(expected.records.size());
    }
    const QByteArray& source =
        *place.sources[static_cast<std::size_t>(expected.records[record])].content;
    QByteArray framed(4, '\0');
    for (int i = 0; i < 4; ++i) {
      framed[i] = static_cast<char>(static_cast<std::uint32_t>(size) >> (24 - 8 * i));
    }
    framed += bytes.mid(at, stored);
    if (size != source.size() || (size > 0 && qUncompress(framed) != source)) {
      return QStringLiteral("record %1 is not source %2").arg(record).arg(expected.records[record]);
    }
    at += stored;
    ++record;
  }
  if (record != expected.records.size()) {
    return QStringLiteral("%1 records, expected %2").arg(record).arg(expected.records.size());
  }
  return {};
}

QByteArray ProjectText(const std::vector<std::string>& paths) {
  QByteArray text;
  for (const std::string& path : paths) {
    text += QByteArray::fromStdString(path) + "\r\n";
  }
  return text;
}

QStringList FilesBelow(const QString& folder) {
  QStringList names;
  for (const QString& name :
       QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name)) {
    names << folder + QStringLiteral("/") + name;
  }
  return names;
}

QStringList Compare(const Model& model, WindowFixture& window, const Place& place) {
  QStringList problems;
  const auto differ = [&problems](const QString& what, const QString& actual,
                                  const QString& expected) {
    if (actual != expected) {
      problems << QStringLiteral("%1: [%2], expected [%3]").arg(what, actual, expected);
    }
  };
  const auto join = [](const std::vector<std::string>& texts) {
    QStringList list;
    for (const std::string& text : texts) {
      list << QString::fromStdString(text);
    }
    return list.join(QStringLiteral(" | "));
  };

  tessor::FileList& list = window.form.Files();
  std::vector<std::string> paths;
  QString marks;
  QString expectedMarks;
  for (std::int32_t i = 0; i < list.Count(); ++i) {
    paths.push_back(list.PathAt(i));
    marks += list.IsChecked(i) ? QLatin1Char('x') : QLatin1Char('.');
  }
  for (const bool mark : model.m_marks) {
    expectedMarks += mark ? QLatin1Char('x') : QLatin1Char('.');
  }
  differ(QStringLiteral("list"), join(paths), join(model.m_paths));
  differ(QStringLiteral("marks"), marks, expectedMarks);
  differ(QStringLiteral("current project"),
         QString::fromStdString(window.form.CurrentProjectPath()),
         QString::fromStdString(model.m_currentProject));

  const std::vector<std::string> report = window.form.Report().Lines();
  bool reportMatches = report.size() == model.m_report.size();
  for (std::size_t i = 0; reportMatches && i < report.size(); ++i) {
    const Line& line = model.m_report[i];
    reportMatches = line.prefixOnly ? report[i].rfind(line.text, 0) == 0 : report[i] == line.text;
  }
  if (!reportMatches) {
    std::vector<std::string> expected;
    for (const Line& line : model.m_report) {
      expected.push_back(line.text + (line.prefixOnly ? "..." : ""));
    }
    differ(QStringLiteral("report"), join(report), join(expected));
  }

  differ(QStringLiteral("dialogs"), join(window.dialogs.m_asked), join(model.m_asked));
  QStringList shown = window.errorBox.m_texts;
  bool boxesMatch = static_cast<std::size_t>(shown.size()) == model.m_errorBoxes.size();
  for (std::size_t i = 0; boxesMatch && i < model.m_errorBoxes.size(); ++i) {
    boxesMatch =
        shown[static_cast<qsizetype>(i)].startsWith(QString::fromStdString(model.m_errorBoxes[i]));
  }
  if (!boxesMatch) {
    differ(QStringLiteral("error boxes"), shown.join(QStringLiteral(" | ")),
           join(model.m_errorBoxes));
  }

  for (int i = 0; i < 3; ++i) {
    differ(QString::fromUtf8(kOptionNames[i]),
           window.Find<QCheckBox>(kOptionNames[i])->isChecked() ? QStringLiteral("checked")
                                                                : QStringLiteral("unchecked"),
           model.m_options[i] ? QStringLiteral("checked") : QStringLiteral("unchecked"));
  }
  for (int i = 0; i < 4; ++i) {
    differ(QStringLiteral("height of %1").arg(QString::fromUtf8(kFoldPanels[i])),
           QString::number(window.Find(kFoldPanels[i])->height()),
           QString::number(model.m_folded[i] ? kFoldedHeights[i] : kExpandedHeights[i]));
  }

  // Every file on disk: the sources, the packages and projects the model says exist, and
  // nothing else (no temporary file left behind).
  QStringList expectedFiles;
  for (const Source& source : place.sources) {
    if (source.content) {
      expectedFiles << QString::fromStdString(source.path);
    }
  }
  for (const auto& [path, state] : model.m_packages) {
    if (state.kind == PackageState::Kind::kAbsent) {
      continue;
    }
    expectedFiles << QString::fromStdString(path);
    const QByteArray bytes = window.Read(path);
    if (state.kind == PackageState::Kind::kPrevious) {
      if (bytes != kPreviousPackage) {
        problems << QString::fromStdString(path) +
                        QStringLiteral(": the package from before was replaced");
      }
    } else {
      differ(QString::fromStdString(path), ComparePackage(bytes, state, place), QString());
    }
  }
  for (const auto& [path, lines] : model.m_projects) {
    if (lines) {
      expectedFiles << QString::fromStdString(path);
      differ(QString::fromStdString(path), QString::fromUtf8(window.Read(path)),
             QString::fromUtf8(ProjectText(*lines)));
    }
  }
  QStringList files = FilesBelow(QString::fromStdString(place.root)) +
                      FilesBelow(QString::fromStdString(place.dataFolder).chopped(1));
  // A recovery project is named by the time of the close: found by its name's form.
  const std::vector<std::string> recovery = tessor::RecoveryProjectsIn(place.dataFolder);
  for (const std::string& path : recovery) {
    files.removeAll(QString::fromStdString(path));
  }
  differ(QStringLiteral("recovery projects"), QString::number(recovery.size()),
         QString::number(model.m_recovery ? 1 : 0));
  if (model.m_recovery && recovery.size() == 1) {
    differ(QStringLiteral("recovery project"), QString::fromUtf8(window.Read(recovery.front())),
           QString::fromUtf8(ProjectText(*model.m_recovery)));
  }
  files.sort();
  expectedFiles.sort();
  differ(QStringLiteral("files"), files.join(QStringLiteral(" | ")),
         expectedFiles.join(QStringLiteral(" | ")));
  return problems;
}

int EnvironmentNumber(const char* name, int fallback) {
  bool ok = false;
  const int value = qEnvironmentVariableIntValue(name, &ok);
  return ok ? value : fallback;
}

}  // namespace

class StormTest : public QObject {
  Q_OBJECT

 private slots:
  // The process as the editor's main() sets it up, where the storm's builds run.
  void initTestCase() {
    tessor::GiveLargeBlocksBackWhenFreed();
    tessor::AbandonBuildsAtExit();
  }

  void cleanupTestCase() {
    qInfo("%d commands, %d of them inside builds (%d nested builds, %d closes), %d items built",
          g_tally.commands, g_tally.insideBuilds, g_tally.nestedBuilds, g_tally.closedDuringBuild,
          g_tally.itemsBuilt);
    qInfo("%d builds stopped by Esc", g_tally.stoppedBuilds);
    qInfo("%d long items, %d of them failing, %d commands while one was made", g_tally.longItems,
          g_tally.failedLongItems, g_tally.duringLongItems);
  }

  void storm_data() {
    QTest::addColumn<int>("seed");
    const int replay = EnvironmentNumber("TESSOR_STORM_SEED", 0);
    if (replay > 0) {
      QTest::addRow("seed %d", replay) << replay;
      return;
    }
    const int seeds = EnvironmentNumber("TESSOR_STORM_SEEDS", 300);
    for (int seed = 1; seed <= seeds; ++seed) {
      QTest::addRow("seed %d", seed) << seed;
    }
  }

  void storm() {
    QFETCH(int, seed);
    StormClock clock;  // outlives the window, whose builds read it
    WindowFixture window;
    window.form.UseBuildResources(StormResources(window.policy, clock));
    // Esc and the move keys are window shortcuts, which a window system gives only the active
    // window.
    window.form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window.form));
    const Place place = MakePlace(window.temp.path().toStdString());
    for (std::size_t i = 0; i < place.sources.size(); ++i) {
      if (place.sources[i].content) {
        QFile file(QString::fromStdString(place.sources[i].path));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(*place.sources[i].content), place.sources[i].content->size());
      }
    }
    window.Write("b.tedf", kPreviousPackage);
    window.Write("p1.tpk", ProjectText({place.sources[0].path, place.sources[4].path,
                                        place.sources[2].path}));
    window.Write("p2.tpk", QByteArray());

    Model model(place);
    const std::vector<Action> plan = Planner(model, place, static_cast<unsigned>(seed)).Plan();
    const bool replaying = EnvironmentNumber("TESSOR_STORM_SEED", 0) > 0;
    if (replaying) {
      for (const Action& action : plan) {
        qInfo().noquote() << Describe(action);
      }
    }

    const QString outOfStep = Driver(window, place, plan, clock).Run();
    // Out of step, the rest of the plan was not fired and the state says little.
    const QStringList problems =
        outOfStep.isEmpty() ? Compare(model, window, place) : QStringList{outOfStep};
    if (!problems.isEmpty()) {
      QFAIL(qPrintable(QStringLiteral("seed %1 (replay with TESSOR_STORM_SEED=%1):\n  %2")
                           .arg(seed)
                           .arg(problems.join(QStringLiteral("\n  ")))));
    }
    QVERIFY(window.form.Closing());
  }
};

QTEST_MAIN(StormTest)
#include "StormTest.moc"
