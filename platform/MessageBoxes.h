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
};

} // namespace platform
