// How soon a package view of 100,000 entries shows its first rows, how long it takes to read
// them all, and the longest the window's event loop waits meanwhile (a timer asks to run every
// millisecond from the first rows shown on; the longest gap between its runs is the longest
// stall). Checks that every row
// arrived, so a view that quietly read nothing cannot pass for a fast one.
//
// Built with -DTESSOR_BENCH=ON, run by hand (bench/README.md); not part of the test suite.
#include <QApplication>
#include <QElapsedTimer>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <string>

#include "tests/support/PackageTestWriter.h"
#include "tests/support/TemporaryFolder.h"
#include "ui/packageview/PackageEntryModel.h"
#include "ui/packageview/PackageViewWindow.h"

namespace {

constexpr int kEntries = 100'000;

// Records of a few dozen bytes, as many small assets give: the walk, not the inflating, is what
// opening costs.
std::string PackageBytes() {
  tessor::testing::TestHeaderFields fields;
  fields.itemCount = kEntries;
  std::string bytes = tessor::testing::TestHeaderBytes(fields);
  const std::string record = tessor::testing::RecordBytes(std::string(200, 'a'));
  bytes.reserve(bytes.size() + record.size() * kEntries);
  for (int i = 0; i < kEntries; ++i) {
    bytes += record;
  }
  return bytes;
}

}  // namespace

int main(int argc, char* argv[]) {
  qputenv("QT_QPA_PLATFORM",
          qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
  QApplication application(argc, argv);
  const tessor::testing::TemporaryFolder folder;
  const std::string path = folder / "large.tedf";
  tessor::testing::WriteFileBytes(path, PackageBytes());

  QElapsedTimer clock;
  qint64 longestStall = 0;
  qint64 lastTick = 0;
  qint64 stallEnd = 0;
  QTimer ticker;
  ticker.setInterval(1);
  QObject::connect(&ticker, &QTimer::timeout, [&] {
    const qint64 now = clock.elapsed();
    if (now - lastTick > longestStall) {
      longestStall = now - lastTick;
      stallEnd = now;
    }
    lastTick = now;
  });

  clock.start();
  tessor::ui::PackageViewWindow view(path);
  view.show();
  qint64 firstRows = -1;
  while (view.Busy()) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    if (firstRows < 0 && view.Entries().rowCount() > 0) {
      // Shown means painted: the table lays out and paints the rows it was given.
      view.Table()->viewport()->repaint();
      firstRows = clock.elapsed();
      // Stalls count from here: while the rest is read.
      lastTick = firstRows;
      ticker.start();
    }
  }
  const qint64 allRows = clock.elapsed();
  ticker.stop();
  if (view.Entries().rowCount() != kEntries) {
    std::fprintf(stderr, "read %d rows of %d\n", view.Entries().rowCount(), kEntries);
    return 1;
  }
  std::printf(
      "package view of %d entries: first rows shown after %lld ms, all read after %lld ms, "
      "longest event loop stall %lld ms (ending %lld ms after the start)\n",
      kEntries, static_cast<long long>(firstRows), static_cast<long long>(allRows),
      static_cast<long long>(longestStall), static_cast<long long>(stallEnd));
  return 0;
}
