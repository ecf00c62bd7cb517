// Every test executable starts here: the process is sandboxed before Qt or any test
// looks at the environment, so no test can reach the real home, registry or temp folder.
#include "tests/support/SandboxEnvironment.h"

#include <QApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    // Made before the sandbox, so it lives in the real temp folder and is removed at exit.
    QTemporaryDir sandbox;
    if (!sandbox.isValid())
        return 2;
    SandboxEnvironment(sandbox.path());
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
