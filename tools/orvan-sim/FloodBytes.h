#pragma once

// The bytes of a flood: pseudo-random from a fixed seed, so every run sends the same ones.
// Header-only so that tests can compute what a flood brings.

#include <QByteArray>
#include <QRandomGenerator>

namespace orvansim {

class FloodBytes {
public:
    // The next `size` bytes; pieces taken one after another make one unbroken run as long
    // as only the last one has a size that is no multiple of 4.
    QByteArray Next(qsizetype size) {
        QByteArray bytes((size + 3) & ~qsizetype(3), Qt::Uninitialized);
        m_random.fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
        bytes.truncate(size);
        return bytes;
    }

private:
    QRandomGenerator m_random{0x0F100D};
};

} // namespace orvansim
