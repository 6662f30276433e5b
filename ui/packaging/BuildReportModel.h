#pragma once

#include <QAbstractListModel>
#include <QTimer>
#include <chrono>
#include <cstddef>
#include <optional>

#include "core/packaging/BuildReport.h"
#include "core/packaging/BuildReportObserver.h"
#include "ui/base/Clock.h"

namespace tessor::ui {

// Shows a BuildReport to a view, one row per line, following the report's notifications so
// lines a build appends appear while it runs. A line that concerns a file its text does not name
// (a read or write failure) names it in its tool tip.
//
// While paced (during a build), appended lines reach the view at most every 50 ms: a build
// that meets thousands of missing files would otherwise relayout and repaint the report once
// per file, which costs more than the build's own work on small files. The first line after a
// quiet moment still shows at once, and the rest follow within 50 ms, from the event loop the
// build keeps running.
class BuildReportModel : public QAbstractListModel, private BuildReportObserver {
  Q_OBJECT

 public:
  // Observes report until destroyed; report must outlive the model.
  explicit BuildReportModel(BuildReport& report, QObject* parent = nullptr);
  ~BuildReportModel() override;

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

  // Pacing nests; when the last pacer ends, every line held back is shown at once.
  void BeginPacing();
  void EndPacing();
  void SetShowInterval(std::chrono::milliseconds interval) noexcept { m_showInterval = interval; }

 private:
  // Announces the lines appended since the last announcement.
  void ShowHeldLines();
  // Shows the lines held back now or soon, as the pacing allows.
  void ShowHeldLinesInTime();

  void OnLinesAboutToBeAppended(std::size_t first, std::size_t last) override;
  void OnLinesAppended(std::size_t first, std::size_t last) override;
  void OnLineAboutToBeInserted(std::size_t index) override;
  void OnLineInserted(std::size_t index) override;
  void OnReportAboutToBeCleared() override;
  void OnReportCleared() override;

  BuildReport& m_report;
  // Rows the view has been told of: the report's first lines, as the report only grows
  // between two clears.
  std::size_t m_shownLines = 0;
  int m_pacers = 0;
  std::chrono::milliseconds m_showInterval{50};
  // When lines were last shown, on the steady clock; none yet, the first shows at once.
  std::optional<SteadyTime> m_lastShown;
  QTimer m_showHeld;
};

// Paces a model's appended lines for as long as it lives.
class ReportPacing {
 public:
  explicit ReportPacing(BuildReportModel& model) : m_model(model) { m_model.BeginPacing(); }
  ~ReportPacing() { m_model.EndPacing(); }
  ReportPacing(const ReportPacing&) = delete;
  ReportPacing& operator=(const ReportPacing&) = delete;

 private:
  BuildReportModel& m_model;
};

}  // namespace tessor::ui
