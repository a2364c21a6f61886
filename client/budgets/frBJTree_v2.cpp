#include "frBJTree_v2.h"

#include "ActionGuard.h"
#include "BandedHeader.h"
#include "ClientDataSet.h"
#include "DialogService.h"
#include "KeyParentModel.h"
#include "QrtValue.h"
#include "RegistrySettings.h"
#include "ServerAccess.h"
#include "SharedHelpers.h"
#include "UserError.h"
#include "uBJItemProp_v2.h"
#include "uBJdet.h"
#include "uDM.h"

#include <QAction>
#include <QCheckBox>
#include <QDateEdit>
#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <cmath>

namespace qrt::client {

std::array<bool, 12> BJYearMonthsAsked(const BJYearSettings& s, int currentMonth)
{
    std::array<bool, 12> asked{};
    for (int n = 1; n <= 12; ++n)
        asked[n - 1] = s.month[n - 1] && !(s.nonShowFuture && n > currentMonth);
    return asked;
}

bool BJYearColumnShown(
    const QString& field, int monthBand, const BJYearSettings& s, const QVariant& service, int currentMonth)
{
    bool shown = monthBand > 0 ? s.month[monthBand - 1] && (!s.nonShowFuture || monthBand <= currentMonth)
                               : !s.nullCol || (!isNullish(service) && service.toDouble() != 0);
    if (!shown)
        return false;
    const bool future = s.nonShowFuture;
    const auto has = [&field](const char* part) { return field.contains(QLatin1String(part)); };
    if (has("Q1") && !s.showQ[0])
        return false;
    if (has("Q2") && (!s.showQ[1] || (future && currentMonth < 4)))
        return false;
    if (has("Q3") && (!s.showQ[2] || (future && currentMonth < 7)))
        return false;
    if (has("Q4") && (!s.showQ[3] || (future && currentMonth < 10)))
        return false;
    if (has("Year") && !s.showYear)
        return false;
    if ((has("PlanDelta") && !s.showPlan) || (has("PlanCorrect") && !s.showCorrect)
        || (has("PlanTotal") && !s.showPlanTotal) || (has("S_Pay") && !s.showSPay) || (has("TRez") && !s.showTRez)
        || (has("PRC") && !s.showPRC))
        return false;
    return !(field.startsWith(QLatin1String("Delta")) && !s.showDelta);
}

bool BJYearRowEmpty(int orderNum, const QVariant& planTotalYear, const QVariant& sPayYear, const QVariant& tRezYear,
    const QVariant& deltaYear)
{
    if (orderNum < 0 || orderNum > 1000)
        return false;
    for (const QVariant* v : {&planTotalYear, &sPayYear, &tRezYear, &deltaYear})
        if (!isNullish(*v) && v->toDouble() != 0)
            return false;
    return true;
}

std::pair<QDate, QDate> BJYearBandPeriod(int band, int year)
{
    // Bands 1-17: three months and their quarter, four times, then the year.
    if (band <= 0 || band >= 17)
        return {QDate(year, 1, 1), QDate(year, 12, 31)};
    const int quarter = (band - 1) / 4;
    const int pos = (band - 1) % 4;
    const QDate first(year, pos == 3 ? quarter * 3 + 1 : quarter * 3 + pos + 1, 1);
    const QDate last = pos == 3 ? first.addMonths(3).addDays(-1) : first.addMonths(1).addDays(-1);
    return {first, last};
}

QString BJYearSettingsSuffix(int budget, int business, bool hasSett)
{
    if (budget > 0)
        return hasSett ? QStringLiteral("BJ_%1").arg(budget) : QString();
    if (business > 0)
        return QStringLiteral("BSN_%1").arg(business);
    return {};
}

namespace {

const QString kYearTreeKey = QStringLiteral("\\SOFTWARE\\QJ\\Vxlr_QRT\\TfBJTree_v2");
const QString kYearAmountFormat = QStringLiteral("### ### ### ##0.00");
const char* const kBandCaptions[] = {"Январь", "Февраль", "Март", "1 кв.", "Апрель", "Май", "Июнь", "2 кв.", "Июль",
    "Август", "Сентябрь", "3 кв.", "Октябрь", "Ноябрь", "Декабрь", "4 кв.", "весь год"};
const char* const kPeriodSuffix[]
    = {"1", "2", "3", "Q1", "4", "5", "6", "Q2", "7", "8", "9", "Q3", "10", "11", "12", "Q4", "Year"};
const char* const kColumnCaptions[] = {"План", "Коррекция", "Итого план", "Оплаты", "% исполнения", "Отклонение"};
const char* const kColumnFields[] = {"PlanDelta", "PlanCorrect", "PlanTotal", "S_Pay", "PRC", "Delta"};

// Band 1-17 of a period column: its month (1-12), 0 for a quarter or the year.
int monthOfBand(int band)
{
    return band >= 1 && band <= 16 && band % 4 != 0 ? (band - 1) / 4 * 3 + (band - 1) % 4 + 1 : 0;
}

int intOf(const QVariant& v, int fallback)
{
    return isNullish(v) ? fallback : v.toInt();
}

// The check marks of the menu: (item name, caption, member).
struct SettingItem {
    const char* name;
    const char* caption;
    bool* mark;
};

QList<SettingItem> settingItems(BJYearSettings& s)
{
    static const char* const monthNames[] = {"Январь", "Февраль", "Март", "Апрель", "Май", "Июнь", "Июль", "Август",
        "Сентябрь", "Октябрь", "Ноябрь", "Декабрь"};
    static const char* const itemNames[]
        = {"cbM1", "cbM2", "cbM3", "cbM4", "cbM5", "cbM6", "cbM7", "cbM8", "cbM9", "cbM10", "cbM11", "cbM12"};
    static const char* const quarterNames[] = {"cbShowQ1", "cbShowQ2", "cbShowQ3", "cbShowQ4"};
    static const char* const quarterCaptions[]
        = {"Отображать 1 кв.", "Отображать 2 кв.", "Отображать 3 кв.", "Отображать 4 кв."};
    QList<SettingItem> items = {{"cbNullRow", "Скрывать пустые строки", &s.nullRow},
        {"cbNullCol", "Скрыть пустые колонки", &s.nullCol}, {"cbShowPlan", "Показывать план", &s.showPlan},
        {"cbShowCorrect", "Показывать корректировку", &s.showCorrect},
        {"cbShowPlanTotal", "Показывать итоговый план", &s.showPlanTotal},
        {"cbShowS_Pay", "Показывать исполнение", &s.showSPay},
        {"cbShowPRC", "Показывать процент исполнения", &s.showPRC},
        {"cbShowDelta", "Показывать отклонение от плана", &s.showDelta},
        {"cbShowTRez", "Показывать остаток на конец периода", &s.showTRez},
        {"miNonShowFuture", "Не показывать будущее", &s.nonShowFuture}};
    for (int q = 0; q < 4; ++q)
        items.append({quarterNames[q], quarterCaptions[q], &s.showQ[size_t(q)]});
    items.append({"cbShowYear", "Отображать итоги года", &s.showYear});
    for (int m = 0; m < 12; ++m)
        items.append({itemNames[m], monthNames[m], &s.month[size_t(m)]});
    return items;
}

} // namespace

TfBJTree_v2::TfBJTree_v2(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("TfBJTree_v2"));
    m_model = new TKeyParentModel(this);
    QStringList captions{QStringLiteral("Название")};
    m_fields << QStringLiteral("Name");
    QList<TBandedHeader::Band> bands{{QString(), 0, 0}};
    for (int b = 0; b < 17; ++b) {
        const int first = int(m_fields.size());
        for (int c = 0; c < 6; ++c) {
            if (b == 16 && c == 4) {
                captions << QString();
                m_fields << QStringLiteral("TRezYear");
            }
            captions << QString::fromUtf8(kColumnCaptions[c]);
            m_fields << QString::fromLatin1(kColumnFields[c]) + QString::fromLatin1(kPeriodSuffix[b]);
        }
        bands.append({QString::fromUtf8(kBandCaptions[b]), first, int(m_fields.size()) - 1});
    }
    m_model->setColumns(captions);
    m_model->setDisplay([this](const TKeyParentModel& m, const TKeyParentModel::Node& n, int column, int role) {
        const QVariant v = m.value(n, m_fields.value(column));
        const bool section = intOf(m.value(n, QStringLiteral("id_BJ_Tree")), 0) > 0;
        switch (role) {
        case Qt::DisplayRole:
            return column == 0 ? v
                : isNullish(v) ? QVariant()
                               : QVariant(formatValue(v, FieldType::Float, kYearAmountFormat));
        case Qt::TextAlignmentRole:
            return column == 0 ? QVariant() : QVariant(int(Qt::AlignRight | Qt::AlignVCenter));
        case Qt::FontRole:
            if (section) {
                QFont f;
                f.setBold(true);
                return QVariant(f);
            }
            return QVariant();
        case Qt::BackgroundRole:
            if (column > 0 && intOf(m.value(n, QStringLiteral("OrderNum")), 0) == 4000)
                return QVariant(
                    isNullish(v) || std::abs(v.toDouble()) <= 0.005 ? QColor(0, 215, 215) : QColor(255, 0, 0));
            if (m_fields.value(column).contains(u'Q'))
                return QVariant(QColor(210, 210, 210));
            return QVariant();
        default:
            return QVariant();
        }
    });

