#include "ui/app/EditorApplication.h"

#include <QGuiApplication>
#include <QString>
#include <QtGlobal>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace tessor::ui {
namespace {

// Filled only while the application is made, on the main thread before any other thread runs.
std::vector<QString> g_held;
QString g_firstWarning;

bool IsSet(const char* value) {
  return value != nullptr && value[0] != '\0';
}

void HoldMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (type == QtFatalMsg) {
    // Qt's fatal text is advice on plugins; the warning before it says what went wrong
    // ("could not connect to display :1").
    const QString reason = g_firstWarning.isEmpty() ? message : g_firstWarning;
    std::fprintf(stderr, "tessor-pak-editor: cannot open the window: %s\n",
                 qPrintable(reason.section(QLatin1Char('\n'), 0, 0)));
    std::fflush(stderr);
    std::_Exit(kExitNoDisplay);
  }
  if (type != QtDebugMsg && g_firstWarning.isEmpty()) {
    g_firstWarning = message;
  }
  g_held.push_back(qFormatLogMessage(type, context, message));
}

}  // namespace

std::optional<std::string> NoDisplayMessage(const char* display, const char* waylandDisplay,
                                            const char* platform) {
  if (IsSet(display) || IsSet(waylandDisplay) || IsSet(platform)) {
    return std::nullopt;
  }
  return "tessor-pak-editor: no display to open the window on (DISPLAY and WAYLAND_DISPLAY are "
         "unset)";
}

std::unique_ptr<QApplication> OpenEditorApplication(char* programName) {
  if (const std::optional<std::string> missing = NoDisplayMessage(
          std::getenv("DISPLAY"), std::getenv("WAYLAND_DISPLAY"), std::getenv("QT_QPA_PLATFORM"))) {
    std::fprintf(stderr, "%s\n", missing->c_str());
    return nullptr;
  }
  // QApplication keeps these for its whole life.
  static int argc = 1;
  static char* argv[] = {programName, nullptr};
  const QtMessageHandler qtHandler = qInstallMessageHandler(HoldMessage);
  auto application = std::make_unique<QApplication>(argc, argv);
  qInstallMessageHandler(qtHandler);
  for (const QString& line : g_held) {
    std::fprintf(stderr, "%s\n", qPrintable(line));
  }
  g_held.clear();
  g_firstWarning.clear();
  // Ties the window to the desktop entry, for its icon and name in task bars.
  QGuiApplication::setDesktopFileName(QStringLiteral("tessor-pak-editor"));
  return application;
}

}  // namespace tessor::ui
