#include "ArcColumns.h"

#include "ClientDataSet.h"
#include "OperRows.h"

#include <QPointer>

#include <memory>

#include <cmath>

namespace qrt::client {

namespace {

constexpr const char* kCalcAdded = "arcCalcFields";

enum ColumnFlag : unsigned { Plain = 0, Hidden = 2 };

GridColumn column(const char* field, const QString& title, unsigned flags = Plain, int width = 90)
{
    GridColumn c;
    c.field = QString::fromLatin1(field);
    c.title = title;
    c.width = width;
    c.visible = (flags & Hidden) == 0;
    return c;
}

// What a footer adds up: the column's values grouped by the unit each row
// names (its currency, or its measure for quantities), in units of
// 10^-scale so that nothing is summed as a float. A journal names few units:
// they are looked up in a short list, their texts read in place.
struct UnitSums {
    QList<QString> order; // units in the order the rows first name them
    QList<Int128> units;
};

UnitSums sumByUnit(const ClientDataSet& ds, const QString& field, const QString& unitField, int scale)
{
    UnitSums sums;
    const int fi = ds.fieldIndex(field);
    const int ui = ds.fieldIndex(unitField);
    if (fi < 0)
        return sums;
    const double factor = std::pow(10.0, scale);
    QString copied;
    for (int row = 0; row < ds.recordCount(); ++row) {
        const RecordRef r = ds.recordAt(row);
        bool isNull = false;
        Int128 amount = 0;
        if (const std::optional<Decimal> stored = r.numberView(fi, scale, isNull)) {
            if (isNull)
                continue;
            amount = stored->units();
        } else {
            const QVariant v = r.value(fi);
            if (isNullish(v))
                continue;
            amount = Int128(std::llround(valueAsFloat(v) * factor));
        }
        QStringView unit;
        if (ui >= 0) {
            if (const std::optional<QStringView> text = r.textView(ui)) {
                unit = text->trimmed();
            } else {
                copied = valueAsString(r.value(ui)).trimmed();
                unit = copied;
            }
        }
        qsizetype at = 0;
        while (at < sums.order.size() && sums.order[at] != unit)
            ++at;
        if (at == sums.order.size()) {
            sums.order << unit.toString();
            sums.units << 0;
        }
        sums.units[at] += amount;
    }
    return sums;
}

// The footer of a column that may mix currencies (or measures): the sum
// alone while every row names the same unit, else one sum per unit with its
// name ("1 500,00 руб.; 20,00 долл."). Only additive columns carry one: no
// prices and unit costs. Read once per change of the rows (a re-sort keeps it).
FooterCell sumPerUnit(const QString& field, const char* unitField, int scale, const QString& format)
{
    struct Cache {
        QPointer<const ClientDataSet> dataSet;
        quint64 version = 0;
        QVariant value;
    };
    FooterCell cell = FooterCell::aggregate(FooterKind::Custom, {}, format);
    const QString unit = QString::fromLatin1(unitField);
    auto cache = std::make_shared<Cache>();
    cell.custom = [field, unit, scale, format, cache](const ClientDataSet& ds) -> QVariant {
        if (cache->dataSet == &ds && cache->version == ds.contentVersion())
            return cache->value;
        const UnitSums sums = sumByUnit(ds, field, unit, scale);
        QVariant value;
        if (sums.order.size() == 1) {
            value = Decimal(sums.units.first(), scale).toDouble();
        } else if (!sums.order.isEmpty()) {
            QStringList parts;
            for (qsizetype i = 0; i < sums.order.size(); ++i) {
                const QString sum = formatNumber(format, Decimal(sums.units[i], scale)).trimmed();
                parts << (sums.order[i].isEmpty() ? sum : sum + u' ' + sums.order[i]);
            }
            value = parts.join(QStringLiteral("; "));
        }
        *cache = Cache{&ds, ds.contentVersion(), value};
        return value;
    };
    return cell;
}

// A column whose footer sums it per unit: money per its currency field
// (scale 2), quantities per measure (scale 4).
GridColumn summed(const char* field, const QString& title, const char* unitField, unsigned flags = Plain, int scale = 2,
    const char* format = kArcNumberFormat)
{
    GridColumn c = column(field, title, flags);
    c.footers = {sumPerUnit(c.field, unitField, scale, QString::fromLatin1(format))};
    return c;
}

// A field of the row, Null when the data set (a host's) has no such field.
QVariant fieldOf(const RecordRef& r, QStringView name)
{
    const int i = r.dataSet().fieldIndex(name);
    return i < 0 ? QVariant() : r.value(i);
}

bool isOffsetRow(const RecordRef& r)
{
    return valueAsInteger(fieldOf(r, u"OperVid")) == 4;
}

QString signedAmount(double v)
{
    return formatNumber(QString::fromLatin1(kArcNumberFormat), v).trimmed();
}

} // namespace

bool IsExtDataTitle(const QString& title)
{
    return title.startsWith(QStringLiteral("Бюджет|"));
}

QList<GridColumn> ArcColumns()
{
    const QString sumBand = QStringLiteral("Сумма|");
    QList<GridColumn> c{
        column("OperState", QStringLiteral("Виза"), Plain, 30),
        column("OperVidName", QStringLiteral("Тип"), Plain, 40),
        column("AutoGen", QStringLiteral("Автомат."), Plain, 30),
        column("OperNum", QStringLiteral("Номер"), Plain, 70),
        column("TypeName", QStringLiteral("Приход/ Расход")),
        column("DateCreate", QStringLiteral("Дата/время создания"), Plain, 110),
        column("OnlyDate", QStringLiteral("Дата создания")),
        column("Correct", QStringLiteral("Корр."), Plain, 30),
        column("WareName", QStringLiteral("Наименование товара/услуги"), Plain, 160),
        summed("AmountOper", QStringLiteral("Количество|Кол-во"), "MeasureName", Plain, 4, "### ### ### ##0.####"),
        column("MeasureName", QStringLiteral("Количество|Ед. изм."), Plain, 50),
        column("PriceOper", sumBand + QStringLiteral("Цена")),
        summed("SummOper", sumBand + QStringLiteral("Сумма"), "CurrencyOperShortName"),
        column("SummOperIn", sumBand + QStringLiteral("Приход"), Hidden),
        column("SummOperOut", sumBand + QStringLiteral("Расход"), Hidden),
        column("CurrencyOperShortName", sumBand + QStringLiteral("Валюта"), Plain, 50),
        column("PriceInv", QStringLiteral("Себестоимость|Себест. ед.")),
        summed("CRN_OperSum_Inv", QStringLiteral("Себестоимость|Сумма"), "CurrencyInvShortName"),
        column("CurrencyInvShortName", QStringLiteral("Себестоимость|Валюта"), Plain, 50),
        summed("SummSys", QStringLiteral("Зачтено|Cумма"), "CurrencySysShortName"),
        column("SummSysIn", QStringLiteral("Зачтено|Приход"), Hidden),
        column("SummSysOut", QStringLiteral("Зачтено|Расход"), Hidden),
        column("CurrencySysShortName", QStringLiteral("Зачтено|Валюта"), Plain, 50),
        column("SrcName", QStringLiteral("Участники|Свой объект"), Plain, 130),
        column("ReprName", QStringLiteral("Участники|Чужой объект"), Plain, 130),
        column("ContrAgentName", QStringLiteral("Участники|Контрагент"), Plain, 130),
        summed("OperDeltaCrn", QStringLiteral("Прибыль|По операции"), "CurrencyBsnName"),
        summed("OperRateDeltaCrn", QStringLiteral("Прибыль|Курсовая"), "CurrencyBsnName"),
        summed("OperTotalDeltaCrn", QStringLiteral("Прибыль|Итого"), "CurrencyBsnName"),
        column("Rent", QStringLiteral("Прибыль|Рентабельность (%)")),
        column("CurrencyBsnName", QStringLiteral("Прибыль|Валюта"), Plain, 50),
        summed("OperSumCalced", QStringLiteral("В валюте бизнеса|Сумма"), "CurrencyBsnName"),
        summed("OperSum_OfferCalced", QStringLiteral("В валюте бизнеса|Зачтено"), "CurrencyBsnName"),
        column("CRN_OperSumRez", QStringLiteral("В валюте бизнеса|Итого")),
        column("CurrencyBsnName", QStringLiteral("В валюте бизнеса|Валюта"), Plain, 50),
        column("BusinessName", QStringLiteral("Бизнес")),
        column("KoeffName", QStringLiteral("Суть")),
        column("FormalDistribName", QStringLiteral("Распределение|Формальное")),
        column("FuncDistribName", QStringLiteral("Распределение|Функциональное")),
        column("CreatorFIO", QStringLiteral("Создал")),
        column("CheckerFIO", QStringLiteral("Проверка|Проверил")),
        column("CheckDate", QStringLiteral("Проверка|Дата"), Plain, 110),
        column("Imp_PayBasic", QStringLiteral("Документ|Осн. платежа/накладная")),
        column("AccInv_PayAssignment", QStringLiteral("Документ|Пл. поручение/Счет фактура")),
        column("Contract", QStringLiteral("Документ|Договор")),
        column("OperTypeSIGN", QStringLiteral("Бюджет|Знак"), Hidden),
        summed("OperSumCalced", QStringLiteral("Бюджет|Сумма"), "CurrencyBsnName", Hidden),
        summed("OperSum_OfferCalced", QStringLiteral("Бюджет|Зачтено"), "CurrencyBsnName", Hidden),
        column("CRN_OperSumRez", QStringLiteral("Бюджет|Итого")),
        column("CurrencyBsnName", QStringLiteral("Бюджет|Валюта"), Hidden),
        column("OpComment", QStringLiteral("Комментарий"), Plain, 160),
    };
    for (int i = 1; i <= 15; ++i)
        c << column(
            QStringLiteral("Str%1").arg(i).toLatin1().constData(), QStringLiteral("Бюджет|Строка %1").arg(i), Hidden);
    for (int i = 1; i <= 15; ++i)
        c << column(
            QStringLiteral("Dig%1").arg(i).toLatin1().constData(), QStringLiteral("Бюджет|Число %1").arg(i), Hidden);
    c << column("RealDataCreate", QStringLiteral("Создана (точн.)"), Plain, 110)
      << column("id_Oper", QStringLiteral("№№"), Plain, 60);

    for (GridColumn& col : c) {
        if (col.field == u"OperState")
            col.text = [](const RecordRef& r, int) {
                if ((valueAsInteger(fieldOf(r, u"HasViza")) != 0))
                    return QStringLiteral("✓");
                return valueAsInteger(fieldOf(r, u"OperState")) == -1 ? QStringLiteral("✗") : QString();
            };
        else if (col.field == u"OperTotalDeltaCrn" || col.field == u"OperDeltaCrn") {
            const QString field = col.field;
            col.text = [field](const RecordRef& r, int) {
                if (!isOffsetRow(r)) {
                    const QVariant v = fieldOf(r, field);
                    return isNullish(v) ? QString() : signedAmount(valueAsFloat(v));
                }
                const double sum = std::abs(valueAsFloat(fieldOf(r, u"OperSumCalced")));
                const QString text = signedAmount(sum);
                return (valueAsInteger(fieldOf(r, u"OperTypeIn")) != 0) ? QStringLiteral("-") + text : text;
            };
        }
    }
    return c;
}

void AddArcCalcFields(ClientDataSet& ds)
{
    // Client fields are added once, while the data set is closed.
    if (ds.isActive() || ds.property(kCalcAdded).toBool())
        return;
    ds.setProperty(kCalcAdded, true);
    ds.addCalculatedField(FieldDef{QStringLiteral("Rent"), FieldType::Float}, [](const RecordRef& r) -> QVariant {
        const double inv = valueAsFloat(fieldOf(r, u"CRN_OperSum_Inv"));
        const double total = valueAsFloat(fieldOf(r, u"OperTotalDeltaCrn"));
        if (inv == 0 || valueAsInteger(fieldOf(r, u"OperVid")) != 1 || total == 0
            || valueAsFloat(fieldOf(r, u"CRN_OperSumRez")) == 0)
            return {};
        return std::round(total * 100 / std::abs(inv) * 100) / 100;
    });
    const auto split = [&ds](const char* name, const char* source, bool incoming) {
        const QString src = QString::fromLatin1(source);
        ds.addCalculatedField(
            FieldDef{QString::fromLatin1(name), FieldType::Float}, [src, incoming](const RecordRef& r) -> QVariant {
                return (valueAsInteger(fieldOf(r, u"OperTypeIn")) != 0) == incoming ? fieldOf(r, src) : QVariant();
            });
    };
    split("SummOperIn", "SummOper", true);
    split("SummOperOut", "SummOper", false);
    split("SummSysIn", "SummSys", true);
    split("SummSysOut", "SummSys", false);
    ds.setTextHook(QStringLiteral("KoeffName"), [](const RecordRef& r, const QVariant& v) {
        if (valueAsInteger(fieldOf(r, u"OperVid")) == 4)
            return (valueAsInteger(fieldOf(r, u"OperTypeIn")) != 0) ? QStringLiteral("Затрата")
                                                                    : QStringLiteral("Прибыль");
        return valueAsString(v);
    });
}

namespace {

// What a row's cells are drawn by: the row bold, the one name shown red and
// bold, the operation not complete enough for a visa.
struct ArcRowLook {
    bool bold = false;
    QStringView redField;
    bool incomplete = false;
};

ArcRowLook rowLook(const RecordRef& r)
{
    ArcRowLook look;
    look.bold = valueAsInteger(fieldOf(r, u"DTDiff")) != 0 && valueAsInteger(fieldOf(r, u"HasViza")) == 0;
    const auto withoutMain = [&r](QStringView name, QStringView main) {
        return !valueAsString(fieldOf(r, name)).isEmpty() && isNullish(fieldOf(r, main));
    };
    if (withoutMain(u"SrcName", u"SrcID_Main"))
        look.redField = u"SrcName";
    else if (withoutMain(u"ReprName", u"ReprID_Main"))
        look.redField = u"ReprName";
    else if (withoutMain(u"WareName", u"WareID_Main"))
        look.redField = u"WareName";
    look.incomplete = !IsOperRowComplete(r);
    return look;
}

// The cells of a row are drawn one after another, each asking for its font
// and colours: the row's look is read once and kept until another row, or
// any change of the rows, is drawn.
const ArcRowLook& cachedRowLook(const RecordRef& r)
{
    struct Cached {
        QPointer<ClientDataSet> dataSet; // a data set gone is never matched again
        Bookmark row = 0;
        quint64 version = 0;
        ArcRowLook look;
    };
    thread_local Cached cache;
    auto* ds = const_cast<ClientDataSet*>(&r.dataSet());
    const Bookmark row = r.bookmark();
    const bool keep = row != 0 && ds->state() == DataSetState::Browse;
    if (!keep || cache.dataSet != ds || cache.row != row || cache.version != ds->dataVersion())
        cache = Cached{keep ? ds : nullptr, row, ds->dataVersion(), rowLook(r)};
    return cache.look;
}

} // namespace

void StyleArcCell(const CellInfo& cell, CellStyle& style)
{
    if (!cell.gridColumn)
        return;
    const ArcRowLook& look = cachedRowLook(cell.record);
    const bool red = !look.redField.isEmpty() && cell.gridColumn->field == look.redField;
    if (look.bold || red) {
        QFont f = look.bold ? QFont() : style.font.value_or(QFont());
        f.setBold(true);
        style.font = f;
    }
    if (red)
        style.foreground = Qt::red;
    if (!cell.current && !cell.marked && look.incomplete)
        style.background = kArcIncompleteColor;
}

} // namespace qrt::client
