#pragma once

#include "imager/dicom/DicomEngine.h"

#include <QDialog>
#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QSortFilterProxyModel;
class QTableView;
namespace dicom {
class WorklistModel;
} // namespace dicom

// "Worklist": the day's scheduled patients from the worklist server of the DICOM settings,
// asked for when the dialog shows (and on Refresh) on a thread of its own, so the dialog
// answers while the server does; Stop ends the query. Typing filters the list; Select or a
// double-click chooses the entry.
class CWorklistDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr const char* kCaption = "Worklist";

    explicit CWorklistDlg(dicom::EngineSource engine, QWidget* parent = nullptr);
    ~CWorklistDlg() override;

    // Asks the worklist server; the list is emptied until the answers are in.
    void Query();
    bool IsQuerying() const;
    // Ends a running query at once; its answers are not shown.
    void Stop();
    // The chosen entry, once the dialog has been accepted.
    const std::optional<dicom::WorklistEntry>& Chosen() const { return m_chosen; }

    // Select: takes the selected row, or the only one the filter leaves.
    void accept() override;
    void reject() override;

signals:
    void QueryDone();

protected:
    void showEvent(QShowEvent* event) override;

private:
    struct RunningQuery;
    void OnQueryDone(const std::shared_ptr<RunningQuery>& query);
    void SetStatus(const QString& text, bool problem);

    dicom::EngineSource m_engine;
    dicom::WorklistModel* m_model;
    QSortFilterProxyModel* m_filtered;
    QLineEdit* m_filter;
    QTableView* m_table;
    QLabel* m_status;
    QPushButton* m_refresh;
    QPushButton* m_stop;
    QPushButton* m_select;
    std::shared_ptr<RunningQuery> m_running;
    std::optional<dicom::WorklistEntry> m_chosen;
    bool m_queriedOnShow = false;
};
