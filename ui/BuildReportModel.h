#pragma once

#include <QAbstractListModel>

#include "core/BuildReport.h"
#include "core/BuildReportObserver.h"

namespace tessor::ui {

// Shows a BuildReport to a view, one row per line, following the report's notifications so
// lines a build appends appear while it runs.
class BuildReportModel : public QAbstractListModel, private BuildReportObserver {
  Q_OBJECT

 public:
  // Observes report until destroyed; report must outlive the model.
  explicit BuildReportModel(BuildReport& report, QObject* parent = nullptr);
  ~BuildReportModel() override;

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

 private:
  void OnLinesAboutToBeAppended(std::size_t first, std::size_t last) override;
  void OnLinesAppended(std::size_t first, std::size_t last) override;
  void OnReportAboutToBeCleared() override;
  void OnReportCleared() override;

  BuildReport& m_report;
};

}  // namespace tessor::ui
