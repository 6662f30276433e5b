#pragma once

#include <QAbstractListModel>
#include <functional>
#include <memory>

#include "project/EntryMoves.h"
#include "project/FileList.h"
#include "project/FileListObserver.h"
#include "ui/list/EntryPlaceNotes.h"

namespace tessor::ui {

// Shows a FileList to a view: one row per entry, its path as the display text and its mark as
// the check state. The list stays the one place the entries live; the model only relays its
// notifications, so a view follows changes made by any command, a build's included. A row's tool
// tip names its place in the list and its entry in the package.
class FileListModel : public QAbstractListModel, private FileListObserver {
  Q_OBJECT

 public:
  // Observes list until destroyed; list must outlive the model.
  explicit FileListModel(FileList& list, QObject* parent = nullptr);
  ~FileListModel() override;

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

  // Rows are dragged within the view under a type of this model's own, which names the rows and
  // the model they came from; a drop of it anywhere else does nothing. Local files arrive as a
  // URI list, which the view itself takes (FileListView).
  static QString RowsMimeType();
  QStringList mimeTypes() const override;
  QMimeData* mimeData(const QModelIndexList& indexes) const override;
  Qt::DropActions supportedDragActions() const override;
  Qt::DropActions supportedDropActions() const override;
  bool canDropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                       const QModelIndex& parent) const override;
  // Dragged rows of this model, dropped before row (-1 or rowCount() for the end), go through
  // the row mover as one move; anything else is refused.
  bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                    const QModelIndex& parent) override;
  // What the view's own drop of dragged rows asks for, row by row; through the row mover too.
  bool moveRows(const QModelIndex& sourceParent, int sourceRow, int count,
                const QModelIndex& destinationParent, int destinationChild) override;

  // What a drag's move does; by default it moves the list's entries. The window records each
  // move for undo through it.
  void SetRowMover(std::function<void(const EntryMove& move)> mover) {
    m_moveRows = std::move(mover);
  }

  // Flips the row's mark; a row outside the list is ignored.
  void ToggleChecked(int row);

  FileList& List() noexcept { return m_list; }
  // Where the tool tips look for the list's relative entries (EntryPlaceNotes::SetEntryFolder).
  void SetEntryFolder(std::function<std::string()> folder) {
    m_placeNotes->SetEntryFolder(std::move(folder));
  }

 private:
  void OnEntriesAboutToBeInserted(std::int32_t first, std::int32_t last) override;
  void OnEntriesInserted(std::int32_t first, std::int32_t last) override;
  void OnEntriesAboutToBeRemoved(std::int32_t first, std::int32_t last) override;
  void OnEntriesRemoved(std::int32_t first, std::int32_t last) override;
  void OnEntriesAboutToBeMoved(std::int32_t first, std::int32_t last,
                               std::int32_t destination) override;
  void OnEntriesMoved(std::int32_t first, std::int32_t last, std::int32_t destination) override;
  void OnEntriesAboutToBeReordered() override;
  void OnEntriesReordered(const std::vector<std::int32_t>& from,
                          const std::vector<std::int32_t>& to) override;
  void OnListAboutToBeReset() override;
  void OnListReset() override;
  void OnMarkChanged(std::int32_t index) override;

  bool MoveRows(const std::vector<std::int32_t>& rows, int destination);

  FileList& m_list;
  std::function<void(const EntryMove& move)> m_moveRows;
  // Tells this model's drags from those of another model or another program.
  QByteArray m_dragOrigin;
  // Counts what it needs when a tool tip asks, which a const data() may do.
  std::unique_ptr<EntryPlaceNotes> m_placeNotes;
};

}  // namespace tessor::ui
