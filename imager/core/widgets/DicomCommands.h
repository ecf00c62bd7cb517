#pragma once

#include "imager/core/widgets/MainWindowPorts.h"
#include "platform/MessageLoop.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <atomic>

class CWaitPopup;
class QWidget;

// What a DICOM command works on: the window's patient and what it shows and has ticked.
struct DicomSubject {
    QString patientId;
    QString patientFolder;
    // The image view's file; empty when it shows none.
    QString shownFile;
    QStringList tickedFiles;
};

// Which of the subject's images a command takes.
enum class DicomScope { Shown, Patient, Ticked };

// Export to a folder and send to the archive, with their progress window, Abort and result
// box, and the DICOM settings: the main window only connects its commands here.
class DicomCommands : public platform::MessageTarget {
public:
    // Where the last export went, in the settings store's section "DICOM".
    static constexpr const char* kExportFolderEntry = "ExportFolder";

    struct ScopeEntry {
        DicomScope scope;
        QString text;
    };
    // The scopes `subject` offers, as a menu names them: "This image (NAME)", "All N images
    // of PATIENT", "The N ticked images"; those with nothing to take are left out.
    static QList<ScopeEntry> Scopes(const DicomSubject& subject);

    // `popup` is the window's progress window, opened over `window`.
    DicomCommands(const MainWindowPorts& ports, CWaitPopup& popup, QWidget& window);
    ~DicomCommands() override;
    DicomCommands(const DicomCommands&) = delete;
    DicomCommands& operator=(const DicomCommands&) = delete;

    // Writes the images of `scope` into a chosen folder, with a DICOMDIR when asked.
    void Export(const DicomSubject& subject, DicomScope scope);
    // Sends the images of `scope` to the archive of the DICOM settings.
    void Send(const DicomSubject& subject, DicomScope scope);
    void Settings();

    // platform::MessageTarget: the progress window's Abort (WM_ON_DICOM_ABORT).
    void OnTimer(int timerId) override;
    void OnMessage(int message, qintptr wparam) override;

private:
    // The files of `scope`; none, after saying there is no image to `verb`, when it is empty.
    QStringList TakeFiles(const DicomSubject& subject, DicomScope scope, const QString& verb);
    // The DICOM engine; null, after saying why, when there is none.
    const dicom::Engine* Engine();
    // Closes the progress window and tells what went through and what did not.
    void ShowOutcome(const dicom::Outcome& outcome, const QString& headline);

    const MainWindowPorts& m_ports;
    CWaitPopup& m_popup;
    QWidget& m_window;
    // Set by Abort while a send runs; read by the sending thread.
    std::atomic<bool> m_stop = false;
};
