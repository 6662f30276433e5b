// Builds run from the window: the report and the gauge follow them, and every command, another
// build and closing the window may come between two items.
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>

#include "core/DefaultPassword.h"
#include "core/Md5.h"
#include "tests/ui/WindowFixture.h"
#include "ui/WindowBuildHost.h"
#include "ui/widgets/TGauge.h"

using tessor::ui::TGauge;
using tessor::ui::test::WindowFixture;
using Paths = std::vector<std::string>;

namespace {

// Notes the percentage the gauge shows each time it is painted.
class PaintLog : public QObject {
 public:
  explicit PaintLog(TGauge* gauge) : m_gauge(gauge) { gauge->installEventFilter(this); }
  QList<int> m_percents;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == m_gauge && event->type() == QEvent::Paint) {
      m_percents << m_gauge->Percent();
    }
    return false;
  }

 private:
  TGauge* m_gauge;
};

// Runs action at the build's first pause for messages, that is right after its first item.
void AtFirstPause(WindowFixture& window, std::function<void()> action) {
  window.dialogs.m_afterPackageChosen = [action = std::move(action)] {
    QTimer::singleShot(0, action);
  };
}

QStringList FilesIn(const QString& folder) {
  return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

}  // namespace

class WindowBuildTest : public QObject {
  Q_OBJECT

 private slots:
  // Ten items, three of them present: the missing ones are reported in order and the gauge
  // goes through every tenth of its range once.
  void buildFillsReportAndGauge() {
    WindowFixture window;
    Paths items;
    QStringList expectedReport;
    for (int i = 0; i < 10; ++i) {
      const std::string name = "item" + std::to_string(i);
      if (i % 4 == 0) {
        window.Write(name.c_str(), QByteArray(100 * (i + 1), char('a' + i)));
      } else {
        expectedReport << QString::fromStdString(window.Path(name.c_str()));
      }
      items.push_back(window.Path(name.c_str()));
    }
    expectedReport << QStringLiteral("#> errors: 7 | warnings: 0");
    window.form.Files().AddPaths(items);
    auto* gauge = window.Find<TGauge>("pak_bar");
    QCoreApplication::processEvents();
    PaintLog paints(gauge);
    window.dialogs.m_packages = {window.Path("out.tedf")};

    window.Click("pak_create");

    QCOMPARE(window.ReportLines(), expectedReport);
    QCOMPARE(gauge->MaxValue(), 9);
    QCOMPARE(gauge->Progress(), 9);
    QCOMPARE(paints.m_percents, (QList<int>{0, 11, 22, 33, 44, 55, 66, 77, 88, 100}));
    QVERIFY(window.Read(window.Path("out.tedf")).size() > 300);
    QVERIFY(window.errorBox.m_texts.isEmpty());
  }

  void emptyListAndCancel() {
    WindowFixture window;
    window.form.Report().AppendLine("old");
    window.Click("pak_create");
    QCOMPARE(window.ReportLines(),
             (QStringList{QStringLiteral("ERR: List of files to add to the package - clear..."),
                          QStringLiteral("#> errors: 1 | warnings: 0")}));
    QVERIFY(window.dialogs.m_asked.empty());

    window.form.Files().AddPaths({"a"});
    window.Click("pak_create");  // the dialog is cancelled
    QCOMPARE(window.ReportLines(), QStringList{});
    QCOMPARE(window.Find<TGauge>("pak_bar")->MaxValue(), 100);
  }

  // A build reads the options of a folded section as they stand, and autosave when it ends.
  void optionsOfAFoldedSectionApply() {
    WindowFixture window;
    window.Click("Tessor12");
    window.Find<QCheckBox>("use_passw")->setChecked(true);
    window.form.Files().AddPaths({window.Path("missing")});
    window.dialogs.m_packages = {window.Path("my.level.tedf")};
    AtFirstPause(window, [&window] { window.Find<QCheckBox>("use_autosave")->setChecked(true); });
    window.Click("pak_create");
    const QByteArray package = window.Read(window.Path("my.level.tedf"));
    QCOMPARE(package.at(0), char(0x50));
    QCOMPARE(package.at(1), char(0));  // password chosen
    QVERIFY(package.at(18) != 0);      // cryptography not chosen
    QCOMPARE(window.Read(window.dataFolder + "my.level.tpk"),
             QByteArray::fromStdString(window.Path("missing") + "\r\n"));
  }

