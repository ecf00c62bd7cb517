/*
 * Both show calls end in ShowWithDetails, so each box is recorded exactly once whichever entry
 * point the code under test uses.
 */
#include "tests/support/ScriptedMessageBoxes.h"

using platform::MsgAnswer;
using platform::MsgButtons;

platform::MsgAnswer ScriptedMessageBoxes::Show(const QString& text, const QString& caption,
                                               platform::MsgIcon icon, MsgButtons buttons) {
    return ShowWithDetails(text, QString(), caption, icon, buttons);
}

platform::MsgAnswer ScriptedMessageBoxes::ShowWithDetails(const QString& text,
                                                          const QString& details,
                                                          const QString& caption,
                                                          platform::MsgIcon icon,
                                                          MsgButtons buttons) {
    // Recorded before answering, even when the script supplies the answer.
    m_shown.append({text, caption, icon, buttons, details});
    if (!m_script.empty()) {
        // A scripted answer is returned as is, whether or not the box has that button.
        MsgAnswer answer = m_script.front();
        m_script.pop_front();
        return answer;
    }
    // E.g. a RetryCancel box with no script gets Retry.
    switch (buttons) {
    case MsgButtons::YesNo:
    case MsgButtons::YesNoCancel:
        return MsgAnswer::Yes;
    case MsgButtons::RetryCancel:
        return MsgAnswer::Retry;
    default:
        return MsgAnswer::Ok;
    }
}
