#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <exception>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <system_error>
#include <utility>

#include "core/ahead/LargeBlocks.h"
#include "core/format/CompressionMemory.h"
#include "core/packaging/BuildsAtExit.h"
#include "project/policy/ProgramPolicy.h"
#include "ui/MainWindow.h"
#include "ui/app/EditorApplication.h"
#include "ui/app/EditorArguments.h"
#include "ui/app/PackageMagic.h"
#include "ui/app/StopSignalCloser.h"
#include "ui/app/WindowPlacement.h"

int main(int argc, char* argv[]) {
  // Process-wide: libdeflate's memory is counted and fails like every other buffer's.
  tessor::RouteCompressionMemory();
  // Records made ahead give their large blocks back to the system as soon as they are freed.
  tessor::GiveLargeBlocksBackWhenFreed();
  // An exit() that skips the builds' destructors still stops their threads and drops their files.
  tessor::AbandonBuildsAtExit();
  std::error_code noWorkingFolder;
  tessor::ui::EditorArguments arguments = tessor::ui::ParseEditorArguments(
      {argv + 1, argv + argc}, std::filesystem::current_path(noWorkingFolder).string());
  // A package without its extension, as a file manager hands one over by its type, is known by
  // its first bytes.
  if (arguments.projectPath && tessor::ui::StartsLikePackage(*arguments.projectPath)) {
    arguments.packagePath = std::exchange(arguments.projectPath, std::nullopt);
  }
  if (const std::optional<int> status =
          tessor::ui::AnswerWithoutWindow(arguments, std::cout, std::cerr)) {
    return *status;
  }
  const std::unique_ptr<QApplication> application = tessor::ui::OpenEditorApplication(argv[0]);
  if (!application) {
    return tessor::ui::kExitNoDisplay;
  }

  tessor::ui::WindowServices services{.policy = tessor::ResolveProgramPolicy()};
  std::exception_ptr passwordFailure;
  try {
    services.defaultPassword = services.policy.DefaultPassword();
  } catch (...) {
    passwordFailure = std::current_exception();
  }

  tessor::ui::MainWindow window(std::move(services));
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    window.move(tessor::ui::CentredTopLeft(screen->availableGeometry(), window.size()));
  }
  // Logging out closes the window as the user would; without the closer the window still works.
  std::unique_ptr<tessor::ui::StopSignalCloser> stopSignals;
  std::exception_ptr signalFailure;
  try {
    stopSignals = std::make_unique<tessor::ui::StopSignalCloser>(window);
  } catch (...) {
    signalFailure = std::current_exception();
  }
  window.show();
  // What start-up has to tell, and the project given, wait for the event loop: a box shown
  // before it runs would close on a stop signal together with the window, and the quit that the
  // last window's close asks for would be lost, leaving the process running with nothing shown.
  QTimer::singleShot(0, &window, [&window, passwordFailure, signalFailure, &arguments] {
    for (const std::exception_ptr& failure : {passwordFailure, signalFailure}) {
      if (failure && !window.Closing()) {
        window.ShowFailure(failure);
      }
    }
    if (arguments.projectPath && !window.Closing()) {
      window.LoadProjectFile(*arguments.projectPath);
    }
    if (arguments.packagePath && !window.Closing()) {
      window.ShowPackageView(*arguments.packagePath);
    }
  });
  return application->exec();
}
