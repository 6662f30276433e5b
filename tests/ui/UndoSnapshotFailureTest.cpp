// Undo keeps a snapshot of the list after each list command, and taking it copies the list: with
// memory short that copy fails. The failure must reach the error box like any other command's,
// with the edit kept and the editor running, not end the program from a destructor.
//
// The failure is made real: this test program replaces operator new, so that the next request of
// one chosen size fails. The size is that of the copy of a list of exactly 1001 paths, which no
// other request in the command makes.
#include <QTest>
#include <atomic>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "tests/ui/WindowFixture.h"

namespace {

std::atomic<std::size_t> g_failingSize{0};

void* Allocate(std::size_t size) {
  std::size_t armed = size;
  if (size != 0 && g_failingSize.compare_exchange_strong(armed, 0)) {
    throw std::bad_alloc();
  }
  if (void* block = std::malloc(size == 0 ? 1 : size)) {
    return block;
  }
  throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size) {
  return Allocate(size);
}
void* operator new[](std::size_t size) {
  return Allocate(size);
}
void operator delete(void* block) noexcept {
  std::free(block);
}
void operator delete[](void* block) noexcept {
  std::free(block);
}
void operator delete(void* block, std::size_t) noexcept {
  std::free(block);
}
void operator delete[](void* block, std::size_t) noexcept {
  std::free(block);
}

using tessor::ui::test::WindowFixture;

class UndoSnapshotFailureTest : public QObject {
  Q_OBJECT

 private slots:
  void aSnapshotThatCannotBeTakenIsAnErrorNotAnAbort() {
    WindowFixture window;
    std::vector<std::string> paths;
    for (int i = 0; i < 1000; ++i) {
      paths.push_back("/src/" + std::to_string(i));
    }
    window.form.Files().AddPaths(paths);
    window.dialogs.m_filesToAdd = {std::vector<std::string>{"/src/new"},
                                   std::vector<std::string>{"/src/newer"}};

    // The copy of the 1001 paths after " add file" is the request that fails.
    g_failingSize = 1001 * sizeof(std::string);
    window.Click("pak_add");
    QCOMPARE(g_failingSize.load(), std::size_t{0});  // the snapshot asked, and was refused
    QCOMPARE(window.errorBox.m_texts.size(), 1);
    QVERIFY2(window.errorBox.m_texts.front().contains(QStringLiteral("Out of memory")),
             qPrintable(window.errorBox.m_texts.front()));
    QCOMPARE(window.form.Files().Count(), 1001);  // the edit stands
    QCOMPARE(window.form.Files().PathAt(1000), std::string("/src/new"));

    // The editor goes on, and undo records the next command as ever.
    window.Click("pak_add");
    QCOMPARE(window.form.Files().Count(), 1002);
    window.form.UndoListEdit();
    QCOMPARE(window.form.Files().Count(), 1001);
    QCOMPARE(window.errorBox.m_texts.size(), 1);
  }
};

QTEST_MAIN(UndoSnapshotFailureTest)
#include "UndoSnapshotFailureTest.moc"