  // The window and the command line read the same default password setting; both must store
  // the same digest for it, characters outside the BMP included.
  void defaultPasswordDigestMatchesTheCommandLine() {
    QTemporaryDir temp;
    const std::string settingPath =
        (temp.path() + QStringLiteral("/default-password")).toStdString();
    {
      QFile setting(QString::fromStdString(settingPath));
      QVERIFY(setting.open(QIODevice::WriteOnly));
      QString emoji;
      for (int i = 0; i < 40; ++i) {
        emoji += QString::fromUtf8("\xF0\x9F\x98\x80");
      }
      setting.write(emoji.toUtf8() + "\n");
    }
    // What the command line reads: the setting cut after 32 characters.
    const std::string setting = tessor::ReadDefaultPasswordFile(settingPath);
    QCOMPARE(QString::fromStdString(setting).toUcs4().size(), 32);

    tessor::ui::test::ScriptedFileDialogs dialogs;
    tessor::ui::test::RecordingErrorBox errorBox{QStringLiteral("tessor-pak-editor")};
    const std::string package = (temp.path() + QStringLiteral("/out.tedf")).toStdString();
    tessor::ui::TForm1 form{
        {&dialogs, &errorBox,
         tessor::ProgramPolicy((temp.path() + QStringLiteral("/data/")).toStdString()),
         tessor::RandomGenerator::FixedSeed(7), setting}};
    form.findChild<QCheckBox*>(QStringLiteral("use_passw"))->setChecked(true);
    form.Files().AddPaths({package + ".missing"});
    dialogs.m_packages = {package};
    form.pak_createClick();

    QFile built(QString::fromStdString(package));
    QVERIFY(built.open(QIODevice::ReadOnly));
    const QByteArray header = built.read(18);
    QCOMPARE(header.mid(2, 16),
             QByteArray::fromStdString(std::string(tessor::DigestBytes(tessor::Md5Of(setting)))));
  }

  void clearAllDuringBuildEndsIt() {
    WindowFixture window;
    window.form.Files().AddPaths({window.Path("m0"), window.Path("m1"), window.Path("m2")});
    window.dialogs.m_packages = {window.Path("out.tedf")};
    AtFirstPause(window, [&window] { window.Click("pak_delprj"); });
    window.Click("pak_create");
    QCOMPARE(
        window.ReportLines(),
        (QStringList{QString::fromStdString(window.Path("m0")),
                     QStringLiteral("ERR: EStringListError \u043e\u0448\u0438\u0431\u043a\u0430"
                                    " \u0441 \u0441\u043e\u043e\u0431\u0449\u0435\u043d\u0438"
                                    "\u0435\u043c : List index out of bounds (1)")}));
    QCOMPARE(window.form.Files().Count(), 0);
    QVERIFY(window.errorBox.m_texts.isEmpty());
  }

  // The second build runs whole inside the first, which then appends its remaining lines to
  // the report as the second left it.
  void secondBuildInsideTheFirst() {
    WindowFixture window;
    const Paths items = {window.Path("m0"), window.Path("m1"), window.Path("m2")};
    window.form.Files().AddPaths(items);
    window.dialogs.m_packages = {window.Path("first.tedf"), window.Path("second.tedf")};
    AtFirstPause(window, [&window] { window.Click("pak_create"); });
    window.Click("pak_create");
    const QString m0 = QString::fromStdString(items[0]);
    const QString m1 = QString::fromStdString(items[1]);
    const QString m2 = QString::fromStdString(items[2]);
    const QString summary = QStringLiteral("#> errors: 3 | warnings: 0");
    QCOMPARE(window.ReportLines(), (QStringList{m0, m1, m2, summary, m1, m2, summary}));
    QCOMPARE(window.dialogs.m_asked, (Paths{"package", "package"}));
    QVERIFY(QFile::exists(QString::fromStdString(window.Path("first.tedf"))));
    QVERIFY(QFile::exists(QString::fromStdString(window.Path("second.tedf"))));
  }

  // A failing command during a build shows its error box, and the build carries on.
  void commandErrorDuringBuildShowsTheBoxAndBuildGoesOn() {
    WindowFixture window;
    window.form.Files().AddPaths({window.Path("m0"), window.Path("m1")});
    window.dialogs.m_packages = {window.Path("out.tedf")};
    window.dialogs.m_projectsToOpen = {window.Path("absent.tpk")};
    QStringList reportWhileShown;
    window.errorBox.m_whileShown = [&] { reportWhileShown = window.ReportLines(); };
    AtFirstPause(window, [&window] { window.Click("pak_project"); });
    window.Click("pak_create");
    QCOMPARE(window.errorBox.m_texts.size(), 1);
    QVERIFY(window.errorBox.m_texts[0].startsWith(QStringLiteral("Cannot open file")));
    QCOMPARE(reportWhileShown, QStringList{QString::fromStdString(window.Path("m0"))});
    QCOMPARE(window.ReportLines().last(), QStringLiteral("#> errors: 2 | warnings: 0"));
  }

