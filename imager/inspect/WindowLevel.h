#pragma once

#include <QList>
#include <QRgb>
#include <array>

// Window width and level over the 256 greys of a device picture, with invert, as one
// colour table: applying it costs the same for any picture size.
class WindowLevel {
public:
    static constexpr int kFullWidth = 256;
    static constexpr int kMiddleLevel = 128;
    static constexpr int kMinWidth = 1;
    static constexpr int kMaxLevel = 255;

    using Histogram = std::array<quint64, 256>;

    int Width() const { return m_width; }
    int Level() const { return m_level; }
    bool Inverted() const { return m_inverted; }

    // Clamped to 1..256 and 0..255.
    void Set(int width, int level);
    void Move(int widthStep, int levelStep) { Set(m_width + widthStep, m_level + levelStep); }
    void SetInverted(bool on) { m_inverted = on; }
    // Full range: every grey shown as it is.
    void Reset() { Set(kFullWidth, kMiddleLevel); }
    // From the 1st to the 99th percentile of the picture's greys.
    void Auto(const Histogram& histogram);

    // The grey each stored grey is shown as (linear window, as DICOM defines it).
    std::array<quint8, 256> Table() const;
    QList<QRgb> ColourTable() const;

    bool operator==(const WindowLevel&) const = default;

private:
    int m_width = kFullWidth;
    int m_level = kMiddleLevel;
    bool m_inverted = false;
};
