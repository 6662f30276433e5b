// Esc stops a build without closing the window: the innermost build first, its item in progress
// at the next piece, its previous package kept, and the report saying so. The gauge's tool tip
// follows the bytes of the build meanwhile.
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QTest>
#include <QTimer>
#include <chrono>

#include "core/packaging/BuildReport.h"
#include "project/FileList.h"
#include "project/ProjectSession.h"
#include "tests/ui/HeldItemClock.h"
#include "tests/ui/WindowFixture.h"
#include "ui/accessibility/AccessibleInterfaces.h"
#include "ui/packaging/WindowBuildHost.h"
#include "ui/widgets/ProgressGauge.h"

using tessor::ui::ProgressGauge;
using tessor::ui::test::HeldClock;
using tessor::ui::test::ResourcesWith;
using tessor::ui::test::WindowFixture;
using namespace std::chrono_literals;

namespace {

const QString kStopped = QString::fromLatin1(tessor::BuildReport::kStoppedLine);

QStringList FilesIn(const QString& folder) {
  return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

// Esc as the user presses it: into the window that has the keyboard.
void PressEscape(WindowFixture& window) {
  window.form.activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(&window.form));
  QTest::keyClick(window.Find("CheckListBox1"), Qt::Key_Escape);
}

QString Summary(int errors) {
  return QStringLiteral("#> errors: %1 | warnings: 0").arg(errors);
}

}  // namespace

class WindowStopTest : public QObject {
  Q_OBJECT

 private slots:
  // Esc while one large file is read stops it at its next piece: the previous package stays byte
  // for byte, no temporary file is left, nothing is autosaved, the report ends with the summary
  // and the stopped line, and the window stays open.
  void escapeStopsABuildDuringALargeFile() {
    HeldClock clock;
    WindowFixture window(ResourcesWith(clock));
    const QByteArray previous("previous package \x00\xff", 19);
    window.Write("out.tedf", previous);
    window.Write("big", QByteArray(4 << 20, 'x'));  // four pieces
    window.form.Files().AddPaths({window.Path("big")});
    window.Find<QCheckBox>("use_autosave")->setChecked(true);
    window.dialogs.m_packages = {window.Path("out.tedf")};
    const QStringList filesBefore = FilesIn(window.temp.path());
    window.Click("pak_create");
    clock.WaitUntilHeld();
    auto* gauge = window.Find<ProgressGauge>("pak_bar");
    QCOMPARE(gauge->toolTip(),
             QStringLiteral("file 1 of 1 \u00b7 0.0 of 4.2 MB \u00b7 0.0 of 4.2 MB"
                            " in all"));

    PressEscape(window);
    clock.Open();
    window.FinishBuilds();

    QVERIFY(clock.HeldCalls() < 3);
    QCOMPARE(window.Read(window.Path("out.tedf")), previous);
    QCOMPARE(FilesIn(window.temp.path()), filesBefore);
    QCOMPARE(FilesIn(QString::fromStdString(window.dataFolder)), QStringList{});
    QCOMPARE(window.ReportLines(), (QStringList{Summary(0), kStopped}));
    QVERIFY(window.form.isVisible());
    QVERIFY(!window.form.Closing());
    QCOMPARE(gauge->toolTip(), QString());
    QVERIFY(window.errorBox.m_texts.isEmpty());
  }

  // With a build inside another, Esc stops the inner one only; the outer goes on to its end and
  // writes its package, appending to the report as the inner left it.
  void escapeStopsTheInnerBuildOnly() {
    HeldClock clock;
    WindowFixture window(ResourcesWith(clock));
    window.Write("second.tedf", "previous inner package");
    window.Write("big", QByteArray(3 << 20, 'b'));
    const std::vector<std::string> items = {window.Path("m0"), window.Path("big"),
                                            window.Path("m2")};
    window.form.Files().AddPaths(items);
    window.dialogs.m_packages = {window.Path("first.tedf"), window.Path("second.tedf")};
    // The inner build starts at the outer's first pause; its large item then holds.
    window.dialogs.m_afterPackageChosen = [&window] {
      QTimer::singleShot(0, [&window] { window.Click("pak_create"); });
    };
    window.Click("pak_create");
    QTRY_VERIFY(clock.HeldCalls() > 0);
    QCOMPARE(window.form.Builds().Count(), 2);

    PressEscape(window);
    clock.Open();
    window.FinishBuilds();

    const QString m0 = QString::fromStdString(items[0]);
    const QString m2 = QString::fromStdString(items[2]);
    QCOMPARE(window.ReportLines(), (QStringList{m0, Summary(1), kStopped, m2, Summary(2)}));
    QCOMPARE(window.Read(window.Path("second.tedf")), QByteArray("previous inner package"));
    QVERIFY(window.Read(window.Path("first.tedf")).size() > (1 << 10));
    QVERIFY(window.errorBox.m_texts.isEmpty());
  }

