/*
 * Builds the tree window for cost reports with nested sections and opens the detail behind their
 * figures. The dataset supplies compensations, costs and plan; calculated fields derive the
 * differences, and a second set of fields feeds the footers with top-level rows only. Actions on
 * sections go through the base class, which re-reads after a change, while the detail actions meet
 * in showDetail, which packs the window's period, the report and a section id for the balance
 * detail window. Which actions are open depends on the sign of the row's id_Cat and on whether the
 * row has children.
 */
#include "uCust_V2.h"

#include "ActionGuard.h"
#include "JournalBalances.h"
#include "QrtValue.h"
#include "SharedHelpers.h"
#include "uBlnDetail_2.h"
#include "uCRepCat_v2.h"

#include <QAction>
#include <QDateEdit>
#include <QMenu>
#include <QToolBar>
#include <QTreeView>

namespace qrt::client {

namespace {

// A float field in kopecks, exactly.
Int128 custKopecks(const RecordRef& r, QStringView field)
{
    // Amounts are turned into whole kopecks before any arithmetic, so 100.10 becomes 10010 and
    // differences carry no binary rounding noise.
    return Decimal::fromDouble(valueAsFloat(r.value(field)), 2).units();
}

QVariant custMoney(Int128 kopecks)
{
    // The calculated fields are of type Float, so the result goes back to roubles: 9990 gives
    // 99.9.
    return double(kopecks) / 100.0;
}

bool topLevel(const RecordRef& r)
{
    return isNullish(r.value(u"PID"));
}

} // namespace

TCust_V2::TCust_V2()
    // The report is not known yet: reports 2 to 4 share one tree layout.
    : TCustReport(QStringLiteral("TCust_V2"), QString(), QStringLiteral("-1"))
{
    setObjectName(QStringLiteral("Cust_V2"));
    const auto calc = [this](const char* name, std::function<QVariant(const RecordRef&)> fn) {
        cdsCRep.addCalculatedField(FieldDef{QString::fromLatin1(name), FieldType::Float}, std::move(fn));
    };
    // Costs less compensations, in kopecks. With S_OUT 100.10 and S_IN 0.20 this is 10010 - 20 =
    // 9990, that is 99.90.
    const auto d1 = [](const RecordRef& r) { return custKopecks(r, u"S_OUT") - custKopecks(r, u"S_IN"); };
    calc("D1", [d1](const RecordRef& r) { return custMoney(d1(r)); });
    // Positive when the net costs exceed the plan: costs 500, compensations 100 and plan 350 give
    // 50.
    calc("D_PL", [d1](const RecordRef& r) { return custMoney(d1(r) - custKopecks(r, u"APlan")); });
    // The footers add up the top-level rows only.
    const auto share = [](std::function<QVariant(const RecordRef&)> value) {
        // Nested rows yield null and so add nothing to a footer. The wrapped function is captured
        // by copy because the dataset keeps it after the constructor has ended.
        return [value](const RecordRef& r) { return topLevel(r) ? value(r) : QVariant(); };
    };
    calc("SS_IN", share([](const RecordRef& r) { return r.value(u"S_IN"); }));
    calc("SS_OUT", share([](const RecordRef& r) { return r.value(u"S_OUT"); }));
    calc("SS_D1", share([d1](const RecordRef& r) { return custMoney(d1(r)); }));
    calc("SS_PL", share([d1](const RecordRef& r) { return custMoney(d1(r) - custKopecks(r, u"APlan")); }));
    calc("SS_APLan", share([](const RecordRef& r) { return r.value(u"APlan"); }));
    tree->setDataColumns({{QString()}},
        {{QStringLiteral("Name"), QString(), 0},
            {QStringLiteral("S_IN"), QStringLiteral("Компенсации"), 0, true, QString::fromLatin1(kCustAmountFormat),
                QStringLiteral("SS_IN")},
            {QStringLiteral("S_OUT"), QStringLiteral("Затраты"), 0, true, QString::fromLatin1(kCustAmountFormat),
                QStringLiteral("SS_OUT")},
            {QStringLiteral("D1"), QStringLiteral("Затраты для вкл. в себест."), 0, true,
                QString::fromLatin1(kCustAmountFormat), QStringLiteral("SS_D1")},
            {QStringLiteral("APlan"), QStringLiteral("План"), 0, true, QString::fromLatin1(kCustAmountFormat),
                QStringLiteral("SS_APLan")},
            {QStringLiteral("D_PL"), QStringLiteral("Дельта"), 0, true, QString::fromLatin1(kCustAmountFormat),
                QStringLiteral("SS_PL")},
            {QStringLiteral("id_Cat"), QStringLiteral("id_Cat"), 0, false},
            {QStringLiteral("ID"), QStringLiteral("ID"), 0, false},
            {QStringLiteral("PID"), QStringLiteral("PID"), 0, false},
            {QStringLiteral("id_Oper"), QStringLiteral("№ операции"), 0, false}});
    tree->nodeBold = [this](const QModelIndex& node) { return tree->hasChildren(node); };

    aDetail = newAction("aDetail", QStringLiteral("Детализация"), [this] {
        showDetail(
            tree->currentValue(QStringLiteral("id_Cat")), valueAsString(tree->currentValue(QStringLiteral("Name"))));
    });
    // Uses the fixed id -1000 in place of a row's id_Cat, so it does not depend on the current
    // row.
    aUndefined = newAction("aUndefined", QStringLiteral("Не определенные операции"),
        [this] { showDetail(-1000, QStringLiteral("не определенные операции")); });
    aAddCat = newAction("aAddCat", QStringLiteral("Добавить раздел"), [this] {
        int id = -1;
        // The last argument is the parent section: -1 here, the current row's id_Cat in aAddChild.
        afterEdit(EditCustRepCat_v2(id, reportId(), true, -1));
    });
    aAddChild = newAction("aAddChild", QStringLiteral("Добавить вложенный раздел"), [this] {
        int id = -1;
        afterEdit(
            EditCustRepCat_v2(id, reportId(), true, int(valueAsInteger(tree->currentValue(QStringLiteral("id_Cat"))))));
    });
    aEditCat = newAction("aEditCat", QStringLiteral("Редактировать раздел"), [this] {
        int id = int(valueAsInteger(tree->currentValue(QStringLiteral("id_Cat"))));
        afterEdit(EditCustRepCat_v2(id, reportId(), true, -1));
    });
    aDelCat = newAction("aDelCat", QStringLiteral("Удалить"), [this] { deleteSection(QStringLiteral("Name")); });
    ToolBar1->addActions({aAddCat, aEditCat, aDelCat});
    aAddCat->setVisible(false);
    auto* separator = new QAction(this);
    separator->setSeparator(true);
    // A hidden action is not shown in menus either, so the popup gets an entry of its own that
    // hands over to aAddCat.
    auto* addCat = newAction("aAddCatMenu", aAddCat->text(), [this] { aAddCat->trigger(); });
    tree->addMenuActions({aDetail, aUndefined, separator, addCat, aAddChild, aEditCat, aDelCat}, true);
    // The states are worked out again just before the popup appears, so they match the row that is
    // current then.
    connect(tree->popupMenu(), &QMenu::aboutToShow, this, [this] { updateActions(); });
    // No action of this window opens an operation, so the double click calls openOperation itself
    // and needs its own guard.
    connect(tree->view(), &QTreeView::doubleClicked, this, [this] { ActionGuard::run([this] { openOperation(); }); });
    finishLayout();
    updateActions();
}

void TCust_V2::setExtraParams()
{
    cdsCRep.setParamIfExists(u"@id_X", -1);
    cdsCRep.setParamIfExists(u"@V", 2);
}

void TCust_V2::updateActions()
{
    const QModelIndex node = tree->current();
    const QVariant cat = tree->value(node, QStringLiteral("id_Cat"));
    // A null id_Cat counts as 0 and so fails the tests for a section below.
    const qint64 id = isNullish(cat) ? 0 : valueAsInteger(cat);
    const bool rows = cdsCRep.isActive() && !cdsCRep.isEmpty();
    aEditCat->setEnabled(node.isValid() && id > 0);
    aDelCat->setEnabled(node.isValid() && id > 0);
    aAddChild->setEnabled(node.isValid() && id > 0);
    // The undefined operations belong to the whole report, so any loaded rows are enough.
    aUndefined->setEnabled(rows);
    // Detail needs a row without children, and accepts three special negative ids besides real
    // sections. Section 7 with children can be edited but not detailed; a childless row with id
    // -12 can be detailed but not edited.
    aDetail->setEnabled(node.isValid() && !tree->hasChildren(node) && (id > 0 || id == -11 || id == -12 || id == -13));
    tree->updateMenu();
}

void TCust_V2::showDetail(const QVariant& idX, const QString& name)
{
    TBlnDetailData data;
    // The flag is false for the lower bound and true for the upper one.
    data.DateFrom = DayBound(dtFrom->date().startOfDay(), false);
    data.DateTo = DayBound(dtTo->date().startOfDay(), true);
    data.id_Rep = reportId();
    data.id_X = idX;
    ShowBlnDetail_2Cust(windowTitle() + QStringLiteral(" - ") + name, data);
}

void ShowCust_V2(int reportId)
{
    auto* w = new TCust_V2;
    try {
        w->setReport(reportId);
        w->show();
    } catch (...) {
        // The window was created without an owner being passed, so it is deleted here when naming
        // or showing it fails.
        delete w;
    }
}

} // namespace qrt::client
