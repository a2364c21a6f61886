/*
 * Answers HTTP requests on the loopback interface from a table of pages held in memory. The
 * constructor starts listening and connects accepted sockets to serve(), which gathers bytes up to
 * the end of the headers, notes the path and replies from m_pages. Everything runs on Qt signals,
 * so a request is answered while the test's event loop runs, and a page has to be set before its
 * request arrives.
 */
#pragma once

// A small HTTP server inside a test: each path answers with a status, a
// content type and a body; a path marked silent accepts the request and
// never answers. Unknown paths answer 404.

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

namespace qrt::test {

class FixtureHttpServer : public QTcpServer {
public:
    struct Page {
        Page(int status = 200, QByteArray contentType = {}, QByteArray body = {}, bool silent = false,
            QByteArray extraHeaders = {})
            : status(status)
            , contentType(std::move(contentType))
            , body(std::move(body))
            , silent(silent)
            , extraHeaders(std::move(extraHeaders))
        {
        }
        int status;
        QByteArray contentType;
        QByteArray body;
        bool silent;
        QByteArray extraHeaders;
    };

    FixtureHttpServer()
    {
        // Port 0 lets the system pick a free port; url() reads it back through serverPort().
        listen(QHostAddress::LocalHost, 0);
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = nextPendingConnection())
                connect(s, &QTcpSocket::readyRead, s, [this, s] { serve(s); });
        });
    }

    void setPage(const QByteArray& path, const Page& page) { m_pages[path] = page; }
    QString url(const QByteArray& path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(serverPort()).arg(QString::fromLatin1(path));
    }
    // The paths requested, in order.
    QList<QByteArray> requests;

private:
    void serve(QTcpSocket* s)
    {
        QByteArray& buffer = m_buffers[s];
        // Headers may arrive in pieces, so bytes collect per socket until the blank line.
        buffer += s->readAll();
        if (!buffer.contains("\r\n\r\n"))
            return;
        // "GET /a HTTP/1.1" gives "/a"; a line without blanks gives an empty path.
        const QByteArray path = buffer.split(' ').value(1);
        requests << path;
        const auto it = m_pages.constFind(path);
        const Page page = it == m_pages.constEnd() ? Page(404, "text/html", "<html>Not found</html>") : *it;
        if (page.silent)
            return;
        QByteArray answer = "HTTP/1.1 " + QByteArray::number(page.status) + " Fixture\r\n";
        if (!page.contentType.isEmpty())
            answer += "Content-Type: " + page.contentType + "\r\n";
        answer += page.extraHeaders;
        answer += "Content-Length: " + QByteArray::number(page.body.size()) + "\r\nConnection: close\r\n\r\n";
        s->write(answer + page.body);
        // The socket closes after the pending bytes are written.
        s->disconnectFromHost();
    }

    QHash<QByteArray, Page> m_pages;
    QHash<QTcpSocket*, QByteArray> m_buffers;
};

} // namespace qrt::test