  // With no build running Esc changes nothing: not the report a finished build left, not the
  // list, not its package.
  // While the find bar shows, Esc closes it and the build goes on; the next Esc stops it.
  void escapeClosesTheFindBarBeforeItStopsABuild() {
    HeldClock clock;
    WindowFixture window(ResourcesWith(clock));
    window.Write("out.tedf", "previous package");
    window.Write("big", QByteArray(4 << 20, 'x'));
    window.form.Files().AddPaths({window.Path("big")});
    window.dialogs.m_packages = {window.Path("out.tedf")};
    window.Click("pak_create");
    clock.WaitUntilHeld();
    // A failed check must not leave the build's item held for ever.
    struct OpenAtEnd {
      HeldClock& clock;
      ~OpenAtEnd() { clock.Open(); }
    } openAtEnd{clock};
    // The find key is a window shortcut, which a window system gives only the active window.
    window.form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window.form));
    QTest::keyClick(&window.form, Qt::Key_F, Qt::ControlModifier);
    QWidget* bar = window.Find("find_bar");
    QVERIFY(bar->isVisible());

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QVERIFY(bar->isHidden());
    QVERIFY(window.form.Builds().Running());
    QCOMPARE(window.ReportLines(), QStringList{});

    PressEscape(window);
    clock.Open();
    window.FinishBuilds();
    QCOMPARE(window.ReportLines(), (QStringList{Summary(0), kStopped}));
    QCOMPARE(window.Read(window.Path("out.tedf")), QByteArray("previous package"));
  }

  void escapeWithoutABuildDoesNothing() {
    WindowFixture window;
    window.Write("a", QByteArray("alpha"));
    window.form.Files().AddPaths({window.Path("a"), window.Path("missing")});
    window.dialogs.m_packages = {window.Path("out.tedf")};
    window.Click("pak_create");
    window.FinishBuilds();
    const QStringList report = window.ReportLines();
    const QByteArray package = window.Read(window.Path("out.tedf"));
    QCOMPARE(report.last(), Summary(1));

    PressEscape(window);
    QCoreApplication::processEvents();

    QCOMPARE(window.ReportLines(), report);
    QCOMPARE(window.form.Files().Count(), 2);
    QCOMPARE(window.Read(window.Path("out.tedf")), package);
    QVERIFY(!window.form.Builds().Running());
  }

  // A modal dialog open during a build takes its own Esc: the dialog closes and the build goes
  // on to its end.
  void escapeInAModalDialogLeavesTheBuild() {
    HeldClock clock;
    WindowFixture window(ResourcesWith(clock));
    window.Write("big", QByteArray(2 << 20, 'd'));
    window.form.Files().AddPaths({window.Path("big")});
    window.dialogs.m_packages = {window.Path("out.tedf")};
    window.Click("pak_create");
    clock.WaitUntilHeld();

    QDialog dialog(&window.form);
    QTimer::singleShot(0, &dialog, [&dialog] {
      dialog.activateWindow();
      QTest::keyClick(&dialog, Qt::Key_Escape);
    });
    QCOMPARE(dialog.exec(), int(QDialog::Rejected));
    QVERIFY(window.form.Builds().Running());

    clock.Open();
    window.FinishBuilds();
    QCOMPARE(window.ReportLines(), QStringList{Summary(0)});
    QVERIFY(window.Read(window.Path("out.tedf")).size() > (1 << 10));
  }

  // The host puts each build's bytes on the gauge, timing each build from its own first news
  // on the window's clock, so a build started inside another keeps its own pace; screen readers
  // read the same text as the gauge's description.
  void theGaugesToolTipTellsBytesAndTimeLeft() {
    tessor::ui::InstallAccessibleInterfaces();
    tessor::ui::test::ScriptedFileDialogs dialogs;
    tessor::ui::test::RecordingErrorBox errorBox;
    tessor::FileList list;
    tessor::BuildReport report;
    tessor::ProjectSession session(list, report, dialogs, tessor::DataFolder("/nowhere/"));
    ProgressGauge gauge;
    tessor::ui::SteadyTime now{};
    tessor::ui::WindowBuildHost host({nullptr, nullptr, nullptr, nullptr, &gauge}, dialogs, list,
                                     session, errorBox, nullptr, tessor::DataFolder("/nowhere/"),
                                     [&now] { return now; });
    const auto bytes = [](std::uint64_t build, std::int32_t item, std::uint64_t done,
                          std::optional<std::uint64_t> total, bool ended = false) {
      return tessor::BuildBytes{build, item, 10, 0, 0, done, total, ended};
    };
    const struct {
      std::chrono::seconds at;
      tessor::BuildBytes told;
      QString shown;
    } steps[] = {
        {0s, bytes(1, 0, 0, std::nullopt),
         QStringLiteral("file 1 of 10 \u00b7 0 B \u00b7 0 B so far")},
        {1s, bytes(1, 1, 1'000'000'000, 10'000'000'000),
         QStringLiteral("file 2 of 10 \u00b7 0 B \u00b7 1.0 of 10.0 GB in all")},
        {10s, bytes(1, 2, 2'500'000'000, 10'000'000'000),
         QStringLiteral("file 3 of 10 \u00b7 0 B \u00b7 2.5 of 10.0 GB in all \u00b7 about 30 s "
                        "left")},
        // A build inside the first: its own pace from its own start.
        {20s, bytes(2, 0, 0, 4'000),
         QStringLiteral("file 1 of 10 \u00b7 0 B \u00b7 0.0 of 4.0 kB in all")},
        {23s, bytes(2, 5, 1'000, 4'000),
         QStringLiteral(
             "file 6 of 10 \u00b7 0 B \u00b7 1.0 of 4.0 kB in all \u00b7 about 9 s left")},
        {24s, bytes(2, 10, 4'000, 4'000, true), QString()},
        // The first again, at its pace since second 0.
        {40s, bytes(1, 3, 5'000'000'000, 10'000'000'000),
         QStringLiteral("file 4 of 10 \u00b7 0 B \u00b7 5.0 of 10.0 GB in all \u00b7 about 40 s "
                        "left")},
    };
    const tessor::ui::SteadyTime start{};
    for (const auto& step : steps) {
      now = start + step.at;
      host.BytesKnown(step.told);
      QCOMPARE(gauge.toolTip(), step.shown);
      QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&gauge);
      QVERIFY(accessible != nullptr);
      QCOMPARE(accessible->text(QAccessible::Description), step.shown);
    }
  }

  // News that comes quicker than the gauge's interval waits for its end, the latest of it shown
  // then; a build's end shows at once.
  void theGaugesToolTipIsPacedButShowsTheLatest() {
    tessor::ui::test::ScriptedFileDialogs dialogs;
    tessor::ui::test::RecordingErrorBox errorBox;
    tessor::FileList list;
    tessor::BuildReport report;
    tessor::ProjectSession session(list, report, dialogs, tessor::DataFolder("/nowhere/"));
    ProgressGauge gauge;
    tessor::ui::SteadyTime now{};
    tessor::ui::WindowBuildHost host({nullptr, nullptr, nullptr, nullptr, &gauge}, dialogs, list,
                                     session, errorBox, nullptr, tessor::DataFolder("/nowhere/"),
                                     [&now] { return now; });
    const auto item = [](std::int32_t index, bool ended = false) {
      return tessor::BuildBytes{7, index, 3, 0, 0, 0, 0, ended};
    };
    host.BytesKnown(item(0));
    QCOMPARE(gauge.toolTip(), QStringLiteral("file 1 of 3 \u00b7 0 B \u00b7 0 of 0 B in all"));
    now += 10ms;
    host.BytesKnown(item(1));
    now += 10ms;
    host.BytesKnown(item(2));
    QCOMPARE(gauge.toolTip(), QStringLiteral("file 1 of 3 \u00b7 0 B \u00b7 0 of 0 B in all"));
    QTRY_COMPARE(gauge.toolTip(), QStringLiteral("file 3 of 3 \u00b7 0 B \u00b7 0 of 0 B in all"));
    now += 10ms;
    host.BytesKnown(item(3, true));
    QCOMPARE(gauge.toolTip(), QString());
  }
};

QTEST_MAIN(WindowStopTest)
#include "WindowStopTest.moc"
