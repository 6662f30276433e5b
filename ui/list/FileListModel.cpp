#include "ui/list/FileListModel.h"

#include "ui/base/PathText.h"

namespace tessor::ui {

FileListModel::FileListModel(FileList& list, QObject* parent)
    : QAbstractListModel(parent),
      m_list(list),
      m_placeNotes(std::make_unique<EntryPlaceNotes>(list)) {
  m_list.SetObserver(this);
}

FileListModel::~FileListModel() {
  m_list.SetObserver(nullptr);
}

int FileListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : m_list.Count();
}

QVariant FileListModel::data(const QModelIndex& index, int role) const {
  if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) {
    return {};
  }
  switch (role) {
    case Qt::DisplayRole:
      return PathToQString(m_list.PathAt(index.row()));
    case Qt::CheckStateRole:
      return m_list.IsChecked(index.row()) ? Qt::Checked : Qt::Unchecked;
    case Qt::ToolTipRole:
      return m_placeNotes->NoteFor(index.row());
    default:
      return {};
  }
}

bool FileListModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (role != Qt::CheckStateRole ||
      !checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) {
    return false;
  }
  // The list tells us of the change, which emits dataChanged.
  m_list.SetChecked(index.row(), value.value<Qt::CheckState>() == Qt::Checked);
  return true;
}

Qt::ItemFlags FileListModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) {
    return Qt::NoItemFlags;
  }
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable |
         Qt::ItemNeverHasChildren;
}

void FileListModel::ToggleChecked(int row) {
  m_list.ToggleChecked(row);
}

void FileListModel::OnEntriesAboutToBeInserted(std::int32_t first, std::int32_t last) {
  beginInsertRows(QModelIndex(), first, last);
}

void FileListModel::OnEntriesInserted(std::int32_t, std::int32_t) {
  endInsertRows();
}

void FileListModel::OnEntriesAboutToBeRemoved(std::int32_t first, std::int32_t last) {
  beginRemoveRows(QModelIndex(), first, last);
}

void FileListModel::OnEntriesRemoved(std::int32_t, std::int32_t) {
  endRemoveRows();
}

void FileListModel::OnListAboutToBeReset() {
  beginResetModel();
}

void FileListModel::OnListReset() {
  endResetModel();
}

void FileListModel::OnMarkChanged(std::int32_t index) {
  const QModelIndex changed = this->index(index);
  emit dataChanged(changed, changed, {Qt::CheckStateRole});
}

}  // namespace tessor::ui
