#pragma once

#include "imager/core/ImagerApp.h"
#include "imager/core/SettingsStore.h"
#include "imager/core/widgets/CImagerDlg.h"
#include "tests/support/FakeDeviceSocket.h"
#include "tests/support/RegistrySandbox.h"
#include "tests/support/SandboxDir.h"
#include "tests/support/ScriptedMainWindowDialogs.h"
#include "tests/support/ScriptedMessageBoxes.h"
#include "tests/support/TestPictures.h"
#include "tests/support/VirtualMessageLoop.h"
#include "tests/widgets/ModalDialogDriver.h"

#include <QDir>
#include <QImage>
#include <QPushButton>
#include <gtest/gtest.h>
#include <memory>

// The main window over a fresh settings store and program folder, with the virtual
// clock, scripted boxes and dialogs and a fake controller socket (or, end to end, the
// real loop and socket). Never shown on a real screen: tests run offscreen.
class MainWindowFixture : public RegistrySandbox {
protected:
    MainWindowFixture() { QDir().mkpath(ProgramFolder()); }
    ~MainWindowFixture() override { window.reset(); }

    QString ProgramFolder() const { return m_sandbox.File("program"); }
    QString ImageRoot() const { return ProgramFolder() + "/OrvanImages"; }

    // Process start and the window's start-up, then whatever it posted.
    void Start() {
        MakeWindow();
        window->Startup();
        loop.Drain();
    }
    // The same over another loop and socket (the real ones, end to end).
    void Start(platform::MessageLoop& messageLoop, CImagerDlg::SocketFactory sockets) {
        MakeWindow(messageLoop, std::move(sockets));
        window->Startup();
    }
    // Process start and the window made, its start-up not begun.
    void MakeWindow() {
        MakeWindow(loop, [this] {
            auto made = std::make_unique<FakeDeviceSocket>();
            socket = made.get();
            return made;
        });
    }
    void MakeWindow(platform::MessageLoop& messageLoop, CImagerDlg::SocketFactory sockets) {
        app = std::make_unique<CImagerApp>(settings, boxes);
        ASSERT_TRUE(app->Start(ProgramFolder() + "/Orvan-Rivuze", QSize(1280, 1024)));
        window =
            std::make_unique<CImagerDlg>(CImagerDlg::Ports{messageLoop, boxes, dialogs, settings,
                                                           std::move(sockets), dicomEngine},
                                         *app);
    }

    // A first run whose start-up Open chooses Guest, with small pictures in Guest's folder.
    void StartWithGuestImages(const QStringList& names) {
        QDir().mkpath(ImageRoot() + "/Guest");
        for (const QString& name : names)
            WritePicture(ImageRoot() + "/Guest/" + name);
        dialogs.selectedPatients.push_back("Guest");
        Start();
    }

    static void WritePicture(const QString& path) {
        SavePicture(path, SolidPicture(32, 24, Qt::darkGray), "BMP");
    }

    QPushButton* Button(int id) const { return Control<QPushButton>(*window, id); }
    int SelectedIndex() const {
        return window->SelectedThumbnail() ? window->SelectedThumbnail()->Index() : -1;
    }

    VirtualMessageLoop loop;
    ScriptedMessageBoxes boxes;
    ScriptedMainWindowDialogs dialogs;
    SettingsStore settings;
    FakeDeviceSocket* socket = nullptr;
    // The program's own: the module beside the program, which a test run has not.
    dicom::EngineSource dicomEngine = dicom::ModuleEngine;
    std::unique_ptr<CImagerApp> app;
    std::unique_ptr<CImagerDlg> window;

private:
    SandboxDir m_sandbox;
};
