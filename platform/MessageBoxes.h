#pragma once

#include <QString>

namespace platform {

enum class MsgIcon { None, Information, Warning, Error, Question };
enum class MsgButtons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel };
enum class MsgAnswer { Ok, Cancel, Yes, No, Retry };

// The message boxes the programs raise, with fixed texts and captions.
// Adapters: QtMessageBoxes (real dialogs) and ScriptedMessageBoxes (tests).
class MessageBoxes {
public:
    virtual ~MessageBoxes() = default;
    virtual MsgAnswer Show(const QString& text, const QString& caption, MsgIcon icon,
                           MsgButtons buttons) = 0;
    // A box whose `details` (a long list, say) stay behind a button, so the box keeps a
    // size a screen can hold; where there is no such button they follow the text.
    virtual MsgAnswer ShowWithDetails(const QString& text, const QString& details,
                                      const QString& caption, MsgIcon icon, MsgButtons buttons) {
        return Show(details.isEmpty() ? text : text + QStringLiteral("\n\n") + details, caption,
                    icon, buttons);
    }
};

} // namespace platform
