/*
 * Stores and reads a millimetres-per-pixel scale as text in the settings store, keyed by
 * EntryName. A change of controller model or picture size therefore switches to a different entry.
 */
#include "imager/inspect/Calibration.h"

#include <cmath>

QString Calibration::EntryName(QSize pictureSize) const {
    return QStringLiteral("Calibration %1x%2 model %3")
        .arg(pictureSize.width())
        .arg(pictureSize.height())
        .arg(m_store.ReadText(kControllerModel));
}

std::optional<double> Calibration::MillimetresPerPixel(QSize pictureSize) const {
    bool ok = false;
    // A missing, unparsable, infinite, zero or negative entry reads as uncalibrated.
    const double value = m_store.ReadText(EntryName(pictureSize)).toDouble(&ok);
    if (!ok || !std::isfinite(value) || value <= 0)
        return std::nullopt;
    return value;
}

bool Calibration::Calibrate(QSize pictureSize, double pixels, double millimetres) {
    if (!std::isfinite(pixels) || !std::isfinite(millimetres) || pixels <= 0 || millimetres <= 0)
        return false;
    // For example, 200 px over 50 mm stores 0.25, kept with up to 12 significant digits.
    m_store.WriteText(EntryName(pictureSize), QString::number(millimetres / pixels, 'g', 12));
    return true;
}
