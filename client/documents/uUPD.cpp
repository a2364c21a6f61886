#include "uUPD.h"

#include "ActionGuard.h"
#include "DocLineCalc.h"
#include "QrtValue.h"
#include "ServerAccess.h"
#include "UserError.h"
#include "uMeCrpt.h"
#include "uSelectorDocOrg.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>

namespace qrt::client {

namespace {

QVariant moneyValue(const DocMoney& m, int places)
{
    return decimalValue(m.rounded(places).toDecimal(places));
}

// The line's client fields: worked out, never stored.
void addUpdLineFields(ClientDataSet& ds)
{
    for (const char* def : {"Numb I", "Price BCD18.4", "Price0 BCD18.4", "Amount0 F", "VAT BCD18.2", "VatStr S20",
             "VatVal BCD18.2", "woVAT BCD18.2", "MesName_calc S255", "MesName_Code S255", "Country_calc S255",
             "Country_code S255", "Akz S100"}) {
        const auto field = FieldDef::fromNotation(QString::fromLatin1(def));
        ds.addInternalCalcField(*field, nullptr);
        ds.setFieldReadOnly(field->name, false);
    }
}

// A tax code as the packed record carries it: an exact number (the server
// writes back its leading zeros), Null when empty.
QVariant codeVariant(const QVariant& value)
{
    const QString text = valueAsString(value).trimmed();
    bool ok = false;
    const qlonglong number = text.toLongLong(&ok);
    if (!ok)
        return text.isEmpty() ? nullValue() : value;
    return decimalValue(Decimal(number, 0));
}

QString beforeFirstParen(const QString& text)
{
    const int open = text.indexOf(u'(');
    return open < 0 ? text : text.left(open).trimmed();
}

QString insideFirstParens(const QString& text)
{
    const int open = text.indexOf(u'(');
    if (open < 0)
        return {};
    const int close = text.indexOf(u')', open);
    return text.mid(open + 1, close < 0 ? -1 : close - open - 1).trimmed();
}

} // namespace

TUPD::TUPD(QWidget* parent)
    : TDocEditor(*DocEditorKind(10), parent)
{
    QFormLayout* form = headerForm();
    addDateField(form, QStringLiteral("Дата составления"), QStringLiteral("Doc_Date"), false);
    addTextField(form, QStringLiteral("Номер"), QStringLiteral("Doc_Num"), 50);
    addCurrencyField(form, QStringLiteral("Валюта"));
    cbVAT = new QComboBox(this);
    cbVAT->setObjectName(QStringLiteral("cbVAT"));
    cbVAT->setEditable(true);
    form->addRow(QStringLiteral("НДС (%)"), cbVAT);
    connect(cbVAT, &QComboBox::currentTextChanged, this, [this] {
        if (!isLoaded())
            return;
        readFields();
        cdsDoc.post();
        spreadVat();
    });

    // The seller's line with its picker button.
    auto* orgRow = new QHBoxLayout;
    edOrgName = new QLineEdit(this);
    btnOrg = new QPushButton(QStringLiteral("..."), this);
    btnOrg->setObjectName(QStringLiteral("btnOrg"));
    orgRow->addWidget(edOrgName, 1);
    orgRow->addWidget(btnOrg);
    form->addRow(QStringLiteral("Продавец"), orgRow);
    bindLine(edOrgName, QStringLiteral("OrgName"), 255);
    connect(btnOrg, &QPushButton::clicked, this, [this] { ActionGuard::run([this] { pickOrg(); }); });

    addTextField(form, QStringLiteral("Адрес"), QStringLiteral("Address"), 255);
    addCodeField(form, QStringLiteral("ИНН"), QStringLiteral("INN"), 0);
    addCodeField(form, QStringLiteral("КПП"), QStringLiteral("KPP"), 9);
    addTextField(form, QStringLiteral("Грузоотправитель"), QStringLiteral("Sender_Name"), 255);
    addTextField(form, QStringLiteral("Адрес"), QStringLiteral("Sender_Address2"), 255);
    // The payment document's number as the header stores it.
    edExtDocNum = addTextField(form, QStringLiteral("Документ №"), QStringLiteral("ExtDocNum"), 20);
    addDateField(form, QStringLiteral("Дата"), QStringLiteral("ExtDocDate"), true);
    addTextField(form, QStringLiteral("Покупатель"), QStringLiteral("Bayer_Name"), 255);
    addTextField(form, QStringLiteral("Адрес"), QStringLiteral("Bayer_Address"), 255);
    addCodeField(form, QStringLiteral("ИНН"), QStringLiteral("Bayer_INN"), 0);
    addCodeField(form, QStringLiteral("КПП"), QStringLiteral("Bayer_KPP"), 9);
    addTextField(form, QStringLiteral("Руководитель предприятия"), QStringLiteral("Chif"), 255);
    addTextField(form, QStringLiteral("Главный бухгалтер"), QStringLiteral("Buh"), 255);

    requireFields({QStringLiteral("Doc_Date"), QStringLiteral("id_DocCur"), QStringLiteral("OrgName"),
        QStringLiteral("Sender_Name"), QStringLiteral("Bayer_Name")});
    logFields({{QStringLiteral("Doc_Num"), QStringLiteral("Номер документа")},
        {QStringLiteral("Doc_Date"), QStringLiteral("Дата составления")}});

    addUpdLineFields(cdsDocWare);
    const auto col = [](const char* field, const char* title, bool readOnly = false) {
        GridColumn c;
        c.field = QLatin1String(field);
        c.title = QString::fromUtf8(title);
        c.readOnly = readOnly;
        return c;
    };
    addGoodsGrid({col("Numb", "№№", true), col("WareCode", "Код товара/ работ, услуг"), col("WareName", "Наименование"),
        col("MesName_Code", "Единица измерения|Код", true),
        col("MesName_calc", "Единица измерения|условное обозначение (национальное)", true),
        col("Amount", "Количество (объем)"), col("Price", "Цена (тариф) за единицу измерения"),
        col("woVAT", "Стоимость товаров (работ, услуг), имущественных прав без налога - всего", true),
        col("Akz", "В том числе сумма акциза"), col("VAT", "Нало говая ставка", true),
        col("VatVal", "Сумма налога, предъявляемая покупателю", true),
        col("SummWare", "Стоимость товаров (работ, услуг), имущественных прав с налогом - всего"),
        col("Country_code", "Страна происхождения товара|Цифровой код"),
        col("Country_calc", "Страна происхождения товара|Краткое наименование"),
        col("GTD", "Номер таможенной декларации")});
    setWindowTitle(QStringLiteral("Универсальный передаточный документ"));
}

void TUPD::fromOperation(const ClientDataSet& oper, const DocReprProps* repr)
{
    cdsDoc.setValue(u"Bayer_Name", oper.value(u"ReprName"));
    if (repr) {
        cdsDoc.setValue(u"Bayer_INN", repr->INN);
        cdsDoc.setValue(u"Bayer_KPP", repr->KPP);
        cdsDoc.setValue(u"Bayer_Address", repr->Addr);
    }
}

void TUPD::fromGoods(ClientDataSet& line, const DocGoodsProps& goods)
{
    line.setValue(u"WareCode", goods.DocNomCode);
    line.setValue(u"Country", goods.Country);
    line.setValue(u"GTD", goods.GTD);
}

void TUPD::fromOrg(const TDM::DefOrg& org)
{
    TDocEditor::fromOrg(org);
    cdsDoc.setValue(u"Sender_Name", org.OrgName);
    cdsDoc.setValue(u"Sender_Address2", org.Address);
}

void TUPD::takeOrg(const QVariant& id, const QString& name, const QString& address, const QString& inn,
    const QString& kpp, const QString& chif, const QString& buh)
{
    readFields();
    TDM::DefOrg org;
    org.id_Doc_Org = id;
    org.OrgName = name;
    org.Address = address;
    org.INN = inn;
    org.KPP = kpp;
    org.Chif = chif;
    org.Buh = buh;
    fromOrg(org);
    cdsDoc.post();
    reloadVatRates();
    showFields();
}

void TUPD::pickOrg()
{
    TDocOrgData org;
    org.id = cdsDoc.value(u"id_Doc_Org");
    if (!SelectDocOrg(cdsDoc.value(u"id_business"), org))
        return;
    takeOrg(org.id, org.OrgName, org.Address, org.INN, org.KPP, org.Chif, org.Buh);
}

void TUPD::recalcLine(ClientDataSet& ds)
{
    const DocMoney rate = DocMoney::fromVariant(cdsDoc.value(u"VAT")).value_or(DocMoney());
    ds.setValue(u"VAT", cdsDoc.value(u"VAT"));
    ds.setValue(u"VatStr",
        rate.toDecimal(2).toString().remove(QRegularExpression(QStringLiteral("\\.?0+$"))) + QStringLiteral("%"));
    const QString mes = ds.asString(u"MesName");
    ds.setValue(u"MesName_calc", NamePart(mes).trimmed());
    ds.setValue(u"MesName_Code", mes.contains(u'(') ? DetailPart(mes).remove(u')').trimmed() : QString());
    const QString country = ds.asString(u"Country");
    ds.setValue(u"Country_calc", beforeFirstParen(country));
    ds.setValue(u"Country_code", insideFirstParens(country));
    ds.setValue(u"Numb", ds.state() == DataSetState::Insert ? ds.recordCount() + 1 : ds.recNo());

    DocLineMoney m;
    m.price = DocMoney::fromVariant(ds.value(u"Price"));
    m.price0 = DocMoney::fromVariant(ds.value(u"Price0"));
    m.amount = DocMoney::fromVariant(ds.value(u"Amount"));
    m.amount0 = DocMoney::fromVariant(ds.value(u"Amount0"));
    m.summ = DocMoney::fromVariant(ds.value(u"SummWare")).value_or(DocMoney());
    RecalcDocLine(m, rate, DocPriceKind::WithoutVat);
    ds.setValue(u"SummWare", moneyValue(StoredSumm(m.summ), 2));
    ds.setValue(u"VatVal", moneyValue(m.vatVal, 2));
    ds.setValue(u"woVAT", moneyValue(m.woVat, 2));
    ds.setValue(u"Price", m.price ? moneyValue(*m.price, 4) : nullValue());
    ds.setValue(u"Price0", m.price ? moneyValue(*m.price, 4) : nullValue());
    ds.setValue(u"Amount0", ds.value(u"Amount"));
}

QVariant TUPD::writeHeader(const QVariant& docId)
{
    const ClientDataSet& h = cdsDoc;
    V_UPD v;
    v.id_DocCur = int(h.asInteger(u"id_DocCur"));
    v.id_Oper = int(h.asInteger(u"id_Oper"));
    v.Doc_Date = h.value(u"Doc_Date");
    v.Doc_Num = h.asString(u"Doc_Num");
    v.id_UserCreator = h.value(u"id_UserCreator");
    v.OrgName = h.asString(u"OrgName");
    v.Address = h.asString(u"Address");
    v.INN = codeVariant(h.value(u"INN"));
    v.KPP = codeVariant(h.value(u"KPP"));
    v.Sender_Name = h.asString(u"Sender_Name");
    v.Sender_Address2 = h.asString(u"Sender_Address2");
    v.ExtDocDate = h.value(u"ExtDocDate");
    v.ExtDocNum = h.asString(u"ExtDocNum");
    v.Bayer_Name = h.asString(u"Bayer_Name");
    v.Bayer_Address = h.asString(u"Bayer_Address");
    v.Bayer_INN = codeVariant(h.value(u"Bayer_INN"));
    v.Bayer_KPP = codeVariant(h.value(u"Bayer_KPP"));
    v.Chif = h.asString(u"Chif");
    v.Buh = h.asString(u"Buh");
    v.VAT = h.value(u"VAT");
    return CallServer(QStringLiteral("Doc_UPDUnEdit"), {docId, PackUPD(v), h.value(u"id_Doc_Org")});
}

QList<DocMarker> TUPD::printMarkers(const TemplateData& header)
{
    return UpdMarkers(header, totals());
}

void ShowDocUPD(QWidget* caller, const TDocParamz& params, ClientDataSet* operHeader, ClientDataSet* operLines)
{
    ShowDocEditorWindow<TUPD>(caller, params, operHeader, operLines);
}

} // namespace qrt::client
