#pragma once

#include "imager/dicom/DicomEngine.h"

#include <functional>
#include <memory>

class DeviceSocket;
class MainWindowDialogs;
class SettingsStore;
namespace platform {
class MessageBoxes;
class MessageLoop;
} // namespace platform

// What the main window and the workflows it connects reach the outside through.
struct MainWindowPorts {
    using SocketFactory = std::function<std::unique_ptr<DeviceSocket>()>;

    platform::MessageLoop& loop;
    platform::MessageBoxes& boxes;
    MainWindowDialogs& dialogs;
    SettingsStore& settings;
    SocketFactory socketFactory;
    // Asked at the first DICOM command.
    dicom::EngineSource dicomEngine = dicom::ModuleEngine;
};
