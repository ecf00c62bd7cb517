/*
 * Turns a window width and level into a 256-entry grey lookup: Set clamps both, Auto derives them
 * from the picture's histogram, and Table maps each stored grey through the linear window and
 * optional invert, which ColourTable turns into grey colours.
 */
#include "imager/inspect/WindowLevel.h"

#include <algorithm>
#include <cmath>

void WindowLevel::Set(int width, int level) {
    m_width = std::clamp(width, kMinWidth, kFullWidth);
    m_level = std::clamp(level, 0, kMaxLevel);
}

void WindowLevel::Auto(const Histogram& histogram) {
    quint64 total = 0;
    for (quint64 count : histogram)
        total += count;
    // An empty histogram falls back to the full range.
    if (total == 0) {
        Reset();
        return;
    }
    // The first grey whose running count reaches the share.
    const auto percentile = [&](quint64 share) {
        quint64 running = 0;
        for (int grey = 0; grey < 256; ++grey) {
            running += histogram[grey];
            if (running * 100 >= total * share)
                return grey;
        }
        return 255;
    };
    const int low = percentile(1);
    const int high = percentile(99);
    // Example: low 10 and high 200 give width 191 and level 105.
    Set(high - low + 1, (low + high + 1) / 2);
}

std::array<quint8, 256> WindowLevel::Table() const {
    std::array<quint8, 256> table{};
    const double centre = m_level - 0.5;
    // Width 256 at level 128 is the identity: centre 127.5, grey 128 maps to 128; width 1 leaves
    // no middle band and thresholds at the level.
    const double span = std::max(m_width - 1, 1);
    for (int grey = 0; grey < 256; ++grey) {
        double shown;
        if (grey <= centre - (m_width - 1) / 2.0)
            shown = 0;
        else if (grey > centre + (m_width - 1) / 2.0)
            shown = 255;
        else
            shown = ((grey - centre) / span + 0.5) * 255;
        const int value = std::clamp(static_cast<int>(std::lround(shown)), 0, 255);
        table[grey] = static_cast<quint8>(m_inverted ? 255 - value : value);
    }
    return table;
}

QList<QRgb> WindowLevel::ColourTable() const {
    QList<QRgb> colours;
    colours.reserve(256);
    for (quint8 shown : Table())
        colours << qRgb(shown, shown, shown);
    return colours;
}
