#pragma once

// The baseline of download benchmarks: how long orvan-sim takes to stream whole images to
// a client that does nothing but read them. A download benchmark runs its own client
// against the same simulator and reports its time over this one.

#include "tools/orvan-sim/SimImage.h"

#include <QHostAddress>
#include <QTcpSocket>

namespace simbench {

// Bytes of one framed image: 3,456 lines of a 4-byte header and 128 pixels.
constexpr qint64 kFramedImageBytes = qint64(orvansim::kLinesPerImage) * 132;

// Requests buffers 0 .. images - 1 from line 0 over one connection and reads every byte
// of the framed lines; returns the bytes read (kFramedImageBytes * images when complete).
inline qint64 ReadFramedImages(quint16 port, int images) {
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!socket.waitForConnected(2000))
        return 0;
    qint64 total = 0;
    for (int buffer = 0; buffer < images; ++buffer) {
        // Image request for line 0: '<', buffer, 0, 0, '<' x 4, then the 16-bit sum.
        const int sum = 5 * '<' + buffer;
        const char request[] = {
            '<', char(buffer), 0, 0, '<', '<', '<', '<', char(sum >> 8), char(sum & 0xFF)};
        socket.write(request, sizeof request);
        qint64 got = 0;
        while (got < kFramedImageBytes && socket.waitForReadyRead(2000))
            got += socket.skip(kFramedImageBytes - got);
        total += got;
        if (got < kFramedImageBytes)
            break;
    }
    return total;
}

} // namespace simbench
