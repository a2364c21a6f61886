/*
 * Moves bytes over a TCP descriptor with direct system calls and ties this to the thread's event
 * loop. The free functions turn the outcome of a call into an Io value or a bool, and PlainSocket
 * builds on them. Its read notifier runs the onReadable callback, while write() sends at once and
 * leaves what did not fit in a queue that the write notifier drains. Apart from destruction, a
 * connection finishes through end(), which closes the descriptor and then tells the owner.
 */
#include "SocketIo.h"

#include <QElapsedTimer>
#include <QSocketNotifier>

#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sched.h>
#include <sys/socket.h>
#include <unistd.h>

namespace qrt::socketio {

namespace {

// Reads of a frame's rest go straight into the reader's buffer from this size on.
constexpr qint64 kDirectRead = 16 * 1024;

} // namespace

// Each round works out from sent what is left of both pieces. With aSize 10, bSize 20 and 14 bytes
// gone, only b is offered, from offset 4 with 16 bytes. On WouldBlock sent may be above zero, so
// the caller must keep the rest from there.
Io sendSome(int fd, const char* a, qint64 aSize, const char* b, qint64 bSize, qint64& sent)
{
    sent = 0;
    const qint64 total = aSize + bSize;
    while (sent < total) {
        iovec parts[2];
        int count = 0;
        if (sent < aSize)
            parts[count++] = {const_cast<char*>(a + sent), size_t(aSize - sent)};
        if (bSize > 0) {
            const qint64 inB = qMax<qint64>(0, sent - aSize);
            parts[count++] = {const_cast<char*>(b + inB), size_t(bSize - inB)};
        }
        msghdr message{};
        message.msg_iov = parts;
        message.msg_iovlen = size_t(count);
        // MSG_NOSIGNAL makes a send to a closed peer return an error instead of raising SIGPIPE,
        // which by default ends the process.
        const ssize_t n = ::sendmsg(fd, &message, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0)
            sent += n;
        else if (n < 0 && errno == EINTR)
            continue;
        else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return Io::WouldBlock;
        else
            return Io::Failed;
    }
    return Io::Progress;
}

// maxChunk must be above zero: a receive of zero bytes returns 0, which reads as Closed here.
Io receiveInto(int fd, FrameReader& reader, qint64 maxChunk)
{
    const qint64 missing = reader.missing();
    ssize_t n = 0;
    // With 100000 bytes missing and a maxChunk of 65536, one receive asks for 65536. With 500
    // missing it asks for 16384 and may also bring bytes that follow the frame.
    if (missing >= kDirectRead) {
        const qint64 size = qMin(missing, maxChunk);
        char* space = reader.appendSpace(size);
        do
            n = ::recv(fd, space, size_t(size), MSG_DONTWAIT);
        while (n < 0 && errno == EINTR);
        reader.appended(n > 0 ? n : 0);
    } else {
        char chunk[kDirectRead];
        do
            n = ::recv(fd, chunk, sizeof chunk, MSG_DONTWAIT);
        while (n < 0 && errno == EINTR);
        if (n > 0)
            reader.append(chunk, n);
    }
    if (n > 0)
        return Io::Progress;
    if (n == 0)
        return Io::Closed;
    return errno == EAGAIN || errno == EWOULDBLOCK ? Io::WouldBlock : Io::Failed;
}

bool waitReadable(int fd, int ms)
{
    pollfd p{fd, POLLIN, 0};
    int n = 0;
    do
        n = ::poll(&p, 1, ms);
    while (n < 0 && errno == EINTR);
    // A hang-up or an error counts as ready too, so true does not promise bytes; the next receive
    // tells.
    return n > 0;
}

void prepare(int fd)
{
    const int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0 && !(flags & O_NONBLOCK))
        ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
}

// ---------------------------------------------------------------- ShortSpin

bool ShortSpin::wait(const std::function<bool()>& ready)
{
    constexpr int kMissesToRest = 3;
    constexpr int kRest = 64;
    // The third miss in a row sets m_skip to 64, so the next 64 calls return false without asking
    // ready. m_misses stays as it is, so a single miss after the rest starts another; only a hit
    // sets it back to 0.
    if (m_skip > 0) {
        --m_skip;
        return false;
    }
    QElapsedTimer spent;
    spent.start();
    do {
        if (ready()) {
            m_misses = 0;
            return true;
        }
        ::sched_yield();
    } while (spent.nsecsElapsed() < m_boundNs);
    if (++m_misses >= kMissesToRest)
        m_skip = kRest;
    return false;
}

// ---------------------------------------------------------------- PlainSocket

