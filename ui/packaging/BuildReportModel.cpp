/*
 * Turns a build report's change notifications into Qt row insertions and resets. The row count the
 * view sees is m_shownLines, which may lag behind the report while pacing holds lines back.
 * Without a pacer, appended lines are announced as they arrive; with one, they wait for the
 * single-shot timer or the last EndPacing. An about-to notification opens a model change that its
 * matching completion closes, so the two must judge the change alike.
 */
#include "ui/packaging/BuildReportModel.h"

#include <QStringList>

#include "ui/base/PathText.h"

namespace tessor::ui {

// Lines already in the report count as shown from the start, so only later ones are announced.
BuildReportModel::BuildReportModel(BuildReport& report, QObject* parent)
    : QAbstractListModel(parent), m_report(report), m_shownLines(report.LineCount()) {
  m_showHeld.setSingleShot(true);
  connect(&m_showHeld, &QTimer::timeout, this, &BuildReportModel::ShowHeldLines);
  m_report.SetObserver(this);
}

BuildReportModel::~BuildReportModel() {
  m_report.SetObserver(nullptr);
}

int BuildReportModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(m_shownLines);
}

QVariant BuildReportModel::data(const QModelIndex& index, int role) const {
  if ((role != Qt::DisplayRole && role != Qt::ToolTipRole) ||
      !checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) {
    return {};
  }
  const auto row = static_cast<std::size_t>(index.row());
  const std::string& line = m_report.LineAt(row);
  if (role == Qt::ToolTipRole) {
    // The line's text is fixed ("Stream read error"); the file and what the system said go
    // where a person reads them, each unless the line says it already.
    const std::string& file = m_report.FileOf(row);
    const std::string& cause = m_report.CauseOf(row);
    QStringList told;
    if (!file.empty() && line.find(file) == std::string::npos) {
      told << QStringLiteral("File: ") + PathToQString(file);
    }
    if (!cause.empty() && line.find(cause) == std::string::npos) {
      told << QString::fromStdString(cause);
    }
    if (told.isEmpty()) {
      return {};
    }
    return told.join(QLatin1Char('\n'));
  }
  // Lines name missing files, so they are shown the way paths are.
  return PathToQString(line);
}

Qt::ItemFlags BuildReportModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) {
    return Qt::NoItemFlags;
  }
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

void BuildReportModel::BeginPacing() {
  ++m_pacers;
}

void BuildReportModel::EndPacing() {
  if (--m_pacers == 0) {
    m_showHeld.stop();
    ShowHeldLines();
  }
}

// The held lines are already in the report, but rowCount gives the old count until m_shownLines
// moves between begin and end. With 10 rows shown and 14 lines in the report, rows 10 to 13 are
// announced.
void BuildReportModel::ShowHeldLines() {
  const std::size_t lines = m_report.LineCount();
  if (lines > m_shownLines) {
    beginInsertRows(QModelIndex(), static_cast<int>(m_shownLines), static_cast<int>(lines - 1));
    m_shownLines = lines;
    endInsertRows();
  }
  m_lastShown = std::chrono::steady_clock::now();
}

void BuildReportModel::OnLinesAboutToBeAppended(std::size_t first, std::size_t last) {
  if (m_pacers == 0) {
    beginInsertRows(QModelIndex(), static_cast<int>(first), static_cast<int>(last));
  }
}

void BuildReportModel::OnLinesAppended(std::size_t, std::size_t last) {
  if (m_pacers == 0) {
    m_shownLines = last + 1;
    endInsertRows();
    return;
  }
  ShowHeldLinesInTime();
}

void BuildReportModel::ShowHeldLinesInTime() {
  if (m_showHeld.isActive()) {
    return;  // already due
  }
  // With no earlier showing, the wait counts as a full interval and the lines show at once. If
  // lines were shown 20 ms ago and the interval is 50 ms, the timer runs for the remaining 30 ms.
  const std::chrono::milliseconds waited =
      m_lastShown ? std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now() - *m_lastShown)
                  : m_showInterval;
  if (waited >= m_showInterval) {
    ShowHeldLines();
  } else {
    m_showHeld.start(m_showInterval - waited);
  }
}

void BuildReportModel::OnLineAboutToBeInserted(std::size_t index) {
  // Among the rows shown it shows at once, or the rows after it would name other lines; among
  // those held back it waits with them.
  if (index < m_shownLines) {
    beginInsertRows(QModelIndex(), static_cast<int>(index), static_cast<int>(index));
  }
}

void BuildReportModel::OnLineInserted(std::size_t index) {
  // m_shownLines must not move between the two notifications, so that this test agrees with the
  // one that opened the insertion.
  if (index < m_shownLines) {
    ++m_shownLines;
    endInsertRows();
    return;
  }
  ShowHeldLinesInTime();
}

void BuildReportModel::OnReportAboutToBeCleared() {
  // The reset covers the held lines too, so their pending showing is dropped.
  m_showHeld.stop();
  beginResetModel();
}

void BuildReportModel::OnReportCleared() {
  m_shownLines = m_report.LineCount();
  endResetModel();
}

}  // namespace tessor::ui
