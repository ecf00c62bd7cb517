/*
 * Runs the worklist dialogs against DCMTK's worklist server, started over a sandbox folder of
 * worklist files, with settings kept in the DICOM address section. StoreWorklist points the stored
 * worklist source at a local port and ServeToday adds an entry dated today; tests write their
 * entries before starting the server and store its port after. The tests cover the filtered day
 * list, failing or stalled servers, the ID rules that admit a chosen patient, the worklist buttons
 * of the patient dialogs, and the settings dialog's worklist fields.
 */
#include "imager/core/PatientStore.h"
#include "imager/core/SettingsStore.h"
#include "imager/core/widgets/CDicomSettingsDlg.h"
#include "imager/core/widgets/CNewPatientDlg.h"
#include "imager/core/widgets/CSelectPatientDlg.h"
#include "imager/core/widgets/CWorklistDlg.h"
#include "imager/dicom/WorklistAdmission.h"
#include "imager/dicom/WorklistRecord.h"
#include "imager/dicom/dcmtk/DcmtkEngine.h"
#include "tests/support/StorescpProcess.h"
#include "tests/support/WaitUntil.h"
#include "tests/support/WorklistFiles.h"
#include "tests/widgets/MainWindowFixture.h"
#include "widgets/DialogUnits.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

namespace {

// The worklist as a person uses it: its settings, its dialog against DCMTK's worklist server,
// and the patient it makes ready.
class WorklistWidgets : public MainWindowFixture {
protected:
    // Matches the engine lookup the dialogs take: it hands back the DCMTK engine and leaves the
    // error text alone.
    static const dicom::Engine* Dcmtk(QString&) { return &dicom::DcmtkEngine::Instance(); }
    QString Served() const { return m_served.Path(); }
    // Writes only the address; the source's other fields are stored with their defaults.
    void StoreWorklist(quint16 port) {
        dicom::WorklistSource source;
        source.address.host = "127.0.0.1";
        source.address.port = port;
        source.address.archiveAeTitle = StorescpProcess::kWorklistAeTitle;
        // The worklist is stored in the archive address's section, beside the archive's own
        // address.
        SettingsStore store(dicom::PacsAddress::kSection);
        source.Write(store);
    }
    void ServeToday(const QString& name, WorklistFileValues values) {
        // The date is overwritten with today's as yyyyMMdd, so a query for today finds the entry.
        values.date = QDate::currentDate().toString("yyyyMMdd");
        WriteWorklistFile(StorescpProcess::WorklistFolder(Served()) + "/" + name + ".wl", values);
    }
    // Shows the dialog and waits for its first query.
    static void Show(CWorklistDlg& dialog) {
        // Connected before show, so a query that ends during show is still counted.
        QSignalSpy done(&dialog, &CWorklistDlg::QueryDone);
        dialog.show();
        // Waits at most 15 s for QueryDone; the test fails if the first query never ends.
        ASSERT_TRUE(WaitUntil([&] { return done.count() > 0; }, 15000));
    }
    static QString Status(CWorklistDlg& dialog) {
        // The status label is found by its object name.
        return dialog.findChild<QLabel*>("status")->text();
    }

