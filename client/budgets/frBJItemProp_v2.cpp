/*
 * Edits a budget item whose plan and correction are split by month. A table of 13 rows and 3
 * columns holds the figures: the first twelve rows are months, the last row and the last column
 * are sums worked out here. A change in a cell leads to recalc(), which parses the month cells,
 * sums them and writes the results back, with m_filling set so that its own writes do not start it
 * again. open() fills the form, applyRights() then decides which cells accept typing, and save()
 * parses the cells again, strictly, before it sends them in one transaction.
 */
#include "frBJItemProp_v2.h"

#include "ActionGuard.h"
#include "ClientDataSet.h"
#include "DialogService.h"
#include "QrtValue.h"
#include "ServerAccess.h"
#include "ServerTrans.h"
#include "UserError.h"
#include "WindowCatalogue.h"
#include "frBJItemProp.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QTableWidget>
#include <QToolButton>

#include <algorithm>
#include <optional>

namespace qrt::client {

namespace {

// Row headers in calendar order: row r of the table is month r + 1. The text is UTF-8 and is
// converted with fromUtf8.
const char* const kMonthNames[] = {
    "Январь", "Февраль", "Март", "Апрель", "Май", "Июнь", "Июль", "Август", "Сентябрь", "Октябрь", "Ноябрь", "Декабрь"};

// Formats a cell so that BJParseAmount() can read it back; Null becomes an empty cell.
QString monthAmountText(const QVariant& v)
{
    if (isNullish(v))
        return {};
    // Up to two decimals, none shown when they are zeros; no group separator,
    // which a locale may write as a point the cell would read as decimals.
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    QString t = locale.toString(v.toDouble(), 'f', 2);
    // The loop stops at the decimal separator, so zeros of the whole part survive: 100 goes
    // "100,00", "100,", then "100" once the separator is cut. 1234.5 becomes "1234,5".
    while (t.endsWith(u'0'))
        t.chop(1);
    if (t.endsWith(locale.decimalPoint()))
        t.chop(locale.decimalPoint().size());
    return t;
}

} // namespace

// Works on values alone, without the table. Months without values give 0, so the sum cells show
// "0" and are not left blank.
BJMonthSums BJSumMonths(const std::array<QVariant, 12>& plans, const std::array<QVariant, 12>& corrections)
{
    // Kopecks summed as integers, so the sums carry no float error.
    BJMonthSums s;
    qint64 plan = 0, correct = 0;
    for (int m = 0; m < 12; ++m) {
        // Rounding is needed because the product may fall just short: 1.15 * 100 is 114.999... in
        // a double, and plain truncation would lose a kopeck. A plan of 0.1 and a correction of
        // 0.2 become 10 + 20 = 30, which is 0.3.
        const qint64 p = isNullish(plans[m]) ? 0 : qRound64(plans[m].toDouble() * 100);
        const qint64 c = isNullish(corrections[m]) ? 0 : qRound64(corrections[m].toDouble() * 100);
        s.month[m] = double(p + c) / 100;
        plan += p;
        correct += c;
    }
    s.plan = double(plan) / 100;
    s.correct = double(correct) / 100;
    s.total = double(plan + correct) / 100;
    return s;
}

TfBJItemProp_v2::TfBJItemProp_v2(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("TfBJItemProp_v2"));
    edSection = new QLineEdit(this);
    edSection->setObjectName(QStringLiteral("edSection"));
    edSection->setReadOnly(true);
    btSection = new QToolButton(this);
    btSection->setObjectName(QStringLiteral("btSection"));
    btSection->setText(QStringLiteral("..."));
    lbName = new QLabel(QStringLiteral("Название"), this);
    edName = new QLineEdit(this);
    edName->setObjectName(QStringLiteral("edName"));
    edName->setMaxLength(255);
    btObject = new QToolButton(this);
    btObject->setObjectName(QStringLiteral("btObject"));
    btObject->setText(QStringLiteral("..."));
    edPlanIn = new QLineEdit(this);
    edPlanIn->setObjectName(QStringLiteral("edPlanIn"));
    edPlanIn->setAlignment(Qt::AlignRight);

