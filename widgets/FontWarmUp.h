#pragma once

#include <QFontDatabase>
#include <thread>

// The first text a window measures waits for the font configuration to be read, which
// takes several milliseconds. Made right after the application, this reads it on another
// core while the window is being built; the font database may be used from any thread.
class FontWarmUp {
public:
    FontWarmUp() : m_thread([] { QFontDatabase::families(); }) {}
    ~FontWarmUp() { m_thread.join(); }
    FontWarmUp(const FontWarmUp&) = delete;
    FontWarmUp& operator=(const FontWarmUp&) = delete;

private:
    std::thread m_thread;
};
