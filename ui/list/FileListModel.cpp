/*
 * Serves the list's rows to a view and turns the list's callbacks into the signals and begin and
 * end calls Qt needs around a change. Changes go the other way: setData, ToggleChecked and
 * MoveRows act on the list, or on the row mover if one is set, and leave announcing the result to
 * the callbacks. A drag travels as text that mimeData writes and DraggedRows reads back, both
 * while it hovers and when it drops. dropMimeData and moveRows both end in MoveRows, which makes
 * one EntryMove of all the rows.
 */
#include "ui/list/FileListModel.h"

#include <QCoreApplication>
#include <QMimeData>
#include <QStringList>
#include <algorithm>
#include <atomic>
#include <optional>
#include <vector>

#include "project/EntryPlaceText.h"
#include "project/ShownPath.h"
#include "ui/base/PathText.h"

namespace tessor::ui {
namespace {

const char kUriListMimeType[] = "text/uri-list";

// The rows a drag of this model carries: its origin, then the rows, separated by spaces. Bytes
// that are not rows of this list now, in increasing order, give nothing.
std::optional<std::vector<std::int32_t>> DraggedRows(const QByteArray& payload,
                                                     const QByteArray& origin, int rowCount) {
  // For example, "4321.1 3 7" gives the origin "4321.1" and the rows 3 and 7. An origin alone
  // carries no row and is refused.
  const QList<QByteArray> words = payload.split(' ');
  if (words.size() < 2 || words.first() != origin) {
    return std::nullopt;
  }
  std::vector<std::int32_t> rows;
  for (qsizetype i = 1; i < words.size(); ++i) {
    bool ok = false;
    const int row = words[i].toInt(&ok);
    // Comparing with the last row taken refuses both duplicates ("5 5") and disorder ("7 3"). The
    // range is checked against the present row count, as the list may have shrunk since the drag
    // began.
    if (!ok || row < 0 || row >= rowCount || (!rows.empty() && row <= rows.back())) {
      return std::nullopt;
    }
    rows.push_back(row);
  }
  return rows;
}

// A row's text: the path, or, for one too long to show whole, its start and an ellipsis. Either
// way bounded, so that every paint of the row, every look at its width, stays cheap.
QString ShownPathText(const std::string& path) {
  if (!PathShownCut(path)) {
    return PathToQString(path);
  }
  return PathToQString(std::string(ShownPathPart(path))) + QChar(0x2026);
}

// Said first in a cut row's tool tip, which shows the row's text, not the whole path.
QString CutPathNote(const std::string& path) {
  if (!PathShownCut(path)) {
    return {};
  }
  return QStringLiteral("The row shows the first %1 of this path's %2 bytes.\n")
      .arg(QString::fromStdString(
               WithThousandsSeparators(static_cast<std::int64_t>(ShownPathPart(path).size()))),
           QString::fromStdString(WithThousandsSeparators(static_cast<std::int64_t>(path.size()))));
}

}  // namespace

FileListModel::FileListModel(FileList& list, QObject* parent)
    : QAbstractListModel(parent),
      m_list(list),
      m_placeNotes(std::make_unique<EntryPlaceNotes>(list)) {
  // The counter is shared by the models of this process and the process id tells programs apart,
  // so the first model in process 4321 gets "4321.1". The origin must hold no space, since
  // DraggedRows splits the payload at spaces.
  static std::atomic<unsigned> models{0};
  m_dragOrigin =
      QByteArray::number(QCoreApplication::applicationPid()) + '.' + QByteArray::number(++models);
  m_list.SetObserver(this);
}

FileListModel::~FileListModel() {
  // The list outlives the model and would otherwise go on calling a destroyed observer.
  m_list.SetObserver(nullptr);
}

int FileListModel::rowCount(const QModelIndex& parent) const {
  // Rows have no children, so a valid parent, which is itself a row, counts none.
  return parent.isValid() ? 0 : m_list.Count();
}

QVariant FileListModel::data(const QModelIndex& index, int role) const {
  // This also turns away an index of another model or past the last row, so the list is asked only
  // for rows it has.
  if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) {
    return {};
  }
  switch (role) {
    case Qt::DisplayRole:
      return ShownPathText(m_list.PathRef(index.row()));
    case Qt::CheckStateRole:
      return m_list.IsChecked(index.row()) ? Qt::Checked : Qt::Unchecked;
    case Qt::ToolTipRole:
      return CutPathNote(m_list.PathRef(index.row())) + m_placeNotes->NoteFor(index.row());
    default:
      return {};
  }
}

// Only Qt::Checked sets the mark; any other value, a partial check included, clears it.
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
  // Drops land between rows, never on one.
  if (!index.isValid()) {
    // The invalid index stands for the list itself, which is the parent Qt names for a drop
    // between rows.
    return Qt::ItemIsDropEnabled;
  }
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable |
         Qt::ItemNeverHasChildren | Qt::ItemIsDragEnabled;
}

QString FileListModel::RowsMimeType() {
  return QStringLiteral("application/x-tessor-list-rows");
}

QStringList FileListModel::mimeTypes() const {
  return {RowsMimeType(), QString::fromLatin1(kUriListMimeType)};
}

