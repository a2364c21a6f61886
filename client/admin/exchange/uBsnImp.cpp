/*
 * Copies one business's reference data into another by reading source lists into client datasets
 * and creating records with CallServer. The two chosen ids drive everything: they decide which
 * controls are enabled, and importClick refuses to start without a valid pair. Four kinds share
 * one path, in which a GroupedKind carries providers and callbacks, copyGrouped walks the groups
 * and copyItems walks the items; goods take a recursive path of their own. A parent has to be
 * created before what hangs below it, because the child is sent with the parent's new id. An
 * answer without a usable id throws and ends the run.
 */
#include "uBsnImp.h"

#include "ActionGuard.h"
#include "BsnSelector.h"
#include "ClientDataSet.h"
#include "DialogService.h"
#include "ImportFormParts.h"
#include "PrgForm.h"
#include "ServerAccess.h"
#include "UserError.h"
#include "uBusinesses.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace qrt::client {

namespace {

// Group kinds of xxx_Group_Add_v2.
constexpr int kAccGroupKind = 0;
// The group kind goes out as the first argument of xxx_Group_Add_v2, so these numbers have to
// match the server's. Counterparties have none, since their groups are created through
// CAGroup_Add.
constexpr int kMNGroupKind = 2;
constexpr int kWHGroupKind = 3;

// Opens a list from the server and hands its ownership to the caller. The params callback runs
// before open(), so the request already carries its parameters. Each call builds a separate
// dataset, which lets a caller read a nested list without moving the cursor of the outer one.
std::unique_ptr<ClientDataSet> openSourceList(
    const QString& provider, const std::function<void(ClientDataSet&)>& params)
{
    auto ds = std::make_unique<ClientDataSet>();
    ds->setSource(ServerProviders());
    ds->setProviderName(provider);
    params(*ds);
    ds->open();
    return ds;
}

// A field the provider doesn't deliver becomes an empty string, not a null, so the argument keeps
// its place in the call. A mistyped field name therefore shows up as empty text and not as an
// error.
QVariant srcText(const ClientDataSet& ds, QStringView field)
{
    return ds.hasField(field) ? QVariant(ds.asString(field)) : QVariant(QString());
}

// A missing field reads as false. A list without a "Disabled" field is thus copied whole.
bool srcFlag(const ClientDataSet& ds, QStringView field)
{
    return ds.hasField(field) && ds.asBoolean(field);
}

// The new id a creating member answered; a refusal stops the copy.
int copiedId(const QVariant& answer, const QString& what)
{
    // A null answer converts to 0, so callers that have already applied toInt() to the answer are
    // still caught by the id <= 0 test. For example, an empty answer to a group creation arrives
    // here as 0 and throws, before any item can be sent with 0 as its group.
    const int id = answer.toInt();
    if (isNullish(answer) || id <= 0)
        throw UserError(QStringLiteral("Не удалось создать %1. Импорт остановлен.").arg(what));
    return id;
}

} // namespace

