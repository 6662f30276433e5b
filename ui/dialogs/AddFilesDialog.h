#pragma once

#include <QFileDialog>
#include <QPointer>
#include <string>
#include <vector>

class QLabel;
class QListWidget;
class QPushButton;

namespace tessor::ui {

// The " add file" dialog: Qt's open dialog for several files, with two things Qt's own does
// not do. A typed name of a file that does not exist is taken like any other (the build reports
// it missing). And files whose names are not valid UTF-8, which Qt leaves out of every listing,
// are listed apart under their names with the odd bytes escaped, and come back under their
// exact bytes.
class AddFilesDialog : public QFileDialog {
  Q_OBJECT

 public:
  explicit AddFilesDialog(QWidget* parent);

  // What the user chose, in order: the dialog's own files as full paths, then the names chosen
  // from the list apart, each as the folder's path and its exact bytes.
  std::vector<std::string> ChosenPaths() const;

 public slots:
  void accept() override;

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Lists the names of the folder shown that Qt leaves out.
  void ListUndecodableNames();
  // Qt enables its Open button only for files that exist; here a typed name is enough.
  bool AcceptAllowed() const;
  QPushButton* OpenButton() const;
  // The names in the name box as full paths, whether or not the files exist (Qt keeps only
  // those it found in its views).
  QStringList Names() const;

  QPointer<QLabel> m_undecodableLabel;
  QPointer<QListWidget> m_undecodable;
  std::string m_listedFolder;
};

}  // namespace tessor::ui
