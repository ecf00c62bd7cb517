// Every fuzz target starts sandboxed, with a GUI application for the picture decoders.
#include "tests/support/SandboxEnvironment.h"

#include <QGuiApplication>
#include <QTemporaryDir>

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
    static QTemporaryDir sandbox;
    SandboxEnvironment(sandbox.path());
    // The fuzzer's own options stay out of Qt's hands.
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    static QGuiApplication app(argc, argv);
    return 0;
}
