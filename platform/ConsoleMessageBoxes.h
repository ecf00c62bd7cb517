#pragma once

#include "platform/MessageBoxes.h"

#include <cstdio>

namespace platform {

// Message boxes for a run without screens: each box is written to a stream (standard error)
// as its caption and text, and answered with its first button (Ok, Yes or Retry).
class ConsoleMessageBoxes : public MessageBoxes {
public:
    explicit ConsoleMessageBoxes(std::FILE* stream = stderr) : m_stream(stream) {}

    MsgAnswer Show(const QString& text, const QString& caption, MsgIcon icon,
                   MsgButtons buttons) override;

private:
    std::FILE* m_stream;
};

} // namespace platform
