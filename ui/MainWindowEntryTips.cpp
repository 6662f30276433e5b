// The file list rows' tool tips, which name each row's entry in the package: relative entries
// are looked for where a build finds them, and a tip that opened while its entry was still being
// counted is asked again until the number replaces "counting...", so the user need not move the
// pointer away and back.
#include <QAbstractItemView>
#include <QCoreApplication>
#include <QHelpEvent>
#include <QTimer>
#include <QToolTip>

#include "project/EntryPlaceText.h"
#include "project/ProjectSession.h"
#include "ui/MainWindow.h"
#include "ui/list/FileListModel.h"
#include "ui/list/FileListView.h"

namespace tessor::ui {
namespace {

// A tenth of a second: the count passes tens of thousands of rows in that time.
constexpr int kAskAgainMilliseconds = 100;

// Watches the view's tool tips; while the one shown still counts, asks for it again at the
// place it was asked for.
class CountingTipRefresh : public QObject {
 public:
  explicit CountingTipRefresh(QAbstractItemView& view) : QObject(&view), m_view(view) {
    m_timer.setInterval(kAskAgainMilliseconds);
    connect(&m_timer, &QTimer::timeout, this, [this] { AskAgain(); });
    view.viewport()->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::ToolTip) {
      const auto* help = static_cast<QHelpEvent*>(event);
      m_pos = help->pos();
      m_globalPos = help->globalPos();
      m_timer.start();
    }
    return false;
  }

 private:
  void AskAgain() {
    const QString counting =
        QString::fromUtf8(kStillCounting.data(), static_cast<qsizetype>(kStillCounting.size()));
    if (!QToolTip::isVisible() || !QToolTip::text().contains(counting)) {
      m_timer.stop();
      return;
    }
    QHelpEvent again(QEvent::ToolTip, m_pos, m_globalPos);
    QCoreApplication::sendEvent(m_view.viewport(), &again);
  }

  QAbstractItemView& m_view;
  QTimer m_timer;
  QPoint m_pos;
  QPoint m_globalPos;
};

}  // namespace

void MainWindow::WireEntryTips() {
  // Like Tick missing, the tool tips look for relative entries where a build does.
  m_fileListModel->SetEntryFolder([this] { return m_session->EntryFolder(); });
  new CountingTipRefresh(*m_fileListView);
}

}  // namespace tessor::ui
