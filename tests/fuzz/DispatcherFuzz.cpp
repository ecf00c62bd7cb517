// The receive dispatcher of the controller link: any byte stream, cut into any pieces, in
// any state a person or the controller can put the link in, with time passing and Abort
// pressed in between.
#include "imager/core/CommandIds.h"
#include "imager/device/DeviceLink.h"
#include "imager/device/ImageTransfers.h"
#include "imager/ui/BitmapFiles.h"
#include "tests/support/FakeDeviceSocket.h"
#include "tests/support/RecordingLinkHost.h"
#include "tests/support/ScriptedMessageBoxes.h"
#include "tests/support/VirtualMessageLoop.h"

#include <QDir>
#include <cstdint>

namespace {

// What the link is doing when the bytes arrive.
enum class Start { Idle, Identifying, Download, Upload, PictureRequest, Count };

class Stream {
public:
    Stream(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    bool AtEnd() const { return m_pos >= m_size; }
    uint8_t Byte() { return AtEnd() ? 0 : m_data[m_pos++]; }
    QByteArray Take(size_t count) {
        count = std::min(count, m_size - m_pos);
        const QByteArray bytes(reinterpret_cast<const char*>(m_data + m_pos), qsizetype(count));
        m_pos += count;
        return bytes;
    }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_pos = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Stream in(data, size);
    const uint8_t mode = in.Byte();
    const bool framed = mode & 1;
    const auto start = Start((mode >> 1) % int(Start::Count));

    VirtualMessageLoop loop;
    FakeDeviceSocket socket;
    ScriptedMessageBoxes boxes;
    RecordingLinkHost host;
    host.patientId = "Anna";
    host.patientFolder = QDir::tempPath() + "/Anna";
    QDir().mkpath(host.patientFolder);
    host.downloadChoice = DeviceLinkHost::DownloadChoice{1, 3, host.patientFolder};
    host.shownFile = "/p/shown.bmp";
    host.raster = QByteArray(bitmap::kRasterBytes, '\x40');
    host.downloadSpeed = 1 + (mode >> 4);
    DeviceLink link(loop, socket, boxes, host);
    ImageTransfers transfers(link, loop, boxes, host);

    link.SetDeviceAddress(host.storedIp);
    link.Connect();
    socket.CompleteConnect();
    loop.Drain();
    const QByteArray ident = QByteArray::fromHex(framed ? "5504cc" : "550411");
    if (start != Start::Identifying)
        socket.Feed(ident);
    switch (start) {
    case Start::Download:
        transfers.Download();
        break;
    case Start::Upload:
        transfers.ToOrvan();
        break;
    case Start::PictureRequest:
        socket.Feed(framed ? QByteArray("Z~?\x17") : QByteArray("?"));
        break;
    default:
        break;
    }
    loop.Drain();

    while (!in.AtEnd()) {
        const uint8_t op = in.Byte();
        switch (op & 3) {
        case 0: // a piece of 1 to 64 bytes
            socket.Feed(in.Take(size_t(op >> 2) + 1));
            break;
        case 1: // a longer piece
            socket.Feed(in.Take(size_t(in.Byte()) * 4 + (op >> 2)));
            break;
        case 2:
            loop.Advance(int(in.Byte()) * 100);
            break;
        case 3:
            if (op & 4)
                loop.PostMessage(ids::WM_ON_DEVICE_ABORT, 0);
            else if (op & 8)
                socket.Feed(ident); // a good reply at any moment
            else
                socket.PeerClose();
            break;
        }
        loop.Drain();
    }
    // Whatever happened, an upload chunk never names a buffer the controller lacks.
    for (const QByteArray& frame : socket.Sent())
        if (frame.size() == 1030 && frame[0] == ';' && quint8(frame[1]) >= 4)
            __builtin_trap();
    return 0;
}
