#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ui/dialogs/FileDialogs.h"

namespace tessor::ui::test {

// Answers the window's file dialogs from queues a test fills; an empty queue answers cancel.
// Every question is noted, so a test can tell whether a dialog was shown at all.
class ScriptedFileDialogs : public FileDialogs {
 public:
  std::deque<std::optional<std::string>> m_projectsToOpen;
  std::deque<std::optional<std::string>> m_projectsToSave;
  std::deque<std::optional<std::vector<std::string>>> m_filesToAdd;
  std::deque<std::optional<std::string>> m_packages;
  std::deque<std::optional<std::string>> m_packagesToOpen;
  // Runs once a package path has been answered, as if the user acted right after the dialog.
  std::function<void()> m_afterPackageChosen;

  std::vector<std::string> m_asked;
  std::vector<std::string> m_openFolders;

  std::optional<std::string> ChooseProjectToOpen(const std::string& initialFolder) override {
    m_asked.push_back("open project");
    m_openFolders.push_back(initialFolder);
    return Next(m_projectsToOpen);
  }
  std::optional<std::string> ChooseProjectToSave() override {
    m_asked.push_back("save project");
    return Next(m_projectsToSave);
  }
  std::optional<std::vector<std::string>> ChooseFilesToAdd() override {
    m_asked.push_back("add files");
    return Next(m_filesToAdd);
  }
  std::optional<std::string> ChoosePackagePath() override {
    m_asked.push_back("package");
    std::optional<std::string> path = Next(m_packages);
    if (path) {
      m_lastPackage = *path;
    }
    if (auto after = std::exchange(m_afterPackageChosen, nullptr)) {
      after();
    }
    return path;
  }
  std::optional<std::string> ChoosePackageToOpen() override {
    m_asked.push_back("open package");
    return Next(m_packagesToOpen);
  }
  std::string LastPackagePath() const override { return m_lastPackage; }

 private:
  template <typename T>
  static std::optional<T> Next(std::deque<std::optional<T>>& queue) {
    if (queue.empty()) {
      return std::nullopt;
    }
    std::optional<T> answer;
    answer.swap(queue.front());
    queue.pop_front();
    return answer;
  }

  std::string m_lastPackage;
};

}  // namespace tessor::ui::test
