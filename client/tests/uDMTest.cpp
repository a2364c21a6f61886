// Data module services: rights, text routines, buffers and rows.

#include "LoginFakeServerTest.h"

#include "DialogService.h"
#include "DocServices.h"
#include "ObjKind.h"
#include "OperBuffers.h"
#include "RegistrySettings.h"
#include "RightsCache.h"
#include "WindowCatalogue.h"
#include "uDM.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

using namespace qrt;
using namespace qrt::client;
using qrt::test::fakeState;

namespace {

// Connects a TDM to the fake servers on the local machine and collects the caption and text of
// every dialog in boxes. A test sets the servers' answers through fakeState before it calls dm.
class RightsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetRegistryFile(dir.filePath("reg.ini"));
        // Answers each dialog with Ok, so no test waits for a click. The handler refers to this
        // fixture, hence its removal in TearDown.
        DialogService::setHandler([this](const DialogRequest& r) {
            boxes << r.caption + " | " + r.text;
            return QMessageBox::Ok;
        });
        dm.config.HostName = QStringLiteral("127.0.0.1");
        // The servers are a member and so exist already, which makes their port known; host and
        // port are filled in before connectOptions is called.
        dm.config.Port = QString::number(servers.port());
        dm.rsCA().connect(dm.connectOptions(QString::fromLatin1(TDM::kServerClass)));
        dm.id_User = 7;
    }
    void TearDown() override
    {
        DialogService::setHandler({});
        SetRegistryFile({});
        // The accrual test puts a callback into the catalogue that refers to a list local to that
        // test, so it must not be called once the test is over.
        Catalogue().clear();
    }
    // Members are destroyed in reverse order: dm goes while the servers still exist, and the
    // folder with the settings file goes last.
    QTemporaryDir dir;
    qrt::test::FakeServers servers;
    TDM dm;
    QStringList boxes;
};

TEST_F(RightsTest, HasRightGrantsFromOne)
{
    fakeState().rights = {1, 2};
    EXPECT_TRUE(dm.HasRight(1));
    EXPECT_TRUE(dm.HasRight(2)); // the fake answers 2
    EXPECT_FALSE(dm.HasRight(3));
    // The check after this names a business because the answer for right 1 without one is
    // remembered by now and would not reach the closed connection.
    dm.rsCA().close();
    EXPECT_FALSE(dm.HasRight(1, 1)); // an error is no right
}

// An answer serves again per right and business until the rights are
// forgotten (as at login); a failed check is asked again.
TEST_F(RightsTest, AnswersAreRememberedUntilForgotten)
{
    // takeCalls hands over the calls made since it was last used, so each asked() counts one
    // stretch of the test.
    const auto asked = [] { return fakeState().takeCalls().count("CA:Rights_GetUserRights"); };
    fakeState().rights = {1};
    EXPECT_TRUE(dm.HasRight(1));
    EXPECT_FALSE(dm.HasRight(4));
    EXPECT_TRUE(dm.HasRight(1, 2));
    // Right 1 without a business and right 1 in business 2 are separate questions; the refused
    // right 4 is the third.
    EXPECT_EQ(asked(), 3);
    // The server would now answer the other way round for rights 1 and 4, yet the remembered
    // answers hold, the refusal included, and nothing is sent.
    fakeState().rights = {4};
    EXPECT_TRUE(dm.HasRight(1));
    EXPECT_FALSE(dm.HasRight(4));
    EXPECT_TRUE(dm.HasRight(1, 2));
    EXPECT_EQ(asked(), 0);
    dm.forgetRights();
    EXPECT_FALSE(dm.HasRight(1));
    EXPECT_TRUE(dm.HasRight(4));
    EXPECT_EQ(asked(), 2);

    // Had this failure been stored as a refusal, the check after the new connection would still
    // say no.
    dm.rsCA().close();
    EXPECT_FALSE(dm.HasRight(5));
    dm.rsCA().connect(dm.connectOptions(QString::fromLatin1(TDM::kServerClass)));
    fakeState().rights = {5};
    EXPECT_TRUE(dm.HasRight(5));
}

TEST(RightsCacheTest, AnAnswerOlderThanTheLifetimeIsAskedAgain)
{
    RightsCache cache(std::chrono::milliseconds(30));
    // A Null business is a key of its own beside business 3.
    cache.store(1, QVariant(), true);
    cache.store(1, 3, false);
    EXPECT_EQ(cache.find(1, QVariant()), true);
    EXPECT_EQ(cache.find(1, 3), false);
    // An empty optional means that nothing is known, which differs from the stored refusal for
    // business 3.
    EXPECT_EQ(cache.find(1, 4), std::nullopt);
    QThread::msleep(40);
    EXPECT_EQ(cache.find(1, QVariant()), std::nullopt);
    EXPECT_EQ(cache.find(1, 3), std::nullopt);
}

