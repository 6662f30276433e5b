#pragma once

#include <QAbstractListModel>
#include <memory>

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
  void OnListAboutToBeReset() override;
  void OnListReset() override;
  void OnMarkChanged(std::int32_t index) override;

  FileList& m_list;
  // Counts what it needs when a tool tip asks, which a const data() may do.
  std::unique_ptr<EntryPlaceNotes> m_placeNotes;
};

}  // namespace tessor::ui
