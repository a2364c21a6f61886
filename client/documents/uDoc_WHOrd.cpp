/*
 * Edits a warehouse request: a header with date, recipient, forwarder and comment, and goods lines
 * with a running number but no prices. The constructor binds the fields and grid columns to cdsDoc
 * and cdsDocWare; the overrides fill the header from an operation, check it, number the lines,
 * write the header and supply the print markers.
 */
#include "uDoc_WHOrd.h"

#include "DialogService.h"
#include "DocShipPrint.h"
#include "QrtValue.h"
#include "ServerAccess.h"
#include "uDM.h"

#include <QDateEdit>
#include <QFormLayout>
#include <QPlainTextEdit>

namespace qrt::client {

namespace {

// The comment's column on the server.
constexpr int kWHOrdCommentLength = 1000;

} // namespace

TDoc_WHOrd::TDoc_WHOrd(QWidget* parent)
    : TDocEditor(*DocEditorKind(9), parent)
{
    QFormLayout* form = headerForm();
    addTextField(form, QStringLiteral("Номер"), QStringLiteral("Doc_Num"), 50);
    deDoc_Date = addDateField(form, QStringLiteral("Дата отгрузки"), QStringLiteral("Doc_Date"), true);
    addTextField(form, QStringLiteral("Получатель"), QStringLiteral("Payer"), 255);
    addTextField(form, QStringLiteral("Экспедитор"), QStringLiteral("Expeditor"), 255);
    mmOpComment = addMemoField(form, QStringLiteral("Комментарий"), QStringLiteral("OpComment"));
    mmOpComment->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    // The recipient has no check of its own in checkFirst; this list names it as required.
    requireFields({QStringLiteral("Doc_Date"), QStringLiteral("Payer")});
    logFields({{QStringLiteral("Doc_Num"), QStringLiteral("Номер документа")},
        {QStringLiteral("Doc_Date"), QStringLiteral("Дата составления")}});

    const auto numb = FieldDef::fromNotation(QStringLiteral("Numb I"));
    // Numb is added on the client with no calculating function; recalcLine writes it instead,
    // which is why its read-only flag is lifted on the next line.
    cdsDocWare.addInternalCalcField(*numb, nullptr);
    cdsDocWare.setFieldReadOnly(numb->name, false);
    addGoodsGrid({DocColumn("Numb", "№№", true, 32), DocColumn("WareName", "Наименование", false, 345),
        DocColumn("MesName", "Ед. изм", false, 56), DocColumn("Amount", "Кол-во", false, 51)});
    setWindowTitle(QStringLiteral("Заявка на склад"));
}

void TDoc_WHOrd::fromOperation(const ClientDataSet& oper, const DocReprProps*)
{
    cdsDoc.setValue(u"Payer", oper.value(u"ReprName"));
    // An operation set may come without this column; the comment is then left alone.
    if (oper.hasField(u"OpComment"))
        cdsDoc.setValue(u"OpComment", oper.value(u"OpComment"));
}

bool TDoc_WHOrd::checkFirst()
{
    // A date edit cannot be empty, so its minimum date stands for no date entered.
    if (deDoc_Date->date() == deDoc_Date->minimumDate()) {
        DialogService::error(QString(), QStringLiteral("Не введена дата отгрузки"), this);
        deDoc_Date->setFocus();
        return false;
    }
    // QPlainTextEdit has no length limit of its own, so the text is measured here: 1000 characters
    // pass, 1001 are refused. As with the date, the focus moves to the field at fault.
    if (mmOpComment->toPlainText().size() > kWHOrdCommentLength) {
        DialogService::error(QStringLiteral("Введены не все данные"),
            QStringLiteral("Комментарий: не длиннее %1 знаков").arg(kWHOrdCommentLength), this);
        mmOpComment->setFocus();
        return false;
    }
    return true;
}

void TDoc_WHOrd::recalcLine(ClientDataSet& ds)
{
    // The number is the line's position in the set, so it depends on the row order and is not a
    // lasting key of the line.
    ds.setValue(u"Numb", ds.recNo());
}

QVariant TDoc_WHOrd::writeHeader(const QVariant& docId)
{
    const ClientDataSet& h = cdsDoc;
    // The request stores no organisation and no currency.
    return CallServer(QStringLiteral("Doc_WHOrdEdit"),
        {docId, -1, h.value(u"id_Oper"), h.value(u"Doc_Num"), h.value(u"Doc_Date"), h.value(u"id_UserCreator"),
            h.value(u"Payer"), h.value(u"Expeditor"), h.value(u"OpComment"), QVariant(), h.value(u"TotalAmount_Pack"),
            h.value(u"TotalAmount_Box"), h.value(u"id_business")});
}

QList<DocMarker> TDoc_WHOrd::printMarkers(const TemplateData& header)
{
    // The markers get the number of goods lines, the moment of printing rather than the document's
    // date, and the name held in DM().
    return WHOrdMarkers(header, cdsDocWare.recordCount(), QDateTime::currentDateTime(), DM().FIO);
}

void ShowDocWHOrd(QWidget* caller, const TDocParamz& params, ClientDataSet* operHeader, ClientDataSet* operLines)
{
    ShowDocEditorWindow<TDoc_WHOrd>(caller, params, operHeader, operLines);
}

} // namespace qrt::client