TEST_F(RightsTest, CheckRightNamesTheFunctionAndTheBusiness)
{
    fakeState().rights = {10};
    dm.CheckRight(10, 1);
    EXPECT_TRUE(boxes.isEmpty());
    // The box is shown and SilentAbort then ends the operation. The three refusals leave three
    // texts in this order; the granted right above left none.
    EXPECT_THROW(dm.CheckRight(11, 1), SilentAbort);
    EXPECT_THROW(dm.CheckRight(11, 99), SilentAbort); // no such business: no name
    EXPECT_THROW(dm.CheckRight(11), SilentAbort);
    EXPECT_EQ(boxes,
        QStringList({"Нет прав!!! | У вас нет прав на операцию \"Функция 11\" в бизнесе Торговый дом",
            "Нет прав!!! | У вас нет прав на операцию \"Функция 11\"",
            "Нет прав!!! | У вас нет прав на операцию \"Функция 11\""}));
}

TEST_F(RightsTest, AccrualRunsOnlyWithRight5000InItsBusiness)
{
    // Right 5000 is granted in business 3 alone, so the calls for 4 and -1 run nothing. A run adds
    // two numbers to the list, the rule and the business.
    fakeState().rightsInBusiness = {{5000, 3}};
    QList<int> runs;
    Catalogue().services.runAccrual = [&](QWidget*, int rule, int bsn) { runs << rule << bsn; };
    Catalogue().runAccrual(nullptr, -1, 4);
    Catalogue().runAccrual(nullptr, -1, -1);
    EXPECT_TRUE(runs.isEmpty());
    Catalogue().runAccrual(nullptr, -1, 3);
    EXPECT_EQ(runs, QList<int>({-1, 3}));
}

TEST_F(RightsTest, ClosedDaysJoinWithLineBreaks)
{
    fakeState().closedDays = {"Торговый дом", "Производство"};
    EXPECT_EQ(dm.GetClosedDayList(), "Торговый дом\r\nПроизводство");
    dm.rsCA().close();
    EXPECT_EQ(dm.GetClosedDayList(), ""); // errors are ignored
}

// A new document takes the default detail value (else the first, while its
// field is empty) into the field its combo box shows; others are left alone.
TEST_F(RightsTest, FillComboFromDListWritesTheDefaultIntoTheRecord)
{
    ClientDataSet doc;
    doc.createDataSet({*FieldDef::fromNotation(u"Bank S50")});
    doc.append();
    doc.post();
    QComboBox combo;
    // FillComboFromDList is given the combo box but not the record, so this binding is what leads
    // it to the Bank field.
    BindComboField(&combo, &doc, "Bank");
    struct Case {
        QList<QPair<QString, bool>> rows;
        int docId;
        QString before;
        QString after;
    };
    // In the first case two values are marked as default and the earlier one wins. In the third
    // nothing is marked and the filled field is kept. In the last the document is number 5, not
    // -1, so even a default changes nothing.
    const QList<Case> cases = {
        {{{"Альфа", false}, {"Бета", true}, {"Гамма", true}}, -1, "", "Бета"},
        {{{"Альфа", false}, {"Бета", false}}, -1, "", "Альфа"},
        {{{"Альфа", false}, {"Бета", false}}, -1, "Свой", "Свой"},
        {{{"Альфа", false}, {"Бета", true}}, 5, "Свой", "Свой"},
    };
    for (const Case& c : cases) {
        fakeState().detailValues = c.rows;
        doc.edit();
        doc.setValue(u"Bank", c.before);
        doc.post();
        DocServices().FillComboFromDList(c.docId, &combo, 3, 1);
        // The count equals this case's own rows, so the entries of the case before are gone.
        EXPECT_EQ(combo.count(), c.rows.size());
        EXPECT_EQ(doc.asString(u"Bank"), c.after) << c.after.toStdString();
        EXPECT_FALSE(DocServices().cdsDList->isActive());
    }
}

TEST(TextRoutines, OperNumToID)
{
    const QList<std::pair<const char*, QVariant>> cases
        = {{"57", 57}, {"  ", QVariant()}, {"12-386", 386}, {"abc", -1}, {"386-A", -1}, {"1-2-X", 1}};
    for (const auto& [text, expected] : cases) {
        // Starts at 999, which no case expects, so an id left untouched would show.
        QVariant id = 999;
        OperNumToID(QString::fromUtf8(text), id);
        EXPECT_EQ(id, expected) << text;
    }
}

