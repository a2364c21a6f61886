// The search windows on the real servers over the demo data: a filter with a
// general condition and two condition groups is saved, reopened from the
// saved-filter list and run to the result window, then run to a two-level
// tree whose totals and drill-down are checked against the same search made
// directly in the database.

#include "ClientServerTest.h"

#include "ClientDataSet.h"
#include "DataGrid.h"
#include "Journal.h"
#include "ListWindow.h"
#include "QrtValue.h"
#include "RefData.h"
#include "RpcConnection.h"
#include "RpcProviderSource.h"
#include "SearchCompose.h"
#include "UnivFilter.h"
#include "ValueFormats.h"
#include "WindowMessages.h"
#include "frArc.h"
#include "frFltList.h"
#include "frFltTree.h"
#include "uDM.h"
#include "uFltList.h"
#include "uSearchResult.h"

#include <QApplication>
#include <QPointer>
#include <QScopeGuard>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <set>

using namespace qrt;
using namespace qrt::client;

namespace {

using namespace qrt::client::test;

// The filter's conditions as the database tests them: the general one and
// the union of the two groups, over one business.
const char* const kFound = "FROM flt_oper_row r LEFT JOIN flt_contragent c ON c.id_contragent = r.id_contragent "
                           "WHERE r.id_business = $1 AND r.summoper > 0 AND (r.opertypein OR NOT r.hasviza)";

class Search : public ClientServerTest {
protected:
    static void closeWindows()
    {
        QList<QPointer<QWidget>> windows;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<TListWindow*>(w) || qobject_cast<TSearchResult*>(w))
                windows << w;
        qDeleteAll(windows);
    }

    static TSearchResult* resultWindow()
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* r = qobject_cast<TSearchResult*>(w))
                return r;
        return nullptr;
    }

    static std::set<int> operIds(const ClientDataSet& ds)
    {
        std::set<int> ids;
        ds.forEachRow([&](const RecordRef& r) { ids.insert(int(r.asInteger(u"id_Oper"))); });
        return ids;
    }

    std::set<int> operIds(const std::string& sql, std::initializer_list<const char*> params)
    {
        std::set<int> ids;
        for (const std::string& id : column(sql, params))
            ids.insert(std::stoi(id));
        return ids;
    }

    QVariant call(const char* member, const QVariantList& args)
    {
        return DM().rsFlt().call(QString::fromLatin1(member), args).result;
    }

    // The saved filter: summoper > 0 for all, then "Приход" or "not approved";
    // levels by counterparty name and by date; SUM, AVG of the sum, COUNT
    // and MAX of the date.
    int saveFilter(int business)
    {
        const int id = call("FLT_FilterAdd", {QStringLiteral("Приход или без визы"), 1, business}).toInt();
        const QVariant null = nullValue();
        call("FLT_CondAdd2", {id, 1, 4, 1, 5, QStringLiteral("0"), QString(), -1});
        call("FLT_CondAdd2", {id, 1, 9, 1, 1, QString(), QString(), 0});
        call("FLT_CondAdd2", {id, 1, 7, 1, 2, QString(), QString(), 1});
        call("FLT_GroupAdd", {id, 2, 2, null});
        call("FLT_GroupAdd", {id, 1, 1, 1});
        call("FLT_AggAdd", {id, 1, 4, filter::AggSum});
        call("FLT_AggAdd", {id, 1, 4, filter::AggAvg});
        call("FLT_AggAdd", {id, 1, 1, filter::AggCount});
        call("FLT_AggAdd", {id, 1, 1, filter::AggMax});
        return id;
    }
};

void openRows(ClientDataSet& ds, ProviderSource& source, const char* provider, const QVariantHash& params)
{
    ds.setSource(&source);
    ds.setProviderName(QString::fromLatin1(provider));
    for (auto it = params.begin(); it != params.end(); ++it)
        ds.setParam(it.key(), it.value());
    ds.open();
}

// The editor's tasks of a saved filter: the model, the general conditions and
// one task per group, the levels and aggregates.
struct LoadedFilter {
    filter::TTaskMasterClass main;
    std::vector<std::unique_ptr<filter::TTaskMasterClass>> groups;
    SearchTasks tasks;
};

void loadFilter(LoadedFilter& f, ProviderSource& source, int filterId)
{
    ClientDataSet objs, props, conds, grp, aggs;
    openRows(objs, source, "dsGetObj", {{"@id_univ", 1}});
    openRows(props, source, "dsGetUnivPropList", {{"@id_univ", 1}});
    openRows(conds, source, "dsCond", {{"@id_Filter", filterId}});
    openRows(grp, source, "dsGrp", {{"@id_Filter", filterId}});
    openRows(aggs, source, "dsAggs", {{"@id_Filter", filterId}});
    const auto load = [&](filter::TTaskMasterClass& task, int condNum) {
        filter::LoadFilterModel(task, objs.toPacket(), props.toPacket());
        const DataPacket rows = conds.toPacket();
        for (int r = 0; r < rows.rows.size(); ++r) {
            if (conds.recordAt(r).asInteger(u"CondNum") == condNum) {
                ASSERT_TRUE(filter::AddCondFromRow(task, rows, r));
            }
        }
    };
    load(f.main, -1);
    for (int k = 0; k < 2; ++k) {
        f.groups.push_back(std::make_unique<filter::TTaskMasterClass>());
        load(*f.groups.back(), k);
        f.tasks.groups.append(f.groups.back().get());
    }
    f.tasks.main = &f.main;
    f.tasks.levels = SearchLevelsOf(grp);
    f.tasks.aggs = SearchAggsOf(aggs);
}