    tree = new QTreeView(this);
    tree->setObjectName(QStringLiteral("dxDBTreeList1"));
    header = new TBandedHeader(tree);
    tree->setHeader(header);
    tree->setModel(m_model);
    header->setBands(bands);
    tree->setColumnWidth(0, 344);
    for (int c = 1; c < m_fields.size(); ++c)
        tree->setColumnWidth(c, 120);
    m_hidden = QVector<bool>(m_fields.size(), false);
    m_hidden[m_fields.indexOf(QStringLiteral("TRezYear"))] = true;
    tree->setColumnHidden(m_fields.indexOf(QStringLiteral("TRezYear")), true);
    tree->setSelectionBehavior(QAbstractItemView::SelectRows);
    tree->setEditTriggers(QAbstractItemView::NoEditTriggers);

    toolBar = new QToolBar(this);
    const auto action = [this](const QString& name, const QString& caption, void (TfBJTree_v2::*run)()) {
        auto* a = new QAction(caption, this);
        a->setObjectName(name);
        connect(a, &QAction::triggered, this, [this, run] { ActionGuard::run([this, run] { (this->*run)(); }); });
        toolBar->addAction(a);
        return a;
    };
    aAddItem = action(QStringLiteral("aAddItem"), QStringLiteral("Добавить статью"), &TfBJTree_v2::addItem);
    aEdit = action(QStringLiteral("aEdit"), QStringLiteral("Редактировать"), &TfBJTree_v2::editRow);
    aDel = action(QStringLiteral("aDel"), QStringLiteral("Удалить"), &TfBJTree_v2::deleteRow);
    aRefresh = action(QStringLiteral("aRefresh"), QStringLiteral("Обновить"), &TfBJTree_v2::Refresh);
    aDetail = action(QStringLiteral("aDetail"), QStringLiteral("Детализация"), &TfBJTree_v2::openDetail);

