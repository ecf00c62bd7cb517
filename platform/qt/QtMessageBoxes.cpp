/*
 * Shows message boxes as modal QMessageBox dialogs, turning the icon and button choices into Qt's
 * and the closing button back into an answer; Show is ShowWithDetails with empty details.
 */
#include "platform/qt/QtMessageBoxes.h"

#include <QMessageBox>

namespace platform {

namespace {

// MsgIcon::None, and any value not listed, gives no icon.
QMessageBox::Icon ToQt(MsgIcon icon) {
    switch (icon) {
    case MsgIcon::Information:
        return QMessageBox::Information;
    case MsgIcon::Warning:
        return QMessageBox::Warning;
    case MsgIcon::Error:
        return QMessageBox::Critical;
    case MsgIcon::Question:
        return QMessageBox::Question;
    case MsgIcon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

// MsgButtons::Ok, and any value not listed, gives a lone Ok button.
QMessageBox::StandardButtons ToQt(MsgButtons buttons) {
    switch (buttons) {
    case MsgButtons::OkCancel:
        return QMessageBox::Ok | QMessageBox::Cancel;
    case MsgButtons::YesNo:
        return QMessageBox::Yes | QMessageBox::No;
    case MsgButtons::YesNoCancel:
        return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case MsgButtons::RetryCancel:
        return QMessageBox::Retry | QMessageBox::Cancel;
    case MsgButtons::Ok:
        break;
    }
    return QMessageBox::Ok;
}

// Closing a box by its close box or Escape answers the way the dialog's escape button
// would: Cancel where there is one, No for a Yes/No question, else Ok.
MsgAnswer FromQt(int clicked, MsgButtons buttons) {
    // exec returns the standard button that closed the box; any other value falls through to the
    // button set.
    switch (clicked) {
    case QMessageBox::Ok:
        return MsgAnswer::Ok;
    case QMessageBox::Cancel:
        return MsgAnswer::Cancel;
    case QMessageBox::Yes:
        return MsgAnswer::Yes;
    case QMessageBox::No:
        return MsgAnswer::No;
    case QMessageBox::Retry:
        return MsgAnswer::Retry;
    default:
        break;
    }
    switch (buttons) {
    case MsgButtons::YesNo:
        return MsgAnswer::No;
    case MsgButtons::Ok:
        return MsgAnswer::Ok;
    default:
        return MsgAnswer::Cancel;
    }
}

} // namespace

MsgAnswer QtMessageBoxes::Show(const QString& text, const QString& caption, MsgIcon icon,
                               MsgButtons buttons) {
    return ShowWithDetails(text, QString(), caption, icon, buttons);
}

MsgAnswer QtMessageBoxes::ShowWithDetails(const QString& text, const QString& details,
                                          const QString& caption, MsgIcon icon,
                                          MsgButtons buttons) {
    // exec blocks in a nested event loop until the box is closed.
    QMessageBox box(ToQt(icon), caption, text, ToQt(buttons), m_owner);
    box.setDetailedText(details);
    return FromQt(box.exec(), buttons);
}

} // namespace platform