QMimeData* FileListModel::mimeData(const QModelIndexList& indexes) const {
  std::vector<int> rows;
  for (const QModelIndex& index : indexes) {
    if (checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) {
      rows.push_back(index.row());
    }
  }
  if (rows.empty()) {
    // With no data the view starts no drag.
    return nullptr;
  }
  // A selection comes in no promised order, and DraggedRows takes only strictly increasing rows:
  // 7, 3, 3 is written as 3 7.
  std::sort(rows.begin(), rows.end());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  QByteArray payload = m_dragOrigin;
  for (int row : rows) {
    payload += ' ' + QByteArray::number(row);
  }
  auto* data = new QMimeData;
  data->setData(RowsMimeType(), payload);
  return data;
}

Qt::DropActions FileListModel::supportedDragActions() const {
  return Qt::MoveAction;
}

Qt::DropActions FileListModel::supportedDropActions() const {
  // Copy is here for files dragged in from other programs; this model's own rows still need a
  // move.
  return Qt::MoveAction | Qt::CopyAction;
}

bool FileListModel::canDropMimeData(const QMimeData* data, Qt::DropAction action, int, int,
                                    const QModelIndex& parent) const {
  if (data == nullptr || parent.isValid()) {
    return false;
  }
  if (data->hasFormat(RowsMimeType())) {
    return action == Qt::MoveAction &&
           DraggedRows(data->data(RowsMimeType()), m_dragOrigin, rowCount()).has_value();
  }
  // Accepting files here lets the view show where they would land, though dropMimeData refuses
  // them.
  return data->hasFormat(QString::fromLatin1(kUriListMimeType));
}

bool FileListModel::dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int,
                                 const QModelIndex& parent) {
  if (data == nullptr || parent.isValid() || action != Qt::MoveAction ||
      !data->hasFormat(RowsMimeType())) {
    return false;
  }
  const auto rows = DraggedRows(data->data(RowsMimeType()), m_dragOrigin, rowCount());
  return rows && MoveRows(*rows, row < 0 ? rowCount() : row);
}

bool FileListModel::moveRows(const QModelIndex& sourceParent, int sourceRow, int count,
                             const QModelIndex& destinationParent, int destinationChild) {
  // The last test subtracts because sourceRow + count could overflow. With 10 rows and a count of
  // 3, the last start allowed is 7.
  if (sourceParent.isValid() || destinationParent.isValid() || count <= 0 || sourceRow < 0 ||
      sourceRow > rowCount() - count) {
    return false;
  }
  std::vector<std::int32_t> rows;
  for (int i = 0; i < count; ++i) {
    rows.push_back(sourceRow + i);
  }
  return MoveRows(rows, destinationChild);
}

// The destination is a gap between rows, counted before the move, so 5 rows have the gaps 0 to 5
// and rowCount() is valid.
bool FileListModel::MoveRows(const std::vector<std::int32_t>& rows, int destination) {
  if (destination < 0 || destination > rowCount()) {
    return false;
  }
  const EntryMove move = GatherBefore(rows, destination);
  // The mover replaces the default, so it has to carry out the move on the list itself.
  if (m_moveRows) {
    m_moveRows(move);
  } else {
    m_list.MoveEntries(move.from, move.to);
  }
  return true;
}

void FileListModel::ToggleChecked(int row) {
  m_list.ToggleChecked(row);
}

void FileListModel::OnEntriesAboutToBeInserted(std::int32_t first, std::int32_t last) {
  // Qt needs this call before the rows change and endInsertRows after, with both bounds inclusive;
  // removals, moves and resets are paired the same way.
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

// The destination counts rows as they stand before the move: rows 2 to 3 sent before row 6 end up
// at 4 and 5.
void FileListModel::OnEntriesAboutToBeMoved(std::int32_t first, std::int32_t last,
                                            std::int32_t destination) {
  // The list only tells moves a model accepts (destination outside first .. last + 1).
  beginMoveRows(QModelIndex(), first, last, QModelIndex(), destination);
}

void FileListModel::OnEntriesMoved(std::int32_t, std::int32_t, std::int32_t) {
  endMoveRows();
}

void FileListModel::OnEntriesAboutToBeReordered() {
  emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
}

void FileListModel::OnEntriesReordered(const std::vector<std::int32_t>& from,
                                       const std::vector<std::int32_t>& to) {
  // The current row, the selection and whatever else a view keeps follow their entries, as
  // they would through moves: the view keeps a handful, each found in logarithmic time.
  const EntryMove move{from, to};
  // The list is already in its new order, but these indexes keep their old row numbers until they
  // are changed below.
  const QModelIndexList before = persistentIndexList();
  QModelIndexList after;
  after.reserve(before.size());
  for (const QModelIndex& index : before) {
    // Both lists must pair up by position: an entry that went from row 2 to row 5 has 2 in before
    // and 5 at the same place in after. The loop variable hides the index function, hence this->.
    after << this->index(PositionAfter(move, index.row(), m_list.Count()));
  }
  // This must come before layoutChanged, on which views read their indexes again.
  changePersistentIndexList(before, after);
  emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void FileListModel::OnListAboutToBeReset() {
  // A reset makes views drop their current row and selection, which is why FileListView has
  // RestoreCurrentRow.
  beginResetModel();
}

void FileListModel::OnListReset() {
  endResetModel();
}

void FileListModel::OnMarkChanged(std::int32_t index) {
  const QModelIndex changed = this->index(index);
  // Naming the role tells views that the path text is unchanged.
  emit dataChanged(changed, changed, {Qt::CheckStateRole});
}

}  // namespace tessor::ui
