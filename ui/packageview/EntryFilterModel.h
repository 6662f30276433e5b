#pragma once

#include <QSortFilterProxyModel>
#include <string>

namespace tessor::ui {

class PackageEntryModel;

// The package view's rows as shown: sorted by any column's sort key, and only those whose
// number or listed path holds the text typed in the find box.
class EntryFilterModel : public QSortFilterProxyModel {
  Q_OBJECT

 public:
  EntryFilterModel(PackageEntryModel& entries, QObject* parent = nullptr);

  // Plain text, matched byte for byte as typed; empty shows every row.
  void SetNeedle(const std::string& needle);

 protected:
  bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

 private:
  PackageEntryModel& m_entries;
  std::string m_needle;
};

}  // namespace tessor::ui
