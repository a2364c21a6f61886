/*
 * Fetches one page, from a local file or by a single HTTP GET, and turns its bytes into text.
 * start() checks the address and then either reads the file at once or sends a request whose
 * signals fill m_body. Both routes end in succeed() or fail(), which meet in finishLater(); there
 * m_finished is set, the timer stopped, the reply dropped and finished() queued. start() does not
 * expand date placeholders, so the caller does that first with ExpandDatePlaceholders().
 */
#include "uWebPage.h"

#include "AppErrorLog.h"

#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QUrl>

namespace qrt::client {

// For 5 March 2024, "*dd.*mm.*yy" becomes "05.03.24". Year, month and day are handled
// independently, so any of them may be missing from the address.
QString ExpandDatePlaceholders(const QString& address, const QDate& date)
{
    const auto digits = [](int value, int width) { return QStringLiteral("%1").arg(value, width, 10, QChar(u'0')); };
    // Longer spellings must come first: "*y" also matches the start of "*yyyy", and trying it
    // first would turn "*yyyy" into "4yyy" for 2024.
    const std::pair<QStringList, QString> parts[]
        = {{{QStringLiteral("*yyyy"), QStringLiteral("*yy"), QStringLiteral("*y")}, digits(date.year(), 4)},
            {{QStringLiteral("*mm"), QStringLiteral("*m")}, digits(date.month(), 2)},
            {{QStringLiteral("*dd"), QStringLiteral("*d")}, digits(date.day(), 2)}};
    QString result = address;
    for (const auto& [longestFirst, value] : parts) {
        for (const QString& placeholder : longestFirst) {
            const qsizetype at = result.indexOf(placeholder, 0, Qt::CaseInsensitive);
            if (at < 0)
                continue;
            // The size less the asterisk is the number of digits kept: "*yy" keeps 2 of "2024",
            // giving "24", and "*d" on the 15th gives "5".
            result.replace(at, placeholder.size(), value.right(placeholder.size() - 1));
            break;
        }
    }
    return result;
}

namespace {
// Starts as an invalid date, which PageDate() takes to mean today.
QDate g_pageDate;

// What the user reads when the network fails; the technical text goes to Error.log.
QString networkErrorText(QNetworkReply::NetworkError error, const QString& host)
{
    switch (error) {
    case QNetworkReply::HostNotFoundError:
        return QStringLiteral("Сервер %1 не найден. Проверьте адрес страницы и подключение к сети").arg(host);
    case QNetworkReply::ConnectionRefusedError:
        return QStringLiteral("Сервер %1 отказал в соединении").arg(host);
    case QNetworkReply::RemoteHostClosedError:
        return QStringLiteral("Сервер %1 закрыл соединение").arg(host);
    case QNetworkReply::TimeoutError:
        return QStringLiteral("Сервер %1 не ответил вовремя").arg(host);
    case QNetworkReply::SslHandshakeFailedError:
        return QStringLiteral("Не удалось установить защищенное соединение с сервером %1").arg(host);
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
        return QStringLiteral("Нет подключения к сети");
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
    case QNetworkReply::ProxyAuthenticationRequiredError:
        return QStringLiteral("Ошибка соединения через прокси-сервер");
    default:
        return QStringLiteral("Не удалось прочитать страницу с сервера %1").arg(host);
    }
}
} // namespace

QDate PageDate()
{
    // Today is asked for on each call, so a program left running past midnight moves on to the new
    // day.
    return g_pageDate.isValid() ? g_pageDate : QDate::currentDate();
}

void SetPageDate(const QDate& date)
{
    g_pageDate = date;
}

// Judges only the form of the address: whether the file exists or the server answers shows up
// later, during the read.
QString PageAddressError(const QString& address)
{
    const QString a = address.trimmed();
    if (a.isEmpty())
        return QStringLiteral("Не указан адрес страницы");
    // Tested before the URL is parsed, because a bare path has no scheme and would fall through to
    // the last message.
    if (a.startsWith(u'/'))
        return {};
    // Strict mode rejects a malformed address, where the default tolerant mode would try to repair
    // it.
    const QUrl url(a, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (scheme == u"http" || scheme == u"https")
        return url.isValid() && !url.host().isEmpty() ? QString() : QStringLiteral("Неверный адрес страницы: ") + a;
    // A relative form such as "file:rates.html" is refused, as its local path is not absolute.
    if (scheme == u"file")
        return url.isValid() && QFileInfo(url.toLocalFile()).isAbsolute()
            ? QString()
            : QStringLiteral("Неверный адрес файла: ") + a;
    return QStringLiteral("Адрес страницы должен начинаться с http://, https:// или file: либо быть полным путем к "
                          "файлу: ")
        + a;
}

namespace {

// Latin-1 maps every byte to one character, so the pattern can run over bytes whose real charset
// is not yet known. An empty result means no name was found.
QByteArray charsetOf(const QByteArray& text, const QRegularExpression& re)
{
    const auto m = re.match(QString::fromLatin1(text));
    return m.hasMatch() ? m.captured(1).toLatin1() : QByteArray();
}

QByteArray pageCharset(const QByteArray& bytes, const QByteArray& contentType)
{
    static const QRegularExpression header(
        QStringLiteral(R"(charset\s*=\s*["']?\s*([A-Za-z0-9_.:-]+))"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression meta(QStringLiteral(R"(<meta[^>]*charset\s*=\s*["']?\s*([A-Za-z0-9_.:-]+))"),
        QRegularExpression::CaseInsensitiveOption);
    if (const QByteArray c = charsetOf(contentType, header); !c.isEmpty())
        return c;
    if (const auto bom = QStringConverter::encodingForData(bytes))
        return QStringConverter::nameForEncoding(*bom);
    // Only the first 4096 bytes are searched; a charset declared further down is not seen, and the
    // page is then decoded by the fallback.
    return charsetOf(bytes.left(4096), meta);
}

} // namespace

QString DecodePage(const QByteArray& bytes, const QByteArray& contentType)
{
    QStringDecoder decoder(pageCharset(bytes, contentType).constData());
    // Both an empty name and one the decoder does not know arrive here, so a misspelt charset also
    // falls back to Windows-1251.
    if (!decoder.isValid())
        decoder = QStringDecoder("windows-1251");
    return decoder.decode(bytes);
}

TPageLoader::TPageLoader(QObject* parent)
    : QObject(parent)
    , m_network(new QNetworkAccessManager(this))
{
    m_network->setProxy(QNetworkProxy::NoProxy);
    m_timer.setSingleShot(true);
    // The limit is read when the timer fires: 10000 ms is shown as "10" and 2500 ms as "2,5".
    connect(&m_timer, &QTimer::timeout, this, [this] {
        fail(QStringLiteral("Страница не ответила за %1 с")
                 .arg(QLocale(QLocale::Russian).toString(m_timeoutMs / 1000.0, 'g', 3)));
    });
}

TPageLoader::~TPageLoader()
{
    // The handlers are disconnected first because abort() emits finished() at once, which would
    // call into an object being destroyed.
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
    }
}

