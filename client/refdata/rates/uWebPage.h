#pragma once

// Reading a rate page: the date placeholders of its address, the kinds of
// address allowed (http, https, a file: URL or an absolute path), one GET
// without proxy, cache or retry under a transfer time-out and a size cap,
// and the page decoded by its charset (Windows-1251 when it names none).

#include <QByteArray>
#include <QDate>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

class QNetworkAccessManager;
class QNetworkReply;

namespace qrt::client {

// "*yyyy", "*yy", "*y", "*mm", "*m", "*dd", "*d" (any letter case): the
// longest of each that occurs, first occurrence only, takes the trailing
// digits of the four-digit year or the two-digit month or day.
QString ExpandDatePlaceholders(const QString& address, const QDate& date);
// The date the readers expand addresses for: today, or the one tests set
// (an invalid date returns to today).
QDate PageDate();
void SetPageDate(const QDate& date);

// Why the address cannot be read (a Russian text); empty when it can.
QString PageAddressError(const QString& address);

// The page's text: by the charset of the Content-Type value, else a byte
// order mark, else the page's <meta> charset, else Windows-1251.
QString DecodePage(const QByteArray& bytes, const QByteArray& contentType = {});

class TPageLoader : public QObject {
    Q_OBJECT

public:
    static constexpr int kTimeoutMs = 10000;
    static constexpr qint64 kMaxBytes = 10 * 1024 * 1024;

    explicit TPageLoader(QObject* parent = nullptr);
    ~TPageLoader() override;

    // Without data for this long the read fails.
    void setTimeout(int ms) { m_timeoutMs = ms; }
    void setMaxBytes(qint64 bytes) { m_maxBytes = bytes; }

    // Starts reading an address whose placeholders are expanded; finished()
    // follows in every case, also for an address refused at once.
    void start(const QString& address);
    void cancel();
    // Runs the event loop until the read has finished, or for at most
    // timeoutMs when that is not negative; user input waits when excluded.
    void waitForFinished(int timeoutMs = -1, bool excludeUserInput = false);

    bool isFinished() const { return m_finished; }
    bool ok() const { return m_finished && m_error.isEmpty(); }
    QString address() const { return m_address; }
    QString text() const { return m_text; }
    // Why the read failed.
    QString error() const { return m_error; }

signals:
    // total is -1 while unknown.
    void progress(qint64 received, qint64 total);
    void finished();

private:
    void readFile(const QString& path);
    void onReadyRead();
    void onReplyFinished();
    void fail(const QString& reason);
    void succeed(const QByteArray& bytes, const QByteArray& contentType);
    void finishLater();
    QString tooLarge() const;

    QNetworkAccessManager* m_network = nullptr;
    QPointer<QNetworkReply> m_reply;
    QTimer m_timer;
    QByteArray m_body;
    QString m_address;
    QString m_text;
    QString m_error;
    int m_timeoutMs = kTimeoutMs;
    qint64 m_maxBytes = kMaxBytes;
    bool m_finished = false;
};

} // namespace qrt::client
