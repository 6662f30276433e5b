#pragma once

#include <optional>
#include <string>

namespace tessor::ui {

// What a package view asks the user to choose; tests answer from a script. nullopt: cancelled.
class PackageViewDialogs {
 public:
  virtual ~PackageViewDialogs() = default;
  // A .tpk project whose lines name the entries.
  virtual std::optional<std::string> ChooseProjectForNames() = 0;
  // The folder chosen entries are extracted into.
  virtual std::optional<std::string> ChooseExtractFolder() = 0;
};

}  // namespace tessor::ui