    pmSettings = new QMenu(this);
    pmSettings->setObjectName(QStringLiteral("pmSettings"));
    int index = 0;
    for (const SettingItem& item : settingItems(settings)) {
        if (index == 2 || index == 9 || index == 10 || index == 15)
            pmSettings->addSeparator();
        auto* a = pmSettings->addAction(QString::fromUtf8(item.caption));
        a->setObjectName(QString::fromLatin1(item.name));
        a->setCheckable(true);
        bool* mark = item.mark;
        connect(a, &QAction::toggled, this, [mark](bool on) { *mark = on; });
        ++index;
    }
    auto* settingsButton = new QToolButton(this);
    settingsButton->setText(QStringLiteral("Настройки"));
    settingsButton->setMenu(pmSettings);
    settingsButton->setPopupMode(QToolButton::InstantPopup);
    toolBar->addWidget(settingsButton);
    toolBar->addWidget(new QLabel(QStringLiteral("Дата"), this));
    cbDate = new QCheckBox(this);
    deDate = new QDateEdit(this);
    deDate->setCalendarPopup(true);
    toolBar->addWidget(cbDate);
    toolBar->addWidget(deDate);
    toolBar->addWidget(new QLabel(QStringLiteral("Операция №   "), this));
    edOper = new QLineEdit(this);
    edOper->setMaximumWidth(100);
    toolBar->addWidget(edOper);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(toolBar);
    layout->addWidget(tree, 1);
    loadSettings(QString());
}

