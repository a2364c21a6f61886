/*
 * Edits an invoice for payment: the seller with its bank, the customer and payer, and goods lines
 * priced with VAT. Choosing an organisation runs fromOrg, which fills in the seller and then asks
 * the server for its default bank; pickBank replaces the bank by one the user selects. recalcLine
 * keeps the sums of a line in step with the rate in the header and remembers the values it used
 * for the next call. writeHeader sends the header as separate arguments, with the codes packed.
 */
#include "uDAcc.h"

#include "ActionGuard.h"
#include "DocLineCalc.h"
#include "DocVatLines.h"
#include "QrtValue.h"
#include "ServerAccess.h"
#include "uBankData.h"
#include "uSelectorDocOrgBank.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

namespace qrt::client {

TDAcc::TDAcc(QWidget* parent)
    : TDocEditor(*DocEditorKind(1), parent)
{
    QFormLayout* form = headerForm();
    addDateField(form, QStringLiteral("Дата составления"), QStringLiteral("Doc_Date"), false);
    addTextField(form, QStringLiteral("Номер"), QStringLiteral("Doc_Num"), 50);
    addCurrencyField(form, QStringLiteral("Валюта"));
    cbVAT = addVatField(form, QStringLiteral("НДС (%)"));
    addOrgField(form, QStringLiteral("Название"));
    addTextField(form, QStringLiteral("Адрес"), QStringLiteral("Address"), 255);
    addCodeField(form, QStringLiteral("ИНН"), QStringLiteral("INN"), 0);
    addCodeField(form, QStringLiteral("КПП"), QStringLiteral("KPP"), 9);

    // The bank with its picker button.
    auto* bankRow = new QHBoxLayout;
    auto* edBank = new QLineEdit(this);
    btnBank = new QPushButton(QStringLiteral("..."), this);
    btnBank->setObjectName(QStringLiteral("btnBank"));
    bankRow->addWidget(edBank, 1);
    bankRow->addWidget(btnBank);
    form->addRow(QStringLiteral("Банк получателя"), bankRow);
    bindLine(edBank, QStringLiteral("Bank"), 255);
    // The picker runs inside ActionGuard::run, as a slot must not let an exception out into Qt's
    // event loop.
    connect(btnBank, &QPushButton::clicked, this, [this] { ActionGuard::run([this] { pickBank(); }); });
    addCodeField(form, QStringLiteral("БИК"), QStringLiteral("BIK"), 9);
    addTextField(form, QStringLiteral("Рас. счет №"), QStringLiteral("Acc1"), 255);
    addTextField(form, QStringLiteral("Корр. счет №"), QStringLiteral("Acc2"), 255);
    addTextField(form, QStringLiteral("Руководитель предприятия"), QStringLiteral("Chif"), 255);
    addTextField(form, QStringLiteral("Главный бухгалтер"), QStringLiteral("Buh"), 255);
    addTextField(form, QStringLiteral("Заказчик"), QStringLiteral("customer"), 255);
    addTextField(form, QStringLiteral("Плательщик"), QStringLiteral("Payer"), 255);

    // Here the bank and the seller's codes are required, unlike in the VAT invoice, since the
    // customer cannot pay without them. The number and the currency are not in the list.
    requireFields({QStringLiteral("Doc_Date"), QStringLiteral("OrgName"), QStringLiteral("Address"),
        QStringLiteral("INN"), QStringLiteral("KPP"), QStringLiteral("BIK"), QStringLiteral("Bank"),
        QStringLiteral("Acc1"), QStringLiteral("Acc2"), QStringLiteral("customer"), QStringLiteral("Payer"),
        QStringLiteral("Buh"), QStringLiteral("Chif")});
    logFields({{QStringLiteral("Doc_Num"), QStringLiteral("Номер документа")},
        {QStringLiteral("Doc_Date"), QStringLiteral("Дата составления")}});

    // Working fields of a line, added before the grid because its columns Numb, VAT, VATVal and
    // woVAT name them. They get no calculating function: recalcLine writes them itself, which is
    // why read-only is switched off for each. Price0 and Amount0 have no column and just hold the
    // values of the last calculation.
    for (const char* def : {"Numb I", "Price BCD18.2", "Price0 BCD18.2", "Amount0 F", "VAT BCD18.2", "VATVal BCD18.10",
             "woVAT BCD18.10"}) {
        const auto field = FieldDef::fromNotation(QString::fromLatin1(def));
        cdsDocWare.addInternalCalcField(*field, nullptr);
        cdsDocWare.setFieldReadOnly(field->name, false);
    }
    addGoodsGrid({DocColumn("Numb", "№№", true, 32), DocColumn("WareName", "Наименование", false, 185),
        DocColumn("MesName", "Ед. изм", false, 56), DocColumn("Amount", "Кол-во", false, 51),
        DocColumn("Price", "Цена (с НДС)", false, 51), DocColumn("VAT", "НДС|ставка (%)", true, 59),
        DocColumn("VATVal", "НДС|Cумма", true, 80), DocColumn("woVAT", "Без НДС", true, 100),
        DocColumn("SummWare", "Сумма", false, 72)});
    limitLineText(QStringLiteral("MesName"), 10, QStringLiteral("Ед. изм"));
    setWindowTitle(QStringLiteral("Счет"));
}

// The counterparty is entered both as customer and as payer; the user changes one of them when
// somebody else pays.
void TDAcc::fromOperation(const ClientDataSet& oper, const DocReprProps*)
{
    cdsDoc.setValue(u"customer", oper.value(u"ReprName"));
    cdsDoc.setValue(u"Payer", oper.value(u"ReprName"));
}

void TDAcc::fromOrg(const TDM::DefOrg& org)
{
    cdsDoc.setValue(u"id_Doc_Org", org.id_Doc_Org);
    cdsDoc.setValue(u"OrgName", org.OrgName);
    cdsDoc.setValue(u"Address", org.Address);
    cdsDoc.setValue(u"INN", PackedCode(org.INN));
    cdsDoc.setValue(u"KPP", PackedCode(org.KPP));
    cdsDoc.setValue(u"Chif", org.Chif);
    cdsDoc.setValue(u"Buh", org.Buh);
    // Has to come after id_Doc_Org is set above, because the bank is looked up by that field.
    takeDefaultBank();
}

void TDAcc::takeDefaultBank()
{
    // The first argument is the organisation; the four empty ones are places for the answer and
    // come back in r.args at 1 to 4 as bank, BIK, settlement account and correspondent account.
    const auto r = CallServerFull(QStringLiteral("Doc_OrgBankGetDef"),
        {cdsDoc.value(u"id_Doc_Org"), QVariant(), QVariant(), QVariant(), QVariant()});
    // Without a default bank the four fields are left alone and not cleared.
    if (r.result.toInt() != 1)
        return;
    cdsDoc.setValue(u"Bank", r.args.value(1));
    cdsDoc.setValue(u"BIK", PackedCode(r.args.value(2)));
    cdsDoc.setValue(u"Acc1", r.args.value(3));
    cdsDoc.setValue(u"Acc2", r.args.value(4));
}

void TDAcc::pickBank()
{
    TDocBank bank;
    // The choice is limited to the banks of the organisation now in the header. On Cancel nothing
    // has been changed yet.
    if (!SelectDocOrgBank(cdsDoc.value(u"id_Doc_Org"), bank))
        return;
    // The controls are read into the record before the bank is changed, because showFields at the
    // end fills them from the record and would otherwise bring back older text over what was just
    // typed.
    readFields();
    cdsDoc.setValue(u"Bank", bank.Bank);
    cdsDoc.setValue(u"BIK", PackedCode(bank.BIK));
    cdsDoc.setValue(u"Acc1", bank.Acc);
    cdsDoc.setValue(u"Acc2", bank.CorAcc);
    cdsDoc.post();
    showFields();
}

void TDAcc::recalcLine(ClientDataSet& ds)
{
    // A header without a rate counts as rate zero for the calculation, while the line's VAT field
    // below still gets the empty value itself.
    const DocMoney rate = DocMoney::fromVariant(cdsDoc.value(u"VAT")).value_or(DocMoney());
    ds.setValue(u"VAT", cdsDoc.value(u"VAT"));
    // The number is the position of the row and is given anew at each calculation.
    ds.setValue(u"Numb", ds.recNo());
    DocLineMoney m;
    // Price and amount may stay empty, which is not the same as zero; the sum has no such state
    // and an empty one starts as zero. The values ending in 0 are those of the last calculation.
    // If the price was 100 and the user types 150, price is 150 and price0 still 100, so the
    // calculation gets the old and the new value together.
    m.price = DocMoney::fromVariant(ds.value(u"Price"));
    m.price0 = DocMoney::fromVariant(ds.value(u"Price0"));
    m.amount = DocMoney::fromVariant(ds.value(u"Amount"));
    m.amount0 = DocMoney::fromVariant(ds.value(u"Amount0"));
    m.summ = DocMoney::fromVariant(ds.value(u"SummWare")).value_or(DocMoney());
    RecalcDocLine(m, rate, DocPriceKind::WithVat);
    // The sum is kept with two decimals and the VAT parts with four, so that the parts lose less
    // when the lines are added up.
    ds.setValue(u"SummWare", DocMoneyValue(StoredSumm(m.summ), 2));
    ds.setValue(u"VATVal", DocMoneyValue(m.vatVal, 4));
    ds.setValue(u"woVAT", DocMoneyValue(m.woVat, 4));
    ds.setValue(u"Price", m.price ? DocMoneyValue(*m.price, 2) : nullValue());
    // Takes the price after the calculation and not the one typed, so that Price and Price0 are
    // equal until the next change. An empty price empties both.
    ds.setValue(u"Price0", m.price ? DocMoneyValue(*m.price, 2) : nullValue());
    // The same for the amount. This must stay after RecalcDocLine, which still needs the old
    // Amount0.
    ds.setValue(u"Amount0", ds.value(u"Amount"));
}

QVariant TDAcc::writeHeader(const QVariant& docId)
{
    const ClientDataSet& h = cdsDoc;
    // The arguments go by position, in an order that differs from the form: BIK stands before INN,
    // and KPP comes after the address. The three codes are packed here again, as the user can have
    // typed them by hand.
    return CallServer(QStringLiteral("Doc_AccountEdit"),
        {docId, int(h.asInteger(u"id_Oper")), h.value(u"Doc_Num"), h.value(u"Doc_Date"), PackedCode(h.value(u"BIK")),
            h.value(u"id_UserCreator"), PackedCode(h.value(u"INN")), h.value(u"Payer"), h.value(u"Chif"),
            h.value(u"Buh"), h.value(u"customer"), h.value(u"Bank"), h.value(u"Acc1"), h.value(u"Acc2"),
            h.value(u"OrgName"), h.value(u"Address"), PackedCode(h.value(u"KPP")), int(h.asInteger(u"id_DocCur")),
            int(h.asInteger(u"id_Doc_Org")), h.value(u"VAT")});
}

QList<DocMarker> TDAcc::printMarkers(const TemplateData& header)
{
    // The sums over the lines come from totals(), because the header data has just the fields of
    // the document itself.
    return DAccMarkers(header, totals());
}

void ShowDocDAcc(QWidget* caller, const TDocParamz& params, ClientDataSet* operHeader, ClientDataSet* operLines)
{
    ShowDocEditorWindow<TDAcc>(caller, params, operHeader, operLines);
}

} // namespace qrt::client
