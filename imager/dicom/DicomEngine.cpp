/*
 * Loads the DICOM engine from a separate module on demand. LoadEngineModule opens the given file
 * and asks its entry symbol for the engine. ModuleEngine does this once for the program's own
 * folder and keeps the answer.
 */
#include "imager/dicom/DicomEngine.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <mutex>

namespace dicom {

const Engine* LoadEngineModule(const QString& path, QString& error) {
    // The loader's own message names the last of the file names it guessed, not this one.
    if (!QFileInfo::exists(path)) {
        error = QStringLiteral("DICOM is not available: the file %1 is missing.")
                    .arg(QDir::toNativeSeparators(path));
        return nullptr;
    }
    QLibrary module(path);
    using Entry = const Engine* (*)();
    if (const auto entry = reinterpret_cast<Entry>(module.resolve(kModuleEntry)))
        if (const Engine* engine = entry())
            return engine;
    error = QStringLiteral("DICOM is not available: %1").arg(module.errorString());
    return nullptr;
}

// The first result, engine or failure, is kept under the mutex, so a failed load is not retried
// and later callers get the same message.
const Engine* ModuleEngine(QString& error) {
    static std::mutex mutex;
    static const Engine* engine = nullptr;
    static QString failure;
    const std::lock_guard lock(mutex);
    if (!engine && failure.isEmpty())
        engine = LoadEngineModule(
            QDir(QCoreApplication::applicationDirPath()).filePath(kModuleFileName), failure);
    if (!engine)
        error = failure;
    return engine;
}

} // namespace dicom
