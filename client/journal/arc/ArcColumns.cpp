#include "ArcColumns.h"

#include "ClientDataSet.h"
#include "OperRows.h"

#include <QPointer>

#include <algorithm>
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
// 10^-scale so that nothing is summed as a float, with the rows that carry
// a value in that unit. A journal names few units: they are looked up in a
// short list, their texts read in place.
struct UnitSum {
    QString unit;
    Int128 units = 0;
    qsizetype rows = 0;
};

class UnitSumReader {
public:
    UnitSumReader(const ClientDataSet& ds, const QString& field, const QString& unitField, int scale)
        : m_field(ds.fieldIndex(field))
        , m_unitField(ds.fieldIndex(unitField))
        , m_scale(scale)
    {
    }

    bool valid() const { return m_field >= 0; }
    // Whether a row's value and unit stay as long as the stored rows do (a
    // computed field may read more than its row).
    bool stored(const ClientDataSet& ds) const
    {
        const auto storedField = [&ds](int i) {
            return i < 0 || ds.field(i).kind == FieldKind::Data || ds.field(i).kind == FieldKind::InternalCalc;
        };
        return storedField(m_field) && storedField(m_unitField);
    }

    // Adds the row's value to its unit's sum (sign 1) or takes it away (-1).
    void add(QList<UnitSum>& sums, const RecordRef& r, int sign)
    {
        bool isNull = false;
        Int128 amount = 0;
        if (const std::optional<Decimal> stored = r.numberView(m_field, m_scale, isNull)) {
            if (isNull)
                return;
            amount = stored->units();
        } else {
            const QVariant v = r.value(m_field);
            if (isNullish(v))
                return;
            const Decimal d = valueKind(v) == ValueKind::Decimal ? v.value<Decimal>().rescaled(m_scale)
                                                                 : Decimal::fromDouble(valueAsFloat(v), m_scale);
            amount = d.units();
        }
        QStringView unit;
        if (m_unitField >= 0) {
            if (const std::optional<QStringView> text = r.textView(m_unitField)) {
                unit = text->trimmed();
            } else {
                m_copied = valueAsString(r.value(m_unitField)).trimmed();
                unit = m_copied;
            }
        }
        qsizetype at = 0;
        while (at < sums.size() && sums[at].unit != unit)
            ++at;
        if (at == sums.size())
            sums.append(UnitSum{unit.toString()});
        sums[at].units += sign * amount;
        sums[at].rows += sign;
    }

private:
    int m_field;
    int m_unitField;
    int m_scale;
    QString m_copied;
};

// The units with rows, the one most rows name first (then by name), so
// that the same rows give the same text however their sums were reached.
QList<UnitSum> shownSums(QList<UnitSum> sums)
{
    sums.removeIf([](const UnitSum& s) { return s.rows == 0; });
    std::sort(sums.begin(), sums.end(),
        [](const UnitSum& a, const UnitSum& b) { return a.rows != b.rows ? a.rows > b.rows : a.unit < b.unit; });
    return sums;
}

