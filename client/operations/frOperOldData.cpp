/*
 * Lays out one operation as a two-column table of names and values. ShowOperData fetches the row
 * from the server and passes it to FillFromDataSet, which can equally be given a data set the
 * caller already has. Each fill starts with clearSheet and then appends line by line through
 * AddParamRow, with m_rows as the shared count of lines below the heading.
 */
#include "frOperOldData.h"

#include "ChangeLog.h"
#include "ServerAccess.h"

#include <QHeaderView>
#include <QTableWidget>
#include <QVBoxLayout>

namespace qrt::client {

namespace {

// The mark is kept as item data, so isMarked does not have to infer it from font or colour.
constexpr int kMarkRole = Qt::UserRole + 1;

// A name delivered with the data wins over the built-in list, and the field may be absent or Null.
// With kind 2 and a Null name the result is "Финансовая"; a number outside 0 to 4 gives an empty
// text.
QString kindName(const ClientDataSet& data, int kind)
{
    if (data.hasField(u"OperVidName") && !data.isNull(u"OperVidName"))
        return data.asString(u"OperVidName").trimmed();
    switch (kind) {
    case 0:
        return QStringLiteral("Пустая");
    case 1:
        return QStringLiteral("Складская");
    case 2:
        return QStringLiteral("Финансовая");
    case 3:
        return QStringLiteral("Услуга");
    case 4:
        return QStringLiteral("Взаимозачет");
    default:
        return {};
    }
}

// Only kinds 1 and 2 have a caption for their own object; for the others the name cell stays
// empty.
QString ownObjectName(int kind)
{
    if (kind == 1)
        return QStringLiteral("Склад");
    if (kind == 2)
        return QStringLiteral("Счет");
    return {};
}

// A number and its unit; an empty number reads "не задано" in quotes.
QString amountText(const ClientDataSet& data, QStringView number, QStringView unit)
{
    return ValueToLogText(data.value(number), true) + u' ' + data.asString(unit);
}

} // namespace

TfOperOldData::TfOperOldData(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("fOperOldData"));
    StringGrid1 = new QTableWidget(1, 2, this);
    StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
    // Both header views are hidden because row 0 of the table serves as the heading.
    StringGrid1->horizontalHeader()->hide();
    StringGrid1->verticalHeader()->hide();
    StringGrid1->verticalHeader()->setDefaultSectionSize(18);
    StringGrid1->setColumnWidth(0, 114);
    StringGrid1->setColumnWidth(1, 194);
    StringGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(StringGrid1);
    clearSheet();
}

// Shrinking to one row deletes the parameter items, and setItem replaces the old heading items.
// m_rows must return to 0 with them, or the next parameter would leave blank rows above it.
void TfOperOldData::clearSheet()
{
    StringGrid1->setRowCount(1);
    auto* name = new QTableWidgetItem(QStringLiteral("Параметр"));
    auto* value = new QTableWidgetItem(QStringLiteral("Значение"));
    // Enabled without selectable keeps the heading out of the selection.
    name->setFlags(Qt::ItemIsEnabled);
    value->setFlags(Qt::ItemIsEnabled);
    StringGrid1->setItem(0, 0, name);
    StringGrid1->setItem(0, 1, value);
    m_rows = 0;
}

// The heading carries no mark and a row outside the table has no item, so both answer false.
bool TfOperOldData::isMarked(int row) const
{
    const QTableWidgetItem* item = StringGrid1->item(row, 0);
    return item && item->data(kMarkRole).toBool();
}

void TfOperOldData::AddParamRow(const QString& name, const QVariant& value, bool marked)
{
    // m_rows does not count the heading, so the raised count is also the row index: the first
    // parameter makes it 1, the table grows to 2 rows and the items go into row 1. The growth has
    // to come before setItem, which needs an existing row.
    const int row = ++m_rows;
    StringGrid1->setRowCount(row + 1);
    const QString texts[2] = {name, ValueToLogText(value, false)};
    for (int col = 0; col < 2; ++col) {
        auto* item = new QTableWidgetItem(texts[col]);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        item->setTextAlignment(Qt::AlignLeft | Qt::AlignTop);
        item->setData(kMarkRole, marked);
        if (marked) {
            QFont font = item->font();
            font.setBold(true);
            item->setFont(font);
            item->setForeground(Qt::red);
        }
        StringGrid1->setItem(row, col, item);
    }
}

