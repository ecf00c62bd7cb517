#pragma once

#include "tests/support/SandboxDir.h"

#include <QByteArray>
#include <QString>
#include <gtest/gtest.h>

// A test whose registry is a fresh folder of its own, so that no value leaks from one test
// into another and "nothing written" can be checked on the files. As a base class it is in
// place before the fixture's members are made and until after they are gone.
class RegistrySandbox : public ::testing::Test {
protected:
    RegistrySandbox() : m_savedFolder(qgetenv(kVariable)) {
        qputenv(kVariable, m_folder.Path().toUtf8());
    }
    ~RegistrySandbox() override { qputenv(kVariable, m_savedFolder); }

    // The file of one registry root, e.g. "HKEY_CURRENT_USER.reg".
    QString RegistryFile(const QString& name) const { return m_folder.File(name); }

private:
    static constexpr const char* kVariable = "ORVAN_REGISTRY_DIR";

    SandboxDir m_folder;
    QByteArray m_savedFolder;
};
