#pragma once

#include "tests/support/SandboxDir.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <gtest/gtest.h>

// A fresh registry folder and file folder per test, so that the settings store of one
// test never sees another's values.
class CoreSandbox : public testing::Test {
protected:
    CoreSandbox() : m_previousRegistry(qgetenv("ORVAN_REGISTRY_DIR")) {
        qputenv("ORVAN_REGISTRY_DIR", m_registry.path().toUtf8());
    }
    ~CoreSandbox() override { qputenv("ORVAN_REGISTRY_DIR", m_previousRegistry); }

    // `relative` inside the test's folder, made (with its parents) when `create` is set.
    QString Path(const QString& relative, bool create = false) const {
        const QString path = m_files.file(relative);
        if (create)
            QDir().mkpath(path);
        return path;
    }

    static QByteArray Content(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    static void Write(const QString& path, const QByteArray& content) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
        file.write(content);
    }

    static QStringList Entries(const QString& folder) {
        return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name);
    }

private:
    SandboxDir m_registry;
    SandboxDir m_files;
    QByteArray m_previousRegistry;
};
