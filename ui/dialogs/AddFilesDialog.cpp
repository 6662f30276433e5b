#include "ui/dialogs/AddFilesDialog.h"

#include <QDialogButtonBox>
#include <QEvent>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <algorithm>

#include "project/UndecodableNames.h"
#include "ui/base/PathText.h"

namespace tessor::ui {
namespace {

// The exact bytes of a name listed apart, kept beside the text it is shown as.
constexpr int kNameBytesRole = Qt::UserRole;

}  // namespace

AddFilesDialog::AddFilesDialog(QWidget* parent) : QFileDialog(parent) {
  // The additions below live among Qt's own widgets, which a platform's dialog would not have.
  setOption(QFileDialog::DontUseNativeDialog, true);
  setFileMode(QFileDialog::ExistingFiles);
  setAcceptMode(QFileDialog::AcceptOpen);

  m_undecodableLabel = new QLabel(
      QStringLiteral("Files whose names are not valid UTF-8 (odd bytes shown as \\xNN):"), this);
  m_undecodable = new QListWidget(this);
  m_undecodable->setObjectName(QStringLiteral("undecodableNames"));
  m_undecodable->setSelectionMode(QAbstractItemView::ExtendedSelection);
  m_undecodableLabel->setBuddy(m_undecodable);
  if (auto* grid = qobject_cast<QGridLayout*>(layout())) {
    const int row = grid->rowCount();
    grid->addWidget(m_undecodableLabel, row, 0, 1, grid->columnCount());
    grid->addWidget(m_undecodable, row + 1, 0, 1, grid->columnCount());
  }
  m_undecodableLabel->hide();
  m_undecodable->hide();

  // Qt tells of folders the user enters, not of one set from outside; its model tells of both.
  connect(this, &QFileDialog::directoryEntered, this, &AddFilesDialog::ListUndecodableNames);
  if (auto* model = findChild<QFileSystemModel*>()) {
    connect(model, &QFileSystemModel::rootPathChanged, this, &AddFilesDialog::ListUndecodableNames);
  }
  connect(m_undecodable, &QListWidget::itemSelectionChanged, this, [this] {
    if (QPushButton* button = OpenButton()) {
      button->setEnabled(AcceptAllowed());
    }
  });
  if (auto* edit = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) {
    // Qt weighs the typed text first; this comes after and may enable the button again.
    connect(edit, &QLineEdit::textChanged, this, [this] {
      if (QPushButton* button = OpenButton(); button != nullptr && AcceptAllowed()) {
        button->setEnabled(true);
      }
    });
  }
  if (QPushButton* button = OpenButton()) {
    button->installEventFilter(this);
  }
}

QPushButton* AddFilesDialog::OpenButton() const {
  auto* buttons = findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
  return buttons != nullptr ? buttons->button(QDialogButtonBox::Open) : nullptr;
}

bool AddFilesDialog::AcceptAllowed() const {
  const auto* edit = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
  const bool typed = edit != nullptr && !edit->text().trimmed().isEmpty();
  return typed || (m_undecodable != nullptr && !m_undecodable->selectedItems().isEmpty());
}

bool AddFilesDialog::eventFilter(QObject* watched, QEvent* event) {
  // Qt disables its button whenever a typed file does not exist, on every change it sees.
  if (event->type() == QEvent::EnabledChange && watched == OpenButton()) {
    auto* button = static_cast<QPushButton*>(watched);
    if (!button->isEnabled() && AcceptAllowed()) {
      button->setEnabled(true);
    }
  }
  return QFileDialog::eventFilter(watched, event);
}

void AddFilesDialog::showEvent(QShowEvent* event) {
  ListUndecodableNames();
  QFileDialog::showEvent(event);
}

void AddFilesDialog::ListUndecodableNames() {
  m_listedFolder = QStringToPath(directory().absolutePath());
  m_undecodable->clear();
  for (const std::string& name : UndecodableFileNamesIn(m_listedFolder)) {
    auto* item = new QListWidgetItem(QString::fromStdString(EscapedUndecodableName(name)));
    item->setData(kNameBytesRole, QByteArray::fromStdString(name));
    m_undecodable->addItem(item);
  }
  const bool any = m_undecodable->count() > 0;
  m_undecodableLabel->setVisible(any);
  m_undecodable->setVisible(any);
}

QStringList AddFilesDialog::Names() const {
  const auto* edit = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
  const QString text = edit != nullptr ? edit->text() : QString();
  // Qt writes what is chosen in its views into the box, so an empty box chooses nothing.
  if (text.trimmed().isEmpty()) {
    return {};
  }
  // Qt's own form for several names: each in double quotes.
  QStringList names;
  if (text.contains(QLatin1Char('"'))) {
    const QStringList parts = text.split(QLatin1Char('"'));
    for (qsizetype i = 1; i < parts.size(); i += 2) {
      names << parts[i];
    }
  } else {
    names << text;
  }
  // Qt knows the folder of each name it found in its views, which need not be the folder
  // shown; a name it did not find is a file to be, in the folder shown.
  QStringList found = selectedFiles();
  const QString folder = directory().absolutePath();
  QStringList files;
  for (const QString& name : names) {
    if (name.startsWith(QLatin1Char('/'))) {
      files << name;
      continue;
    }
    const auto match = std::find_if(found.begin(), found.end(), [&name](const QString& path) {
      return QFileInfo(path).fileName() == name;
    });
    if (match != found.end()) {
      files << *match;
      found.erase(match);
    } else {
      files << folder + (folder.endsWith(QLatin1Char('/')) ? QString() : QStringLiteral("/")) +
                   name;
    }
  }
  return files;
}

void AddFilesDialog::accept() {
  const QStringList files = Names();
  bool missing = false;
  for (const QString& file : files) {
    const QFileInfo info(file);
    if (info.isDir()) {
      // Qt opens a typed folder.
      QFileDialog::accept();
      return;
    }
    missing = missing || !info.exists();
  }
  if (missing || (files.isEmpty() && AcceptAllowed())) {
    // Qt would refuse a missing name, and has nothing to do with names listed apart.
    QDialog::accept();
    return;
  }
  QFileDialog::accept();
}

std::vector<std::string> AddFilesDialog::ChosenPaths() const {
  std::vector<std::string> paths;
  for (const QString& file : Names()) {
    paths.push_back(QStringToPath(file));
  }
  const std::string prefix = m_listedFolder.empty() || m_listedFolder.back() == '/'
                                 ? m_listedFolder
                                 : m_listedFolder + "/";
  for (int row = 0; row < m_undecodable->count(); ++row) {
    const QListWidgetItem* item = m_undecodable->item(row);
    if (item->isSelected()) {
      paths.push_back(prefix + item->data(kNameBytesRole).toByteArray().toStdString());
    }
  }
  return paths;
}

}  // namespace tessor::ui