TfBJTree_v2::~TfBJTree_v2()
{
    storeSettings();
}

QString TfBJTree_v2::fieldOf(int column) const
{
    return m_fields.value(column);
}

void TfBJTree_v2::syncMenu()
{
    QList<SettingItem> items = settingItems(settings);
    const QList<QAction*> actions = pmSettings->actions();
    for (QAction* a : actions)
        for (const SettingItem& item : items)
            if (a->objectName() == QLatin1String(item.name)) {
                const bool mark = *item.mark;
                a->setChecked(mark);
            }
}

void TfBJTree_v2::loadSettings(const QString& suffix)
{
    const QString key = kYearTreeKey + suffix;
    for (const SettingItem& item : settingItems(settings)) {
        const QVariant v = LoadRegValue(key, QString::fromLatin1(item.name) + QStringLiteral("Checked"));
        if (!isNullish(v))
            *item.mark = v.toString().compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0 || v.toString() == u"1";
    }
    syncMenu();
}

void TfBJTree_v2::storeSettings()
{
    const bool hasSett = m_budget > 0
        && !isNullish(LoadRegValue(kYearTreeKey + QStringLiteral("BJ_%1").arg(m_budget), QStringLiteral("HasSett")));
    const QString suffix = BJYearSettingsSuffix(m_budget, m_business, hasSett);
    if (m_business > 0 && m_budget > 0)
        SaveRegValue(1, kYearTreeKey + QStringLiteral("BJ_%1").arg(m_budget), QStringLiteral("HasSett"));
    const auto write = [this](const QString& key) {
        for (const SettingItem& item : settingItems(settings))
            SaveRegValue(*item.mark ? QStringLiteral("True") : QStringLiteral("False"), key,
                QString::fromLatin1(item.name) + QStringLiteral("Checked"));
    };
    if (!suffix.isEmpty())
        write(kYearTreeKey + suffix);
    if (m_business > 0)
        write(kYearTreeKey + QStringLiteral("BSN_%1").arg(m_business));
}

QVariant TfBJTree_v2::dateParam() const
{
    if (!cbDate->isChecked())
        return {};
    return DayBound(QDateTime(deDate->date(), QTime(0, 0)), true);
}

void TfBJTree_v2::OpenBudget(int year, int position, int budget, int business)
{
    m_year = year;
    m_r104 = Server().hasRight(104, business);
    m_r102 = Server().hasRight(102, business);
    m_r103 = Server().hasRight(103, business);
    if (!deDate->date().isValid() || deDate->date() == deDate->minimumDate())
        deDate->setDate(QDate::currentDate());
    if (budget != m_budget) {
        storeSettings();
        m_budget = budget;
        m_business = business;
        const bool hasSett = budget > 0
            && !isNullish(LoadRegValue(kYearTreeKey + QStringLiteral("BJ_%1").arg(budget), QStringLiteral("HasSett")));
        loadSettings(BJYearSettingsSuffix(budget, business, hasSett));
    } else {
        m_business = business;
    }
    {
        WaitCursor wait;
        loadRows();
    }
    tree->collapseAll();
    if (position > 0)
        locate(-13, position);
    else if (position != -1)
        locate(-position, -13);
    const bool edit = m_r102 || m_r103;
    aEdit->setEnabled(edit);
    aAddItem->setEnabled(m_r104);
    aDel->setEnabled(m_r104);
}

