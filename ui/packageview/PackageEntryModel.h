#pragma once

#include <QAbstractTableModel>
#include <vector>

#include "project/PackageEntryRows.h"

namespace tessor::ui {

// The entries of a package view as a table: the rows are plain PackageEntryRow values, this
// only shows them. Qt::UserRole gives each cell's sort key (numbers as numbers).
class PackageEntryModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  enum Column { kNumber, kSize, kPackedSize, kRatio, kDigest, kListedPath, kState, kColumnCount };

  using QAbstractTableModel::QAbstractTableModel;

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;

  const std::vector<PackageEntryRow>& Rows() const noexcept { return m_rows; }
  // Adds rows read since the last batch, after the rows there are.
  void AppendRows(std::vector<PackageEntryRow> rows);
  // Takes rows that a job changed (digests, names, states): the same rows in the same order
  // change in place; any other list replaces the table.
  void UpdateRows(std::vector<PackageEntryRow> rows);
  void Clear();

 private:
  std::vector<PackageEntryRow> m_rows;
};

}  // namespace tessor::ui