    SandboxDir m_served;
};

TEST_F(WorklistWidgets, TheDayListIsFilteredByTypingAndTheChosenEntryTaken) {
    WorklistFileValues jurgen;
    jurgen.patientId = "P1";
    jurgen.patientName = "Müller^Jürgen";
    ServeToday("one", jurgen);
    WorklistFileValues jose;
    // The second entry names the ISO_IR 100 character set while the first leaves its charset at
    // the default, so the list must decode both.
    jose.charset = "ISO_IR 100";
    jose.patientId = "P2";
    jose.patientName = "Núñez^José";
    jose.accessionNumber = "ACC2";
    ServeToday("two", jose);
    auto server = StorescpProcess::Worklist(Served());
    ASSERT_TRUE(server->Started()) << server->Error().toStdString();
    StoreWorklist(server->Port());

    CWorklistDlg dialog(Dcmtk);
    Show(dialog);
    auto* table = dialog.findChild<QTableView*>();
    EXPECT_EQ(table->model()->rowCount(), 2) << Status(dialog).toStdString();
    // The status starts with the number of patients scheduled.
    EXPECT_TRUE(Status(dialog).startsWith("2 patients scheduled (IO steps of "))
        << Status(dialog).toStdString();
    // Typing into the filter narrows the table with no other step: "jos" leaves the single
    // matching row.
    QTest::keyClicks(dialog.findChild<QLineEdit*>(), "jos");
    ASSERT_EQ(table->model()->rowCount(), 1);
    // Column 1 shows the caret-separated name as family, comma, given.
    EXPECT_EQ(table->model()->index(0, 1).data().toString(), "Núñez, José");
    // accept() takes the only row left as the chosen entry, with its ID and accession number.
    dialog.accept(); // the only row left
    ASSERT_TRUE(dialog.Chosen());
    EXPECT_EQ(dialog.Chosen()->patientId, "P2");
    EXPECT_EQ(dialog.Chosen()->accessionNumber, "ACC2");
}

TEST_F(WorklistWidgets, AServerThatFailsOrIsMissingIsNamedInTheDialog) {
    {
        CWorklistDlg notSetUp(Dcmtk);
        Show(notSetUp);
        // With no source stored the status says the worklist is not set up.
        EXPECT_TRUE(Status(notSetUp).startsWith("The worklist is not set up: "))
            << Status(notSetUp).toStdString();
    }
    // A free port with no server on it makes the query fail, and the status names the AE title,
    // host and port.
    StoreWorklist(StorescpProcess::FreePort());
    CWorklistDlg down(Dcmtk);
    Show(down);
    EXPECT_TRUE(Status(down).startsWith("Cannot reach the worklist server WORKLIST at 127.0.0.1:"))
        << Status(down).toStdString();
    // accept() with nothing chosen keeps the dialog open and Chosen() empty.
    down.accept(); // nothing to choose: stays open
    EXPECT_FALSE(down.Chosen());

    // A stalled server: Stop ends the wait at once and the dialog answers.
    ServeToday("one", {});
    auto server = StorescpProcess::Worklist(Served());
    ASSERT_TRUE(server->Started()) << server->Error().toStdString();
    StoreWorklist(server->Port());
    // Pausing the server leaves the query waiting, so IsQuerying stays true after show until Stop.
    server->Pause();
    CWorklistDlg stalled(Dcmtk);
    stalled.show();
    EXPECT_TRUE(stalled.IsQuerying());
    stalled.Stop();
    EXPECT_FALSE(stalled.IsQuerying());
    EXPECT_EQ(Status(stalled), "The query was stopped.");
    server->Resume();
}

TEST_F(WorklistWidgets, AChosenPatientIsMadeReadyOrRefusedByTheIdRules) {
    // The store sits over the fixture's image root with its message boxes; Known and Backup
    // folders exist before the cases run.
    PatientStore store(ImageRoot(), boxes);
    QDir().mkpath(ImageRoot() + "/Known");
    QDir().mkpath(ImageRoot() + "/Backup");
    const QDate today = QDate::currentDate();
    // Each case gives an ID, whether it is taken, and the reason expected in the error text.
    const struct {
        QString id;
        bool taken;
        QString because;
    } cases[]{
        {"P4711", true, ""},
        {"Known", true, ""},
        {"a/b", false, "a patient ID cannot be \".\" or \"..\" nor hold \"/\" or \"\\\""},
        {"..", false, "a patient ID cannot be \".\" or \"..\" nor hold \"/\" or \"\\\""},
        {"Backup", false, "\"Backup\" is the name of the backup folder"},
    };
    for (const auto& c : cases) {
        dicom::WorklistEntry entry;
        entry.patientId = c.id;
        entry.patientName = "Doe^Jane";
        entry.accessionNumber = "A1";
        QString error;
        // AdmitWorklistPatient returns the ID when taken and otherwise fills error.
        const std::optional<QString> id = dicom::AdmitWorklistPatient(store, entry, today, &error);
        EXPECT_EQ(id.has_value(), c.taken) << c.id.toStdString();
        if (c.taken) {
            EXPECT_TRUE(QFileInfo(store.PatientFolder(c.id)).isDir());
            // A taken patient's folder holds a worklist record with today's order for that ID,
            // carrying accession A1.
            const std::optional<dicom::WorklistEntry> order =
                dicom::WorklistRecord::Read(store.PatientFolder(c.id)).OrderOf(today, c.id);
            ASSERT_TRUE(order);
            EXPECT_EQ(order->accessionNumber, "A1");
        } else {
            // A refused ID gives one message naming the patient as family, given with the ID and
            // reason; no folder is made, not even a for a/b.
            EXPECT_EQ(error, "The worklist's patient Doe, Jane (ID \"" + c.id +
                                 "\") cannot be taken: " + c.because +
                                 ".\n\nNo patient folder was made.");
            EXPECT_FALSE(QFileInfo::exists(ImageRoot() + "/a"));
        }
    }
    // Refusals go through the error string alone: no message box is shown.
    EXPECT_TRUE(store.ReadValidatedPatientList().contains("P4711"));
    EXPECT_TRUE(boxes.Shown().isEmpty());
}

TEST_F(WorklistWidgets, ThePatientDialogsOfferTheWorklist) {
    PatientStore store(ImageRoot(), boxes);
    int picks = 0;
    // The pick returns nothing on its first call and P4711 on every later one.
    WorklistPick pick = [&](QWidget*) {
        ++picks;
        return picks == 1 ? std::nullopt : std::optional<QString>("P4711");
    };
    CNewPatientDlg plain;
    // Without a pick the From Worklist button is absent.
    EXPECT_EQ(Control<QPushButton>(plain, CNewPatientDlg::kIdFromWorklist), nullptr);
    CNewPatientDlg newPatient(nullptr, pick);
    auto* button = Control<QPushButton>(newPatient, CNewPatientDlg::kIdFromWorklist);
    button->click(); // nothing chosen: the dialog stays
    EXPECT_NE(newPatient.result(), QDialog::Accepted);
    button->click();
    EXPECT_EQ(newPatient.result(), QDialog::Accepted);
    EXPECT_EQ(newPatient.PatientId(), "P4711");
    EXPECT_TRUE(newPatient.Made());

    // This is the pick's third call, so it gets P4711 and the dialog accepts it as its selection.
    CSelectPatientDlg select(store, settings, nullptr, pick);
    Control<QPushButton>(select, CSelectPatientDlg::kIdFromWorklist)->click();
    EXPECT_EQ(select.result(), QDialog::Accepted);
    EXPECT_EQ(select.Selection(), "P4711");
}

TEST_F(WorklistWidgets, SettingsKeepTheWorklistBesideTheArchiveAndTestIt) {
    ServeToday("one", {});
    auto server = StorescpProcess::Worklist(Served());
    ASSERT_TRUE(server->Started()) << server->Error().toStdString();
    dicom::PacsAddress archive;
    archive.host = "127.0.0.1";
    archive.port = 104;
    archive.archiveAeTitle = "ARCHIVE";
    SettingsStore store(dicom::PacsAddress::kSection);
    archive.Write(store);

    // Opened with the archive stored but no worklist fields.
    CDicomSettingsDlg dialog(boxes, Dcmtk);
    dialog.OnInitDialog();
    // Never set: the archive's.
    EXPECT_EQ(Control<QLineEdit>(dialog, CDicomSettingsDlg::kIdWorklistAeTitle)->text(), "ARCHIVE");
    // Defaults are modality IO and today only ticked.
    EXPECT_EQ(Control<QLineEdit>(dialog, CDicomSettingsDlg::kIdWorklistModality)->text(), "IO");
    EXPECT_TRUE(Control<QCheckBox>(dialog, CDicomSettingsDlg::kIdWorklistTodayOnly)->isChecked());
    Control<QLineEdit>(dialog, CDicomSettingsDlg::kIdWorklistPort)
        ->setText(QString::number(server->Port()));
    // Testing with the archive's AE title reaches the server, which refuses that title, and the
    // box says so.
    Control<QPushButton>(dialog, CDicomSettingsDlg::kIdWorklistTest)->click();
    EXPECT_TRUE(boxes.LastText().contains("does not know the AE title 'ARCHIVE'"))
        << boxes.LastText().toStdString();
    Control<QLineEdit>(dialog, CDicomSettingsDlg::kIdWorklistAeTitle)->setText("WORKLIST");
    Control<QPushButton>(dialog, CDicomSettingsDlg::kIdWorklistTest)->click();
    EXPECT_EQ(boxes.LastText(), "The worklist server WORKLIST at 127.0.0.1:" +
                                    QString::number(server->Port()) + " answered.");
    // A modality with a space and other characters is refused: OK leaves the dialog unaccepted and
    // shows why.
    Control<QLineEdit>(dialog, CDicomSettingsDlg::kIdWorklistModality)->setText("i o!");
    Control<QPushButton>(dialog, dlu::kIdOk)->click();
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(boxes.LastText().startsWith("The modality must have"))
        << boxes.LastText().toStdString();
    // Lower-case cr is accepted and stored in upper case.
    Control<QLineEdit>(dialog, CDicomSettingsDlg::kIdWorklistModality)->setText("cr");
    Control<QCheckBox>(dialog, CDicomSettingsDlg::kIdWorklistTodayOnly)->setChecked(false);
    Control<QPushButton>(dialog, dlu::kIdOk)->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    const dicom::WorklistSource stored = dicom::WorklistSource::Read(store);
    EXPECT_EQ(stored.address.archiveAeTitle, "WORKLIST");
    EXPECT_EQ(stored.modality, "CR");
    EXPECT_FALSE(stored.todayOnly);
    // With today only cleared the query carries no date.
    EXPECT_FALSE(stored.Query(QDate::currentDate()).date.isValid());
    // Saving the worklist leaves the archive's AE title as it was.
    EXPECT_EQ(dicom::PacsAddress::Read(store).archiveAeTitle, "ARCHIVE");
}

} // namespace