    tbMonths = new QTableWidget(13, 3, this);
    tbMonths->setObjectName(QStringLiteral("tbMonths"));
    tbMonths->setHorizontalHeaderLabels(
        {QStringLiteral("План"), QStringLiteral("Корректировка"), QStringLiteral("Итого")});
    QStringList rows;
    for (const char* m : kMonthNames)
        rows << QString::fromUtf8(m);
    rows << QStringLiteral("ИТОГ");
    tbMonths->setVerticalHeaderLabels(rows);
    tbMonths->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    // Gives each cell an item up front. QTableWidget returns null for a cell without one, and the
    // methods below use item(row, column) without a check.
    for (int r = 0; r < 13; ++r)
        for (int c = 0; c < 3; ++c) {
            auto* cell = new QTableWidgetItem;
            cell->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // Sum cells lack the editable flag, so the user can't type over a computed value; grey
            // sets them apart.
            if (r == 12 || c == 2) {
                cell->setFlags(Qt::ItemIsEnabled);
                cell->setBackground(QColor(Qt::lightGray));
            }
            tbMonths->setItem(r, c, cell);
        }
    // Connected after the cells exist, because recalc() reads the whole table. setText emits
    // itemChanged too, so without the m_filling test recalc() would call itself through its own
    // writes.
    connect(tbMonths, &QTableWidget::itemChanged, this, [this] {
        if (!m_filling)
            recalc();
    });

    auto* sectionRow = new QHBoxLayout;
    sectionRow->addWidget(edSection, 1);
    sectionRow->addWidget(btSection);
    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(edName, 1);
    nameRow->addWidget(btObject);
    auto* form = new QFormLayout(this);
    form->addRow(QStringLiteral("Категория"), sectionRow);
    form->addRow(lbName, nameRow);
    form->addRow(QStringLiteral("На начало года"), edPlanIn);
    form->addRow(tbMonths);
    connect(btSection, &QToolButton::clicked, this, [this] { ActionGuard::run([this] { chooseSection(); }); });
    connect(btObject, &QToolButton::clicked, this, [this] { ActionGuard::run([this] { chooseObject(); }); });
    // Shows zero sums before anything is loaded or typed.
    recalc();
}

// Treats unreadable text as Null, so a mistyped cell counts as 0 in the sums and doesn't interrupt
// the user. save() does not use this method for that reason: it has to tell a typing error from an
// empty cell.
QVariant TfBJItemProp_v2::valueAt(int row, int column) const
{
    const std::optional<QVariant> v = BJParseAmount(tbMonths->item(row, column)->text());
    return v ? *v : QVariant();
}

// Months run from 1 to 12 and are not checked: 13 would read the sum row, and 0 has no item.
QVariant TfBJItemProp_v2::plan(int month) const
{
    return valueAt(month - 1, 0);
}

QVariant TfBJItemProp_v2::correction(int month) const
{
    return valueAt(month - 1, 1);
}

// Both texts are set under m_filling, so the sums are worked out once, after the pair is complete,
// and not from a half-updated month.
void TfBJItemProp_v2::setMonth(int month, const QVariant& planValue, const QVariant& correctionValue)
{
    m_filling = true;
    tbMonths->item(month - 1, 0)->setText(monthAmountText(planValue));
    tbMonths->item(month - 1, 1)->setText(monthAmountText(correctionValue));
    m_filling = false;
    recalc();
}

QString TfBJItemProp_v2::cellText(int row, int column) const
{
    return tbMonths->item(row, column)->text();
}

bool TfBJItemProp_v2::cellEditable(int row, int column) const
{
    return tbMonths->item(row, column)->flags().testFlag(Qt::ItemIsEditable);
}

// Clears m_filling at its end, so a caller that sets the flag must be done with its own writes
// first, as setMonth() is.
void TfBJItemProp_v2::recalc()
{
    std::array<QVariant, 12> plans, corrections;
    for (int m = 0; m < 12; ++m) {
        plans[m] = valueAt(m, 0);
        corrections[m] = valueAt(m, 1);
    }
    const BJMonthSums s = BJSumMonths(plans, corrections);
    m_filling = true;
    for (int m = 0; m < 12; ++m)
        tbMonths->item(m, 2)->setText(monthAmountText(s.month[m]));
    tbMonths->item(12, 0)->setText(monthAmountText(s.plan));
    tbMonths->item(12, 1)->setText(monthAmountText(s.correct));
    tbMonths->item(12, 2)->setText(monthAmountText(s.total));
    m_filling = false;
}

