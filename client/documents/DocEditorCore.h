#pragma once

// What the ten document editors share before any window: each kind's
// traits (opener, class, captions, providers and key, number type,
// template and table anchor, the loading steps it runs), the caption of an
// open document, and the goods lines a new document takes from its
// operation's lines.

#include "DocMoney.h"

#include <QList>
#include <QString>
#include <QVariant>

namespace qrt::client {

struct DocEditorTraits {
    int kind = 0;
    QString opener; // "ShowDocUPD"
    QString className; // "TUPD"
    QString newCaption; // "Новый универсальный передаточный документ"
    QString caption; // "Универсальный передаточный документ №", followed by the number
    QString headerProvider;
    QString keyParam; // "@id_UPD"
    QString keyField; // "id_UPD"
    QString linesProvider; // empty: a kind without goods lines
    int numberType = 0;
    QString templateFile; // in docs_templ
    QString anchor; // the goods table's pattern marker; empty without lines
    bool margin = false; // the long-text margin of the table rows
    bool readsReservations = false; // a reservation's unshipped lines; zero quantities dropped
    bool representative = false; // the representative's requisites (Doc_ReprGetProp)
    bool goodsCodes = false; // the goods' codes, country and declaration (Doc_GoodsGetProp)
    bool defaultOrg = true;
    bool currencies = true;
    QString formKey; // the settings key of the window's position
    QString gridKey; // and of the goods grid's layout
};

// The ten kinds in the order of their numbers.
const QList<DocEditorTraits>& DocEditorKinds();
// The traits of a kind or of an opener's name; nullptr for none.
const DocEditorTraits* DocEditorKind(int kind);
const DocEditorTraits* DocEditorByOpener(const QString& opener);

// A new document's caption, or the kind's caption with the number; read-only
// ones end in ", только чтение".
QString DocCaption(const DocEditorTraits& traits, bool isNew, const QString& docNum, bool readOnly);

// A goods line of the operation as a new document reads it.
struct DocOperLine {
    QString wareName;
    QVariant summSys; // Null: the price times the quantity
    QVariant priceOper;
    QVariant amountOper;
    QVariant shipped; // a reservation line's shipped quantity; invalid when the source has none
    QString measureName; // "шт (796)"
    QVariant goodsId;
};

// A new document's goods line before its kind adds its own fields.
struct DocLineSeed {
    QString wareName;
    DocMoney summ; // stored: two places
    double amount = 0;
    QString mesName;
    QVariant goodsId;
};

struct DocSeedRules {
    bool dropZero = false; // drop quantities below 0.005 (the editors that read reservations)
    bool measureNameOnly = false; // "шт" of "шт (796)"
    bool vatIncluded = true; // the operation's prices include VAT
    DocMoney rate; // the document's VAT rate, to add VAT to prices without it
};

// The lines in the operation's order: the sum (the price times the quantity
// when there is none; with VAT added at the rate when the prices exclude
// it), the quantity not yet shipped, the measure.
QList<DocLineSeed> DocLinesFromOper(const QList<DocOperLine>& lines, const DocSeedRules& rules);

} // namespace qrt::client