TEST(TextRoutines, NameAndDetailParts)
{
    EXPECT_EQ(DetailPart("Bank (branch)"), "branch");
    // A closing bracket before the opening one must not end the search.
    EXPECT_EQ(DetailPart("A) B (X)"), "X");
    EXPECT_EQ(DetailPart("plain"), "");
    // A detail of 300 characters is cut to 255.
    EXPECT_EQ(DetailPart("N (" + QString(300, u'x') + ")").size(), 255);
    EXPECT_EQ(NamePart("Bank (branch)"), "Bank");
    // Without brackets the text comes back with its blanks, while the blank before a bracket is
    // dropped above. SplitNameDetail keeps that blank.
    EXPECT_EQ(NamePart(" plain "), " plain ");
    const QString t = "Name (detail (detail2))";
    EXPECT_EQ(SplitNameDetail(1, t), "Name ");
    EXPECT_EQ(SplitNameDetail(2, t), "detail");
    EXPECT_EQ(SplitNameDetail(3, t), "detail2");
    EXPECT_EQ(SplitNameDetail(2, "none"), "");
    EXPECT_EQ(SplitNameDetail(4, t), "");
    // Positions count from 1: the last bracket is the fourth character. Not found is -1, not 0.
    EXPECT_EQ(LastPos("a(b(c", "("), 4);
    EXPECT_EQ(LastPos("", "("), -1);
    EXPECT_EQ(LastPos("abc", "("), -1);
}

TEST(DataModuleRows, DeleteZeroRowsKeepsTheThreshold)
{
    ClientDataSet ds;
    ds.createDataSet({*FieldDef::fromNotation(u"V F")});
    // The size decides, not the sign: 0.005 and -0.01 stay, while 0.0049, Null and zero go.
    for (const QVariant& v : {QVariant(0.005), QVariant(0.0049), QVariant(), QVariant(-0.01), QVariant(0.0)})
        ds.appendRecord({v});
    DeleteZeroRows(ds, "V");
    ASSERT_EQ(ds.recordCount(), 2);
    EXPECT_DOUBLE_EQ(ds.valueAt(0, 0).toDouble(), 0.005);
    EXPECT_DOUBLE_EQ(ds.valueAt(1, 0).toDouble(), -0.01);
}

TEST(DataModuleRows, LocalBufferHoldsAnOperationOnce)
{
    TDM dm;
    ClientDataSet journal;
    journal.createDataSet({*FieldDef::fromNotation(u"id_Oper I"), *FieldDef::fromNotation(u"OperNum S20")});
    journal.appendRecord({5, QStringLiteral("A-5")});
    journal.appendRecord({6, QStringLiteral("A-6")});
    journal.first();
    TOperBuffers& buffers = OperBuffers();
    // Operation 5 is added twice from the same record and held once. AddToLCBuffer below fills the
    // same local buffer, so operation 6 makes it two.
    buffers.AddToBuffer(journal, TOperBuffers::kLocalBuffer);
    buffers.AddToBuffer(journal, TOperBuffers::kLocalBuffer);
    journal.last();
    buffers.AddToLCBuffer(journal);
    ClientDataSet& local = *buffers.cdsLCBuff;
    ASSERT_EQ(local.recordCount(), 2);
    EXPECT_EQ(local.valueAt(1, local.fieldIndex(u"OperNum")).toString(), "A-6");
    local.first();
    // The current record is the one deleted, hence first() before it.
    buffers.DeleteFromBuffer(local);
    EXPECT_EQ(local.recordCount(), 1);
}

TEST(DataModuleRows, HideMaskAndRequiredInput)
{
    const OptionSwitches saved = Switches();
    Switches() = OptionSwitches();
    Switches().HideFin = true;
    Switches().HideWare = true;
    // The two switches together take out Account and Goods; Warehouse stays although HideWare is
    // on.
    ObjKinds kinds{ObjKind::Account, ObjKind::Warehouse, ObjKind::ContrAgent, ObjKind::Goods};
    ApplyHideMask(kinds);
    EXPECT_EQ(kinds, (ObjKinds{ObjKind::Warehouse, ObjKind::ContrAgent}));
    // The switches are shared with other code in the process, so the saved set is put back.
    Switches() = saved;

    QStringList boxes;
    // This handler refers to a local list and has to be removed before the test returns.
    DialogService::setHandler([&](const DialogRequest& r) {
        boxes << r.caption + " | " + r.text;
        return QMessageBox::Ok;
    });
    QLineEdit edit;
    edit.setText("  ");
    EXPECT_THROW(RequireFilled(nullptr, &edit), SilentAbort);
    edit.setText("x");
    RequireFilled(nullptr, &edit);
    DialogService::setHandler({});
    EXPECT_EQ(boxes, QStringList{"Введены не все данные | Введены не все данные. Заполните все неоходимые поля"});
}

} // namespace