// Like its counterpart for undivided items, it expects a fresh frame: for a new item the name,
// amounts and object ids are not cleared.
void TfBJItemProp_v2::open(int itemId, int businessId, int kindOf, int sectionId, bool side)
{
    item = itemId;
    business = businessId;
    kind = kindOf;
    // Kept apart from section, which chooseSection() may change, because caption() needs the value
    // the caller gave.
    sectionPassed = sectionId;
    ClientDataSet ds;
    ds.setSource(ServerProviders());
    ds.setProviderName(QStringLiteral("dsBIP2"));
    ds.setParam(u"@id_BJ_Item", itemId);
    ds.open();
    if (itemId == -1 || ds.isEmpty()) {
        section = sectionId;
        isDeb = side;
        // These two flags have no box in this form. They are held here so that save() can send
        // back what was read.
        isDirect = false;
        isInState = false;
        ClientDataSet sec;
        sec.setSource(ServerProviders());
        sec.setProviderName(QStringLiteral("dsBJTProp"));
        sec.setParam(u"@id_BJ_Tree", sectionId);
        sec.open();
        // The budget comes from the section's row, since a new item has no row of its own to give
        // it; the section selector needs it.
        if (!sec.isEmpty()) {
            edSection->setText(sec.value(u"Name").toString());
            budget = sec.value(u"id_BJ_Obj").toInt();
        }
    } else {
        section = ds.value(u"id_BJ_Tree").toInt();
        isDeb = ds.value(u"isDeb").toBool();
        budget = ds.value(u"id_BJ_Obj").toInt();
        isDirect = ds.value(u"isDirect").toBool();
        isInState = ds.value(u"isInState").toBool();
        edSection->setText(ds.value(u"P_Name").toString());
        edName->setText(ds.value(u"RealName").toString());
        account = ds.value(u"id_Acc");
        counterparty = ds.value(u"id_ContrAgent");
        edPlanIn->setText(
            isNullish(ds.value(u"PlanIn")) ? QString() : QLocale().toString(ds.value(u"PlanIn").toDouble(), 'f', 2));
        // The fields are numbered from 1, PlanDelta1 and PlanCorrect1 to PlanDelta12 and
        // PlanCorrect12, which matches the month numbers setMonth() takes.
        for (int m = 1; m <= 12; ++m)
            setMonth(
                m, ds.value(QStringLiteral("PlanDelta%1").arg(m)), ds.value(QStringLiteral("PlanCorrect%1").arg(m)));
    }
    lbName->setText(kind == 3 ? QStringLiteral("Счет")
            : kind == 4       ? QStringLiteral("Контрагент")
                              : QStringLiteral("Статья"));
    btObject->setVisible(kind == 3 || kind == 4);
    // For an account or counterparty the name belongs to the chosen object, so it changes through
    // chooseObject() and can't be typed.
    edName->setReadOnly(kind == 3 || kind == 4);
}

// Call it after open(), since item decides whether this is a new item. With right 103 alone the
// first column is locked and the second accepts typing; the sum cells are not touched.
void TfBJItemProp_v2::applyRights(bool r102, bool r103)
{
    const BJItemEnabling e = BJItemRules(item == -1, r102, r103);
    for (QWidget* w : std::initializer_list<QWidget*>{btSection, btObject, edName, edPlanIn})
        w->setEnabled(e.structure);
    m_plansOpen = e.structure;
    m_correctionsOpen = e.correction;
    for (int m = 0; m < 12; ++m) {
        const Qt::ItemFlags editable = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
        tbMonths->item(m, 0)->setFlags(m_plansOpen ? editable : Qt::ItemFlags(Qt::ItemIsEnabled));
        tbMonths->item(m, 1)->setFlags(m_correctionsOpen ? editable : Qt::ItemFlags(Qt::ItemIsEnabled));
    }
    if (edName->isEnabled())
        edName->setFocus();
}

