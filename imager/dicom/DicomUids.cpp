#include "imager/dicom/DicomUids.h"

#include <QCryptographicHash>
#include <QUuid>
#include <array>

namespace dicom {

namespace {

// The namespace of every name-based UID the program makes; never to be changed, or the
// archive would take every image as new.
const QUuid kUidNamespace(QStringLiteral("{5f0c2a64-93d1-4c7e-b1a8-6e2d0c4f9a17}"));

// The 128 bits of `uuid` as a decimal number without leading zeros.
QString Decimal(const QUuid& uuid) {
    const QByteArray bytes = uuid.toRfc4122();
    std::array<quint8, 16> number{};
    std::copy(bytes.begin(), bytes.end(), number.begin());
    QString digits;
    for (;;) {
        bool zero = true;
        unsigned remainder = 0;
        for (quint8& byte : number) {
            const unsigned current = remainder * 256 + byte;
            byte = quint8(current / 10);
            remainder = current % 10;
            zero = zero && byte == 0;
        }
        digits.prepend(QChar('0' + int(remainder)));
        if (zero)
            return digits;
    }
}

} // namespace

QString NameBasedUid(const QByteArray& name) {
    return QStringLiteral("2.25.") + Decimal(QUuid::createUuidV5(kUidNamespace, name));
}

QString StudyUid(const QString& patientId, QDate day) {
    return NameBasedUid("study\n" + patientId.toUtf8() + '\n' +
                        day.toString(Qt::ISODate).toLatin1());
}

QString SeriesUid(const QString& patientId, QDate day) {
    return NameBasedUid("series\n" + patientId.toUtf8() + '\n' +
                        day.toString(Qt::ISODate).toLatin1());
}

QString InstanceUid(const QString& patientId, const QString& fileName, const QByteArray& pixels) {
    const QByteArray pixelHash = QCryptographicHash::hash(pixels, QCryptographicHash::Sha256);
    return NameBasedUid("instance\n" + patientId.toUtf8() + '\n' + fileName.toUtf8() + '\n' +
                        pixelHash.toHex());
}

} // namespace dicom
