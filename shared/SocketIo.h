#pragma once

// A plain TCP connection read and written straight through its descriptor:
// one receive for what has arrived, one send for a frame's pieces, no
// buffering of Qt's in between (no size query before each read, no extra
// read). TLS connections keep QSslSocket.

#include "FrameCodec.h"

#include <QByteArray>
#include <QHostAddress>

#include <deque>
#include <functional>

class QSocketNotifier;

namespace qrt::socketio {

enum class Io {
    Progress, // bytes moved
    WouldBlock, // nothing now
    Closed, // the peer closed the connection
    Failed, // the connection broke
};

// Sends from the pieces in order what the socket takes now, without
// blocking; sent tells how many bytes went.
Io sendSome(int fd, const char* a, qint64 aSize, const char* b, qint64 bSize, qint64& sent);
// Reads once what has arrived into the reader: the rest of a frame begun
// straight into its buffer (at most maxChunk at once), a small read otherwise.
Io receiveInto(int fd, FrameReader& reader, qint64 maxChunk);
// Waits up to ms for the descriptor to have something to read (or to be
// closed); false on time-out.
bool waitReadable(int fd, int ms);
// Turns Nagle's delay off and makes the descriptor non-blocking.
void prepare(int fd);

// A short wait awake before sleeping: on this kind of virtual machine waking
// a thread that slept costs more than a quick answer takes to come. Bounded;
// after a few waits in a row that came to nothing (a slow network or long
// calls) it lets the caller sleep at once, trying again every so many times.
class ShortSpin {
public:
    explicit ShortSpin(int boundMicroseconds)
        : m_boundNs(qint64(boundMicroseconds) * 1000)
    {
    }

    // Calls ready (a non-blocking look, true when something came) until it
    // answers true or the bound passes, yielding the processor in between;
    // false when the caller must block.
    bool wait(const std::function<bool()>& ready);

private:
    qint64 m_boundNs;
    int m_misses = 0; // waits in a row that came to nothing
    int m_skip = 0; // blocks at once this many more times
};

// A connected descriptor driven by the thread's event loop; owns and closes it.
class PlainSocket {
public:
    explicit PlainSocket(int fd);
    ~PlainSocket();
    PlainSocket(const PlainSocket&) = delete;
    PlainSocket& operator=(const PlainSocket&) = delete;

    // Called when something can be read; and once when the connection broke
    // or the peer closed it, or when closeWhenSent() has sent everything.
    void onReadable(std::function<void()> fn) { m_readable = std::move(fn); }
    void onClosed(std::function<void()> fn) { m_closed = std::move(fn); }

    QHostAddress peerAddress() const;
    quint16 peerPort() const;

    // Reads into the reader what has arrived; false when the connection
    // ended (onClosed has been called).
    bool read(FrameReader& reader, qint64 maxChunk);
    // Sends the pieces as one stream; what the socket does not take now
    // goes as soon as it can, before anything written later.
    void write(const QByteArray& a, const QByteArray& b = {});
    // Stops reading and closes once everything written has gone.
    void closeWhenSent();
    // Holds reading back (what arrives waits in the kernel) or lets it go on.
    void setReading(bool on);

private:
    void flushUnsent();
    void end();

    int m_fd;
    QSocketNotifier* m_readNotifier;
    QSocketNotifier* m_writeNotifier;
    std::deque<QByteArray> m_unsent; // pieces still to send, in order
    qint64 m_unsentPos = 0; // sent of the first piece
    bool m_closeWhenSent = false;
    bool m_ended = false;
    std::function<void()> m_readable;
    std::function<void()> m_closed;
};

} // namespace qrt::socketio