  // While one item takes long, the gauge still repaints.
  void busyBuildRepaints() {
    WindowFixture window;
    auto* gauge = window.Find<TGauge>("pak_bar");
    QCoreApplication::processEvents();
    PaintLog paints(gauge);
    tessor::ui::WindowBuildHost host(
        {nullptr, nullptr, nullptr, nullptr, gauge}, window.dialogs, window.form.Files(),
        window.errorBox, [] { return false; }, window.dataFolder);
    host.SetProgressMaximum(4);
    host.SetProgress(2);
    QCOMPARE(paints.m_percents, QList<int>{});
    host.RepaintWhileBusy();
    QCOMPARE(paints.m_percents, QList<int>{50});
  }

  // One large item takes seconds: the window goes on painting at least every 150 ms, and a
  // click that arrives meanwhile ("clear all") runs only once the item is written, at the step
  // between items, where it ends the build at the next item.
  void aLongItemKeepsTheWindowPaintedAndHoldsInputForTheStep() {
    WindowFixture window;
    QByteArray noise(64 << 20, '\0');
    quint32 state = 1;
    for (char& byte : noise) {
      state = state * 1664525u + 1013904223u;
      byte = char(state >> 24);
    }
    window.Write("big", noise);
    window.form.Files().AddPaths({window.Path("big"), window.Path("missing")});
    window.dialogs.m_packages = {window.Path("out.tedf")};

    QElapsedTimer clock;
    QList<qint64> paintTimes;
    struct PaintClock : QObject {
      QElapsedTimer* clock;
      QList<qint64>* times;
      bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
          *times << clock->elapsed();
        }
        return false;
      }
    } paintClock;
    paintClock.clock = &clock;
    paintClock.times = &paintTimes;
    auto* gauge = window.Find<TGauge>("pak_bar");
    gauge->installEventFilter(&paintClock);
    QTimer repaintRequests;
    QObject::connect(&repaintRequests, &QTimer::timeout, gauge, [gauge] { gauge->update(); });
    repaintRequests.start(20);

    qint64 bytesWrittenWhenCleared = -1;
    QObject::connect(window.form.findChild<QListView*>(QStringLiteral("CheckListBox1"))->model(),
                     &QAbstractItemModel::modelReset, &window.form, [&] {
                       for (const QString& name : FilesIn(window.temp.path())) {
                         if (name.startsWith(QStringLiteral(".out.tedf.tmp-"))) {
                           bytesWrittenWhenCleared =
                               QFileInfo(window.temp.path() + QStringLiteral("/") + name).size();
                         }
                       }
                     });
    QTimer::singleShot(300, &window.form, [&window] {
      auto* label = window.Find("pak_delprj");
      const QPointF inside(5, 5);
      QCoreApplication::postEvent(
          label, new QMouseEvent(QEvent::MouseButtonPress, inside, label->mapToGlobal(inside),
                                 Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
      QCoreApplication::postEvent(
          label, new QMouseEvent(QEvent::MouseButtonRelease, inside, label->mapToGlobal(inside),
                                 Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
    });

    clock.start();
    window.Click("pak_create");
    const qint64 buildTime = clock.elapsed();
    repaintRequests.stop();

    QVERIFY2(buildTime > 600, "the item was too quick to show anything");
    qint64 longestGap = 0;
    for (int i = 1; i < paintTimes.size(); ++i) {
      longestGap = std::max(longestGap, paintTimes[i] - paintTimes[i - 1]);
    }
    QVERIFY2(longestGap <= 150, qPrintable(QStringLiteral("paints %1 ms apart").arg(longestGap)));
    // From the start of the build to the end of the item (writing the record out and the steps
    // after it take a moment more).
    QVERIFY(!paintTimes.isEmpty());
    QVERIFY2(paintTimes.first() <= 150 && paintTimes.last() >= buildTime - 500,
             qPrintable(QStringLiteral("paints from %1 to %2 ms of %3")
                            .arg(paintTimes.first())
                            .arg(paintTimes.last())
                            .arg(buildTime)));
    // The click ran after the whole record was out (but for what the writer still buffers):
    // the clear came at the step.
    QVERIFY2(
        bytesWrittenWhenCleared >= noise.size() - (128 << 10),
        qPrintable(QStringLiteral("cleared with %1 bytes written").arg(bytesWrittenWhenCleared)));
    QCOMPARE(window.ReportLines().size(), 1);
    QVERIFY(window.ReportLines().first().contains(QStringLiteral("List index out of bounds (1)")));
  }

  // A build from the window keeps a record cache, so the next build of that package copies the
  // records of unchanged files; the package is the same either way.
  void buildsKeepARecordCacheSilently() {
    WindowFixture window;
    window.Write("a", QByteArray(5000, 'a'));
    window.form.Files().AddPaths({window.Path("a"), window.Path("a")});
    window.dialogs.m_packages = {window.Path("out.tedf"), window.Path("out.tedf")};
    window.Click("pak_create");
    const QByteArray first = window.Read(window.Path("out.tedf"));
    QCOMPARE(QDir(QString::fromStdString(*window.policy.recordCacheFolder))
                 .entryList(QDir::Files)
                 .size(),
             1);
    window.Click("pak_create");
    QCOMPARE(window.ReportLines(), QStringList{QStringLiteral("#> errors: 0 | warnings: 0")});
    // Same seed, same list: the rebuild, made from the cache, is the same package.
    QCOMPARE(window.Read(window.Path("out.tedf")), first);
    QVERIFY(window.errorBox.m_texts.isEmpty());
  }

  // " create pak" choosing a listed file (the file itself, or a symlink to it) refuses it
  // before writing anything: one failure line names the clash, and the file and the previous
  // package stay as they were.
  void aListedFileIsNeverThePackage() {
    WindowFixture window;
    window.Write("a", QByteArray("alpha"));
    window.Write("b", QByteArray("bravo"));
    QVERIFY(QFile::link(QString::fromStdString(window.Path("b")),
                        QString::fromStdString(window.Path("b-link"))));
    window.form.Files().AddPaths({window.Path("a"), window.Path("b")});
    const QStringList filesBefore = FilesIn(window.temp.path());
    for (const char* chosen : {"b", "b-link"}) {
      window.dialogs.m_packages = {window.Path(chosen)};
      window.Click("pak_create");
      QCOMPARE(window.ReportLines(),
               QStringList{QStringLiteral("ERR: EFCreateError \u043e\u0448\u0438\u0431\u043a\u0430"
                                          " \u0441 \u0441\u043e\u043e\u0431\u0449\u0435\u043d"
                                          "\u0438\u0435\u043c : Cannot create file \"") +
                           QString::fromStdString(window.Path(chosen)) +
                           QStringLiteral("\". Entry 2 of the list, \"") +
                           QString::fromStdString(window.Path("b")) +
                           QStringLiteral("\", is the package being built")});
      QCOMPARE(window.Read(window.Path("a")), QByteArray("alpha"));
      QCOMPARE(window.Read(window.Path("b")), QByteArray("bravo"));
      QCOMPARE(FilesIn(window.temp.path()), filesBefore);
      QVERIFY(window.errorBox.m_texts.isEmpty());
    }
  }

  // Closing mid-build stops it at its next step: the previous package stays as it was and no
  // temporary file is left behind.
  void closingDuringBuildInterruptsIt() {
    auto window = std::make_unique<WindowFixture>();
    window->Write("out.tedf", "previous package");
    window->Write("a", QByteArray(1000, 'a'));
    window->Write("b", QByteArray(1000, 'b'));
    window->form.Files().AddPaths({window->Path("a"), window->Path("b")});
    window->dialogs.m_packages = {window->Path("out.tedf")};
    const QStringList filesBefore = FilesIn(window->temp.path());
    AtFirstPause(*window, [&window] { window->form.close(); });
    window->Click("pak_create");
    QVERIFY(window->form.Closing());
    QVERIFY(!window->form.isVisible());
    QCOMPARE(window->Read(window->Path("out.tedf")), QByteArray("previous package"));
    QCOMPARE(FilesIn(window->temp.path()), filesBefore);
    QVERIFY(!window->ReportLines().contains(QStringLiteral("#> errors: 0 | warnings: 0")));
    window.reset();  // the window goes after its build has returned
  }
};

QTEST_MAIN(WindowBuildTest)
#include "WindowBuildTest.moc"
