// The list window base: the remembered business, the actions' rules, the
// default action on a double click, the layout and business kept under the
// host window's name or a key of the frame's own, and a frame without the
// filter strip that places its list itself.

#include "ListFrame.h"
#include "BsnSelector.h"
#include "DataGrid.h"
#include "RegistrySettings.h"

#include <QAction>
#include <QLineEdit>
#include <QTableView>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace qrt;
using namespace qrt::client;

namespace {

// Knows ids 1 and 2 alone; another id gets an empty name. With a null provider source the tests
// supply rows themselves, by opening a packet on the list's data set.
class TwoBusinesses : public BusinessSource {
public:
    QList<TBsnObj> userBusinesses() override
    {
        return {TBsnObj(1, QStringLiteral("Главный")), TBsnObj(2, QStringLiteral("Филиал"))};
    }
    QString businessName(const QVariant& id) override
    {
        return id.toInt() == 1 ? QStringLiteral("Главный") : id.toInt() == 2 ? QStringLiteral("Филиал") : QString();
    }
    QVariant archiveBusinessId() override { return -1; }
    ProviderSource* providerSource() override { return nullptr; }
    QVariant userId() override { return 1; }
};

} // namespace

// Sets the base up in its constructor: provider and columns, then the business selector, then the
// action whose rule reads that selector. The expected settings key ends with this class's name, so
// renaming the class means changing the key in the test too.
class TPlainList : public TListFrame {
    Q_OBJECT
public:
    TPlainList()
    {
        setProvider(QStringLiteral("dsPlain"), QStringLiteral("id"));
        setColumns({ListColumn(QStringLiteral("Name"), QStringLiteral("Имя"), 150)});
        addBusinessSelector();
        // Both conditions must hold: a business chosen in the selector and at least one row. The
        // closing true makes this the default action, the one a row's activation runs.
        aEdit = addListAction(
            QStringLiteral("aEdit"), QStringLiteral("Редактировать"), [this] { ++edits; },
            [this] { return selectedBusiness() > 0 && !dataSet()->isEmpty(); }, true);
    }
    using TListFrame::setListBusiness;
    QAction* aEdit = nullptr;
    int edits = 0;
};

TEST(ListFrame, RememberedBusinessRulesDefaultActionAndKeptState)
{
    QTemporaryDir dir;
    SetRegistryFile(dir.filePath(QStringLiteral("reg.ini")));
    TwoBusinesses source;
    SetBusinessSource(&source);
    const QString key = QStringLiteral("\\SOFTWARE\\QJ\\Vxlr_QRT\\THost\\TPlainList");
    // Written before the list exists, so that loadState finds business 2 already remembered under
    // the key.
    SaveRegValue(2, key, QStringLiteral("id_Bsn"));
    {
        TPlainList list;
        list.loadState(QStringLiteral("THost"));
        EXPECT_EQ(list.settingsKey(), key);
        // With -1 the caller names no business, and the list falls back on the remembered one,
        // here 2.
        list.setListBusiness(-1);
        EXPECT_EQ(list.listBusiness().toInt(), 2);
        DataPacket p;
        p.fields = {*FieldDef::fromNotation(u"id I"), *FieldDef::fromNotation(u"Name S20")};
        p.rows = {{1, QStringLiteral("один")}, {2, QStringLiteral("два")}};
        // With two rows loaded, the data set half of the action's rule holds, so the disabled
        // state checked next can come only from the selector.
        list.dataSet()->open(p);
        list.updateActions();
        EXPECT_FALSE(list.aEdit->isEnabled()) << "the remembered business is not chosen in the selector";
        // The signal is emitted by hand in place of a double click; a disabled default action must
        // ignore it, so the counter stays at 0.
        emit list.grid()->rowActivated(0);
        EXPECT_EQ(list.edits, 0);

        // Choosing business 1 enables the action and also replaces the remembered 2, which is why
        // the second list further down gets 1.
        list.bsnSelector()->SetBsnID(1);
        list.updateActions();
        EXPECT_TRUE(list.aEdit->isEnabled());
        emit list.grid()->rowActivated(0);
        EXPECT_EQ(list.edits, 1);
        // Differs from the 150 given in setColumns, so a second list showing 222 can only have it
        // from the saved layout.
        list.grid()->view()->setColumnWidth(0, 222);
    }
    // Created after the first list is destroyed, so it sees just what that one left in the
    // settings.
    TPlainList again;
    again.loadState(QStringLiteral("THost"));
    EXPECT_EQ(again.grid()->view()->columnWidth(0), 222);
    again.setListBusiness(-1);
    EXPECT_EQ(again.listBusiness().toInt(), 1);
    // The source is a local of this test, so the global pointer to it is withdrawn before it goes
    // out of scope.
    SetBusinessSource(nullptr);
    SetRegistryFile({});
}

// A list whose keys predate the base, without the filter strip, with its
// list detached into a pane of its own.
class TKeptList : public TListFrame {
    Q_OBJECT
public:
    // The name filter is added before detachList, and the pane ends up holding its edit as well as
    // the grid. The state is loaded last, when the columns whose widths it restores exist.
    explicit TKeptList(const QString& key)
        : TListFrame(nullptr, FilterStrip::LeftOut)
    {
        setProvider(QStringLiteral("dsKept"), QStringLiteral("id"));
        setColumns({ListColumn(QStringLiteral("Name"), QStringLiteral("Имя"), 150)});
        addNameFilter(QStringLiteral("Name"));
        pane = detachList();
        loadStateUnder(key);
    }
    QWidget* pane = nullptr;
};

TEST(ListFrame, KeysOfItsOwnAndNoFilterStrip)
{
    QTemporaryDir dir;
    SetRegistryFile(dir.filePath(QStringLiteral("reg.ini")));
    const QString key = QStringLiteral("\\SOFTWARE\\QJ\\Vxlr_QRT\\grdKept");
    {
        TKeptList list(key);
        EXPECT_EQ(list.gridFilter(), nullptr);
        EXPECT_TRUE(list.pane->isAncestorOf(list.grid()));
        EXPECT_TRUE(list.pane->isAncestorOf(list.nameFilterEdit()));
        // Called on purpose after the constructor has loaded the state under its own key: the
        // host's name must not replace that key.
        list.loadState(QStringLiteral("THost"));
        EXPECT_EQ(list.settingsKey(), key) << "a host keeps the frame's own key";
        list.grid()->view()->setColumnWidth(0, 177);
    }
    // Checked after the list is destroyed, so neither loadState nor the closing of the list may
    // have written under the host's name.
    EXPECT_FALSE(RegKey(QStringLiteral("\\SOFTWARE\\QJ\\Vxlr_QRT\\THost\\TKeptList")).exists());
    TKeptList again(key);
    EXPECT_EQ(again.grid()->view()->columnWidth(0), 177);
    SetRegistryFile({});
}

#include "ListFrameTest.moc"
