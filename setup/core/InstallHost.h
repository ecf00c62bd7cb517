#pragma once

#include <QString>
#include <optional>

// The installer's screens as the install engine needs them.
class InstallHost {
public:
    virtual ~InstallHost() = default;
    // The destination screen: the base folder chosen, nothing on Cancel.
    virtual std::optional<QString> ChooseDestination(const QString& proposed) = 0;
    // The waiting screen shown while an earlier installation is removed, with its text.
    virtual void ShowWaitingScreen(const QString& text) = 0;
    // The earlier installation reads "Uninstalled": the screen shows it is done.
    virtual void ShowRemovalDone() = 0;
    virtual void CloseWaitingScreen() = 0;
};
