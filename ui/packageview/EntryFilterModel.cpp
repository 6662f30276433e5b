/*
 * Decides which package entries the table shows, and sorts them by the model's Qt::UserRole values
 * instead of the displayed text.
 */
#include "ui/packageview/EntryFilterModel.h"

#include "ui/packageview/PackageEntryModel.h"

namespace tessor::ui {

EntryFilterModel::EntryFilterModel(PackageEntryModel& entries, QObject* parent)
    : QSortFilterProxyModel(parent), m_entries(entries) {
  setSourceModel(&entries);
  setSortRole(Qt::UserRole);
}

void EntryFilterModel::SetNeedle(const std::string& needle) {
  if (needle == m_needle) {
    return;
  }
  m_needle = needle;
  // Makes the proxy ask filterAcceptsRow again for the rows, which then see the new needle.
  invalidateFilter();
}

bool EntryFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const {
  if (sourceParent.isValid() || sourceRow < 0 ||
      static_cast<std::size_t>(sourceRow) >= m_entries.Rows().size()) {
    return false;
  }
  return RowMatches(m_entries.Rows()[static_cast<std::size_t>(sourceRow)], m_needle);
}

}  // namespace tessor::ui