// The footer of a column that may mix currencies (or measures): the sum
// alone while every row names the same unit, else one sum per unit with its
// name ("1 500,00 руб.; 20,00 долл."). Only additive columns carry one: no
// prices and unit costs. Read once per change of the rows (a re-sort keeps
// it). The sums of the last few row sets are kept with their sets: a filter
// typed or erased key by key changes few rows, and the new sums are the
// nearest kept ones with the rows that entered added and those that left
// taken away, while the stored rows stay the same.
FooterCell sumPerUnit(const QString& field, const char* unitField, int scale, const QString& format)
{
    struct Kept {
        std::shared_ptr<const ViewRows> rows;
        QList<UnitSum> sums;
    };
    struct Cache {
        QPointer<const ClientDataSet> dataSet;
        quint64 version = 0;
        QVariant value;
        std::vector<Kept> kept; // the latest first
    };
    constexpr size_t kKeptSets = 8;
    FooterCell cell = FooterCell::aggregate(FooterKind::Custom, {}, format);
    const QString unit = QString::fromLatin1(unitField);
    auto cache = std::make_shared<Cache>();
    cell.custom = [field, unit, scale, format, cache](const ClientDataSet& ds) -> QVariant {
        if (cache->dataSet == &ds && cache->version == ds.contentVersion())
            return cache->value;
        if (cache->dataSet != &ds)
            cache->kept.clear();
        UnitSumReader reader(ds, field, unit, scale);
        QList<UnitSum> sums;
        const auto sumAll = [&] {
            for (int row = 0; row < ds.recordCount(); ++row)
                reader.add(sums, ds.recordAt(row), 1);
        };
        if (reader.valid() && reader.stored(ds)) {
            const std::shared_ptr<const ViewRows> now = ds.viewRows();
            std::erase_if(cache->kept, [&](const Kept& k) { return ds.viewRowsDistance(*k.rows, *now) < 0; });
            size_t nearest = cache->kept.size();
            qsizetype distance = now->count();
            for (size_t i = 0; i < cache->kept.size(); ++i)
                if (const qsizetype d = ds.viewRowsDistance(*cache->kept[i].rows, *now); d < distance) {
                    nearest = i;
                    distance = d;
                }
            if (nearest < cache->kept.size()) {
                sums = cache->kept[nearest].sums;
                ds.forEachViewChange(*cache->kept[nearest].rows, *now,
                    [&](const RecordRef& r, bool entered) { reader.add(sums, r, entered ? 1 : -1); });
                if (distance == 0)
                    cache->kept.erase(cache->kept.begin() + qsizetype(nearest));
            } else {
                sumAll();
            }
            sums = shownSums(std::move(sums));
            cache->kept.insert(cache->kept.begin(), Kept{now, sums});
            if (cache->kept.size() > kKeptSets)
                cache->kept.pop_back();
        } else if (reader.valid()) {
            sumAll();
            sums = shownSums(std::move(sums));
        }
        QVariant value;
        if (sums.size() == 1) {
            value = Decimal(sums.first().units, scale).toDouble();
        } else if (!sums.isEmpty()) {
            QStringList parts;
            for (const UnitSum& s : sums) {
                const QString sum = formatNumber(format, Decimal(s.units, scale)).trimmed();
                parts << (s.unit.isEmpty() ? sum : sum + u' ' + s.unit);
            }
            value = parts.join(QStringLiteral("; "));
        }
        *cache = Cache{&ds, ds.contentVersion(), value, std::move(cache->kept)};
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

bool isOffsetRow(const RecordRef& r)
{
    return valueAsInteger(r.valueOrNull(u"OperVid")) == 4;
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
                if ((valueAsInteger(r.valueOrNull(u"HasViza")) != 0))
                    return QStringLiteral("✓");
                return valueAsInteger(r.valueOrNull(u"OperState")) == -1 ? QStringLiteral("✗") : QString();
            };
        else if (col.field == u"OperTotalDeltaCrn" || col.field == u"OperDeltaCrn") {
            const QString field = col.field;
            col.text = [field](const RecordRef& r, int) {
                if (!isOffsetRow(r)) {
                    const QVariant v = r.valueOrNull(field);
                    return isNullish(v) ? QString() : signedAmount(valueAsFloat(v));
                }
                const double sum = std::abs(valueAsFloat(r.valueOrNull(u"OperSumCalced")));
                const QString text = signedAmount(sum);
                return (valueAsInteger(r.valueOrNull(u"OperTypeIn")) != 0) ? QStringLiteral("-") + text : text;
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
        const double inv = valueAsFloat(r.valueOrNull(u"CRN_OperSum_Inv"));
        const double total = valueAsFloat(r.valueOrNull(u"OperTotalDeltaCrn"));
        if (inv == 0 || valueAsInteger(r.valueOrNull(u"OperVid")) != 1 || total == 0
            || valueAsFloat(r.valueOrNull(u"CRN_OperSumRez")) == 0)
            return {};
        return std::round(total * 100 / std::abs(inv) * 100) / 100;
    });
    const auto split = [&ds](const char* name, const char* source, bool incoming) {
        const QString src = QString::fromLatin1(source);
        ds.addCalculatedField(
            FieldDef{QString::fromLatin1(name), FieldType::Float}, [src, incoming](const RecordRef& r) -> QVariant {
                return (valueAsInteger(r.valueOrNull(u"OperTypeIn")) != 0) == incoming ? r.valueOrNull(src)
                                                                                       : QVariant();
            });
    };
    split("SummOperIn", "SummOper", true);
    split("SummOperOut", "SummOper", false);
    split("SummSysIn", "SummSys", true);
    split("SummSysOut", "SummSys", false);
    ds.setTextHook(QStringLiteral("KoeffName"), [](const RecordRef& r, const QVariant& v) {
        if (valueAsInteger(r.valueOrNull(u"OperVid")) == 4)
            return (valueAsInteger(r.valueOrNull(u"OperTypeIn")) != 0) ? QStringLiteral("Затрата")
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
    look.bold = IsOperRowBold(r);
    for (QStringView name : {u"SrcName", u"ReprName", u"WareName"})
        if (IsOperNameWithoutMain(r, name)) {
            look.redField = name;
            break;
        }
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
