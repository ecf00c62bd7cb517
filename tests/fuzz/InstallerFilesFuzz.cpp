// The installer's text files: setup.cfg, registry record lines, and any text read line by
// line with its "%s" and "%d" fields.
#include "setup/core/PackageDescription.h"
#include "setup/core/PackageEntries.h"
#include "setup/core/RegistryRecords.h"
#include "setup/core/TextLines.h"

#include <QDir>
#include <QFile>
#include <cstdint>

// The same bytes feed three readers: the package description file written into a folder, the
// package entries read from that folder, and a line-by-line scan of the text itself.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray text(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString folder = QDir::tempPath() + "/fuzz-package";
    QDir().mkpath(folder);
    {
        QFile file(folder + "/" + PackageDescription::kFileName);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(text);
    }
    // The error text is shared by both checks and never looked at; only a crash or a hang counts
    // as a failure here.
    QString error;
    if (const auto description = ReadPackageDescription(folder))
        CheckProductName(description->productName, &error);
    if (const auto entries = ReadPackageEntries(folder, &error))
        CheckPackageEntries(folder, *entries, &error);
    TextLines lines(text);
    // The cap of 10000 lines bounds one run's time, even for input made of nothing but line
    // breaks.
    for (int i = 0; i < 10000 && !lines.AtEnd(); ++i) {
        const QString line = lines.Next();
        RegistryRecord::Parse(line);
        EntryUnits(line);
        LineScanner scanner(line);
        scanner.Token();
        scanner.Number();
        scanner.WideNumber();
    }
    return 0;
}
