/*
 * Builds DICOM worklist files for tests by writing a text dump of tags and running DCMTK's
 * dump2dcm on it. WorklistFileValues holds the values with their defaults. WriteWorklistFile turns
 * them into dump lines, leaving out any empty value, and converts the temporary text into the file
 * at the given path. A failed temporary file, a tool that does not finish within 30 seconds or a
 * nonzero exit stops the calling test through gtest assertions.
 */
#pragma once

#include <QFile>
#include <QMap>
#include <QProcess>
#include <QString>
#include <QTemporaryFile>
#include <gtest/gtest.h>

// A worklist file as DCMTK's worklist server reads it, made with dump2dcm. `values` are
// written in `charset` ("ISO_IR 192" for UTF-8, "ISO_IR 100" for Latin-1); a key set to
// an empty text is left out of the file.
struct WorklistFileValues {
    QString charset = "ISO_IR 192";
    QString patientId = "P4711";
    QString patientName = "Doe^Jane";
    QString birthDate = "19800102";
    QString sex = "F";
    QString accessionNumber = "ACC1";
    QString requestedProcedureId = "RP1";
    QString studyInstanceUid = "1.2.826.0.1.3680043.2.1143.4711.1";
    QString procedure = "Bitewing";
    QString modality = "IO";
    // Empty by default, so no date line is written unless a test sets one.
    QString date;
    QString time = "093000";
    QString stepId = "SPS1";
};

inline void WriteWorklistFile(const QString& path, const WorklistFileValues& v) {
    QString dump;
    auto line = [&](const char* tag, const char* vr, const QString& value) {
        if (!value.isEmpty())
            dump += QString("(%1) %2 [%3]\n").arg(tag, vr, value);
    };
    line("0008,0005", "CS", v.charset);
    line("0008,0050", "SH", v.accessionNumber);
    line("0010,0010", "PN", v.patientName);
    line("0010,0020", "LO", v.patientId);
    line("0010,0030", "DA", v.birthDate);
    line("0010,0040", "CS", v.sex);
    line("0020,000d", "UI", v.studyInstanceUid);
    line("0032,1060", "LO", v.procedure);
    line("0040,1001", "SH", v.requestedProcedureId);
    // Opens a sequence with a single item; the step values that follow go inside it, and the
    // delimiter lines after them close the item and then the sequence.
    dump += "(0040,0100) SQ\n(fffe,e000) -\n";
    line("0008,0060", "CS", v.modality);
    line("0040,0002", "DA", v.date);
    line("0040,0003", "TM", v.time);
    line("0040,0007", "LO", v.procedure);
    line("0040,0009", "SH", v.stepId);
    dump += "(fffe,e00d) -\n(fffe,e0dd) -\n";
    QTemporaryFile text;
    ASSERT_TRUE(text.open());
    // The bytes follow the declared charset: Latin-1 for ISO_IR 100, UTF-8 for any other value.
    text.write(v.charset == "ISO_IR 100" ? dump.toLatin1() : dump.toUtf8());
    text.flush();
    QProcess tool;
    tool.start("dump2dcm", {"+te", text.fileName(), path});
    ASSERT_TRUE(tool.waitForFinished(30000));
    ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
}
