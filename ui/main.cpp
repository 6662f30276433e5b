#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <exception>

#include "core/DefaultPassword.h"
#include "ui/TForm1.h"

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
    window.move(screen->availableGeometry().center() - window.rect().center());
  }
  window.show();
  if (passwordFailure) {
    window.ShowFailure(passwordFailure);
  }
  return application.exec();
}