void TfBJTree_v2::loadRows()
{
    ClientDataSet rows;
    rows.setSource(ServerProviders());
    rows.setProviderName(QStringLiteral("dsBJTree2"));
    rows.setParam(u"@id_BJ_Obj", m_budget);
    rows.setParam(u"@isDeb", QVariant());
    rows.setParam(u"@Mode", 1);
    QVariant oper;
    OperNumToID(edOper->text(), oper);
    rows.setParam(u"@id_Oper", oper);
    rows.setParam(u"@DateRep", dateParam());
    const std::array<bool, 12> asked = BJYearMonthsAsked(settings, QDate::currentDate().month());
    for (int m = 1; m <= 12; ++m)
        rows.setParam(QStringLiteral("@M%1").arg(m), asked[size_t(m - 1)]);
    rows.open();
    // The service row and, when asked, the empty rows leave the local rows only.
    QVariantList service;
    for (int i = rows.recordCount(); i >= 1; --i) {
        rows.setRecNo(i);
        const int order = intOf(rows.value(u"OrderNum"), 0);
        if (order == -99999) {
            for (const QString& f : m_fields)
                service << rows.value(f);
            rows.deleteRecord();
        } else if (settings.nullRow
            && BJYearRowEmpty(order, rows.value(u"PlanTotalYear"), rows.value(u"S_PayYear"), rows.value(u"TRezYear"),
                rows.value(u"DeltaYear"))) {
            rows.deleteRecord();
        }
    }
    m_model->load(rows, QStringLiteral("id_BJ_Tree"), QStringLiteral("PID"));
    // Without the service row the columns keep the visibility of the last load.
    if (!service.isEmpty())
        applyColumns(service);
    for (int c = 0; c < m_hidden.size(); ++c)
        tree->setColumnHidden(c, m_hidden[c]);
}

void TfBJTree_v2::applyColumns(const QVariantList& service)
{
    const int month = QDate::currentDate().month();
    for (int c = 1; c < m_fields.size(); ++c) {
        const TBandedHeader::Band* band = header->bandOf(c);
        const int b = band ? int(band - header->bands().data()) : 0;
        m_hidden[c] = !BJYearColumnShown(m_fields[c], monthOfBand(b), settings, service.value(c), month);
    }
    header->viewport()->update();
}

int TfBJTree_v2::focusedBand() const
{
    const QModelIndex i = tree->currentIndex();
    if (!i.isValid())
        return 0;
    const TBandedHeader::Band* band = header->bandOf(i.column());
    return band ? int(band - header->bands().data()) : 0;
}

QVariant TfBJTree_v2::currentValue(const QString& field) const
{
    const QModelIndex i = tree->currentIndex();
    return i.isValid() ? m_model->value(i.siblingAtColumn(0), field) : QVariant();
}

void TfBJTree_v2::locate(int item, int section)
{
    const int n = m_model->findNode([&](const TKeyParentModel::Node& node) {
        return intOf(m_model->value(node, QStringLiteral("id_BJ_Item")), -14) == item
            || intOf(m_model->value(node, QStringLiteral("id_BJ_Tree")), -14) == section;
    });
    if (n >= 0) {
        const QModelIndex i = m_model->indexOfNode(n);
        tree->setCurrentIndex(i);
        tree->scrollTo(i);
    }
}

void TfBJTree_v2::Refresh()
{
    const int item = intOf(currentValue(QStringLiteral("id_BJ_Item")), -13);
    const int section = item > 0 ? -13 : intOf(currentValue(QStringLiteral("id_BJ_Tree")), -13);
    OpenBudget(m_year, -1, m_budget, m_business);
    if (item > 0 || section > 0)
        locate(item, section);
    else if (m_model->rowCount() > 0)
        tree->setCurrentIndex(m_model->index(0, 0));
}

