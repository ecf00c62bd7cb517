#pragma once

#include <QDir>
#include <QTemporaryDir>

// A fresh folder per test inside the sandboxed temp folder.
class SandboxDir {
public:
    SandboxDir() : m_dir(QDir::tempPath() + "/orvan-test-XXXXXX") {}
    QString Path() const { return m_dir.path(); }
    QString File(const QString& name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
};