// Builds the form with no business chosen. The final updateChoices() call sets the starting state,
// in which only the target can be picked.
TBsnImp::TBsnImp(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("BsnImp"));
    setWindowTitle(QStringLiteral("Импорт данных в бизнес"));
    // The pointers are taken by reference because the lambda fills the members edTarget, btTarget,
    // edSource and btSource. The edits are read-only, so a name on screen changes only together
    // with its id, through setTarget or setSource.
    const auto businessRow = [this](QLineEdit*& edit, QToolButton*& button) {
        edit = new QLineEdit(this);
        edit->setReadOnly(true);
        button = new QToolButton(this);
        button->setText(QStringLiteral("..."));
        auto* row = new QHBoxLayout;
        row->addWidget(edit);
        row->addWidget(button);
        return row;
    };
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Выберите бизнес, в который нужно импортировать данные:"), this));
    layout->addLayout(businessRow(edTarget, btTarget));
    layout->addWidget(new QLabel(QStringLiteral("Выберите бизнес, данные которого Вы хотите импортировать:"), this));
    layout->addLayout(businessRow(edSource, btSource));

    auto* choices = new QGroupBox(QStringLiteral("Выберите данные для экспорта:"), this);
    auto* grid = new QGridLayout(choices);
    const auto box = [choices](const QString& caption, bool enabled = true) {
        auto* b = new QCheckBox(caption, choices);
        b->setEnabled(enabled);
        return b;
    };
    cbAcc = box(QStringLiteral("Счета"));
    cbAccGroups = box(QStringLiteral("Группы счетов"));
    // The boxes for balances and conversion are created disabled and kept in local variables only.
    // Neither updateChoices nor importClick touches them, so they stay grey and have no effect on
    // the import.
    auto* accBalances = box(QStringLiteral("Остатки на счетах"), false);
    auto* accConvert = box(QStringLiteral("Конвертировать в учетную валюту"), false);
    cbWH = box(QStringLiteral("Склады"));
    cbWHGroups = box(QStringLiteral("Группы складов"));
    auto* wareBalances = box(QStringLiteral("Товарные остатки"), false);
    cbMN = box(QStringLiteral("Производства"));
    cbMNGroups = box(QStringLiteral("Группы производств"));
    cbCA = box(QStringLiteral("Контрагенты"));
    cbCAGroups = box(QStringLiteral("Группы контрагентов"));
    auto* debts = box(QStringLiteral("Задолженности по контрагентам"), false);
    auto* debtConvert = box(QStringLiteral("Конвертировать в учетную валюту"), false);
    cbGoods = box(QStringLiteral("Каталог товаров"));
    int row = 0;
    for (const QList<QCheckBox*>& line : QList<QList<QCheckBox*>>{{cbAcc, cbAccGroups, accBalances, accConvert},
             {cbWH, cbWHGroups, wareBalances}, {cbMN, cbMNGroups}, {cbCA, cbCAGroups, debts, debtConvert}, {cbGoods}}) {
        for (int col = 0; col < line.size(); ++col)
            grid->addWidget(line[col], row, col);
        ++row;
    }
    layout->addWidget(choices);

    btImport = new QPushButton(QStringLiteral("Импортировать"), this);
    btClose = new QPushButton(QStringLiteral("Закрыть"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btImport);
    buttons->addWidget(btClose);
    layout->addLayout(buttons);

    // These four kinds have a groups box that depends on their own tick, so toggling them
    // recalculates the form. cbGoods has no such box and needs no connection.
    for (QCheckBox* kind : {cbAcc, cbWH, cbMN, cbCA})
        connect(kind, &QCheckBox::toggled, this, [this] { updateChoices(); });
    connect(btTarget, &QToolButton::clicked, this, [this] { ActionGuard::run([this] { pickTarget(); }); });
    connect(btSource, &QToolButton::clicked, this, [this] { ActionGuard::run([this] { pickSource(); }); });
    connect(btImport, &QPushButton::clicked, this, [this] { ActionGuard::run([this] { importClick(); }); });
    connect(btClose, &QPushButton::clicked, this, &QWidget::close);
    updateChoices();
}

// Id and name are stored together, because the name is what the error about identical businesses
// shows. A source chosen earlier is kept when the target changes, so the two can end up equal;
// importClick tests for that.
void TBsnImp::setTarget(const QVariant& id, const QString& name)
{
    m_target = id;
    m_targetName = name;
    edTarget->setText(name);
    updateChoices();
}

void TBsnImp::setSource(const QVariant& id, const QString& name)
{
    m_source = id;
    m_sourceName = name;
    edSource->setText(name);
    updateChoices();
}

// Derives the enabled state from the two ids and the ticks, so it has to run after a change to any
// of them. The source button waits for a target, and the kinds wait for both businesses.
void TBsnImp::updateChoices()
{
    const bool hasTarget = !isNullish(m_target);
    btSource->setEnabled(hasTarget);
    const bool ready = hasTarget && !isNullish(m_source);
    for (QCheckBox* kind : {cbAcc, cbWH, cbMN, cbCA, cbGoods})
        kind->setEnabled(ready);
    // A groups box is disabled without losing its tick. That tick can't act by itself, since
    // importClick reads it only when the box of its kind is ticked.
    cbAccGroups->setEnabled(ready && cbAcc->isChecked());
    cbWHGroups->setEnabled(ready && cbWH->isChecked());
    cbMNGroups->setEnabled(ready && cbMN->isChecked());
    cbCAGroups->setEnabled(ready && cbCA->isChecked());
}

