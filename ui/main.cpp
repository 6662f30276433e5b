/*
 * Starts the application, shows its one main window and runs the event loop. A failure to read the
 * password or to set up the signal closer does not end the start: it is kept until the window is
 * shown and can report it.
 */
#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <exception>
#include <memory>

#include "core/DefaultPassword.h"
#include "ui/StopSignalCloser.h"
#include "ui/TForm1.h"
#include "ui/WindowPlacement.h"

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);

  tessor::ui::WindowServices services;
  std::exception_ptr passwordFailure;
  try {
    services.defaultPassword = tessor::ReadDefaultPassword();
  } catch (...) {
    passwordFailure = std::current_exception();
  }

  tessor::ui::TForm1 window(std::move(services));
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    window.move(tessor::ui::CentredTopLeft(screen->availableGeometry(), window.size()));
  }
  // Logging out closes the window as the user would; without the closer the window still works.
  std::unique_ptr<tessor::ui::StopSignalCloser> stopSignals;
  std::exception_ptr signalFailure;
  try {
    // Declared after window and so destroyed before it, which keeps the reference it was given
    // valid.
    stopSignals = std::make_unique<tessor::ui::StopSignalCloser>(window);
  } catch (...) {
    signalFailure = std::current_exception();
  }
  window.show();
  for (const std::exception_ptr& failure : {passwordFailure, signalFailure}) {
    if (failure) {
      window.ShowFailure(failure);
    }
  }
  return application.exec();
}