// The loader can be used again, but only after the previous read has finished, since finishLater()
// is what releases the old reply.
void TPageLoader::start(const QString& address)
{
    m_address = address.trimmed();
    m_body.clear();
    m_text.clear();
    m_error.clear();
    // Must be cleared before the address check: fail() ignores calls once m_finished is set, and
    // the refusal would then never be reported.
    m_finished = false;
    if (const QString refused = PageAddressError(m_address); !refused.isEmpty())
        return fail(refused);
    const QUrl url(m_address);
    // A bare path is used as typed rather than through the URL, so that "#" or "%" in a file name
    // keeps its plain meaning.
    if (m_address.startsWith(u'/') || url.scheme().compare(u"file", Qt::CaseInsensitive) == 0)
        return readFile(m_address.startsWith(u'/') ? m_address : url.toLocalFile());

    QNetworkRequest request(url);
    // Redirects are not followed; they reach onReplyFinished() as a 3xx status and are reported
    // with the new address.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("Vexlor_QRT"));
    m_reply = m_network->get(request);
    connect(m_reply, &QNetworkReply::readyRead, this, &TPageLoader::onReadyRead);
    connect(m_reply, &QNetworkReply::finished, this, &TPageLoader::onReplyFinished);
    // The announced length lets an oversized page be refused before its body is downloaded. A
    // missing length reads as 0 and passes, leaving the cap to the count of received bytes.
    connect(m_reply, &QNetworkReply::metaDataChanged, this, [this] {
        m_timer.start(m_timeoutMs);
        if (m_reply->header(QNetworkRequest::ContentLengthHeader).toLongLong() > m_maxBytes)
            fail(tooLarge());
    });
    // Started with the request, so a server that never sends headers also runs into the limit.
    m_timer.start(m_timeoutMs);
}

// Counts as a failed read, so finished() still follows; after the read has ended the call does
// nothing.
void TPageLoader::cancel()
{
    fail(QStringLiteral("Чтение страницы отменено"));
}

