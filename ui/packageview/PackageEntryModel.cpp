/*
 * Serves package entry rows to Qt's views and announces every change to them. Rows arrive in
 * batches through AppendRows while a package is read, and later as a whole changed copy through
 * UpdateRows. The data method answers each cell twice over, as text to show and as a key to sort
 * by.
 */
#include "ui/packageview/PackageEntryModel.h"

#include "ui/base/PathText.h"

namespace tessor::ui {

int PackageEntryModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int PackageEntryModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : kColumnCount;
}

QVariant PackageEntryModel::data(const QModelIndex& index, int role) const {
  if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) {
    return {};
  }
  const PackageEntryRow& row = m_rows[static_cast<std::size_t>(index.row())];
  if (role == Qt::TextAlignmentRole) {
    // Relies on the order of Column: those up to kRatio hold numbers and align right.
    const bool number = index.column() <= kRatio;
    return QVariant::fromValue(Qt::AlignVCenter | (number ? Qt::AlignRight : Qt::AlignLeft));
  }
  // Numbers are given as numbers because as text "10" would sort before "9". Columns with no case
  // here go on to the second switch and sort by their shown text.
  if (role == Qt::UserRole) {
    switch (index.column()) {
      case kNumber:
        return QVariant::fromValue(static_cast<qulonglong>(row.number));
      case kSize:
        return row.size;
      case kPackedSize:
        return row.packedSize;
      case kRatio:
        return PackedRatio(row);
      default:
        break;
    }
  }
  if (role != Qt::DisplayRole && role != Qt::UserRole && role != Qt::ToolTipRole) {
    return {};
  }
  switch (index.column()) {
    case kNumber:
      // Counted from 1, as the main window's rows and their tool tips' entries are.
      return QString::number(row.number + 1);
    case kSize:
      return QString::number(row.size);
    case kPackedSize:
      return QString::number(row.packedSize);
    case kRatio:
      return QString::fromStdString(RatioText(row));
    case kDigest:
      return PathToQString(DigestText(row));
    case kListedPath:
      return PathToQString(row.listedPath);
    case kState:
      return QString::fromStdString(SourceStateText(row.state));
    default:
      return {};
  }
}

QVariant PackageEntryModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) {
    return QAbstractTableModel::headerData(section, orientation, role);
  }
  switch (section) {
    case kNumber:
      return QStringLiteral("Entry");
    case kSize:
      return QStringLiteral("Size");
    case kPackedSize:
      return QStringLiteral("Packed");
    case kRatio:
      return QStringLiteral("Ratio");
    case kDigest:
      return QStringLiteral("SHA-256");
    case kListedPath:
      return QStringLiteral("Listed path");
    case kState:
      return QStringLiteral("On disk");
    default:
      return {};
  }
}

void PackageEntryModel::AppendRows(std::vector<PackageEntryRow> rows) {
  // An empty batch would announce a range whose last row lies before its first.
  if (rows.empty()) {
    return;
  }
  const int first = static_cast<int>(m_rows.size());
  // The range is inclusive: 500 rows added to 500 are announced as 500 to 999.
  beginInsertRows({}, first, first + static_cast<int>(rows.size()) - 1);
  m_rows.insert(m_rows.end(), std::make_move_iterator(rows.begin()),
                std::make_move_iterator(rows.end()));
  endInsertRows();
}

void PackageEntryModel::UpdateRows(std::vector<PackageEntryRow> rows) {
  // Rows are the same when their count and their numbers in order agree; equal sizes also keep the
  // index into m_rows valid.
  bool sameRows = rows.size() == m_rows.size();
  for (std::size_t i = 0; sameRows && i < rows.size(); ++i) {
    sameRows = rows[i].number == m_rows[i].number;
  }
  // A reset makes views drop their selection, so it is kept for lists that really differ.
  if (!sameRows) {
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
    return;
  }
  m_rows = std::move(rows);
  if (!m_rows.empty()) {
    emit dataChanged(index(0, 0), index(static_cast<int>(m_rows.size()) - 1, kColumnCount - 1));
  }
}

void PackageEntryModel::Clear() {
  beginResetModel();
  m_rows.clear();
  endResetModel();
}

}  // namespace tessor::ui