// The data set is closed before its provider and parameter change, so a repeated call reads the
// new operation.
void TfOperOldData::ShowOperData(int id_Oper)
{
    cdsOperNewData.close();
    cdsOperNewData.setSource(ServerProviders());
    cdsOperNewData.setProviderName(QStringLiteral("dsOperProp"));
    cdsOperNewData.setParam(u"@id_Oper", id_Oper);
    cdsOperNewData.open();
    FillFromDataSet(cdsOperNewData);
}

// The order of the calls is the order on the sheet. The kind decides which lines exist: kind 2
// shows its object as "Счет" and has a sum but no quantity or price, while kind 0 has neither
// correction nor sum.
void TfOperOldData::FillFromDataSet(const ClientDataSet& data)
{
    clearSheet();
    // A text of blanks counts as empty and its line is left out.
    const auto notEmpty = [&](QStringView field) { return !data.asString(field).trimmed().isEmpty(); };
    // A Null main id means the object has no counterpart in the main records; it marks a line only
    // where the object's name is filled, since otherwise there is no line.
    const auto noMain = [&](QStringView field) { return data.isNull(field); };
    const int kind = int(data.asInteger(u"OperVid"));
    AddParamRow(QStringLiteral("Бизнес"), data.value(u"BusinessName"), false);
    AddParamRow(QStringLiteral("Вид"), kindName(data, kind), false);
    AddParamRow(QStringLiteral("Дата создания"), data.value(u"DateLocal"), false);
    AddParamRow(QStringLiteral("Тип"), data.value(u"TypeName"), false);
    if (kind != 0)
        AddParamRow(QStringLiteral("Коррекция"), data.value(u"Correct"), false);
    if (notEmpty(u"SrcName"))
        AddParamRow(ownObjectName(kind), data.value(u"SrcName"), noMain(u"SrcID_Main"));
    if (notEmpty(u"ReprName"))
        AddParamRow(QStringLiteral("Представитель"), data.value(u"ReprName"), noMain(u"ReprID_Main"));
    if (notEmpty(u"ReprWHName"))
        AddParamRow(QStringLiteral("Склад представителя"), data.value(u"ReprWHName"), noMain(u"ReprWHID_Main"));
    if (notEmpty(u"WareName"))
        AddParamRow(QStringLiteral("Наименование"), data.value(u"WareName"), noMain(u"WareID_Main"));
    // The unit price is shown in the operation's currency, the cost price in its own one.
    if (kind == 1 || kind == 3) {
        AddParamRow(QStringLiteral("Кол-во"), amountText(data, u"AmountOper", u"MeasureName"), false);
        AddParamRow(QStringLiteral("за единицу"), amountText(data, u"PriceOper", u"CurrencyOperShortName"), false);
        AddParamRow(
            QStringLiteral("Себестоимость единицы"), amountText(data, u"PriceInv", u"CurrencyInvShortName"), false);
    }
    if (kind != 0)
        AddParamRow(QStringLiteral("Сумма"), amountText(data, u"SummOper", u"CurrencyOperShortName"), false);
    // This line depends on the value alone, not on the kind. "Сумма" above, in contrast, stays
    // even when its number is empty.
    if (!data.isNull(u"SummSys"))
        AddParamRow(QStringLiteral("Зачетная сумма"), amountText(data, u"SummSys", u"CurrencySysShortName"), false);
    AddParamRow(QStringLiteral("Создал"), data.value(u"CreatorFIO"), false);
    if (notEmpty(u"Imp_PayBasic"))
        AddParamRow(QStringLiteral("Основание платежа"), data.value(u"Imp_PayBasic"), false);
    if (notEmpty(u"AccInv_PayAssignment"))
        AddParamRow(QStringLiteral("Платежное поручение"), data.value(u"AccInv_PayAssignment"), false);
    if (notEmpty(u"Contract"))
        AddParamRow(QStringLiteral("Договор"), data.value(u"Contract"), false);
}

} // namespace qrt::client
