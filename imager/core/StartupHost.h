#pragma once

#include <QString>
#include <optional>

// What the start-up folder check needs from the main window.
class StartupHost {
public:
    virtual ~StartupHost() = default;
    // Shows `id` as the current patient in the window title.
    virtual void ShowPatientTitle(const QString& id) = 0;
    // Runs the patient list rebuild dialog over the patients of `imageRoot`: the chosen
    // ID (the list has been rewritten), none when the dialog did not end with OK.
    virtual std::optional<QString> RebuildPatientList(const QString& imageRoot) = 0;
};
