#pragma once

#include "imager/core/CommandIds.h"
#include "imager/core/ImagerApp.h"
#include "imager/core/SettingsStore.h"
#include "imager/core/widgets/CImagerDlg.h"
#include "imager/device/DeviceLink.h"
#include "imager/device/LinuxDeviceSocket.h"
#include "imager/ui/BitmapFiles.h"
#include "imager/ui/widgets/CImageView.h"
#include "platform/qt/QtMessageLoop.h"
#include "tests/support/ExpectedImages.h"
#include "tests/support/FileBytes.h"
#include "tests/support/SandboxDir.h"
#include "tests/support/ScriptedMainWindowDialogs.h"
#include "tests/support/ScriptedMessageBoxes.h"
#include "tests/support/SimProcess.h"
#include "tools/orvan-sim/SimImage.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

// The real loop without the paced waits: the simulator needs no pacing, and the suite
// stays fast. Timers and posted messages are the real ones.
class UnpacedMessageLoop : public platform::QtMessageLoop {
public:
    void Sleep(int) override {}
};

// The real main window, offscreen, with its Qt socket connected to orvan-sim on a free
// loopback port; dialogs and boxes are scripted. The current patient is Anna.
class SimWindowFixture : public testing::Test {
protected:
    static constexpr int kWaitMs = 20000;

    ~SimWindowFixture() override {
        window.reset();
        qunsetenv("ORVAN_DEVICE_PORT");
        qputenv("ORVAN_REGISTRY_DIR", m_savedRegistry);
    }

    // Starts the simulator with `simArguments`, the window, and connects.
    void Start(const QStringList& simArguments = {}) {
        ASSERT_NO_FATAL_FAILURE(MakeWindow(simArguments));
        window->Startup();
        QDir().mkpath(PatientFolder());
        Connect();
    }
    // The same inside the window's own run, as the program runs it: `steps` go on once the
    // window's start-up is done and it is connected, and the window is closed after them.
    void RunWindow(const QStringList& simArguments, const std::function<void()>& steps) {
        ASSERT_NO_FATAL_FAILURE(MakeWindow(simArguments));
        QObject::connect(
            window.get(), &CImagerDlg::StartupDone, window.get(),
            [&] {
                QDir().mkpath(PatientFolder());
                [&] {
                    ASSERT_NO_FATAL_FAILURE(Connect());
                    steps();
                }();
                window->done(0);
            },
            Qt::QueuedConnection);
        window->RunModal();
    }

    void MakeWindow(const QStringList& simArguments) {
        sim = std::make_unique<SimProcess>(simArguments);
        ASSERT_TRUE(sim->Started()) << sim->Error().toStdString();
        qputenv("ORVAN_DEVICE_PORT", QByteArray::number(sim->Port()));
        m_savedRegistry = qgetenv("ORVAN_REGISTRY_DIR");
        QDir().mkpath(m_sandbox.File("registry"));
        qputenv("ORVAN_REGISTRY_DIR", m_sandbox.File("registry").toUtf8());
        settings.WriteText(SettingsStore::kIpAddress, "127.0.0.1");

        app = std::make_unique<CImagerApp>(settings, boxes);
        const QString folder = programFolder.isEmpty() ? m_sandbox.File("program") : programFolder;
        ASSERT_TRUE(app->Start(folder + "/Orvan-Rivuze", QSize(1280, 1024)));
        dialogs.selectedPatients.push_back("Anna");
        window = std::make_unique<CImagerDlg>(
            CImagerDlg::Ports{loop, boxes, dialogs, settings,
                              [] { return std::make_unique<LinuxDeviceSocket>(); }},
            *app);
    }

    void Connect() {
        window->OnCommand(ids::kConnect);
        ASSERT_TRUE(WaitFor([&] { return window->StatusText().startsWith("Model ("); }))
            << window->StatusText().toStdString();
    }

    // Runs the real event loop until `condition` holds or `ms` have passed.
    template <typename Condition> bool WaitFor(Condition condition, int ms = kWaitMs) {
        QEventLoop events;
        QTimer poll;
        QTimer::singleShot(ms, &events, &QEventLoop::quit);
        // A condition may consume what it found (a line of the simulator's output).
        bool met = condition();
        QObject::connect(&poll, &QTimer::timeout, &events, [&] {
            if (!met && condition()) {
                met = true;
                events.quit();
            }
        });
        poll.start(2);
        if (!met)
            events.exec();
        return met;
    }
    // The transfer has ended, one way or another.
    bool WaitForIdle() {
        return WaitFor([&] {
            return window->Link().CurrentOperation() == DeviceLink::Operation::Idle &&
                   window->Link().PendingCommand() == DeviceLink::Pending::None;
        });
    }

    QString PatientFolder() const { return window->ImageRoot() + "/Anna"; }
    QString PatientFile(const QString& name) const { return PatientFolder() + "/" + name; }
    void WriteCounter(const QByteArray& text) { WriteFileBytes(PatientFile("Annaset"), text); }
    // The image file the simulator's pattern in `buffer` must give: border cleared.
    QByteArray ExpectedFile(int buffer) {
        return ExpectedDownloadedFile(buffer, m_sandbox.File("expected.bmp"));
    }
    // Downloads buffers first .. last (0-based) and waits for the end.
    void Download(int first, int last) {
        dialogs.downloads.push_back(
            MainWindowDialogs::DownloadChoice{first + 1, last + 1, PatientFolder()});
        window->OnCommand(ids::kDownload);
    }
    // After a fault: the transfer has ended, Connect works when the link is down, and
    // (unless `downloadAgain` is false) a fresh download of buffer 0 comes through whole.
    void ExpectUsableAgain(bool downloadAgain = true) {
        ASSERT_TRUE(WaitForIdle());
        if (!window->Link().IsConnected())
            Connect();
        ASSERT_TRUE(window->Link().IsConnected());
        if (!downloadAgain)
            return;
        if (!QFile::exists(PatientFile("Annaset")))
            WriteCounter("0");
        const int next = ReadFileBytes(PatientFile("Annaset")).toInt() + 1;
        Download(0, 0);
        ASSERT_TRUE(WaitForIdle()) << window->StatusText().toStdString() << "\n"
                                   << sim->Log().toStdString();
        EXPECT_EQ(ReadFileBytes(PatientFile(QStringLiteral("Anna%1.bmp").arg(next))),
                  ExpectedFile(0));
    }
    QString SandboxFile(const QString& name) const { return m_sandbox.File(name); }

    // The program's folder, where its image root lies; one of the test's own when empty.
    QString programFolder;
    UnpacedMessageLoop loop;
    ScriptedMessageBoxes boxes;
    ScriptedMainWindowDialogs dialogs;
    SettingsStore settings;
    std::unique_ptr<SimProcess> sim;
    std::unique_ptr<CImagerApp> app;
    std::unique_ptr<CImagerDlg> window;

private:
    SandboxDir m_sandbox;
    QByteArray m_savedRegistry;
};
