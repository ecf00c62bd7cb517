/*
 * Prints each message box as one line on the stream, with the caption as a prefix when there is
 * one, and answers it with the first button of its set.
 */
#include "platform/ConsoleMessageBoxes.h"

namespace platform {

MsgAnswer ConsoleMessageBoxes::Show(const QString& text, const QString& caption, MsgIcon,
                                    MsgButtons buttons) {
    const QByteArray line =
        (caption.isEmpty() ? text : caption + QStringLiteral(": ") + text).toLocal8Bit();
    std::fprintf(m_stream, "%s\n", line.constData());
    std::fflush(m_stream);
    // Each button set answers with its first button; an unknown value falls through to Ok.
    switch (buttons) {
    case MsgButtons::Ok:
    case MsgButtons::OkCancel:
        return MsgAnswer::Ok;
    case MsgButtons::YesNo:
    case MsgButtons::YesNoCancel:
        return MsgAnswer::Yes;
    case MsgButtons::RetryCancel:
        return MsgAnswer::Retry;
    }
    return MsgAnswer::Ok;
}

} // namespace platform
