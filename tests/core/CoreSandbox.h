#pragma once

#include "tests/support/FileBytes.h"
#include "tests/support/RegistrySandbox.h"
#include "tests/support/SandboxDir.h"

#include <QByteArray>
#include <QDir>
#include <QString>
#include <gtest/gtest.h>

// A fresh registry folder and file folder per test, so that the settings store of one
// test never sees another's values.
class CoreSandbox : public RegistrySandbox {
protected:
    // `relative` inside the test's folder, made (with its parents) when `create` is set.
    QString Path(const QString& relative, bool create = false) const {
        const QString path = m_files.File(relative);
        if (create)
            QDir().mkpath(path);
        return path;
    }

    // A file's content, "<missing>" when there is no such file.
    static QByteArray Content(const QString& path) { return ReadFileBytes(path, "<missing>"); }

    static QStringList Entries(const QString& folder) {
        return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name);
    }

private:
    SandboxDir m_files;
};
