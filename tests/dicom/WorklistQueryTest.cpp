/*
 * Tests dicom::QueryWorklist against a DCMTK worklist server run as a separate process over
 * worklist files the test writes, and the worklist command of the orvan-dicom tool. A query names
 * a modality and a date, and its outcome holds the entries sorted by scheduled time, the steps
 * left out with their reasons, and a failure text that is empty on success. Each test writes its
 * files first and starts the server after.
 */
#include "imager/dicom/dcmtk/DicomWorklist.h"
#include "tests/dicom/DicomFixture.h"
#include "tests/support/StorescpProcess.h"
#include "tests/support/WorklistFiles.h"

#include <atomic>

namespace {

// The Modality Worklist asked of DCMTK's worklist server, with files the test writes.
class WorklistQueryTest : public DicomFixture {
protected:
    // Today's date in DA form, the date Write gives a file whose values leave it empty.
    QString Today() const { return QDate::currentDate().toString("yyyyMMdd"); }
    // A file with no date is scheduled today; the .wl file goes into the folder the server is
    // later started on.
    QString Write(const QString& name, WorklistFileValues values) {
        if (values.date.isEmpty())
            values.date = Today();
        const QString path =
            StorescpProcess::WorklistFolder(Folder("worklist")) + "/" + name + ".wl";
        WriteWorklistFile(path, values);
        return path;
    }
    // A 2-second timeout, which the stalled query's message quotes; role and AE title start the
    // failure texts, as in 'The worklist server NOBODY'.
    dicom::PacsAddress Address(quint16 port, const QString& aeTitle = "WORKLIST") const {
        dicom::PacsAddress address;
        address.role = "worklist server";
        address.host = "127.0.0.1";
        address.port = port;
        address.archiveAeTitle = aeTitle;
        address.timeoutSeconds = 2;
        return address;
    }
    // Patient IDs in the outcome's order, so a whole result compares at once.
    static QStringList Ids(const dicom::WorklistOutcome& outcome) {
        QStringList ids;
        for (const dicom::WorklistEntry& entry : outcome.entries)
            ids << entry.patientId;
        return ids;
    }
};

TEST_F(WorklistQueryTest, AnswersTheStepsAskedForInTheirOwnCharacterSets) {
    // Umlauts in UTF-8 here and accents in ISO_IR 100 in the next file must both come back as the
    // same Unicode text.
    WorklistFileValues utf8;
    utf8.patientId = "P1";
    utf8.patientName = "Müller^Jürgen";
    utf8.time = "080000";
    Write("utf8", utf8);
    WorklistFileValues latin1;
    latin1.charset = "ISO_IR 100";
    latin1.patientId = "P2";
    latin1.patientName = "Núñez^José";
    latin1.time = "100000";
    Write("latin1", latin1);
    // P3 is tomorrow's and P4 is CR: both stay out of today's IO query, and each is found by its
    // own query below.
    WorklistFileValues tomorrow;
    tomorrow.patientId = "P3";
    tomorrow.date = QDate::currentDate().addDays(1).toString("yyyyMMdd");
    Write("tomorrow", tomorrow);
    WorklistFileValues otherModality;
    otherModality.patientId = "P4";
    otherModality.modality = "CR";
    Write("cr", otherModality);
    // A step with no Patient ID and one with 70 characters land in skipped, not in entries.
    WorklistFileValues noId;
    noId.patientId.clear();
    noId.patientName = "Without^Id";
    Write("noid", noId);
    WorklistFileValues longId;
    longId.patientId = QString(70, '7');
    Write("longid", longId);

    auto server = StorescpProcess::Worklist(Folder("worklist"));
    ASSERT_TRUE(server->Started()) << server->Error().toStdString();

    const dicom::WorklistOutcome today =
        dicom::QueryWorklist(Address(server->Port()), {"IO", QDate::currentDate(), {}});
    EXPECT_TRUE(today.failure.isEmpty()) << today.failure.toStdString();
    // P1 at 08:00 comes before P2 at 10:00.
    ASSERT_EQ(Ids(today), QStringList({"P1", "P2"})); // by scheduled time
    const dicom::WorklistEntry& first = today.entries[0];
    EXPECT_EQ(first.patientName, "Müller^Jürgen");
    // Family^given shows as 'family, given'.
    EXPECT_EQ(first.NameForPeople(), "Müller, Jürgen");
    EXPECT_EQ(today.entries[1].patientName, "Núñez^José");
    // Birth date, sex and the other values below are those WriteWorklistFile fills in when a test
    // leaves them unset.
    EXPECT_EQ(first.birthDate, "19800102");
    EXPECT_EQ(first.sex, "F");
    EXPECT_EQ(first.accessionNumber, "ACC1");
    EXPECT_EQ(first.requestedProcedureId, "RP1");
    EXPECT_EQ(first.scheduledStepId, "SPS1");
    EXPECT_EQ(first.studyInstanceUid, "1.2.826.0.1.3680043.2.1143.4711.1");
    EXPECT_EQ(first.procedureDescription, "Bitewing");
    EXPECT_EQ(first.scheduledDate, Today());
    EXPECT_EQ(first.scheduledTime, "080000");
    const QString skipped = today.skipped.join("\n");
    EXPECT_EQ(today.skipped.size(), 2) << skipped.toStdString();
    EXPECT_TRUE(skipped.contains(" was left out: it has no Patient ID.")) << skipped.toStdString();
    EXPECT_TRUE(skipped.contains("the Patient ID has 70 characters, but DICOM allows at most "
                                 "64 characters (VR LO)"))
        << skipped.toStdString();

    EXPECT_EQ(Ids(dicom::QueryWorklist(Address(server->Port()),
                                       {"IO", QDate::currentDate().addDays(1), {}})),
              QStringList{"P3"});
    EXPECT_EQ(Ids(dicom::QueryWorklist(Address(server->Port()), {"CR", {}, {}})),
              QStringList{"P4"});
    // With no date, IO finds P1, P2 and P3; the two skipped steps are not entries.
    EXPECT_EQ(Ids(dicom::QueryWorklist(Address(server->Port()), {"IO", {}, {}})).size(), 3);
}

// 500 files made from one loaded file by changing its Patient ID and start time, a minute apart
// from 08:00, so order by time equals order by ID.
TEST_F(WorklistQueryTest, FiveHundredStepsAllArrive) {
    // One file from dump2dcm, the others its copies with their own ID and time.
    const QString model = Write("model", {});
    DcmFileFormat file;
    ASSERT_TRUE(file.loadFile(QFile::encodeName(model).constData()).good());
    DcmItem* step = nullptr;
    ASSERT_TRUE(
        file.getDataset()->findAndGetSequenceItem(DCM_ScheduledProcedureStepSequence, step).good());
    for (int i = 0; i < 500; ++i) {
        // P000 to P499, zero-padded to three digits.
        const QString id = QString("P%1").arg(i, 3, 10, QChar('0'));
        file.getDataset()->putAndInsertString(DCM_PatientID, id.toLatin1().constData());
        step->putAndInsertString(DCM_ScheduledProcedureStepStartTime,
                                 QTime(8, 0).addSecs(60 * i).toString("HHmmss").toLatin1());
        const QString path = QFileInfo(model).dir().filePath(id + ".wl");
        // step points into the same dataset, so its changed start time is saved with each copy.
        ASSERT_TRUE(file.saveFile(QFile::encodeName(path).constData()).good());
    }
    // Removed, or it would be a 501st step for today.
    QFile::remove(model);
    auto server = StorescpProcess::Worklist(Folder("worklist"));
    ASSERT_TRUE(server->Started()) << server->Error().toStdString();
    const dicom::WorklistOutcome outcome =
        dicom::QueryWorklist(Address(server->Port()), {"IO", QDate::currentDate(), {}});
    EXPECT_TRUE(outcome.failure.isEmpty()) << outcome.failure.toStdString();
    ASSERT_EQ(outcome.entries.size(), 500);
    EXPECT_EQ(outcome.entries.first().patientId, "P000");
    EXPECT_EQ(outcome.entries.last().patientId, "P499");
}

TEST_F(WorklistQueryTest, AFailedQuerySaysWhy) {
    Write("one", {});
    auto server = StorescpProcess::Worklist(Folder("worklist"));
    ASSERT_TRUE(server->Started()) << server->Error().toStdString();
    const QString at = " at 127.0.0.1:" + QString::number(server->Port());
    const dicom::WorklistQuery today{"IO", QDate::currentDate(), {}};

    // An unknown called AE title is refused, and the failure names role, title, host and port.
    EXPECT_EQ(dicom::QueryWorklist(Address(server->Port(), "NOBODY"), today).failure,
              "The worklist server NOBODY" + at +
                  " refused the association: it does not know the AE title 'NOBODY'.");

    // A server that stops answering: the query ends at the timeout, or at once when stopped.
    server->Pause();
    // Paused server: either a failure to connect or the 2 s timeout is accepted.
    const dicom::WorklistOutcome stalled = dicom::QueryWorklist(Address(server->Port()), today);
    EXPECT_TRUE(stalled.failure.startsWith("Cannot reach the worklist server WORKLIST" + at) ||
                stalled.failure.contains("no answer within 2 s"))
        << stalled.failure.toStdString();
    // The stop callback already returns true, so the query ends at once with a failure and no
    // entries.
    std::atomic<bool> stop{true};
    const dicom::WorklistOutcome stopped =
        dicom::QueryWorklist(Address(server->Port()), today, [&] { return stop.load(); });
    EXPECT_FALSE(stopped.failure.isEmpty());
    EXPECT_TRUE(stopped.entries.isEmpty());
    server->Resume();

    server->Stop();
    // Stopped server: the cannot-reach text, then a colon and the reason.
    EXPECT_TRUE(dicom::QueryWorklist(Address(server->Port()), today)
                    .failure.startsWith("Cannot reach the worklist server WORKLIST" + at + ":"));
}

// One tab-separated line per step: date and time, ID, name, birth date, sex, accession number,
// description.
TEST_F(WorklistQueryTest, TheToolListsOneStepALineAndFailsWhenTheQueryDoes) {
    WorklistFileValues values;
    values.patientName = "Müller^Jürgen";
    values.date = "20261224";
    Write("one", values);
    auto server = StorescpProcess::Worklist(Folder("worklist"));
    ASSERT_TRUE(server->Started()) << server->Error().toStdString();
    // Output mixes standard output and standard error; only the exit code is returned.
    auto run = [&](const QStringList& more, QString& output) {
        QProcess tool;
        tool.start(ORVAN_DICOM_PATH, QStringList{"worklist", "--host", "127.0.0.1", "--port",
                                                 QString::number(server->Port())} +
                                         more);
        EXPECT_TRUE(tool.waitForFinished(30000));
        output = QString::fromUtf8(tool.readAllStandardOutput() + tool.readAllStandardError());
        return tool.exitCode();
    };
    QString output;
    EXPECT_EQ(run({"--aet", "WORKLIST", "--date", "20261224"}, output), 0);
    // A fixed future date keeps the line apart from today; 09:30 is the file's default time.
    EXPECT_EQ(output, "2026-12-24 09:30\tP4711\tMüller^Jürgen\t19800102\tF\tACC1\tBitewing\n");
    EXPECT_EQ(run({"--aet", "WORKLIST"}, output), 0); // today's: none
    EXPECT_EQ(output, "");
    EXPECT_EQ(run({"--aet", "WORKLIST", "--modality", "CR", "--date", "20261224"}, output), 0);
    EXPECT_EQ(output, "");
    // A refused AE title exits 1.
    EXPECT_EQ(run({"--aet", "OTHER"}, output), 1);
    EXPECT_TRUE(output.contains("does not know the AE title 'OTHER'")) << output.toStdString();
    // A date not in yyyyMMdd form is an argument error, exit 2.
    EXPECT_EQ(run({"--aet", "WORKLIST", "--date", "2026-12-24"}, output), 2);
}

} // namespace
