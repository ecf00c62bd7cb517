// orvan-dicom: a patient's images as DICOM, for scripts and servers.
//   orvan-dicom export --root DIR --patient ID --out DIR [--dicomdir] [--image FILE]...
//   orvan-dicom send --root DIR --patient ID --host H --port P --aet AE [--our-aet AE]
//                    [--image FILE]...
//   orvan-dicom echo --host H --port P --aet AE [--our-aet AE]
//   orvan-dicom worklist --host H --port P --aet AE [--our-aet AE] [--modality M]
//                        [--date YYYYMMDD]
// Exit code 0 only when every image went through (or the archive answered the echo, or the
// worklist query went through).
#include "imager/core/PatientStore.h"
#include "imager/dicom/dcmtk/DcmtkEngine.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <cstdio>

namespace {

// Failures and bad command lines get different exit codes, so a script can tell a refused image
// from a mistyped call.
constexpr int kFailed = 1;
constexpr int kUsage = 2;

// The patient store's messages, for a console.
class ConsoleBoxes : public platform::MessageBoxes {
public:
    // Only the text is printed; the title, icon and buttons are dropped, and every question is
    // answered Ok because no one is there to answer it.
    platform::MsgAnswer Show(const QString& text, const QString&, platform::MsgIcon,
                             platform::MsgButtons) override {
        std::fprintf(stderr, "%s\n", qPrintable(text));
        return platform::MsgAnswer::Ok;
    }
};

// Returns kUsage so that callers can hand the result straight back from main.
int Usage(const QCommandLineParser& parser, const QString& problem) {
    std::fprintf(stderr, "orvan-dicom: %s\n\n%s", qPrintable(problem),
                 qPrintable(parser.helpText()));
    return kUsage;
}

// One scheduled step a line, tab-separated: when, patient ID, name, birth date, sex,
// accession number, procedure. Answers left out are named on standard error.
int ListWorklist(const dicom::WorklistOutcome& outcome) {
    // Skipped answers are reported even when the query then failed as a whole.
    for (const QString& reason : outcome.skipped)
        std::fprintf(stderr, "%s\n", qPrintable(reason));
    // A failure prints no entries at all, even if some were collected.
    if (!outcome.failure.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(outcome.failure));
        return kFailed;
    }
    for (const dicom::WorklistEntry& entry : outcome.entries) {
        const QStringList fields{entry.ScheduledForPeople(),
                                 entry.patientId,
                                 entry.patientName,
                                 entry.birthDate,
                                 entry.sex,
                                 entry.accessionNumber,
                                 entry.procedureDescription};
        // Written as UTF-8 rather than through qPrintable, so names outside the local 8-bit
        // encoding reach scripts intact; a script splits each line on tabs into seven fields.
        std::fprintf(stdout, "%s\n", fields.join(QLatin1Char('\t')).toUtf8().constData());
    }
    return 0;
}

