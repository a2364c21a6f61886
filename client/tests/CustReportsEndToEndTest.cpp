// The custom cost reports on the real servers and the demo data (the demo's
// report 2 reads the trading house, its suppliers' section holding one
// section per supplier): a nested section added in the cost window is kept
// with its counterparty, its detail lists that counterparty's operations
// adding up to its row, and an operation opens from the detail read-only in
// the editor of its kind.

#include "ClientServerTest.h"

#include "DataGrid.h"
#include "DataTree.h"
#include "ObjKind.h"
#include "Operations.h"
#include "RefData.h"
#include "Reports.h"
#include "frOperFin.h"
#include "uBlnDetail_2.h"
#include "uCRepCat_v2.h"
#include "uCust_V2.h"
#include "uOperFin.h"

#include <QAction>
#include <QDateEdit>
#include <QLineEdit>
#include <QScopeGuard>
#include <QToolButton>

using namespace qrt;
using namespace qrt::client;

namespace {

using namespace qrt::client::test;

// Drives the cost window, its section editor, the detail and the operation editor as a user would,
// and checks what they show against SQL on the same database. Windows are found by comparing the
// top-level widgets with a list taken before the action, so newWindow gives the first one of the
// wanted type that was not there yet, or null. Section and detail depend on each other: the row
// added under the suppliers is the one whose detail is opened and summed.
template <class W> W* newWindow(const QList<QWidget*>& before)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* x = qobject_cast<W*>(w); x && !before.contains(w))
            return x;
    return nullptr;
}

// Collects first and deletes afterwards, so the walk over the widgets never meets one already
// destroyed. The QPointer entries turn null if deleting one window takes another with it, and
// deleting null is harmless.
void closeWindows()
{
    QList<QPointer<QWidget>> windows;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<TReportWindow*>(w) || qobject_cast<TBlnDetailWindow*>(w) || qobject_cast<TOperFin*>(w))
            windows << w;
    qDeleteAll(windows);
}

// Gives the first node with that name at any depth, or an invalid index, which callers must check
// before use.
QModelIndex nodeNamed(const TDataTree& tree, const QString& name)
{
    for (const QModelIndex& n : TreeNodes(*tree.treeModel()))
        if (tree.value(n, QStringLiteral("Name")).toString() == name)
            return n;
    return {};
}

class CustReportsEndToEnd : public ClientServerTest {
protected:
    // The hook is static and would otherwise answer the dialogs of later tests.
    void TearDown() override
    {
        ExecHook<TCRepCat_v2>::hook = nullptr;
        ClientServerTest::TearDown();
    }
};

