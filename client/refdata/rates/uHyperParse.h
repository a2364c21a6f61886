#pragma once

// The HTML tokeniser of the rate pages and the extraction of one table of a
// page into a grid of cell texts. Tables are numbered from 1 by their start
// tags in page order, nested ones included; a table must consist of TR rows
// of TD cells with as many cells in every row as in the first.

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace qrt::client {

// One parameter of a tag: the token as written, the text before the first
// "=" and the text after it without double quotes.
struct THtmlParameter {
    QString Raw;
    QString Name;
    QString Value;
};

// One item of a parsed page: a tag (name in upper case, "!--" for a
// comment; text between "<" and ">") or a text run (entities decoded).
struct THtmlInfo {
    bool IsTag = false;
    QList<THtmlParameter> Params;
    QString TagName;
    QString Text;
};

class THyperParse {
public:
    void Parse(const QString& text);
    int Count() const { return int(m_items.size()); }
    const THtmlInfo& Items(int index) const { return m_items.at(size_t(index)); }

private:
    std::vector<THtmlInfo> m_items;
};

// Cell texts [row][column], both from 0.
using THtmlTable = QList<QStringList>;

// Decodes the named entities the rate pages use and numeric references of
// up to three characters ("&#65;", "&#x41;").
QString DecodeHtmlEntities(const QString& text);

// Table n (from 1) of a parsed page; nullopt when the page has no such
// table, the table holds another one, or its rows differ in cell count.
std::optional<THtmlTable> ExtractHtmlTable(int n, const THyperParse& parse);
// The same on page lines joined with line breaks.
std::optional<THtmlTable> ExtractHtmlTable(int n, const QStringList& lines);
// The number of TABLE start tags of the page.
int CountHtmlTables(const QStringList& lines);
int CountHtmlTables(const THyperParse& parse);

} // namespace qrt::client
