/*
 * Reads a page while the caller waits and keeps the last one for taking tables from it. Load drops
 * the old parse and ExtractTable makes a new one at its first call, so several tables of a page
 * cost one parse.
 */
#include "uURLParser.h"

#include "uPageProgress.h"
#include "uWebPage.h"

#include <QApplication>

namespace qrt::client {

bool DownloadPage(const QString& address, QStringList& lines, QString* reason)
{
    lines.clear();
    TPageLoader loader;
    loader.start(address);
    // A moment without user input, then the modal progress window, so that
    // no window is used while its read lasts.
    loader.waitForFinished(TPageProgress::kShowAfterMs, true);
    if (!loader.isFinished()) {
        std::unique_ptr<TPageProgress> progress;
        // Without a QApplication no widget can exist, so the wait goes on without a window.
        if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
            progress = std::make_unique<TPageProgress>(&loader, address, QApplication::activeWindow());
            progress->show();
        }
        loader.waitForFinished();
    }
    if (!loader.ok()) {
        if (reason)
            *reason = loader.error();
        return false;
    }
    lines.append(loader.text());
    return true;
}

TURLParser::TURLParser() = default;
TURLParser::~TURLParser() = default;

bool TURLParser::Load(const QString& address, QString* reason)
{
    // DownloadPage clears its list even when it fails, so the page is read into a local one.
    QStringList lines;
    if (!DownloadPage(ExpandDatePlaceholders(address, PageDate()), lines, reason))
        return false;
    m_lines = lines;
    m_address = address;
    m_parse.reset();
    return true;
}

std::optional<THtmlTable> TURLParser::ExtractTable(int n, QString* reason)
{
    if (!m_parse) {
        m_parse = std::make_unique<THyperParse>();
        m_parse->Parse(m_lines.join(u'\n'));
    }
    auto table = ExtractHtmlTable(n, *m_parse);
    if (!table && reason) {
        // With 3 tables, n = 5 is reported as missing, n = 2 as not readable.
        const int count = CountHtmlTables(*m_parse);
        *reason = n < 1 || n > count
            ? QStringLiteral("На странице таблиц: %1, а источник указывает таблицу %2").arg(count).arg(n)
            : QStringLiteral("Таблица %1 не поддается разбору").arg(n);
    }
    return table;
}

} // namespace qrt::client