void TPageLoader::waitForFinished(int timeoutMs, bool excludeUserInput)
{
    // finished() may already have been delivered, and a loop started now would then wait for a
    // signal that does not come again.
    if (m_finished)
        return;
    QEventLoop loop;
    connect(this, &TPageLoader::finished, &loop, &QEventLoop::quit);
    // When this time runs out only the waiting ends: the read goes on, and the caller must look at
    // isFinished(). The timer is bound to the loop and dies with it.
    if (timeoutMs >= 0)
        QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    loop.exec(excludeUserInput ? QEventLoop::ExcludeUserInputEvents : QEventLoop::AllEvents);
}

void TPageLoader::readFile(const QString& path)
{
    QFile file(path);
    if (!file.exists())
        return fail(QStringLiteral("Файл не найден: ") + path);
    if (file.size() > m_maxBytes)
        return fail(tooLarge());
    if (!file.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("Не удалось открыть файл %1: %2").arg(path, file.errorString()));
    // One byte more than the limit is requested, so that a file that grew after the size check is
    // still caught in succeed().
    succeed(file.read(m_maxBytes + 1), QByteArray());
}

void TPageLoader::onReadyRead()
{
    m_body += m_reply->readAll();
    // The cap is checked before the timer is restarted, because fail() stops the timer and a
    // restart after it would leave it running.
    if (m_body.size() > m_maxBytes)
        return fail(tooLarge());
    m_timer.start(m_timeoutMs);
    const qint64 total = m_reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
    emit progress(m_body.size(), total > 0 ? total : -1);
}

void TPageLoader::onReplyFinished()
{
    if (m_finished)
        return;
    m_body += m_reply->readAll();
    // Reads as 0 when no HTTP response arrived, which leads past both status checks to the network
    // error below.
    const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QString reason = m_reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
    if (status >= 300 && status < 400)
        return fail(QStringLiteral("Страница перенесена по адресу ")
            + m_reply->header(QNetworkRequest::LocationHeader).toUrl().toString());
    // Comes before the error() check because Qt also reports a 404 as an error, and the server's
    // own code tells the user more. Trimming removes the space left by an empty reason phrase.
    if (status != 0 && (status < 200 || status >= 300))
        return fail(QStringLiteral("Сервер ответил кодом %1 %2").arg(status).arg(reason).trimmed());
    if (m_reply->error() != QNetworkReply::NoError) {
        ErrorLog::append(
            QStringLiteral("NetworkError"), m_reply->url().toString() + QStringLiteral(": ") + m_reply->errorString());
        return fail(QStringLiteral("Ошибка сети: ") + networkErrorText(m_reply->error(), m_reply->url().host()));
    }
    if (m_body.size() > m_maxBytes)
        return fail(tooLarge());
    succeed(m_body, m_reply->header(QNetworkRequest::ContentTypeHeader).toByteArray());
}

// The first outcome stands: a time-out or cancel that comes after the end changes nothing.
void TPageLoader::fail(const QString& reason)
{
    if (m_finished)
        return;
    m_error = reason;
    m_body.clear();
    finishLater();
}

// m_error is still empty from start(), and that is what makes ok() true afterwards.
void TPageLoader::succeed(const QByteArray& bytes, const QByteArray& contentType)
{
    if (bytes.size() > m_maxBytes)
        return fail(tooLarge());
    m_text = DecodePage(bytes, contentType);
    m_body.clear();
    finishLater();
}

// Drops the reply and reports the end from the event loop, so a caller that
// connects after start() still hears it.
void TPageLoader::finishLater()
{
    m_finished = true;
    m_timer.stop();
    if (m_reply) {
        // abort() emits finished() immediately, so without the disconnect onReplyFinished() would
        // be entered again from here.
        m_reply->disconnect(this);
        m_reply->abort();
        // Deletion is deferred because this code may be running inside one of the reply's own
        // signals; the QPointer turns null once it is gone.
        m_reply->deleteLater();
    }
    QMetaObject::invokeMethod(this, &TPageLoader::finished, Qt::QueuedConnection);
}

// A limit of 10485760 divides evenly and is shown as "10 МБ", while 1000 is shown as "1000 байт".
QString TPageLoader::tooLarge() const
{
    const QLocale ru(QLocale::Russian);
    constexpr qint64 mb = 1024 * 1024;
    const QString limit = m_maxBytes % mb == 0 ? ru.toString(m_maxBytes / mb) + QStringLiteral(" МБ")
                                               : QString::number(m_maxBytes) + QStringLiteral(" байт");
    return QStringLiteral("Страница больше %1; чтение прервано").arg(limit);
}

} // namespace qrt::client
