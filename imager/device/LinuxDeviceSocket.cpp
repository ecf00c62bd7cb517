#include "imager/device/LinuxDeviceSocket.h"

#include <QMetaObject>
#include <QStringList>
#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <utility>

namespace {

constexpr int kWsaNotConnected = 10057;
constexpr qsizetype kReadChunk = 64 * 1024;

// Four decimal numbers of 0 to 255 between dots, as the address control reads them
// (leading zeros allowed, never octal); surrounding blanks are ignored.
bool ParseAddress(const QString& text, in_addr& address) {
    const QStringList parts = text.trimmed().split(QLatin1Char('.'));
    if (parts.size() != 4)
        return false;
    quint32 value = 0;
    for (const QString& part : parts) {
        bool ok = false;
        const uint octet = part.toUInt(&ok, 10);
        if (!ok || part.isEmpty() || part.size() > 3 || octet > 255 || !part.front().isDigit())
            return false;
        value = value << 8 | octet;
    }
    address.s_addr = htonl(value);
    return true;
}

// The Windows Sockets number of a system error, for the status line's error texts.
int WinsockError(int error) {
    switch (error) {
    case EINVAL:
        return 10022;
    case ECONNRESET:
        return 10054;
    case ECONNABORTED:
        return 10053;
    case EPIPE:
        return 10058;
    case ENOTCONN:
        return kWsaNotConnected;
    case ETIMEDOUT:
        return 10060;
    case ECONNREFUSED:
        return 10061;
    case ENETUNREACH:
        return 10051;
    case EHOSTUNREACH:
        return 10065;
    default:
        return error;
    }
}

} // namespace

LinuxDeviceSocket::LinuxDeviceSocket(QObject* parent) : QObject(parent) {}

LinuxDeviceSocket::~LinuxDeviceSocket() {
    m_owner = nullptr;
    Close();
}

bool LinuxDeviceSocket::Create() {
    Close();
    m_open = true;
    return true;
}

