/*
 * Implements the dialog port for real use: Run executes the screen's own modal loop, and
 * PickFolder wraps the installer's folder picker.
 */
#include "setup/widgets/SetupDialogs.h"

#include "widgets/CFolderPicker.h"
#include "widgets/TemplateDialog.h"

int QtSetupDialogs::Run(TemplateDialog& screen) {
    return screen.exec();
}

std::optional<QString> QtSetupDialogs::PickFolder(QWidget* owner, const QString& start) {
    CFolderPicker picker(m_boxes, CFolderPicker::Variant::Installer, owner);
    if (!picker.Pick(start))
        return std::nullopt;
    return picker.Path();
}
