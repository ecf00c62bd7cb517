/*
 * A worklist dialog: a WorklistModel seen through a sort and filter proxy, with a table, a filter
 * field, a status line and Refresh, Stop and Select buttons. Query starts a worker thread that
 * shares a RunningQuery with the dialog through a shared_ptr. m_running names the one query whose
 * answer counts. The thread's finished signal brings OnQueryDone back to the dialog's thread, and
 * it fills the model only if that query is still m_running. Stop, the destructor, accept and
 * reject drop m_running, so a late answer is ignored. Every path that ends a query emits
 * QueryDone.
 */
#include "imager/core/widgets/CWorklistDlg.h"

#include "imager/core/SettingsStore.h"
#include "imager/dicom/WorklistModel.h"

#include <QDate>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QThread>
#include <QVBoxLayout>
#include <atomic>

namespace {

// Reasons for answers left out, shown up to this many; the rest are counted.
constexpr int kReasonsShown = 3;

// For example, modality CR with an invalid date gives "CR steps of any day"; a valid date is
// written in ISO form.
QString Asked(const dicom::WorklistQuery& query) {
    return QStringLiteral("%1 steps %2")
        .arg(query.modality, query.date.isValid()
                                 ? QStringLiteral("of %1").arg(query.date.toString(Qt::ISODate))
                                 : QStringLiteral("of any day"));
}

} // namespace

// One query's state, shared with its thread: a dialog closed meanwhile leaves the thread to
// end on its own, never waiting for a slow server.
struct CWorklistDlg::RunningQuery {
    // Set by Stop on the dialog's thread and read through the cancel callback on the worker
    // thread, hence atomic.
    std::atomic<bool> stop{false};
    dicom::WorklistQuery asked;
    // Written by the worker thread and read only in OnQueryDone, after the thread's finished
    // signal.
    dicom::WorklistOutcome outcome;
};

CWorklistDlg::CWorklistDlg(dicom::EngineSource engine, QWidget* parent)
    : QDialog(parent), m_engine(std::move(engine)), m_model(new dicom::WorklistModel(this)),
      m_filtered(new QSortFilterProxyModel(this)), m_filter(new QLineEdit(this)),
      m_table(new QTableView(this)), m_status(new QLabel(this)),
      m_refresh(new QPushButton("Refresh", this)), m_stop(new QPushButton("Stop", this)),
      m_select(new QPushButton("Select", this)) {
    setWindowTitle(kCaption);
    setSizeGripEnabled(true);
    resize(760, 420);
    m_filtered->setSourceModel(m_model);
    // -1 makes the filter match text in any column.
    m_filtered->setFilterKeyColumn(-1);
    m_filtered->setFilterCaseSensitivity(Qt::CaseInsensitive);
    m_filter->setPlaceholderText("Type to filter: name, ID, accession number, procedure");
    m_filter->setClearButtonEnabled(true);
    m_filter->setAccessibleName("Filter");
    // Fixed-string matching, so characters typed in the filter are not read as a pattern.
    connect(m_filter, &QLineEdit::textChanged, m_filtered,
            &QSortFilterProxyModel::setFilterFixedString);
    m_table->setModel(m_filtered);
    m_table->setSortingEnabled(true);
    m_table->sortByColumn(dicom::WorklistModel::Scheduled, Qt::AscendingOrder);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->setAccessibleName("Scheduled patients");
    // accept takes the current row, which the double-click has just set.
    connect(m_table, &QTableView::doubleClicked, this, &CWorklistDlg::accept);
    m_status->setObjectName("status");
    m_status->setWordWrap(true);
    m_status->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(m_refresh, QDialogButtonBox::ActionRole);
    buttons->addButton(m_stop, QDialogButtonBox::ActionRole);
    buttons->addButton(m_select, QDialogButtonBox::AcceptRole);
    buttons->addButton(QDialogButtonBox::Cancel);
    m_select->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &CWorklistDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CWorklistDlg::reject);
    connect(m_refresh, &QPushButton::clicked, this, &CWorklistDlg::Query);
    connect(m_stop, &QPushButton::clicked, this, &CWorklistDlg::Stop);
    m_stop->setEnabled(false);

    auto* layout = new QVBoxLayout(this);
    auto* find = new QHBoxLayout;
    find->addWidget(new QLabel("Find :", this));
    find->addWidget(m_filter);
    layout->addLayout(find);
    layout->addWidget(m_table, 1);
    layout->addWidget(m_status);
    layout->addWidget(buttons);
    m_filter->setFocus();
}

CWorklistDlg::~CWorklistDlg() {
    // The thread holds its own shared_ptr to the query, so it can outlive the dialog. Because the
    // finished connection uses this dialog as its context, Qt drops it once the dialog is
    // destroyed.
    Stop();
}

void CWorklistDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Only the first show queries; a later hide and show keeps the list as it is.
    if (!m_queriedOnShow) {
        m_queriedOnShow = true;
        Query();
    }
}

