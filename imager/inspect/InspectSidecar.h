#pragma once

#include "imager/inspect/WindowLevel.h"

#include <QLineF>
#include <QList>
#include <QString>
#include <optional>

// What the inspect window remembers of one picture.
struct InspectState {
    WindowLevel windowLevel;
    int quarterTurns = 0;
    bool flipped = false;
    QList<QLineF> measurements;

    bool operator==(const InspectState&) const = default;
};

// The small file beside a picture that keeps its InspectState. Its name holds one '.',
// the one before "inspect", so no picture rule (".bmp", ".jpg", ".gif" anywhere in the
// name) ever takes it for a picture.
namespace inspect_sidecar {

// A larger file is not read: defaults instead.
constexpr qint64 kMaxBytes = 64 * 1024;
constexpr int kMaxMeasurements = 1000;

// "{folder}/.inspect-{name, its '.' and '%' percent-encoded}".
QString PathFor(const QString& picturePath);
// The state kept for the picture; defaults when there is none or it is broken or huge.
InspectState Read(const QString& picturePath);
// The state as the file's bytes, and back (nullopt when broken).
QByteArray Encode(const InspectState& state);
std::optional<InspectState> Decode(const QByteArray& bytes);
// Replaces the file whole; defaults remove it. False with `error` set when not written.
[[nodiscard]] bool Write(const QString& picturePath, const InspectState& state, QString* error);

} // namespace inspect_sidecar
