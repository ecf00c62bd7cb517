#pragma once

#include <QString>
#include <cstdio>

// stdout carries what a driver waits for (the listening line, answers to commands,
// completed uploads); stderr is the log of what the controller receives and does.
inline void SimSay(const QString& text) {
    std::fprintf(stdout, "%s\n", qUtf8Printable(text));
    std::fflush(stdout);
}

inline void SimLog(const QString& text) {
    std::fprintf(stderr, "orvan-sim: %s\n", qUtf8Printable(text));
    std::fflush(stderr);
}