// Both the stream and the exit code follow AllDone: a full success goes to stdout with 0, anything
// less goes to stderr with kFailed.
int Report(const dicom::Outcome& outcome, const QString& headline) {
    std::fprintf(outcome.AllDone() ? stdout : stderr, "%s\n",
                 qPrintable(outcome.Summary(headline)));
    return outcome.AllDone() ? 0 : kFailed;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName("orvan-dicom");
    QCommandLineParser parser;
    parser.setApplicationDescription(
        "A patient's images as DICOM Secondary Capture objects: export them into a folder\n"
        "(with a DICOMDIR for a CD or USB stick), send them to an archive, or test the\n"
        "archive with an echo. Exit code 0 only when every image went through.");
    parser.addHelpOption();
    parser.addPositionalArgument("command", "export, send, echo or worklist");
    const QCommandLineOption root("root", "The image root (OrvanImages).", "DIR");
    const QCommandLineOption patient("patient", "The patient ID (Backup\\NAME for a backup).",
                                     "ID");
    const QCommandLineOption image(
        "image", "Only this image file of the patient (may be given more than once).", "FILE");
    const QCommandLineOption out("out", "export: the folder to write into.", "DIR");
    const QCommandLineOption dicomDir("dicomdir", "export: also write a DICOMDIR.");
    const QCommandLineOption host("host", "The archive's host.", "H");
    // Defaults apply when the option is left out: port 104, our AE title ORVAN, a 10 second
    // timeout.
    const QCommandLineOption port("port", "The archive's port.", "P", "104");
    const QCommandLineOption aet("aet", "The archive's AE title.", "AE");
    const QCommandLineOption ourAet("our-aet", "Our AE title.", "AE", "ORVAN");
    const QCommandLineOption timeout("timeout", "Seconds to wait for the archive.", "S", "10");
    const QCommandLineOption modality("modality", "worklist: the modality asked for.", "M", "IO");
    const QCommandLineOption date("date", "worklist: the day asked for (default today).",
                                  "YYYYMMDD");
    parser.addOptions(
        {root, patient, image, out, dicomDir, host, port, aet, ourAet, timeout, modality, date});
    // Parse errors and --help are handled inside process, which ends the program before the checks
    // below.
    parser.process(app);

    const QStringList positional = parser.positionalArguments();
    // With no positional argument value(0) is empty, which the check below rejects along with
    // extra arguments.
    const QString command = positional.value(0);
    if (positional.size() != 1 ||
        !QStringList{"export", "send", "echo", "worklist"}.contains(command))
        return Usage(parser, "give one command: export, send, echo or worklist");

    dicom::PacsAddress address;
    bool portOk = true;
    bool timeoutOk = true;
    address.host = parser.value(host);
    // A non-number such as "abc" gives 0 and clears portOk, which is checked below.
    address.port = parser.value(port).toInt(&portOk);
    address.archiveAeTitle = parser.value(aet);
    address.ourAeTitle = parser.value(ourAet);
    address.timeoutSeconds = parser.value(timeout).toInt(&timeoutOk);
    // Other commands keep PacsAddress's default role.
    if (command == "worklist")
        address.role = "worklist server";
    // Export never talks to an archive, so its address is not checked and a bad --port is ignored
    // there.
    if (command != "export") {
        if (!portOk || !timeoutOk)
            return Usage(parser, "--port and --timeout take numbers");
        if (const QString problem = address.Problem(); !problem.isEmpty())
            return Usage(parser, problem);
    }
    const dicom::DcmtkEngine& engine = dicom::DcmtkEngine::Instance();
    if (command == "worklist") {
        dicom::WorklistQuery query;
        query.modality = parser.value(modality);
        // fromString yields an invalid date for text it cannot read or a day that does not exist,
        // such as a month of 13.
        query.date = parser.isSet(date) ? QDate::fromString(parser.value(date), "yyyyMMdd")
                                        : QDate::currentDate();
        if (!query.date.isValid())
            return Usage(parser, "--date takes a day as YYYYMMDD");
        return ListWorklist(engine.QueryWorklist(address, query, {}));
    }
    if (command == "echo") {
        const dicom::EchoResult echo = engine.EchoArchive(address);
        std::fprintf(echo.ok ? stdout : stderr, "%s\n", qPrintable(echo.message));
        return echo.ok ? 0 : kFailed;
    }

    // Export and send both need to find the patient's images.
    if (!parser.isSet(root) || !parser.isSet(patient))
        return Usage(parser, "--root and --patient are needed");
    ConsoleBoxes boxes;
    // The store is built only to turn the patient ID into a folder; anything it has to say goes to
    // stderr through the boxes.
    const QString folder =
        PatientStore(parser.value(root), boxes).PatientFolder(parser.value(patient));
    if (!QFileInfo(folder).isDir()) {
        std::fprintf(stderr, "orvan-dicom: there is no patient folder %s\n", qPrintable(folder));
        return kFailed;
    }
    QStringList files;
    // Each --image name is taken relative to the patient folder, and names are not checked for
    // existence here.
    for (const QString& name : parser.values(image))
        files << QDir(folder).filePath(name);
    // Without --image every image of the patient is used.
    if (files.isEmpty())
        files = PatientStore::ImageFiles(folder);
    if (command == "export") {
        // --out is only checked once the patient folder is known to exist, so a missing folder is
        // reported first.
        if (!parser.isSet(out))
            return Usage(parser, "--out is needed");
        const dicom::Outcome outcome = engine.ExportImages(
            files, parser.value(patient), parser.value(out), parser.isSet(dicomDir));
        // The requested file count goes into the headline next to the outcome, for a summary that
        // can set one against the other.
        return Report(outcome,
                      dicom::ExportHeadline(outcome, int(files.size()), parser.value(out)));
    }
    const dicom::Outcome outcome = engine.SendImages(
        address, files, parser.value(patient),
        {[](int index, int count, const QString& name) {
             std::fprintf(stdout, "Sending %d of %d: %s\n", index + 1, count, qPrintable(name));
             // Flushed so that progress shows at once when stdout is a pipe rather than a
             // terminal.
             std::fflush(stdout);
         },
         {}});
    return Report(outcome, dicom::SendHeadline(outcome, int(files.size()), address));
}
