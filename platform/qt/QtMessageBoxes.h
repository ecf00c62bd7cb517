#pragma once

#include "platform/MessageBoxes.h"

class QWidget;

namespace platform {

// Message boxes as QMessageBox dialogs, modal to `owner` (application-modal without one).
class QtMessageBoxes : public MessageBoxes {
public:
    explicit QtMessageBoxes(QWidget* owner = nullptr) : m_owner(owner) {}

    MsgAnswer Show(const QString& text, const QString& caption, MsgIcon icon,
                   MsgButtons buttons) override;
    // The details behind the box's "Show Details..." button.
    MsgAnswer ShowWithDetails(const QString& text, const QString& details, const QString& caption,
                              MsgIcon icon, MsgButtons buttons) override;

private:
    QWidget* m_owner;
};

} // namespace platform