void TfBJTree_v2::editRow()
{
    int item = intOf(currentValue(QStringLiteral("id_BJ_Item")), -1);
    if (item <= 0)
        return;
    const int kind = !isNullish(currentValue(QStringLiteral("id_Acc"))) ? 3
        : !isNullish(currentValue(QStringLiteral("id_ContrAgent")))     ? 4
                                                                        : 2;
    if (EditBJItem_v2(item, m_business, kind, intOf(currentValue(QStringLiteral("PID")), -1),
            currentValue(QStringLiteral("isDeb")).toBool())) {
        OpenBudget(m_year, -item, m_budget, m_business);
    }
}

void TfBJTree_v2::addItem()
{
    // The current section, or the current item's section.
    int section = intOf(currentValue(QStringLiteral("id_BJ_Tree")), -1);
    if (section <= 0)
        section = intOf(currentValue(QStringLiteral("PID")), -1);
    if (section <= 0)
        throw UserError(QStringLiteral("Выберите группу бюджета"));
    int item = -1;
    if (EditBJItem_v2(item, m_business, 2, section, currentValue(QStringLiteral("isDeb")).toBool()))
        OpenBudget(m_year, -item, m_budget, m_business);
}

void TfBJTree_v2::deleteRow()
{
    const int item = intOf(currentValue(QStringLiteral("id_BJ_Item")), -1);
    const int section = intOf(currentValue(QStringLiteral("id_BJ_Tree")), -1);
    if (item <= 0 && section <= 0)
        return;
    const QString what = item <= 0 ? QStringLiteral("Удалить группу ")
        : isNullish(currentValue(QStringLiteral("id_Acc"))) && isNullish(currentValue(QStringLiteral("id_ContrAgent")))
        ? QStringLiteral("Удалить статью ")
        : QStringLiteral("Удалить объект ");
    DialogRequest q;
    q.icon = QMessageBox::Warning;
    q.caption = QStringLiteral("Подтвердите удаление");
    q.text = what + u'"' + currentValue(QStringLiteral("Name")).toString() + QStringLiteral("\"?");
    q.buttons = QMessageBox::Yes | QMessageBox::No;
    q.defaultButton = QMessageBox::No;
    if (DialogService::ask(q, this) != QMessageBox::Yes)
        return;
    const QVariant result = item > 0 ? CallServer(QStringLiteral("BJ_ItemDel"), {item})
                                     : CallServer(QStringLiteral("BJ_TreeDel"), {section});
    if (result.toInt() == -1)
        throw UserError(QStringLiteral("Ошибка при удалении"));
    m_model->removeNode(tree->currentIndex().siblingAtColumn(0));
}

void TfBJTree_v2::openDetail()
{
    const QVariant item = currentValue(QStringLiteral("id_BJ_Item"));
    if (isNullish(item))
        return;
    const QVariant account = currentValue(QStringLiteral("id_Acc"));
    const QVariant counterparty = currentValue(QStringLiteral("id_ContrAgent"));
    const int band = focusedBand();
    QString period = band > 0 && band < 17 ? QString::fromUtf8(kBandCaptions[band - 1]) : QStringLiteral("год");
    if (m_year > 0)
        period += u' ' + QString::number(m_year);
    const QString row = !isNullish(account) ? QStringLiteral("по счету ")
        : !isNullish(counterparty)          ? QStringLiteral("по контрагенту ")
                                            : QStringLiteral("по статье ");
    QVariant oper;
    OperNumToID(edOper->text(), oper);
    const std::pair<QDate, QDate> days = BandPeriod();
    ShowBJDetail_v2(QStringLiteral("Детализация, ") + period + u' ' + row + u'"'
            + currentValue(QStringLiteral("Name")).toString() + u'"',
        m_business, m_budget, account, counterparty, isNullish(account) && isNullish(counterparty) ? item : QVariant(),
        oper, dateParam(), days.first, days.second);
}

} // namespace qrt::client