// The wording follows the section passed to open(), not the item id, so neither choosing another
// section nor saving changes it.
QString TfBJItemProp_v2::caption() const
{
    static const char* const added[] = {"Добавление статьи", "Добавление счета", "Добавление контрагента"};
    static const char* const shown[] = {"Статья", "Счет", "Контрагент"};
    const int k = std::clamp(kind, 2, 4) - 2;
    return QString::fromUtf8(sectionPassed == -1 ? added[k] : shown[k])
        + (isDeb ? QStringLiteral(", доходы") : QStringLiteral(", расходы"));
}

void TfBJItemProp_v2::chooseSection()
{
    QVariant position = section;
    QString name;
    // Tested first because the selector may not be installed; the button handler runs this method
    // under ActionGuard::run, which receives the exception.
    if (!Catalogue().services.selectBudgetItem)
        throw UserError(QStringLiteral("Выбор раздела бюджета недоступен"));
    // Mode 0: a section is chosen.
    if (!Catalogue().services.selectBudgetItem(position, name, budget, QVariant(), business, false, 0))
        return;
    section = position.toInt();
    edSection->setText(name);
}

// The button is visible for kinds 3 and 4, so a kind other than 3 is taken as a counterparty. The
// id of the other sort is cleared to keep one object per item.
void TfBJItemProp_v2::chooseObject()
{
    QVariant id = kind == 3 ? account : counterparty;
    QString name;
    if (!Catalogue().pick(kind == 3 ? ObjKind::Account : ObjKind::ContrAgent, this, business, id, name))
        return;
    account = kind == 3 ? id : QVariant();
    counterparty = kind == 4 ? id : QVariant();
    edName->setText(name);
}

bool TfBJItemProp_v2::save()
{
    // Has to precede the loop: text in an open editor is not in the item yet and would be missing
    // from the saved values.
    tbMonths->setCurrentItem(nullptr); // posts a pending edit
    if (edName->text().trimmed().isEmpty()) {
        DialogService::error(QStringLiteral("Введены не все данные"), QStringLiteral("Не выбрано наименование"), this);
        edName->setFocus();
        return false;
    }
    QVariantList args;
    // Collects 24 values month by month, plan before correction: January's plan, January's
    // correction, February's plan. The value of cell (r, c) lands at index 2 * r + c, so March's
    // correction (2, 1) is at 5.
    for (int r = 0; r < 12; ++r)
        for (int c = 0; c < 2; ++c) {
            const std::optional<QVariant> v = BJParseAmount(tbMonths->item(r, c)->text());
            if (!v) {
                DialogService::error(QStringLiteral("Введены не все данные"),
                    QStringLiteral("Неверное число: ") + tbMonths->item(r, c)->text(), this);
                // Takes the user to the faulty cell; nothing has been sent at this point.
                tbMonths->setCurrentCell(r, c);
                return false;
            }
            args << *v;
        }
    const std::optional<QVariant> planIn = BJParseAmount(edPlanIn->text());
    if (!planIn) {
        DialogService::error(
            QStringLiteral("Введены не все данные"), QStringLiteral("Неверное число: ") + edPlanIn->text(), this);
        edPlanIn->setFocus();
        return false;
    }
    try {
        WaitCursor wait;
        RunInServerTrans([](const QString& member) { CallServer(member, {}); },
            [&] {
                QVariantList call
                    = {item, section, edName->text(), *planIn, counterparty, account, false, isDirect, isInState};
                // Appends the 24 values one by one, not as a nested list. They follow nine leading
                // arguments, so March's correction is argument 14 counted from 0. The order is the
                // contract with BJ_ItemEdit_v2.
                call << args;
                const QVariant result = CallServer(QStringLiteral("BJ_ItemEdit_v2"), call);
                // A result of -1 is turned into an exception inside the transaction body, so it
                // takes the same path as a failed call: message, then false.
                if (result.toInt() == -1)
                    throw UserError(QStringLiteral("Ошибка при сохранении"));
                // From here on the form edits the stored item, so a repeated save does not add
                // another.
                if (item == -1)
                    item = result.toInt();
            });
    } catch (const std::exception& e) {
        DialogService::error(QString(), ActionGuard::errorText(e), this);
        return false;
    }
    return true;
}

} // namespace qrt::client
