#pragma once

#include "imager/dicom/DicomOutcome.h"
#include "imager/dicom/PacsAddress.h"
#include "imager/dicom/Worklist.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace dicom {

// C-ECHO: whether the archive answered, and a sentence saying so or why not.
struct EchoResult {
    bool ok = false;
    QString message;
};

// How a send reports its steps and learns that it is to stop. Either may be empty.
struct SendHooks {
    // Before image `index` (0-based) of `count`, on the sending thread.
    std::function<void(int index, int count, const QString& fileName)> starting;
    // Asked on the sending thread before each image and every second while the archive's
    // answer is awaited: true drops the association; the image in flight is not sent.
    std::function<bool()> stopRequested;
};

// The DICOM work of the window: writing objects and talking to an archive. Its library
// is large and rarely used, so the program loads it only when it is first needed.
class Engine {
public:
    virtual ~Engine() = default;
    virtual Outcome ExportImages(const QStringList& files, const QString& patientId,
                                 const QString& outFolder, bool dicomDir) const = 0;
    virtual Outcome SendImages(const PacsAddress& address, const QStringList& files,
                               const QString& patientId, const SendHooks& hooks) const = 0;
    virtual EchoResult EchoArchive(const PacsAddress& address) const = 0;
    // `stopRequested` is asked on the querying thread every second while an answer is
    // awaited; true ends the query.
    virtual WorklistOutcome QueryWorklist(const PacsAddress& address, const WorklistQuery& query,
                                          const std::function<bool()>& stopRequested) const = 0;
};

// Gives the engine, or null with `error` saying why there is none.
using EngineSource = std::function<const Engine*(QString& error)>;

inline constexpr const char* kModuleFileName = "OrvanDicom.so";
inline constexpr const char* kModuleEntry = "OrvanDicomEngine";
// The engine of the module at `path`, which stays loaded; null, with `error` set, when the
// file is missing or no engine module.
const Engine* LoadEngineModule(const QString& path, QString& error);
// The engine of the module kModuleFileName in the program's own folder, loaded at the
// first call and kept.
const Engine* ModuleEngine(QString& error);

} // namespace dicom
