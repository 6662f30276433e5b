// How soon the window answers its first key when the editor is started in a folder of 16,000
// files of unknown type, as a file manager or a terminal may start it. The window is made and
// shown with its own file dialogs and error box, a key is queued at once, and the time runs
// until the window has handled that key: whatever the start left queued on the GUI thread runs
// first, as it would before a real key. The reference row makes, besides, the four file dialogs
// the window used to make at start, with the same settings, in the same run.
//
// Built with -DTESSOR_BENCH=ON, run by hand (bench/README.md); not part of the test suite.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/base/RandomGenerator.h"
#include "project/policy/ProgramPolicy.h"
#include "ui/MainWindow.h"

using tessor::ui::MainWindow;

namespace {

constexpr int kFiles = 16'000;
// The median of this many starts is the row's result.
constexpr int kRuns = 5;
// How long after the first key the event loop is watched.
constexpr qint64 kWatchMs = 3000;

// Notes when the watched window receives the queued key.
class KeyWatch : public QObject {
 public:
  bool m_answered = false;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::KeyPress) {
      m_answered = true;
    }
    return QObject::eventFilter(watched, event);
  }
};

// The dialogs as the window made them at start before they were made on demand.
void MakeDialogsAsBefore(QWidget* parent) {
  const struct {
    QFileDialog::AcceptMode accept;
    QFileDialog::FileMode mode;
    const char* filter;
  } dialogs[] = {
      {QFileDialog::AcceptOpen, QFileDialog::ExistingFiles, nullptr},
      {QFileDialog::AcceptSave, QFileDialog::AnyFile, "tessor data file (*.tedf)"},
      {QFileDialog::AcceptOpen, QFileDialog::AnyFile, "tessor packages file (*.tpk)"},
      {QFileDialog::AcceptSave, QFileDialog::AnyFile, "tessor packages file (*.tpk)"},
  };
  for (const auto& settings : dialogs) {
    auto* dialog = new QFileDialog(parent);
    dialog->setAcceptMode(settings.accept);
    dialog->setFileMode(settings.mode);
    if (settings.filter != nullptr) {
      dialog->setNameFilter(QString::fromLatin1(settings.filter));
    }
    dialog->setOption(QFileDialog::DontConfirmOverwrite, true);
    dialog->setOption(QFileDialog::DontResolveSymlinks, true);
  }
}

}  // namespace

class WindowStartBenchmark : public QObject {
  Q_OBJECT

 public:
  // Before the application exists: offscreen unless told otherwise, so a run needs no display.
  static void initMain() {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
      qputenv("QT_QPA_PLATFORM", "offscreen");
    }
  }

 private slots:
  void initTestCase() {
    QVERIFY(m_folder.isValid());
    QVERIFY(m_config.isValid());
    // Qt's file dialogs keep their history here; the user's own is neither read nor changed.
    qputenv("XDG_CONFIG_HOME", m_config.path().toLocal8Bit());
    // No extension and no known signature: the type of each file is sought in its bytes.
    tessor::RandomGenerator random(tessor::RandomGenerator::FixedSeed(16000));
    random.Reseed();
    for (int i = 0; i < kFiles; ++i) {
      QFile file(m_folder.filePath(QStringLiteral("item%1").arg(i, 5, 10, QLatin1Char('0'))));
      QVERIFY(file.open(QIODevice::WriteOnly));
      QByteArray bytes(512, '\0');
      for (char& byte : bytes) {
        byte = static_cast<char>(random.Below(256));
      }
      QCOMPARE(file.write(bytes), bytes.size());
    }
    QVERIFY(QDir::setCurrent(m_folder.path()));
  }

  void cleanupTestCase() { QDir::setCurrent(QDir::tempPath()); }

  void firstKey_data() {
    QTest::addColumn<bool>("dialogsAtStart");
    QTest::newRow("window") << false;
    QTest::newRow("window with four dialogs made at start (reference)") << true;
  }

  void firstKey() {
    QFETCH(bool, dialogsAtStart);
    std::vector<qint64> times;
    for (int run = 0; run < kRuns; ++run) {
      times.push_back(StartAndAnswerOneKey(dialogsAtStart).firstKey);
      qInfo("run %d: first key answered after %lld ms", run + 1,
            static_cast<long long>(times.back()));
    }
    QTest::setBenchmarkResult(Median(times), QTest::WalltimeMilliseconds);
  }

  // What a start leaves for later weighs on the keys after the first: the longest time the
  // event loop could not answer in the seconds after the first key.
  void longestStallAfterStart_data() { firstKey_data(); }
  void longestStallAfterStart() {
    QFETCH(bool, dialogsAtStart);
    std::vector<qint64> stalls;
    for (int run = 0; run < kRuns; ++run) {
      stalls.push_back(StartAndAnswerOneKey(dialogsAtStart).longestStall);
      qInfo("run %d: longest stall %lld ms", run + 1, static_cast<long long>(stalls.back()));
    }
    QTest::setBenchmarkResult(Median(stalls), QTest::WalltimeMilliseconds);
  }

 private:
  struct Start {
    // From making the window until it has handled a key queued as it was shown.
    qint64 firstKey = 0;
    // The longest gap between two ticks of a 10 ms timer in the kWatchMs after that key.
    qint64 longestStall = 0;
  };

  static qreal Median(std::vector<qint64> values) {
    std::sort(values.begin(), values.end());
    return static_cast<qreal>(values[values.size() / 2]);
  }

  Start StartAndAnswerOneKey(bool dialogsAtStart) {
    QElapsedTimer timer;
    timer.start();
    auto form = std::make_unique<MainWindow>(tessor::ui::WindowServices{
        nullptr, nullptr,
        tessor::ProgramPolicy(m_folder.filePath(QStringLiteral("data/")).toStdString()),
        tessor::RandomGenerator::FixedSeed(1), std::string()});
    if (dialogsAtStart) {
      MakeDialogsAsBefore(form.get());
    }
    form->show();
    KeyWatch watch;
    form->installEventFilter(&watch);
    QCoreApplication::postEvent(form.get(),
                                new QKeyEvent(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier));
    while (!watch.m_answered) {
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    Start start;
    start.firstKey = timer.elapsed();
    QElapsedTimer afterKey;
    afterKey.start();
    qint64 lastTick = 0;
    QTimer ticks;
    ticks.setTimerType(Qt::PreciseTimer);
    QObject::connect(&ticks, &QTimer::timeout, [&] {
      start.longestStall = std::max(start.longestStall, afterKey.elapsed() - lastTick);
      lastTick = afterKey.elapsed();
    });
    ticks.start(10);
    while (afterKey.elapsed() < kWatchMs) {
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    ticks.stop();
    start.longestStall = std::max(start.longestStall, afterKey.elapsed() - lastTick);
    form.reset();
    // What the dialogs leave behind is not part of the next start.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    return start;
  }

  QTemporaryDir m_folder;
  QTemporaryDir m_config;
};

QTEST_MAIN(WindowStartBenchmark)
#include "WindowStartBenchmark.moc"
