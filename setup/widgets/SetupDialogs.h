#pragma once

#include <QString>
#include <optional>

class QWidget;
class TemplateDialog;
namespace platform {
class MessageBoxes;
}

// The modal runs of the installer's screens. The program runs them for real
// (QtSetupDialogs); tests script them.
class SetupDialogs {
public:
    virtual ~SetupDialogs() = default;
    // Runs `screen` modally (its OnInitDialog first) and returns its result.
    virtual int Run(TemplateDialog& screen) = 0;
    // The installer's folder picker, owned by `owner` and starting at `start`: the chosen
    // folder, none on Cancel.
    virtual std::optional<QString> PickFolder(QWidget* owner, const QString& start) = 0;
};

class QtSetupDialogs : public SetupDialogs {
public:
    explicit QtSetupDialogs(platform::MessageBoxes& boxes) : m_boxes(boxes) {}

    int Run(TemplateDialog& screen) override;
    std::optional<QString> PickFolder(QWidget* owner, const QString& start) override;

private:
    platform::MessageBoxes& m_boxes;
};