TEST_F(CustReportsEndToEnd, NestedSectionItsDetailAndAnOperation)
{
    if (!startClient())
        return;
    SetupRefData(Catalogue());
    SetupOperations(Catalogue());
    SetupReports(Catalogue());
    TDM dm;
    login(dm, QStringLiteral("admin"), QString::fromUtf8(kAdminPassword));
    // A fatal assertion inside a helper leaves only that helper, so the test has to stop itself
    // here.
    if (HasFatalFailure())
        return;
    // Declared after dm, so it runs before dm is destroyed, and also when an ASSERT leaves the
    // test early.
    const auto closer = qScopeGuard([] { closeWindows(); });
    const std::string ca = scalar("SELECT id_contragent FROM contragent WHERE name = 'ИП Смирнов А.В.'");

    QList<QWidget*> before = QApplication::topLevelWidgets();
    ShowCust_V2(2);
    auto* w = newWindow<TCust_V2>(before);
    ASSERT_NE(w, nullptr) << boxes.join(" / ").toStdString();
    EXPECT_EQ(w->windowTitle(), "Затраты производственного сектора");
    // The same start date later bounds the SQL count, so both sides cover one period from its
    // beginning.
    w->dtFrom->setDate(w->dtTo->date().addYears(-1));
    w->Reread();
    const QModelIndex suppliers = nodeNamed(*w->tree, QStringLiteral("Поставщики"));
    ASSERT_TRUE(suppliers.isValid()) << boxes.join(" / ").toStdString();
    w->tree->setCurrent(suppliers);
    ASSERT_TRUE(w->aAddChild->isEnabled());

    // "Добавить вложенный раздел": the parent shown, the counterparty picked.
    Catalogue().addPicker(ObjKind::ContrAgent, [&ca](QWidget*, const QVariant&, QVariant& id, QString& name) {
        id = std::stoi(ca);
        name = QStringLiteral("ИП Смирнов А.В.");
        return true;
    });
    // Stands in for the user at the modal dialog: clicking btnCA calls the picker registered
    // above, and returning Accepted lets the caller save the section.
    ExecHook<TCRepCat_v2>::hook = [](TCRepCat_v2& d) {
        EXPECT_EQ(d.edParent->text(), "Поставщики");
        d.edName->setText(QStringLiteral("Смирнов"));
        d.btnCA->click();
        return int(QDialog::Accepted);
    };
    w->aAddChild->trigger();
    ASSERT_TRUE(boxes.isEmpty()) << boxes.join(" / ").toStdString();
    // Reads the stored row itself: the parent's name proves the nesting, the id proves that the
    // picked counterparty was saved.
    EXPECT_EQ(scalar("SELECT concat_ws('/', p.name, c.f_id_contragent) FROM custrep_cat c "
                     "JOIN custrep_cat p ON p.id_cat = c.pid WHERE c.name = 'Смирнов'"),
        "Поставщики/" + ca);

    // The window read again: the new leaf's detail lists the counterparty's
    // operations, adding up to its row.
    const QModelIndex leaf = nodeNamed(*w->tree, QStringLiteral("Смирнов"));
    ASSERT_TRUE(leaf.isValid());
    w->tree->setCurrent(leaf);
    ASSERT_TRUE(w->aDetail->isEnabled());
    // Taken again just before the action, so a window found afterwards was opened by it.
    before = QApplication::topLevelWidgets();
    w->aDetail->trigger();
    auto* detail = newWindow<TBlnDetail_2>(before);
    ASSERT_NE(detail, nullptr) << boxes.join(" / ").toStdString();
    EXPECT_EQ(detail->windowTitle(), "Затраты производственного сектора - Смирнов");
    ClientDataSet& rows = detail->cdsCRep;
    ASSERT_TRUE(rows.isActive());
    // Counted straight from the tables, independently of the detail's own query, so a row lost or
    // doubled there shows up as a difference.
    const std::string count
        = scalar(("SELECT count(*) FROM oper o JOIN repr r ON r.id_repr = o.id_repr "
                  "WHERE r.id_contragent = "
                     + ca
                     + " AND o.opervid = 2 AND o.checkdate IS NOT NULL AND NOT o.deleted AND NOT o.pending"
                       " AND o.id_business = (SELECT value::integer FROM qrt_setting WHERE name = 'CustRepBsn')"
                       " AND o.datecreate >= $1::timestamp")
                     .c_str(),
            {w->dtFrom->date().toString(Qt::ISODate).toStdString().c_str()});
    EXPECT_EQ(rows.recordCount(), std::stoi(count));
    // Without rows both sums would be zero and could match an empty section, proving nothing.
    ASSERT_GT(rows.recordCount(), 0);
    double in = 0;
    double out = 0;
    rows.forEachRow([&](const RecordRef& r) {
        in += r.asFloat(u"S_IN");
        out += r.asFloat(u"S_OUT");
    });
    // Half a hundredth absorbs the rounding of added doubles, while a difference of 0.01 still
    // fails.
    EXPECT_NEAR(in, w->tree->value(leaf, QStringLiteral("S_IN")).toDouble(), 0.005);
    EXPECT_NEAR(out, w->tree->value(leaf, QStringLiteral("S_OUT")).toDouble(), 0.005);
    EXPECT_EQ(detail->fArcLite1->grid()->model()->columns().value(0).title, "Затраты");

    // An operation opens from the detail, read-only in the money editor.
    rows.first();
    QAction* open = nullptr;
    for (QAction* a : detail->fArcLite1->findChildren<QAction*>())
        if (a->objectName() == QStringLiteral("aProperty"))
            open = a;
    ASSERT_NE(open, nullptr);
    // Triggering a disabled action does nothing, so this tells a forbidden action from an editor
    // that failed to open.
    ASSERT_TRUE(open->isEnabled());
    open->trigger();
    auto* editor = shownWindow<TOperFin>();
    ASSERT_NE(editor, nullptr) << boxes.join(" / ").toStdString();
    EXPECT_FALSE(editor->btnOk->isEnabled());
    EXPECT_TRUE(editor->fOperFin1->DBEdit2->isReadOnly());
}

} // namespace
