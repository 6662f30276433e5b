/*
 * Presents the report's lines as a flat list, reading each from the report on demand and keeping
 * no copy. The model is the report's observer, and each before and after pair of notifications
 * becomes the begin and end calls Qt needs around a change of rows.
 */
#include "ui/BuildReportModel.h"

#include "ui/PathText.h"

namespace tessor::ui {

BuildReportModel::BuildReportModel(BuildReport& report, QObject* parent)
    : QAbstractListModel(parent), m_report(report) {
  m_report.SetObserver(this);
}

BuildReportModel::~BuildReportModel() {
  // The report outlives the model and must not notify a destroyed observer.
  m_report.SetObserver(nullptr);
}

int BuildReportModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(m_report.LineCount());
}

QVariant BuildReportModel::data(const QModelIndex& index, int role) const {
  // checkIndex turns away stale rows and other models' indexes before LineAt is reached.
  if (role != Qt::DisplayRole ||
      !checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) {
    return {};
  }
  // Lines name missing files, so they are shown the way paths are.
  return PathToQString(m_report.LineAt(static_cast<std::size_t>(index.row())));
}

Qt::ItemFlags BuildReportModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) {
    return Qt::NoItemFlags;
  }
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

void BuildReportModel::OnLinesAboutToBeAppended(std::size_t first, std::size_t last) {
  // Both ends are inclusive: three lines added to five give 5 and 7.
  beginInsertRows(QModelIndex(), static_cast<int>(first), static_cast<int>(last));
}

void BuildReportModel::OnLinesAppended(std::size_t, std::size_t) {
  endInsertRows();
}

void BuildReportModel::OnReportAboutToBeCleared() {
  beginResetModel();
}

void BuildReportModel::OnReportCleared() {
  endResetModel();
}

}  // namespace tessor::ui