TEST_F(Search, SavedFilterRunsToTheResultWindowAndToATreeWithDrillDown)
{
    TDM dm;
    const auto windows = qScopeGuard([] { closeWindows(); });
    if (!startClient())
        return;
    SetupRefData(WindowCatalogue::instance());
    SetupJournal(WindowCatalogue::instance());
    login(dm, "admin", QString::fromUtf8(kAdminPassword));
    ASSERT_FALSE(HasFatalFailure());
    const std::string td = scalar("SELECT id_business FROM business WHERE name = 'Торговый дом'");
    const int filterId = saveFilter(std::stoi(td));
    const std::set<int> expected = operIds(std::string("SELECT DISTINCT r.id_oper ") + kFound, {td.c_str()});
    ASSERT_FALSE(expected.empty());

    // Reopened from the saved-filter list and run: the operations of the union.
    ShowFltList({});
    TListWindow* list = TListWindow::bringForward(QStringLiteral("TFltList"));
    ASSERT_NE(list, nullptr) << boxes.join(" / ").toStdString();
    auto* frame = static_cast<TfFltList*>(list->frame());
    // A filter the editor saves becomes the current row of the re-read list.
    const int other = call("FLT_FilterAdd", {QStringLiteral("Другой"), 1, nullValue()}).toInt();
    WindowMessageEvent saved(WM_FILTERSAVED, other);
    QCoreApplication::sendEvent(frame, &saved);
    EXPECT_EQ(frame->currentValue(u"id_Filter").toInt(), other);
    ASSERT_TRUE(frame->dataSet()->locate(QStringLiteral("id_Filter"), filterId));
    frame->aFind->trigger();
    TSearchResult* result = resultWindow();
    ASSERT_NE(result, nullptr) << boxes.join(" / ").toStdString();
    EXPECT_EQ(result->windowTitle(), QStringLiteral("Приход или без визы"));
    EXPECT_EQ(result->fArc1->FBusiness.toInt(), std::stoi(td));
    EXPECT_EQ(operIds(result->cdsData), expected);

    // The editor's tasks of the same filter run to the tree: the same rows.
    RpcProviderSource source(DM().rsFlt());
    LoadedFilter f;
    loadFilter(f, source, filterId);
    ASSERT_FALSE(HasFatalFailure());
    ClientDataSet list2, summary;
    OpenSearch(list2, source, SearchRun::List, ComposeTaskSearch(f.tasks, SearchRun::List), std::stoi(td), dm.id_User);
    EXPECT_EQ(operIds(list2), expected);

    OpenSearch(
        summary, source, SearchRun::Tree, ComposeTaskSearch(f.tasks, SearchRun::Tree), std::stoi(td), dm.id_User);
    TfFltTree tree;
    const QList<FltTreeAgg> aggs{{QStringLiteral("Сумма"), filter::AggSum}, {QStringLiteral("Сумма"), filter::AggAvg},
        {QStringLiteral("Дата"), filter::AggCount}, {QStringLiteral("Дата"), filter::AggMax}};
    tree.ShowSummary(aggs, 2, summary);
    QTreeWidgetItem* totals = tree.totalsNode();
    ASSERT_NE(totals, nullptr);
    const auto sqlText = [&](const char* expr) {
        return QString::fromStdString(scalar((std::string("SELECT ") + expr + " " + kFound).c_str(), {td.c_str()}));
    };
    // The figures from the database, shown as the client shows sums.
    EXPECT_EQ(totals->text(1), FormatSum(sqlText("round(sum(r.summoper)::numeric, 2)").toDouble()));
    EXPECT_EQ(totals->text(2), FormatSum(sqlText("round(avg(r.summoper)::numeric, 2)").toDouble()));
    EXPECT_EQ(totals->text(3), sqlText("count(r.datecreate)"));
    EXPECT_EQ(tree.cell(totals, 3).value.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")),
        sqlText("to_char(max(r.datecreate), 'YYYY-MM-DD HH24:MI:SS')"));

    // Drill-down into the first date of the first counterparty.
    QTreeWidgetItem* top = tree.tree()->topLevelItem(0);
    ASSERT_NE(top, totals);
    QTreeWidgetItem* node = top->child(0);
    ASSERT_NE(node, nullptr);
    tree.setCurrentNode(node);
    const QList<filter::NodeCond> nodeConds = tree.AddNodeConds();
    ClientDataSet drilled;
    OpenSearch(drilled, source, SearchRun::List, ComposeTaskSearch(f.tasks, SearchRun::List, nodeConds), std::stoi(td),
        dm.id_User);
    const QVariant name = TfFltTree::nodeValue(top);
    const std::string when = TfFltTree::nodeValue(node).toDateTime().toString(Qt::ISODateWithMs).toStdString();
    const std::string nameTest = isNullish(name) ? "c.name IS NULL AND $2::text IS NULL" : "c.name = $2";
    const std::string nameArg = isNullish(name) ? std::string() : name.toString().toStdString();
    const std::set<int> inNode = operIds(
        std::string("SELECT DISTINCT r.id_oper ") + kFound + " AND " + nameTest + " AND r.datecreate = $3::timestamp",
        {td.c_str(), isNullish(name) ? nullptr : nameArg.c_str(), when.c_str()});
    ASSERT_FALSE(inNode.empty());
    EXPECT_EQ(operIds(drilled), inNode);
}

} // namespace
