/*
 * Keeps one table of per-kind settings for the document editors and works out what a new document
 * starts from. The table is built once, on first use, and the lookups by number or by opener name
 * hand out pointers into it. DocCaption then needs only the traits found and the state of the
 * document. DocLinesFromOper stands apart from the table: it takes its choices from DocSeedRules
 * alone and turns the operation's lines into seeds in fixed-point money.
 */
#include "DocEditorCore.h"

#include "DocLineCalc.h"
#include "RegistrySettings.h"
#include "uDM.h"

#include <cmath>

namespace qrt::client {

namespace {

DocEditorTraits traits(int kind, const char* stem, const char* className, const char* newCaption, const char* caption,
    const char* header, const char* key, const char* lines, int numberType, const char* file)
{
    DocEditorTraits t;
    t.kind = kind;
    t.opener = QStringLiteral("ShowDoc") + QLatin1String(stem);
    t.className = QLatin1String(className);
    t.newCaption = QString::fromUtf8(newCaption);
    t.caption = QString::fromUtf8(caption);
    t.headerProvider = QLatin1String(header);
    t.keyField = QLatin1String(key);
    // Built from keyField, so it must come after it: "id_UPD" gives "@id_UPD".
    t.keyParam = QLatin1Char('@') + t.keyField;
    t.linesProvider = QLatin1String(lines);
    t.numberType = numberType;
    t.templateFile = QLatin1String(file);
    // Kinds without a lines provider keep an empty anchor; the others start from this one, and
    // allKinds() replaces it for some.
    if (!t.linesProvider.isEmpty())
        t.anchor = QStringLiteral("^Numb");
    return t;
}

QList<DocEditorTraits> allKinds()
{
    // The order matters: the fixes at the end of this function address kinds by position, which is
    // the kind number less one.
    QList<DocEditorTraits> kinds{
        traits(
            1, "DAcc", "TDAcc", "Новый счет", "Счет №", "dsDoc_DAcc", "id_Account", "dsDoc_DAccWare", 2, "DAcc.xlsx"),
        traits(2, "ActCL", "TActCL", "Новый акт взимозачета", "Акт взимозачета №", "dsDoc_ActCL", "id_ActCl", "", 0,
            "Offset.xlsx"),
        traits(
            3, "AF", "TAF", "Новый счет-фактура", "Счет-фактура №", "dsDoc_AF", "id_AF", "dsDoc_AFWare", 1, "AF.xlsx"),
        traits(4, "FinalAct", "TFinalAct", "Новый акт приемки", "Акт приемки №", "dsDoc_FinalAct", "id_FinalAct",
            "dsDoc_FinalActWare", 3, "FinalAct.xlsx"),
        traits(5, "Inv", "TInv", "Новая накладная", "Накладная №", "dsDoc_Inv", "id_invoice", "dsDoc_InvWare", 4,
            "Inv.xlsx"),
        traits(6, "PayIn", "TPayIn", "Новый приходный кассовый ордер", "Приходного кассового ордер №", "dsDoc_PayIn",
            "id_Pay_In", "", 5, "PayIn.xlsx"),
        traits(7, "Warrant", "TWarrant", "Новая доверенность", "Доверенность №", "dsDoc_Warrant", "id_Warrant",
            "dsDoc_WarrantWare", 6, "Warrant.xlsx"),
        traits(8, "WBill", "TWBill", "Новая товарно-транспортная накладная", "Товарно-транспортная накладная №",
            "dsDoc_WBill", "id_WBill", "dsDoc_WBillWare", 7, "WayBill.xlsx"),
        traits(9, "WHOrd", "TDoc_WHOrd", "Новая заявка на склад", "Заявка на склад №", "dsDoc_WHOrd", "id_WHOrd",
            "dsDoc_WHOrdWare", 9, "WHOrd.xlsx"),
        traits(10, "UPD", "TUPD", "Новый универсальный передаточный документ", "Универсальный передаточный документ №",
            "dsDocUPD", "id_UPD", "dsDocUPDWare", 1, "UPD.xlsx"),
    };
    for (DocEditorTraits& t : kinds) {
        // The loading steps each kind runs.
        const int k = t.kind;
        t.readsReservations = k == 10 || k == 3 || k == 8 || k == 5 || k == 9;
        t.representative = k == 10 || k == 3 || k == 8 || k == 5;
        t.goodsCodes = k == 10 || k == 3 || k == 8;
        t.defaultOrg = k != 9;
        t.currencies = k != 9 && k != 7;
        // The transfer document and the VAT invoice keep their layouts
        // under keys of their own.
        const bool ownKeys = k == 10 || k == 3;
        // For kind 10 this gives the root, "26" and "TUPD", and the grid key has "q" in place of
        // "26". For the other kinds both keys come out the same, the root and the class name.
        t.formKey = QLatin1String(kRegRoot) + (ownKeys ? QStringLiteral("26") : QString()) + t.className;
        t.gridKey = QLatin1String(kRegRoot) + (ownKeys ? QStringLiteral("q") : QString()) + t.className;
    }
    // Positions 2, 7 and 9 are kinds 3, 8 and 10. A row inserted above them in the list would move
    // these settings to another document.
    kinds[2].anchor = QStringLiteral("^WareName");
    kinds[2].margin = true;
    kinds[7].anchor = QStringLiteral("^Code");
    kinds[9].margin = true;
    return kinds;
}

} // namespace

const QList<DocEditorTraits>& DocEditorKinds()
{
    // Built once and never changed, so the pointers returned by the two lookups stay valid until
    // the program ends.
    static const QList<DocEditorTraits> kinds = allKinds();
    return kinds;
}

const DocEditorTraits* DocEditorKind(int kind)
{
    for (const DocEditorTraits& t : DocEditorKinds())
        if (t.kind == kind)
            return &t;
    return nullptr;
}

const DocEditorTraits* DocEditorByOpener(const QString& opener)
{
    for (const DocEditorTraits& t : DocEditorKinds())
        if (t.opener == opener)
            return &t;
    return nullptr;
}

QString DocCaption(const DocEditorTraits& traits, bool isNew, const QString& docNum, bool readOnly)
{
    // The number is used only for an existing document: "Накладная №" and "15" give "Накладная
    // №15".
    QString caption = isNew ? traits.newCaption : traits.caption + docNum;
    if (readOnly)
        caption += QStringLiteral(", только чтение");
    return caption;
}

QList<DocLineSeed> DocLinesFromOper(const QList<DocOperLine>& lines, const DocSeedRules& rules)
{
    const DocMoney hundred = DocMoney::fromInt(100);
    QList<DocLineSeed> seeds;
    for (const DocOperLine& line : lines) {
        const double ordered = line.amountOper.toDouble();
        // With 10 ordered and 4 shipped the line takes 6. An invalid variant means the source has
        // no shipped quantity, so the whole order is taken.
        const double amount = line.shipped.isValid() ? ordered - line.shipped.toDouble() : ordered;
        // The absolute value is compared, so a line shipped beyond its order, say -2, is kept.
        if (rules.dropZero && std::fabs(amount) < 0.005)
            continue;
        DocMoney summ;
        // Null, blank or unreadable text gives no value here, and the sum then comes from the
        // price and the quantity, each counted as 0 when missing. A stored sum of 0 is a value and
        // is kept.
        if (const auto sum = DocMoney::fromVariant(line.summSys))
            summ = *sum;
        else
            summ = DocMoney::fromVariant(line.priceOper).value_or(DocMoney())
                * DocMoney::fromVariant(line.amountOper).value_or(DocMoney());
        // Multiplying before dividing avoids rounding the factor itself: 100 at a rate of 20 goes
        // to 12000, then to 120.
        if (!rules.vatIncluded)
            summ = summ * (rules.rate + hundred) / hundred;
        // The sum is cut to two places only now, after VAT, so the earlier steps keep all four.
        seeds << DocLineSeed{line.wareName, StoredSumm(summ), amount,
            rules.measureNameOnly ? NamePart(line.measureName) : line.measureName, line.goodsId};
    }
    return seeds;
}

} // namespace qrt::client
