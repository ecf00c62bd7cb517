#pragma once

#include "imager/core/SettingsStore.h"

#include <QSize>
#include <optional>

// Millimetres per picture pixel, one value per picture size and controller model, kept in
// the settings section "Inspect" until calibrated again. The controller model is a
// setting of the same section ("ControllerModel"), empty unless set.
class Calibration {
public:
    static constexpr const char* kSection = "Inspect";
    static constexpr const char* kControllerModel = "ControllerModel";

    std::optional<double> MillimetresPerPixel(QSize pictureSize) const;
    // A line of `pixels` is `millimetres` long; false (nothing stored) unless both are
    // positive and finite.
    bool Calibrate(QSize pictureSize, double pixels, double millimetres);
    // The entry of one size and the current model: "Calibration 768x576 model 12".
    QString EntryName(QSize pictureSize) const;

private:
    SettingsStore m_store{kSection};
};
