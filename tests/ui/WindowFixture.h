#pragma once

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <optional>
#include <string>
#include <thread>
#include <utility>

#include "tests/ui/RecordingErrorBox.h"
#include "tests/ui/ScriptedFileDialogs.h"
#include "ui/MainWindow.h"
#include "ui/packaging/BuildRunner.h"
#include "ui/widgets/CommandLabel.h"

namespace tessor::ui::test {

// The policy a test window builds with, as the program's own gives it: every core and a record
// cache, here in a folder of the test's.
inline ProgramPolicy WindowPolicy(const std::string& dataFolder, const QTemporaryDir& cacheHome) {
  ProgramPolicy policy(dataFolder);
  policy.workers = std::max(1u, std::thread::hardware_concurrency());
  policy.recordCacheFolder = (cacheHome.path() + QStringLiteral("/tessor")).toStdString();
  return policy;
}

// A shown window whose dialogs and error box answer from the test, with a data folder of its
// own inside a temporary folder, a record cache in another and a fixed random seed.
struct WindowFixture {
  QTemporaryDir temp;
  QTemporaryDir cacheHome;
  ScriptedFileDialogs dialogs;
  RecordingErrorBox errorBox{QStringLiteral("tessor-pak-editor")};
  std::string dataFolder = Path("data") + "/";
  ProgramPolicy policy = WindowPolicy(dataFolder, cacheHome);
  MainWindow form;

  // resources: what the window's builds use; unset, what the policy gives them. loader: what
  // reads a project for the window's loads; unset, the program's own.
  explicit WindowFixture(std::optional<BuildResources> resources = std::nullopt,
                         ProjectLoadJob::Loader loader = {})
      : form({&dialogs, &errorBox, policy, RandomGenerator::FixedSeed(7), "pass",
              std::move(loader)}) {
    if (resources) {
      form.UseBuildResources(std::move(*resources));
    }
    QDir(temp.path()).mkdir(QStringLiteral("data"));
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
  }

  std::string Path(const char* name) const {
    return (temp.path() + QLatin1Char('/') + QString::fromUtf8(name)).toStdString();
  }

  void Write(const char* name, const QByteArray& bytes) const {
    QFile file(QString::fromStdString(Path(name)));
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
  }

  QByteArray Read(const std::string& path) const {
    QFile file(QString::fromStdString(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
  }

  template <typename Control = QWidget>
  Control* Find(const char* name) {
    return form.findChild<Control*>(QString::fromLatin1(name));
  }

  void Click(const char* name) { QTest::mouseClick(Find(name), Qt::LeftButton); }

  // Lets the window's event loop run until no build is left, as the user would wait.
  void FinishBuilds() {
    while (form.Builds().Running()) {
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
  }

  QStringList ReportLines() const {
    QStringList lines;
    for (const std::string& line : const_cast<MainWindow&>(form).Report().Lines()) {
      lines << QString::fromStdString(line);
    }
    return lines;
  }
};

}  // namespace tessor::ui::test
