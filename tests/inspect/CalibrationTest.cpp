/*
 * Tests that a calibration is kept per picture size and per controller model in the sandboxed
 * settings, that a fresh Calibration reads it back, and that pixel or millimetre lengths that are
 * zero, negative, not a number or infinite are refused. Stored entries that are broken or hold
 * such values read as no calibration.
 */
#include "imager/inspect/Calibration.h"

#include "tests/support/RegistrySandbox.h"

using CalibrationTest = RegistrySandbox;

TEST_F(CalibrationTest, HoldsPerPictureSizeAndControllerModel) {
    Calibration calibration;
    EXPECT_FALSE(calibration.MillimetresPerPixel({768, 576}));
    ASSERT_TRUE(calibration.Calibrate({768, 576}, 100, 25));
    // 25 mm over 100 pixels gives 0.25 mm per pixel, and a new Calibration object reads it, so the
    // value lives in the settings, not in the object.
    EXPECT_DOUBLE_EQ(*Calibration().MillimetresPerPixel({768, 576}), 0.25);
    EXPECT_FALSE(calibration.MillimetresPerPixel({1024, 768}));

    SettingsStore(Calibration::kSection).WriteText(Calibration::kControllerModel, "12");
    EXPECT_EQ(calibration.EntryName({768, 576}), "Calibration 768x576 model 12");
    EXPECT_FALSE(calibration.MillimetresPerPixel({768, 576}));
    ASSERT_TRUE(calibration.Calibrate({768, 576}, 200, 10));
    EXPECT_DOUBLE_EQ(*calibration.MillimetresPerPixel({768, 576}), 0.05);
    // With the model cleared, the lookup falls back to the entry without a model, which still
    // holds 0.25.
    SettingsStore(Calibration::kSection).WriteText(Calibration::kControllerModel, "");
    EXPECT_DOUBLE_EQ(*calibration.MillimetresPerPixel({768, 576}), 0.25);
}

TEST_F(CalibrationTest, RefusesLengthsThatAreNoLengthsAndIgnoresBrokenEntries) {
    Calibration calibration;
    const std::pair<double, double> refused[] = {{0, 25},   {100, 0},           {-5, 25},
                                                 {100, -1}, {std::nan(""), 25}, {100, INFINITY}};
    for (const auto& [pixels, millimetres] : refused)
        EXPECT_FALSE(calibration.Calibrate({768, 576}, pixels, millimetres)) << pixels;
    // "-0.5", "0" and "inf" parse as numbers but must be refused like the non-number "abc".
    for (const char* stored : {"abc", "-0.5", "0", "inf"}) {
        SettingsStore(Calibration::kSection).WriteText(calibration.EntryName({768, 576}), stored);
        EXPECT_FALSE(calibration.MillimetresPerPixel({768, 576})) << stored;
    }
}
