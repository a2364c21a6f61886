#pragma once

// Reading rate pages for the windows: DownloadPage with the progress window,
// and TURLParser, which keeps one page and its parse for the rate updater.

#include "uHyperParse.h"

#include <QStringList>

#include <memory>

namespace qrt::client {

// Reads the page of an address whose placeholders are expanded into lines;
// a read that lasts shows "Чтение страницы" with "Отмена". False with the
// reason (a Russian text) when the page cannot be read.
bool DownloadPage(const QString& address, QStringList& lines, QString* reason = nullptr);

class TURLParser {
public:
    TURLParser();
    ~TURLParser();

    // Expands the placeholders for the page date and reads the page; the
    // parse is dropped. A failure leaves the address, lines and parse.
    bool Load(const QString& address, QString* reason = nullptr);
    // Table n of the page, parsed once per page; none with the reason (a
    // Russian text) when the page has no table n or it cannot be read.
    std::optional<THtmlTable> ExtractTable(int n, QString* reason = nullptr);

    // The address last loaded, before expansion.
    QString Address() const { return m_address; }
    const QStringList& Lines() const { return m_lines; }

private:
    QString m_address;
    QStringList m_lines;
    std::unique_ptr<THyperParse> m_parse;
};

} // namespace qrt::client