// The id is handed over as an in-out value, starting from the current target, and nothing is
// stored unless the dialog reports a choice.
void TBsnImp::pickTarget()
{
    QVariant id = isNullish(m_target) ? QVariant() : m_target;
    QString name;
    if (ShowBusinesses(id, name, false, true, true))
        setTarget(id, name);
}

// Works on copies of the current source, so a cancelled selection leaves the members alone. A
// null-like id is stored as a plain empty QVariant.
void TBsnImp::pickSource()
{
    QVariant id = m_source;
    QString name = m_sourceName;
    if (SelectBusiness(id, name, QVariant(), this, true, false))
        setSource(isNullish(id) ? QVariant() : id, name);
}

// Fractions of a second are dropped. For 75900 ms, seconds is 75, which gives 75 / 60 = 1 and 75 %
// 60 = 15, shown as "01:15". There is no hours part: 6000 seconds appear as "100:00".
QString TBsnImp::elapsedText(qint64 msecs)
{
    const qint64 seconds = msecs / 1000;
    return QStringLiteral("%1:%2")
        .arg(seconds / 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

// Checks the input in the order in which the form is filled, then runs the ticked kinds one after
// another. An exception from a copy step leaves through the guards below, so the window is enabled
// again and the completion message isn't shown.
void TBsnImp::importClick()
{
    if (isNullish(m_target)) {
        DialogService::error(QStringLiteral("Введены не все данные"), QStringLiteral("Не выбран бизнес"), this);
        btTarget->setFocus();
        return;
    }
    if (isNullish(m_source)) {
        DialogService::error(
            QStringLiteral("Введены не все данные"), QStringLiteral("Не выбран бизнес-источник данных"), this);
        btSource->setFocus();
        return;
    }
    // The ids are compared as integers, so the same business held in variants of different types
    // still counts as equal. Without this check the business would be copied into itself.
    if (m_source.toInt() == m_target.toInt()) {
        DialogService::error(QStringLiteral("Ошибка"),
            QStringLiteral("Нельзя импортировать данные в бизнес ") + m_targetName + QStringLiteral(" из бизнеса ")
                + m_sourceName,
            this);
        return;
    }
    // The whole window is disabled during the copy, so that no second import can be started and
    // neither business can be changed from its buttons. The scope guard enables it again on
    // success and on an exception alike.
    setEnabled(false);
    const auto enable = qScopeGuard([this] { setEnabled(true); });
    QElapsedTimer timer;
    timer.start();
    {
        // The inner block ends the progress scope before the completion message is shown.
        ProgressScope progress(this);
        if (cbAcc->isChecked())
            copyGrouped(accounts(), cbAccGroups->isChecked());
        if (cbWH->isChecked())
            copyGrouped(warehouses(), cbWHGroups->isChecked());
        if (cbCA->isChecked())
            copyGrouped(counterparties(), cbCAGroups->isChecked());
        if (cbGoods->isChecked())
            copyGoodsCatalogue();
        if (cbMN->isChecked())
            copyGrouped(manufacts(), cbMNGroups->isChecked());
    }
    DialogService::information(QStringLiteral("Импорт данных завершен"),
        QStringLiteral("Данные успешно импортированы\nЗатрачено времени ") + elapsedText(timer.elapsed()), this);
}

// Without groups, one pass asks for items with a null group and creates them with a null group.
// With groups, each source group is first created in the target, and its items are then sent with
// the new group's id.
void TBsnImp::copyGrouped(const GroupedKind& kind, bool withGroups)
{
    if (!withGroups) {
        ShowProgress(this, 0, 0, kind.text);
        copyItems(kind, QVariant(), QVariant());
        return;
    }
    const auto groups = openSourceList(kind.groupsProvider, kind.groupsParams);
    // One is added for the pass over ungrouped items. With 3 groups, count is 4: that pass is step
    // 1 of 4, and the groups are steps 2 to 4.
    const int count = groups->recordCount() + 1;
    const auto step = [&](int position) {
        ShowProgress(this, -1, -1,
            kind.text + QStringLiteral(" группа ") + QString::number(position) + QStringLiteral(" из ")
                + QString::number(count));
    };
    // The source list is asked for group -1 here, while the new items get a null group. The two
    // values differ because the first filters the source and the second is stored in the target.
    step(1);
    copyItems(kind, -1, QVariant());
    int position = 1;
    for (groups->first(); !groups->eof(); groups->next()) {
        step(++position);
        const QString name = groups->asString(u"Name");
        // The group id comes from the target and is valid only there. A refused group throws at
        // this point, so its items are never requested.
        const int group
            = copiedId(kind.addGroup(name, srcFlag(*groups, u"ShowInRoot")), QStringLiteral("группу \"%1\"").arg(name));
        // The source group's own id selects the items, and the new id is attached to the copies.
        // Swapping the two would read the wrong items and link the copies to a group of the other
        // business.
        copyItems(kind, groups->value(kind.groupIdField), group);
    }
}

// Reads the items of one source group and passes each enabled one to the kind's addItem. The
// sourceGroup value goes only into the request, and newGroup only into the created record.
void TBsnImp::copyItems(const GroupedKind& kind, const QVariant& sourceGroup, const QVariant& newGroup)
{
    const auto items
        = openSourceList(kind.itemsProvider, [&](ClientDataSet& ds) { kind.itemsParams(ds, sourceGroup); });
    const int count = items->recordCount();
    int position = 0;
    for (items->first(); !items->eof(); items->next()) {
        // The position moves before the test for disabled items. With 10 items of which 2 are
        // disabled, the progress still runs to 10 of 10, although 8 records are created.
        ShowProgress(this, ++position, count, QString());
        if (srcFlag(*items, u"Disabled"))
            continue;
        kind.addItem(*items, newGroup);
    }
}

// Describes accounts for copyGrouped. The initializer is positional and has to follow the member
// order of GroupedKind, as several neighbouring members share a type and a swap would compile.
TBsnImp::GroupedKind TBsnImp::accounts() const
{
    // The ids are copied into locals so that the lambdas hold their own values and don't need the
    // window. One import thus works with one pair of ids throughout.
    const QVariant source = m_source;
    const QVariant target = m_target;
    return {QStringLiteral("Импорт счетов"), QStringLiteral("dsAccGroup"), QStringLiteral("id_Group"),
        [=](ClientDataSet& ds) { ds.setParam(u"@id_business", source); }, QStringLiteral("dsGetAccs"),
        [=](ClientDataSet& ds, const QVariant& group) {
            ds.setParam(u"@ID_Business", source);
            ds.setParam(u"@id_Group", group);
        },
        [=](const QString& name, bool showInRoot) {
            return CallServer(QStringLiteral("xxx_Group_Add_v2"), {kAccGroupKind, target, name, showInRoot}).toInt();
        },
        [=](const ClientDataSet& a, const QVariant& group) {
            // The arguments are positional, so a new one has to be placed exactly where the server
            // member expects it. The returned id is only checked, because nothing hangs below an
            // account.
            copiedId(CallServer(QStringLiteral("Acc_Edit"),
                         {-1, srcText(a, u"Name"), srcText(a, u"Bank"), target, srcText(a, u"PrsnAccName"),
                             srcText(a, u"CorrAccName"), srcText(a, u"INN"), srcText(a, u"BIK"), false, true, group,
                             srcFlag(a, u"ShowInRoot")}),
                QStringLiteral("счет \"%1\"").arg(a.asString(u"Name")));
        }};
}

// Follows the pattern of accounts(), with its own providers and group kind. WH_Edit receives the
// target business after the name, whereas Acc_Edit has the bank between them, so the argument
// lists can't be exchanged.
TBsnImp::GroupedKind TBsnImp::warehouses() const
{
    const QVariant source = m_source;
    const QVariant target = m_target;
    return {QStringLiteral("Импорт складов"), QStringLiteral("dsWHGroup"), QStringLiteral("id_Group"),
        [=](ClientDataSet& ds) { ds.setParam(u"@id_business", source); }, QStringLiteral("dsGetWH"),
        [=](ClientDataSet& ds, const QVariant& group) {
            ds.setParam(u"@ID_Business", source);
            ds.setParam(u"@id_Group", group);
        },
        [=](const QString& name, bool showInRoot) {
            return CallServer(QStringLiteral("xxx_Group_Add_v2"), {kWHGroupKind, target, name, showInRoot}).toInt();
        },
        [=](const ClientDataSet& w, const QVariant& group) {
            copiedId(CallServer(QStringLiteral("WH_Edit"),
                         {-1, srcText(w, u"Name"), target, srcText(w, u"Addr"), false, true, group,
                             srcFlag(w, u"ShowInRoot")}),
                QStringLiteral("склад \"%1\"").arg(w.asString(u"Name")));
        }};
}

// Sends the same argument layout as warehouses(), but to MN_Edit and with the group kind for
// production units.
TBsnImp::GroupedKind TBsnImp::manufacts() const
{
    const QVariant source = m_source;
    const QVariant target = m_target;
    return {QStringLiteral("Импорт производств"), QStringLiteral("dsMNGroup"), QStringLiteral("id_Group"),
        [=](ClientDataSet& ds) { ds.setParam(u"@id_business", source); }, QStringLiteral("dsManufacts"),
        [=](ClientDataSet& ds, const QVariant& group) {
            ds.setParam(u"@ID_Business", source);
            ds.setParam(u"@id_Group", group);
        },
        [=](const QString& name, bool showInRoot) {
            return CallServer(QStringLiteral("xxx_Group_Add_v2"), {kMNGroupKind, target, name, showInRoot}).toInt();
        },
        [=](const ClientDataSet& m, const QVariant& group) {
            copiedId(CallServer(QStringLiteral("MN_Edit"),
                         {-1, srcText(m, u"Name"), target, srcText(m, u"Addr"), false, true, group,
                             srcFlag(m, u"ShowInRoot")}),
                QStringLiteral("производство \"%1\"").arg(m.asString(u"Name")));
        }};
}

// Differs from the other kinds in three ways: the group id field is id_CAGroup, groups are created
// without a kind number, and adding an item also copies its representatives.
TBsnImp::GroupedKind TBsnImp::counterparties() const
{
    const QVariant source = m_source;
    const QVariant target = m_target;
    return {QStringLiteral("Импорт контрагентов и представителей"), QStringLiteral("dsCAGroup"),
        QStringLiteral("id_CAGroup"),
        [=](ClientDataSet& ds) {
            ds.setParam(u"@id_business", source);
            ds.setParam(u"@isOwn", QVariant());
        },
        QStringLiteral("dsCAgent"),
        [=](ClientDataSet& ds, const QVariant& group) {
            ds.setParam(u"@ID_Business", source);
            ds.setParam(u"@Disabled", false);
            ds.setParam(u"@isOwn", QVariant());
            ds.setParam(u"@id_CAGroup", group);
        },
        [=](const QString& name, bool showInRoot) {
            return CallServer(QStringLiteral("CAGroup_Add"), {target, name, showInRoot}).toInt();
        },
        [this, target](const ClientDataSet& c, const QVariant& group) {
            // The new id is kept here, unlike for the other kinds, since the representatives have
            // to be attached to it.
            const int ca = copiedId(CallServer(QStringLiteral("ContrAgentAdd"),
                                        {srcText(c, u"Name"), target, group, false, QVariant(), srcText(c, u"Addr"),
                                            srcText(c, u"Descr"), srcFlag(c, u"ShowInRoot")}),
                QStringLiteral("контрагента \"%1\"").arg(c.asString(u"Name")));
            // The source id selects the representatives to read, and ca is the counterparty they
            // are added to. The call comes last because ca exists only after ContrAgentAdd has
            // answered.
            copyRepresentatives(c.value(u"id_ContrAgent"), ca);
        }};
}

// Copies the enabled representatives of one counterparty. It runs inside the item loop of
// copyItems, so a refusal here stops the whole import and not just this counterparty.
void TBsnImp::copyRepresentatives(const QVariant& sourceCA, int newCA) const
{
    const auto reprs = openSourceList(QStringLiteral("dsPepr"), [&](ClientDataSet& ds) {
        ds.setParam(u"@id_ContrAgent", sourceCA);
        ds.setParam(u"@Disabled", false);
        ds.setParam(u"@id_Bsn", m_source);
    });
    for (reprs->first(); !reprs->eof(); reprs->next()) {
        const ClientDataSet& r = *reprs;
        if (srcFlag(r, u"Disabled"))
            continue;
        // newCA is the only link to the new counterparty. The target business isn't passed, and
        // the null arguments hold places in the positional list.
        copiedId(
            CallServer(QStringLiteral("ReprAdd"),
                {newCA, srcFlag(r, u"isJur"), srcText(r, u"Name"), srcText(r, u"FirstName"), srcText(r, u"MiddleName"),
                    srcText(r, u"LastName"), QVariant(), false, srcText(r, u"Addr"), srcText(r, u"Descr"), QVariant(),
                    int(srcFlag(r, u"NeedSend")), srcText(r, u"BIK"), srcText(r, u"Bank"), srcText(r, u"AccName"),
                    srcText(r, u"CorAccNAme"), srcText(r, u"OKPO"), srcText(r, u"INN"), srcText(r, u"KPP")}),
            QStringLiteral("представителя \"%1\"").arg(r.asString(u"Name")));
    }
}

// Works in two passes, units and then categories with goods. Both lists arrive flat and are turned
// into a tree by indexing their rows by parent id, then walked from the roots so that each
// parent's new id is known before its children are created.
void TBsnImp::copyGoodsCatalogue()
{
    // Units of measure: bases first, each followed by its derived units;
    // a disabled unit is skipped with every unit derived from it.
    ShowProgress(this, 0, 0, QStringLiteral("Импорт единиц измерения"));
    const auto measures = openSourceList(QStringLiteral("dsMeasures"), [&](ClientDataSet& ds) {
        ds.setParam(u"@Id_Business", m_source);
        ds.setParam(u"@ID_Base", QVariant());
    });
    QMultiHash<int, int> derived; // base id → rows
    QList<int> bases;
    // Row numbers are stored instead of values, so the walk can come back to a row later. A null,
    // zero or negative base id makes the row a root; a positive one files it under that base.
    for (int row = 0; row < measures->recordCount(); ++row) {
        const QVariant base = measures->valueAt(row, measures->fieldIndex(u"id_BaseMeasure"));
        if (isNullish(base) || base.toInt() <= 0)
            bases << row;
        else
            derived.insert(base.toInt(), row);
    }
    // The explicit std::function type is needed because the lambda calls itself through this
    // variable. Returning early for a disabled unit is what leaves out its whole branch, as its
    // children are reached only from the loop below.
    std::function<void(int, const QVariant&)> copyMeasure = [&](int row, const QVariant& newBase) {
        // Row indexes start at 0 and record numbers at 1. The recursive calls move this same
        // cursor, so everything needed from the current row has to be read before the loop over
        // the children.
        measures->setRecNo(row + 1);
        if (srcFlag(*measures, u"Disabled"))
            return;
        const QString name = measures->asString(u"Name");
        const int id = copiedId(CallServer(QStringLiteral("SetMeasureDetail"),
                                    {0, -1, name, srcText(*measures, u"ShortName"), newBase, m_target,
                                        measures->value(u"Koef"), false, srcText(*measures, u"OKEI")}),
            QStringLiteral("единицу измерения \"%1\"").arg(name));
        // values() lists the latest insertion first, so children stored from rows 4 and 9 come
        // back as 9, 4. Sorting restores the order of the source list.
        QList<int> children = derived.values(int(measures->asInteger(u"id_Measure")));
        std::sort(children.begin(), children.end());
        for (int child : children)
            copyMeasure(child, id);
    };
    for (int row : bases)
        copyMeasure(row, QVariant());

    // Categories depth first, each with its goods; goods without a unit stay behind.
    ShowProgress(this, 0, 0, QStringLiteral("Получение списка категорий товаров..."));
    const auto categories = openSourceList(QStringLiteral("dsCtg_Goods"), [&](ClientDataSet& ds) {
        ds.setParam(u"@ID_P", -1);
        ds.setParam(u"@id_business", m_source);
        ds.setParam(u"@Disabled", false);
    });
    QMultiHash<int, int> children;
    QList<int> roots;
    const int parentField = categories->fieldIndex(u"id_BaseCtg_Goods");
    for (int row = 0; row < categories->recordCount(); ++row) {
        const QVariant parent = categories->valueAt(row, parentField);
        if (isNullish(parent) || parent.toInt() <= 0)
            roots << row;
        else
            children.insert(parent.toInt(), row);
    }
    QHash<int, QString> measureNames; // source id → name
    QHash<QString, int> targetMeasures; // name → target id
    // Finds the target unit for a source unit by name, with a cache for each step. If source units
    // 5 and 9 have the same name, GetMeasureName is called twice but DCh_MeasureAdd once, and both
    // map to one target id. The ids created in the first pass aren't kept, so goods don't depend
    // on them.
    const auto targetMeasure = [&](int sourceMeasure) {
        if (!measureNames.contains(sourceMeasure))
            measureNames.insert(
                sourceMeasure, CallServer(QStringLiteral("GetMeasureName"), {sourceMeasure}).toString());
        const QString name = measureNames.value(sourceMeasure);
        if (!targetMeasures.contains(name))
            targetMeasures.insert(name,
                copiedId(CallServer(QStringLiteral("DCh_MeasureAdd"), {m_target, name}),
                    QStringLiteral("единицу измерения \"%1\"").arg(name)));
        return targetMeasures.value(name);
    };
    const int total = categories->recordCount();
    int done = 0;
    // Creates the category, then its goods, then its subcategories. The goods and the
    // subcategories both need the id that Ctg_GoodsAdd answers.
    std::function<void(int, const QVariant&)> copyCategory = [&](int row, const QVariant& newParent) {
        // The cursor is shared by all levels of the recursion. Name, source id and short name are
        // therefore read before any child is visited, and nothing is read from this row
        // afterwards.
        categories->setRecNo(row + 1);
        const QString name = categories->asString(u"Name");
        const int sourceId = int(categories->asInteger(u"id_Ctg_Goods"));
        ShowProgress(this, ++done, total, QStringLiteral("Импорт каталога товаров \"%1\"").arg(name));
        const int category = copiedId(CallServer(QStringLiteral("Ctg_GoodsAdd"),
                                          {m_target, newParent, name, srcText(*categories, u"ShortName"), false}),
            QStringLiteral("категорию товаров \"%1\"").arg(name));
        // The goods are requested by the category's source id, while WareAdd gets the new one. The
        // list is opened per category, so only the goods of the categories on the current branch
        // are held at once.
        const auto goods = openSourceList(QStringLiteral("dsGoods"), [&](ClientDataSet& ds) {
            ds.setParam(u"@Disabled", false);
            ds.setParam(u"@id_business", m_source);
            ds.setParam(u"@id_Ctg_Goods", sourceId);
        });
        for (goods->first(); !goods->eof(); goods->next()) {
            const ClientDataSet& g = *goods;
            const QVariant measure = g.value(u"id_Measure");
            // The test stands before the call because targetMeasure could otherwise create a unit
            // for goods that are then skipped, or be asked for a unit id of 0.
            if (srcFlag(g, u"Disabled") || isNullish(measure) || measure.toInt() <= 0)
                continue;
            copiedId(CallServer(QStringLiteral("WareAdd"),
                         {0, category, srcText(g, u"Name"), srcText(g, u"ShortName"), srcText(g, u"BarCode"), false,
                             targetMeasure(measure.toInt()), srcText(g, u"GTD"), srcText(g, u"Country"),
                             srcText(g, u"DocNomCode"), srcText(g, u"DocPriceCode"), srcText(g, u"DocArt"),
                             srcText(g, u"DocNumber")}),
                QStringLiteral("товар \"%1\"").arg(g.asString(u"Name")));
        }
        // As with the units, the multi-hash returns the newest row first, and sorting brings back
        // the source order.
        QList<int> below = children.values(sourceId);
        std::sort(below.begin(), below.end());
        for (int child : below)
            copyCategory(child, category);
    };
    // Top-level categories are created with a null parent. The total shown in the progress counts
    // every category row, at whatever depth it stands.
    for (int row : roots)
        copyCategory(row, QVariant());
}

// The close button goes through QWidget::close and so meets the same question as the window frame.
// Ignoring the event keeps the window open with its choices.
void TBsnImp::closeEvent(QCloseEvent* event)
{
    if (DialogService::confirm(DialogService::applicationCaption(), QStringLiteral("Закрыть импорт данных?"), false,
            QMessageBox::Question, this))
        event->accept();
    else
        event->ignore();
}

void ShowBsnImp(const QVariant& targetId, const QVariant& sourceId)
{
    // Neither id reaches the window, which opens with no business chosen.
    Q_UNUSED(targetId)
    Q_UNUSED(sourceId)
    ShowImportWindow(new TBsnImp);
}

} // namespace qrt::client