void LinuxDeviceSocket::Connect(const QString& host, quint16 port) {
    if (!m_open || m_fd >= 0)
        return;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    if (!ParseAddress(host, address.sin_addr)) {
        m_lastError = WinsockError(EINVAL);
        return;
    }
    m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (m_fd < 0) {
        m_lastError = WinsockError(errno);
        return;
    }
    m_writeNotifier = std::make_unique<QSocketNotifier>(m_fd, QSocketNotifier::Write);
    connect(m_writeNotifier.get(), &QSocketNotifier::activated, this,
            &LinuxDeviceSocket::OnWritable);
    m_state = State::Connecting;
    if (::connect(m_fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 ||
        errno == EINPROGRESS)
        return; // the socket turns writable once the attempt has ended either way
    // Refused at once: like a refusal that comes later, the owner's timeout tells.
    m_lastError = WinsockError(errno);
    Drop();
}

void LinuxDeviceSocket::OnWritable() {
    if (m_state == State::Connected) {
        Flush();
        return;
    }
    int error = 0;
    socklen_t length = sizeof error;
    if (::getsockopt(m_fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0)
        error = errno;
    if (error != 0) {
        m_lastError = WinsockError(error);
        Drop();
        return;
    }
    m_state = State::Connected;
    m_writeNotifier->setEnabled(false);
    m_readNotifier = std::make_unique<QSocketNotifier>(m_fd, QSocketNotifier::Read);
    connect(m_readNotifier.get(), &QSocketNotifier::activated, this,
            &LinuxDeviceSocket::OnReadable);
    if (m_owner)
        m_owner->OnSocketConnected();
}

qint64 LinuxDeviceSocket::Send(const char* data, qint64 size) {
    if (m_state != State::Connected) {
        m_lastError = kWsaNotConnected;
        return kError;
    }
    m_out.append(data, size);
    // Handed to the kernel now: the caller may block in a paced wait next.
    Flush();
    return size;
}

void LinuxDeviceSocket::Flush() {
    while (!m_out.isEmpty()) {
        // No SIGPIPE from a peer that has gone: that would end the program.
        const ssize_t sent = ::send(m_fd, m_out.constData(), size_t(m_out.size()), MSG_NOSIGNAL);
        if (sent > 0) {
            m_out.remove(0, sent);
            continue;
        }
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            m_writeNotifier->setEnabled(true);
            return;
        }
        Lose(sent < 0 ? errno : EPIPE);
        return;
    }
    m_writeNotifier->setEnabled(false);
}

qint64 LinuxDeviceSocket::Receive(char* data, qint64 size) {
    const qint64 available = BytesAvailable();
    if (available <= 0)
        return kError; // would block
    const qint64 count = std::min(size, available);
    std::memcpy(data, m_in.constData() + m_inStart, size_t(count));
    m_inStart += count;
    if (m_inStart == m_in.size()) {
        m_in.clear();
        m_inStart = 0;
    }
    ResumeReading();
    return count;
}

qint64 LinuxDeviceSocket::BytesAvailable() const {
    return m_in.size() - m_inStart;
}

QByteArray LinuxDeviceSocket::Peek(qint64 size) const {
    return m_in.sliced(m_inStart, std::min(size, BytesAvailable()));
}

void LinuxDeviceSocket::ResumeReading() {
    if (m_readNotifier && !m_readNotifier->isEnabled() && BytesAvailable() < kInputBound)
        m_readNotifier->setEnabled(true);
}

void LinuxDeviceSocket::OnReadable() {
    bool gone = false;
    int error = 0;
    // At most up to the bound in one turn of the loop, so a controller that never stops
    // sending can neither hold the window nor fill the memory.
    while (BytesAvailable() < kInputBound) {
        if (m_inStart > 0 && m_inStart >= m_in.size() / 2) {
            m_in.remove(0, m_inStart);
            m_inStart = 0;
        }
        const qsizetype before = m_in.size();
        m_in.resize(before + kReadChunk);
        const ssize_t got = ::recv(m_fd, m_in.data() + before, size_t(kReadChunk), 0);
        m_in.resize(before + std::max<qsizetype>(got, 0));
        if (got > 0)
            continue;
        if (got == 0) {
            gone = true;
        } else if (errno == EINTR) {
            continue;
        } else if (errno != EAGAIN && errno != EWOULDBLOCK) {
            gone = true;
            error = errno;
        }
        break;
    }
    if (!gone && BytesAvailable() >= kInputBound)
        m_readNotifier->setEnabled(false);
    const quint64 generation = m_generation;
    // What came before the end is read first, as the owner expects of a closing peer.
    if (BytesAvailable() > 0)
        DeliverData();
    if (gone && generation == m_generation && m_fd >= 0)
        Lose(error);
}

void LinuxDeviceSocket::Lose(int error) {
    if (error != 0)
        m_lastError = WinsockError(error);
    Drop();
    Later([this] {
        if (m_owner)
            m_owner->OnSocketClosed();
    });
}

template <typename F> void LinuxDeviceSocket::Later(F action) {
    const quint64 generation = m_generation;
    QMetaObject::invokeMethod(
        this,
        [this, generation, action = std::move(action)] {
            if (generation == m_generation)
                action();
        },
        Qt::QueuedConnection);
}

void LinuxDeviceSocket::Close() {
    ++m_generation;
    m_open = false;
    // Dropped without a word: the owner is tearing down already.
    Drop();
    m_in.clear();
    m_inStart = 0;
}

void LinuxDeviceSocket::Drop() {
    m_readNotifier.reset();
    m_writeNotifier.reset();
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_state = State::Closed;
    m_out.clear();
}

bool LinuxDeviceSocket::SetReceiveBufferSize(int /*bytes*/) {
    // Left at the kernel's size: shrunk after the connection is made, the window falls far
    // below the segment size agreed at connect, and the peer then sends only on its slow
    // window probes (a stream of seconds per image on loopback). Replies are still read
    // one at a time, so the small buffer's pacing is not needed.
    return m_state == State::Connected;
}

void LinuxDeviceSocket::DeliverData() {
    if (!m_owner)
        return;
    if (m_delivering) {
        // A nested event loop (a message box) saw new bytes; deliver after this round.
        m_missed = true;
        return;
    }
    const quint64 generation = m_generation;
    const qint64 before = BytesAvailable();
    m_delivering = true;
    m_owner->OnSocketData();
    m_delivering = false;
    const bool missed = std::exchange(m_missed, false);
    const qint64 after = BytesAvailable();
    // Only after progress: an incomplete reply waits for more bytes instead of spinning.
    if (generation == m_generation && after > 0 && (after != before || missed))
        ScheduleDelivery();
}

void LinuxDeviceSocket::ScheduleDelivery() {
    Later([this] { DeliverData(); });
}