bool CWorklistDlg::IsQuerying() const {
    return m_running != nullptr;
}

void CWorklistDlg::Query() {
    // Drops any running query first, so its answer fails the m_running check in OnQueryDone.
    Stop();
    m_model->SetEntries({});
    const dicom::WorklistSource source =
        dicom::WorklistSource::Read(SettingsStore(dicom::PacsAddress::kSection));
    if (const QString problem = source.Problem(); !problem.isEmpty()) {
        SetStatus("The worklist is not set up: " + problem +
                      "\nSet it under DICOM Settings (Ctrl+D in the main window).",
                  true);
        // QueryDone is emitted on failure paths too, so anything waiting on it always gets it.
        emit QueryDone();
        return;
    }
    QString error;
    const dicom::Engine* engine = m_engine(error);
    if (!engine) {
        SetStatus(error, true);
        emit QueryDone();
        return;
    }
    auto query = std::make_shared<RunningQuery>();
    // The query is built for today's date.
    query->asked = source.Query(QDate::currentDate());
    m_running = query;
    SetStatus(QStringLiteral("Asking the worklist server %1 for the %2...")
                  .arg(source.address.Describe(), Asked(query->asked)),
              false);
    m_stop->setEnabled(true);
    m_refresh->setEnabled(false);
    const dicom::PacsAddress address = source.address;
    // The lambda captures only copies and the shared_ptr and never the dialog, so the thread never
    // reaches into a closed dialog.
    QThread* thread = QThread::create([engine, address, query] {
        query->outcome =
            engine->QueryWorklist(address, query->asked, [query] { return query->stop.load(); });
    });
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    // The receiver is this dialog, so the queued call runs OnQueryDone on the dialog's thread.
    connect(thread, &QThread::finished, this, [this, query] { OnQueryDone(query); });
    thread->start();
}

void CWorklistDlg::Stop() {
    if (!m_running)
        return;
    // The flag is set before the dialog's reference is dropped; the thread still sees it through
    // its own copy.
    m_running->stop = true;
    m_running.reset();
    m_stop->setEnabled(false);
    m_refresh->setEnabled(true);
    SetStatus("The query was stopped.", false);
    emit QueryDone();
}

void CWorklistDlg::OnQueryDone(const std::shared_ptr<RunningQuery>& query) {
    if (query != m_running)
        return; // stopped, or replaced by a newer one
    m_running.reset();
    m_stop->setEnabled(false);
    m_refresh->setEnabled(true);
    const dicom::WorklistOutcome& outcome = query->outcome;
    // The model is filled even when there is a failure, with whatever entries the outcome holds.
    m_model->SetEntries(outcome.entries);
    m_table->resizeColumnsToContents();
    if (!outcome.failure.isEmpty()) {
        SetStatus(outcome.failure, true);
    } else {
        // For example, 0 entries give "No patients scheduled (…)", 1 gives "1 patient" and 5 give
        // "5 patients".
        QString text = QStringLiteral("%1 scheduled (%2).")
                           .arg(outcome.entries.isEmpty() ? QStringLiteral("No patients")
                                : outcome.entries.size() == 1
                                    ? QStringLiteral("1 patient")
                                    : QStringLiteral("%1 patients").arg(outcome.entries.size()),
                                Asked(query->asked));
        // With 5 skipped answers, 3 reasons are listed and then "2 more answers were left out."
        for (int i = 0; i < outcome.skipped.size() && i < kReasonsShown; ++i)
            text += QLatin1Char('\n') + outcome.skipped[i];
        if (outcome.skipped.size() > kReasonsShown)
            text += QStringLiteral("\n%1 more answers were left out.")
                        .arg(outcome.skipped.size() - kReasonsShown);
        // Skipped answers turn the line into a problem colour even when the query succeeded.
        SetStatus(text, !outcome.skipped.isEmpty());
        // This is set after SetStatus, which clears the tooltip; the tooltip holds every reason.
        m_status->setToolTip(outcome.skipped.join(QLatin1Char('\n')));
    }
    // Row 0 of the sorted, filtered view is selected so that Select works at once.
    if (m_filtered->rowCount() > 0)
        m_table->selectRow(0);
    emit QueryDone();
}

void CWorklistDlg::SetStatus(const QString& text, bool problem) {
    m_status->setText(text);
    m_status->setStyleSheet(problem ? QStringLiteral("color: #a00000;") : QString());
    m_status->setToolTip({});
}

void CWorklistDlg::accept() {
    QModelIndex row = m_table->currentIndex();
    // With no current row, a filter that leaves exactly one row lets Select take that row.
    if (!row.isValid() && m_filtered->rowCount() == 1)
        row = m_filtered->index(0, 0);
    if (!row.isValid())
        return;
    // The proxy reorders and hides rows, so the view's row is mapped back to the model's row.
    m_chosen = m_model->Entry(m_filtered->mapToSource(row).row());
    Stop();
    QDialog::accept();
}

void CWorklistDlg::reject() {
    Stop();
    QDialog::reject();
}
