// How long " load project" takes with a very large project, and how long the window's event
// loop is held meanwhile: ten million lines (about 500 MB), and one path of 10 MiB. A timer asks
// to run every millisecond from before the command on; the longest gap between its runs is the
// longest the window could not answer. Each run checks the list it ends with, so a load that
// quietly did nothing cannot pass for a fast one.
//
// Built with -DTESSOR_BENCH=ON, run by hand (bench/README.md); not part of the test suite.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <string>

#include "tests/ui/WindowFixture.h"

using tessor::ui::test::WindowFixture;

namespace {

constexpr int kLines = 10'000'000;
constexpr int kHugePathBytes = 10 * 1024 * 1024;
// Far more than either load takes; a load still running then has failed the benchmark.
constexpr qint64 kGiveUpMs = 600'000;

// The asset-tree paths of the window's other benchmarks, about 50 bytes a line.
QByteArray ProjectOfLines(int lines) {
  QByteArray text;
  text.reserve(static_cast<qsizetype>(lines) * 56);
  for (int i = 0; i < lines; ++i) {
    text += "/home/artist/projects/big/level";
    text += QByteArray::number(i / 500);
    text += "/textures/surface_";
    text += QByteArray::number(i);
    text += "_diffuse.png\r\n";
  }
  return text;
}

struct LoadTimes {
  qint64 untilWhole = -1;
  qint64 longestStall = 0;
  // When the longest stall ended, and whether the load was still running then.
  qint64 stallEnd = 0;
  bool stallWhileLoading = false;
};

// Runs " load project" of path from inside the event loop and waits until the list holds
// lines entries and the project is the current one.
LoadTimes TimeLoad(WindowFixture& window, const std::string& path, int lines) {
  window.dialogs.m_projectsToOpen.push_back(path);
  QElapsedTimer clock;
  qint64 lastTick = 0;
  LoadTimes times;
  QTimer ticker;
  ticker.setInterval(1);
  QObject::connect(&ticker, &QTimer::timeout, [&] {
    const qint64 now = clock.elapsed();
    if (now - lastTick > times.longestStall) {
      times.longestStall = now - lastTick;
      times.stallEnd = now;
      times.stallWhileLoading = window.form.Loading();
    }
    lastTick = now;
  });
  clock.start();
  ticker.start();
  QTimer::singleShot(0, &window.form, [&window] { window.form.LoadProject(); });
  // The loop sleeps between events, as the window's own does, so the load's thread has the
  // cores the window leaves it.
  while ((window.form.Files().Count() != lines || window.form.CurrentProjectPath() != path) &&
         clock.elapsed() < kGiveUpMs) {
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
  times.untilWhole = clock.elapsed();
  // The events the hand-over left behind (the view's layout and paint) count too.
  const qint64 settle = clock.elapsed() + 200;
  while (clock.elapsed() < settle) {
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
  ticker.stop();
  return times;
}

void PrintStallEnd(const LoadTimes& times) {
  std::printf("  the longest stall ended %lld ms after the start, %s\n",
              static_cast<long long>(times.stallEnd),
              times.stallWhileLoading ? "while the load ran" : "after the load had ended");
}

}  // namespace

class WindowLoadBenchmark : public QObject {
  Q_OBJECT

 public:
  static void initMain() {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
      qputenv("QT_QPA_PLATFORM", "offscreen");
    }
  }

 private slots:
  void tenMillionLines() {
    WindowFixture window;
    window.Write("large.tpk", ProjectOfLines(kLines));
    const LoadTimes times = TimeLoad(window, window.Path("large.tpk"), kLines);
    QVERIFY(window.errorBox.m_texts.isEmpty());
    QCOMPARE(window.form.Files().Count(), kLines);
    QCOMPARE(
        window.form.Files().PathAt(kLines - 1),
        std::string("/home/artist/projects/big/level19999/textures/surface_9999999_diffuse.png"));
    std::printf("load of %d lines: list whole after %lld ms, longest event loop stall %lld ms\n",
                kLines, static_cast<long long>(times.untilWhole),
                static_cast<long long>(times.longestStall));
    PrintStallEnd(times);
  }

  void oneHugePath() {
    WindowFixture window;
    window.Write("huge.tpk", "/" + QByteArray(kHugePathBytes - 1, 'a') + "\r\n");
    const LoadTimes times = TimeLoad(window, window.Path("huge.tpk"), 1);
    QVERIFY(window.errorBox.m_texts.isEmpty());
    QCOMPARE(window.form.Files().PathAt(0).size(), static_cast<std::size_t>(kHugePathBytes));
    std::printf(
        "load of one %d-byte path: list whole after %lld ms, longest event loop stall "
        "%lld ms\n",
        kHugePathBytes, static_cast<long long>(times.untilWhole),
        static_cast<long long>(times.longestStall));
  }
};

QTEST_MAIN(WindowLoadBenchmark)
#include "WindowLoadBenchmark.moc"
