/*
 * Keeps an inspect window's state for a picture in a hidden JSON file beside that picture: window,
 * level, inversion, orientation and measuring lines. Encode and Decode convert between
 * InspectState and JSON. Decode accepts a document only when every field is present, of the right
 * type and in range, and rejects the whole file otherwise. Read falls back to the default state
 * for a missing, oversized or invalid file. Write deletes the file when the state equals the
 * default, so only changed pictures carry one.
 */
#include "imager/inspect/InspectSidecar.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QUrl>
#include <cmath>

namespace inspect_sidecar {

namespace {

// A coordinate beyond ±1e6 makes the whole file invalid.
constexpr double kMaxCoordinate = 1e6;

// Accepts only JSON numbers that are whole and within [low, high]. 3.0 passes as 3, while 3.5,
// strings and missing keys fail.
std::optional<int> IntIn(const QJsonValue& value, int low, int high) {
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    if (number != std::floor(number) || number < low || number > high)
        return std::nullopt;
    return static_cast<int>(number);
}

std::optional<QLineF> LineOf(const QJsonValue& value) {
    // A value that is not an array becomes an empty array here and so fails the count check.
    const QJsonArray ends = value.toArray();
    if (ends.size() != 4)
        return std::nullopt;
    double numbers[4];
    for (int i = 0; i < 4; ++i) {
        if (!ends[i].isDouble() || std::fabs(ends[i].toDouble()) > kMaxCoordinate)
            return std::nullopt;
        numbers[i] = ends[i].toDouble();
    }
    return QLineF(numbers[0], numbers[1], numbers[2], numbers[3]);
}

} // namespace

QString PathFor(const QString& picturePath) {
    const QFileInfo info(picturePath);
    // Spaces are kept and dots are percent-encoded, so the sidecar name has no dot after its
    // leading one. For example, "scan 1.bmp" gives ".inspect-scan 1%2Ebmp" in the same folder.
    const QByteArray name = QUrl::toPercentEncoding(info.fileName(), " ", ".%");
    return info.dir().filePath(QStringLiteral(".inspect-%1").arg(QString::fromUtf8(name)));
}

QByteArray Encode(const InspectState& state) {
    QJsonArray lines;
    for (const QLineF& line : state.measurements)
        lines.append(QJsonArray{line.x1(), line.y1(), line.x2(), line.y2()});
    const QJsonObject object{{"width", state.windowLevel.Width()},
                             {"level", state.windowLevel.Level()},
                             {"invert", state.windowLevel.Inverted()},
                             {"quarterTurns", state.quarterTurns},
                             {"flipped", state.flipped},
                             {"measurements", lines}};
    return QJsonDocument(object).toJson();
}

std::optional<InspectState> Decode(const QByteArray& bytes) {
    // The size is checked before any parsing.
    if (bytes.size() > kMaxBytes)
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(bytes);
    if (!document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    const auto width = IntIn(object["width"], WindowLevel::kMinWidth, WindowLevel::kFullWidth);
    const auto level = IntIn(object["level"], 0, WindowLevel::kMaxLevel);
    const auto turns = IntIn(object["quarterTurns"], 0, 3);
    // invert and flipped must be JSON booleans; a missing key is undefined and fails the check.
    if (!width || !level || !turns || !object["invert"].isBool() || !object["flipped"].isBool() ||
        !object["measurements"].isArray())
        return std::nullopt;
    InspectState state;
    state.windowLevel.Set(*width, *level);
    state.windowLevel.SetInverted(object["invert"].toBool());
    state.quarterTurns = *turns;
    state.flipped = object["flipped"].toBool();
    const QJsonArray lines = object["measurements"].toArray();
    // Too many lines reject the file rather than truncating it.
    if (lines.size() > kMaxMeasurements)
        return std::nullopt;
    for (const QJsonValue& value : lines) {
        const std::optional<QLineF> line = LineOf(value);
        // One malformed line rejects the whole state, not only that line.
        if (!line)
            return std::nullopt;
        state.measurements << *line;
    }
    return state;
}

InspectState Read(const QString& picturePath) {
    QFile file(PathFor(picturePath));
    // The size is checked on open and the read is capped at kMaxBytes + 1. A file that grows after
    // the check then fails Decode's size test instead of being read whole.
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxBytes)
        return {};
    return Decode(file.read(kMaxBytes + 1)).value_or(InspectState{});
}

bool Write(const QString& picturePath, const InspectState& state, QString* error) {
    const QString path = PathFor(picturePath);
    // A default state leaves nothing to keep, so the sidecar is removed; an already missing one
    // counts as success.
    if (state == InspectState{}) {
        if (!QFile::exists(path) || QFile::remove(path))
            return true;
        *error = QStringLiteral("Cannot remove %1").arg(path);
        return false;
    }
    QSaveFile file(path);
    // QSaveFile replaces the old sidecar only on commit, so a failed write keeps the previous
    // state readable.
    if (!file.open(QIODevice::WriteOnly) || file.write(Encode(state)) < 0 || !file.commit()) {
        *error = QStringLiteral("Cannot write %1: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

} // namespace inspect_sidecar
