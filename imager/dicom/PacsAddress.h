#pragma once

#include <QString>

class SettingsStore;

namespace dicom {

// The archive a send goes to and how this program names itself to it. Kept in the
// settings store's section "DICOM", apart from the program's other entries.
struct PacsAddress {
    static constexpr const char* kSection = "DICOM";
    static constexpr const char* kHost = "Host";
    static constexpr const char* kPort = "Port";
    static constexpr const char* kArchiveAeTitle = "ArchiveAETitle";
    static constexpr const char* kOurAeTitle = "OurAETitle";
    static constexpr const char* kTimeout = "Timeout";

    QString host;
    int port = 104;
    QString archiveAeTitle;
    QString ourAeTitle = QStringLiteral("ORVAN");
    // Seconds for connecting, the association and each answer.
    int timeoutSeconds = 10;
    // What the messages call the peer: the archive, or the worklist server.
    QString role = QStringLiteral("archive");

    // "STORESCP at 127.0.0.1:104", as the messages name the archive.
    QString Describe() const;
    // What is wrong with the address, as a person reads it; empty when it can be used.
    QString Problem() const;

    static PacsAddress Read(const SettingsStore& store);
    void Write(SettingsStore& store) const;
};

} // namespace dicom