PlainSocket::PlainSocket(int fd)
    : m_fd(fd)
    , m_readNotifier(new QSocketNotifier(qintptr(fd), QSocketNotifier::Read))
    , m_writeNotifier(new QSocketNotifier(qintptr(fd), QSocketNotifier::Write))
{
    prepare(fd);
    // A socket is writable most of the time, so this notifier is on only while m_unsent holds
    // something; otherwise it would keep waking the loop.
    m_writeNotifier->setEnabled(false);
    QObject::connect(m_readNotifier, &QSocketNotifier::activated, m_readNotifier, [this] {
        if (m_readable)
            m_readable();
    });
    QObject::connect(m_writeNotifier, &QSocketNotifier::activated, m_writeNotifier, [this] { flushUnsent(); });
}

PlainSocket::~PlainSocket()
{
    // The notifiers go first, so that neither watches a closed descriptor. Destruction drops
    // unsent pieces and does not call m_closed.
    delete m_readNotifier;
    delete m_writeNotifier;
    if (m_fd >= 0)
        ::close(m_fd);
}

QHostAddress PlainSocket::peerAddress() const
{
    sockaddr_storage peer{};
    socklen_t size = sizeof peer;
    if (::getpeername(m_fd, reinterpret_cast<sockaddr*>(&peer), &size) != 0)
        return {};
    return QHostAddress(reinterpret_cast<const sockaddr*>(&peer));
}

quint16 PlainSocket::peerPort() const
{
    sockaddr_storage peer{};
    socklen_t size = sizeof peer;
    if (::getpeername(m_fd, reinterpret_cast<sockaddr*>(&peer), &size) != 0)
        return 0;
    if (peer.ss_family == AF_INET6)
        return ntohs(reinterpret_cast<const sockaddr_in6*>(&peer)->sin6_port);
    return ntohs(reinterpret_cast<const sockaddr_in*>(&peer)->sin_port);
}

bool PlainSocket::read(FrameReader& reader, qint64 maxChunk)
{
    if (m_ended)
        return false;
    if (m_closeWhenSent)
        return true;
    switch (receiveInto(m_fd, reader, maxChunk)) {
    case Io::Progress:
    case Io::WouldBlock:
        return true;
    case Io::Closed:
    case Io::Failed:
        break;
    }
    end();
    return false;
}

void PlainSocket::write(const QByteArray& a, const QByteArray& b)
{
    if (m_ended)
        return;
    // Sending now would overtake the queued bytes, so the new pieces join the end.
    if (!m_unsent.empty()) {
        m_unsent.push_back(a);
        m_unsent.push_back(b);
        return;
    }
    qint64 sent = 0;
    if (sendSome(m_fd, a.constData(), a.size(), b.constData(), b.size(), sent) == Io::Failed) {
        end();
        return;
    }
    if (sent == a.size() + b.size())
        return;
    // The rest waits, its pieces shared, not copied.
    if (sent < a.size()) {
        // With a of 8 bytes and b of 100, sent 5 queues both pieces from position 5 of a; sent 30
        // queues only b, from position 22.
        m_unsent.push_back(a);
        m_unsentPos = sent;
    } else {
        m_unsentPos = sent - a.size();
    }
    m_unsent.push_back(b);
    m_writeNotifier->setEnabled(true);
}

void PlainSocket::flushUnsent()
{
    while (!m_unsent.empty()) {
        const QByteArray& piece = m_unsent.front();
        qint64 sent = 0;
        const Io io = sendSome(m_fd, piece.constData() + m_unsentPos, piece.size() - m_unsentPos, nullptr, 0, sent);
        if (io == Io::Failed) {
            end();
            return;
        }
        m_unsentPos += sent;
        // The notifier stays on, so the loop calls again when the socket has room.
        if (m_unsentPos < piece.size())
            return;
        m_unsent.pop_front();
        m_unsentPos = 0;
    }
    m_writeNotifier->setEnabled(false);
    if (m_closeWhenSent)
        end();
}

void PlainSocket::closeWhenSent()
{
    m_closeWhenSent = true;
    m_readNotifier->setEnabled(false);
    if (m_unsent.empty())
        end();
}

void PlainSocket::setReading(bool on)
{
    m_readNotifier->setEnabled(on && !m_ended && !m_closeWhenSent);
}

// The descriptor closes at once: the peer sees the end now.
void PlainSocket::end()
{
    if (m_ended)
        return;
    // Set before anything else, so that a nested call returns at once and m_closed runs only once.
    m_ended = true;
    m_readNotifier->setEnabled(false);
    m_writeNotifier->setEnabled(false);
    ::close(m_fd);
    // The system may give the old number to another connection, which the destructor must not
    // close.
    m_fd = -1;
    if (m_closed)
        m_closed();
}

} // namespace qrt::socketio
