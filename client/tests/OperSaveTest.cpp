// The save routine: the 76 and 78 values of the header calls against a
// recording stand-in, the mirror rule, and the roll-back of every refusal;
// and the extra values as the save takes them.

#include "ExecModal.h"
#include "InputDialogs.h"
#include "OperTestSupport.h"
#include "frExtDataVal.h"
#include "uUnivOper_v2.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>

#include <optional>

namespace qrt::test {
namespace {

// Lines are applied as the test says: refused with a message, or taken.
class LinesServer : public FakeServer {
public:
    // While this is empty, applyUpdates answers without errors; a text here makes it answer with
    // one error that carries the text.
    QString refuseLines;
    ApplyResult applyUpdates(const QString& provider, const ChangePacket&, int, const ParamList&) override
    {
        // The provider is logged before the verdict, so a refused apply shows up in calls just as
        // a taken one does.
        calls << QStringLiteral("apply ") + provider;
        ApplyResult r;
        if (!refuseLines.isEmpty()) {
            r.errorCount = 1;
            r.errors.append({0, refuseLines});
        }
        return r;
    }
};

// Runs SaveOperation against the recording server. A test builds head with header(), calls the
// save, then reads the captured arguments in sent and the order of the server calls through
// server.take().
class OperSaveTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetServerAccess(&server);
        // The argument list of the creation or change call is copied into sent, so it can be
        // inspected after the save returns. The lambda reads answerAdd through this when it is
        // called, so a test may change the answer after SetUp.
        server.answer = [this](const QString& member, QVariantList& args) -> QVariant {
            if (member == "OP_OperAdd_v2" || member == "OP_OperEdit_v2")
                sent = args;
            if (member == "OP_OperRowVersion")
                return QVariant(qint64(57));
            return member == "OP_OperAdd_v2" ? answerAdd : QVariant(1);
        };
    }
    // The global access pointer is cleared while the server member still exists; otherwise it
    // would dangle once the fixture is destroyed.
    void TearDown() override { SetServerAccess(nullptr); }

    // A warehouse transfer half: both warehouses set, the accounts one-sided.
    void header(bool mirror, bool withVatIn = true, std::optional<qint64> rowVersion = std::nullopt)
    {
        // The Null, blank and filled values are mixed on purpose, since the save treats them
        // differently. A Null Correct goes out as false and a Null PriceOper as 0, while a Null
        // Id_CurrencySys stays Null. The warehouse pair 31/32 is complete; the account and
        // manufacturer pairs each have one side.
        QList<std::pair<QString, QVariant>> f = {{"OperVid I", 1}, {"id_business I", 3}, {"Correct B", QVariant()},
            {"OperTypeIn B", true}, {"Id_CurrencyOper I", 1}, {"PriceOper F", QVariant()}, {"RateOper F", 2.5},
            {"Id_CurrencySys I", QVariant()}, {"SummSys F", 7.0}, {"RateSys F", QVariant()}, {"id_Repr I", 9},
            {"id_Acc I", 21}, {"id_Acc_Ext I", QVariant()}, {"id_Warehouse I", 31}, {"id_Warehouse_Ext I", 32},
            {"id_Manufact I", QVariant()}, {"id_Manufact_Ext I", 42}, {"id_FormalDistrib I", QVariant()},
            {"id_FuncDistrib I", 5}, {"Koeff I", QVariant()}, {"Id_CurrencyInv I", 1}, {"id_OperParent I", QVariant()},
            {"OperState I", QVariant()}, {"id_UserCreator I", 77}, {"id_DocType I", QVariant()},
            {"Imp_PayBasic S1000", "  "}, {"AccInv_PayAssignment S1000", "П-1"}, {"Contract S1000", QVariant()},
            {"OpComment S1000", "   "}, {"CheckDate DT", QDateTime(QDate(2026, 3, 2), QTime(9, 0))},
            {"is_Mirr B", mirror}};
        // Without the flag the field is missing from the row altogether, which is not the same as
        // a Null value: the save sends true for a missing VatIn.
        if (withVatIn)
            f.append({"VatIn B", false});
        // RowVersion is likewise added just when given, so a test can save a header that was read
        // without a version.
        if (rowVersion)
            f.append({"RowVersion LI", *rowVersion});
        makeRow(head, f);
    }

    LinesServer server;
    ClientDataSet head;
    QVariantList sent;
    QVariant answerAdd = 55;
};

// Shows the type beside the value, because the call arguments are variants and a wrong type must
// fail too: int:0, double:0 and Null all come out different.
QString shown(const QVariant& v)
{
    return v.isNull() ? QStringLiteral("Null") : QStringLiteral("%1:%2").arg(v.typeName(), v.toString());
}

TEST_F(OperSaveTest, TheCreationCallCarriesTheSeventySixValuesInOrder)
{
    header(false);
    int id = -1;
    // An id of -1 asks for a creation; the save writes the server's answer, 55, back into id.
    EXPECT_TRUE(SaveOperation(id, head, nullptr, nullptr, nullptr, true));
    EXPECT_EQ(id, 55);
    // An assertion rather than an expectation: the loop below indexes sent by position and must
    // not run on a shorter list.
    ASSERT_EQ(sent.size(), 76);
    // 1-based positions of the creation call.
    const QList<std::pair<int, QString>> expected = {{1, "int:1"}, {2, "int:3"}, {3, "bool:false"}, {4, "bool:true"},
        {6, "double:0"}, {7, "double:2.5"}, {8, "Null"}, {9, "double:7"}, {11, "int:9"}, {12, "int:21"}, {13, "Null"},
        {14, "int:31"}, {15, "int:32"}, {17, "int:42"}, {20, "int:0"}, {22, "Null"}, {23, "int:0"}, {24, "int:77"},
        {26, "Null"}, {27, "QString:П-1"}, {28, "Null"}, {29, "QString:   "}, {30, "Null"}, {74, "Null"},
        {75, "bool:false"}, {76, "bool:false"}};
    // Positions count from 1, so the list index is one less. Blanks differ by field: the two
    // blanks of Imp_PayBasic arrive as Null at 26, while the three blanks of OpComment arrive
    // unchanged at 29.
    for (const auto& [pos, value] : expected)
        EXPECT_EQ(shown(sent[pos - 1]), value) << "value " << pos;
    const QStringList calls = server.take();
    // Begin, creation and commit make three. With no lines, extra values or budget links passed
    // and no RowVersion field in the header, nothing is applied and no version is read.
    ASSERT_EQ(calls.size(), 3);
    EXPECT_EQ(calls.first(), "BeginTruns()");
    EXPECT_EQ(calls.last(), "CommitTrans()");
}

TEST_F(OperSaveTest, TheChangeCallCarriesTheIdTheVisaDateAndTheFlagsAsVariants)
{
    header(false, false);
    // An id other than -1 selects the change call.
    int id = 12;
    SaveOperation(id, head, nullptr, nullptr, nullptr, false);
    // The change call has the 76 creation values plus three: the id in front, which moves the
    // header values one place on, the visa date before the two closing flags, and the row version
    // at the end. OperState, 23rd in the creation, is therefore 24th here, index 23.
    ASSERT_EQ(sent.size(), 79);
    EXPECT_EQ(shown(sent[0]), "int:12");
    EXPECT_EQ(shown(sent[1]), "int:1");
    EXPECT_EQ(shown(sent[23]), "int:0"); // OperState
    EXPECT_EQ(shown(sent[75]), "QDateTime:2026-03-02T09:00:00.000");
    EXPECT_EQ(shown(sent[76]), "bool:true"); // no VatIn field: true
    EXPECT_EQ(shown(sent[77]), "bool:false");
    EXPECT_EQ(shown(sent[78]), "Null"); // no row version read: not compared
    EXPECT_TRUE(server.take().filter("Trans").isEmpty()); // no transaction asked
}

// The change sends the version the header was read at; inside the same
// transaction the save reads the version it left, and the header keeps it for
// the next save of the same window.
TEST_F(OperSaveTest, TheChangeCarriesTheRowVersionReadAndKeepsTheOneItLeft)
{
    header(false, true, 41);
    int id = 12;
    SaveOperation(id, head, nullptr, nullptr, nullptr, true);
    ASSERT_EQ(sent.size(), 79);
    EXPECT_EQ(shown(sent[78]), "qlonglong:41");
    const QStringList calls = server.take();
    ASSERT_GE(calls.size(), 2);
    // The new version is read just before the commit, while the transaction still holds the
    // change. Read after it, the number could already belong to somebody else's save.
    EXPECT_EQ(calls[calls.size() - 2], "OP_OperRowVersion(12)");
    EXPECT_EQ(calls.last(), "CommitTrans()");
    // 57 replaces the 41 that was sent. Left at 41, the header would make the next save of the
    // same window compare against an outdated version.
    EXPECT_EQ(head.asInteger(u"RowVersion"), 57);
}

TEST_F(OperSaveTest, AMirrorHalfIsSentFromItsStoredSide)
{
    struct Case {
        const char* name;
        QVariant whExt;
        QStringList expected; // direction, acc, acc ext, wh, wh ext, mn, mn ext
    };
    // One complete pair is enough to turn the whole operation round. With warehouses 31/32 the
    // direction flips and the one-sided pairs swap too: account 21 moves to the outer side and
    // manufacturer 42 to the inner. Without warehouse 32 no pair is complete and everything is
    // sent as stored.
    const QList<Case> cases = {
        {"a complete pair swaps all three", 32, {"bool:false", "Null", "int:21", "int:32", "int:31", "int:42", "Null"}},
        {"one-sided pairs swap nothing", QVariant(),
            {"bool:true", "int:21", "Null", "int:31", "Null", "Null", "int:42"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The row is rebuilt for each case, so a warehouse cleared by one case does not leak into
        // another.
        header(true);
        head.edit();
        head.setValue(u"id_Warehouse_Ext", c.whExt);
        head.post();
        int id = -1;
        SaveOperation(id, head, nullptr, nullptr, nullptr, true);
        QStringList got;
        for (int pos : {4, 12, 13, 14, 15, 16, 17})
            got << shown(sent[pos - 1]);
        EXPECT_EQ(got, c.expected);
        EXPECT_TRUE(head.asBoolean(u"OperTypeIn")); // the row itself is unchanged
    }
}

TEST_F(OperSaveTest, EveryRefusalRollsBackPutsTheIdBackAndSaysWhy)
{
    ClientDataSet lines;
    // One goods line that still belongs to no stored operation: its id_Oper is -1 until a save
    // succeeds.
    server.tables.insert(QStringLiteral("dsOperWare"),
        {QStringLiteral("@id_Oper"), QStringLiteral("id_OperWare I;id_Oper I;AmountOper F"), {{1, -1, 2.0}}});
    lines.setSource(&server);
    lines.setProviderName(QStringLiteral("dsOperWare"));
    lines.setParam(u"@id_Oper", -1);
    lines.open();
    struct Case {
        const char* name;
        QVariant addAnswer;
        QString refuseLines;
        QString message;
    };
    const QList<Case> cases = {
        {"creation answered -1", -1, {}, "Ошибка при сохранении свойств"},
        {"a refused goods line", 55, "Остаток меньше нуля",
            "Ошибка при сохранении перечня товаров\r\nОстаток меньше нуля"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The answers are set afresh for each case. The first fails at the header, before the
        // lines matter; the second gets id 55 from the creation and fails at the lines, so the
        // server's text follows the save's own message.
        header(false);
        answerAdd = c.addAnswer;
        server.refuseLines = c.refuseLines;
        // Drops the calls logged so far, so that the last entry checked below comes from this
        // save.
        server.take();
        int id = -1;
        try {
            SaveOperation(id, head, &lines, nullptr, nullptr, true);
            // Reached when the save returns normally, which would otherwise let the case pass
            // without checking a message.
            ADD_FAILURE() << "no error";
        } catch (const UserError& e) {
            EXPECT_EQ(e.text(), c.message);
        }
        // In the second case the creation had already answered 55. Keeping that id after the
        // roll-back would turn the next attempt into a change of an operation that does not exist.
        EXPECT_EQ(id, -1);
        EXPECT_EQ(server.take().last(), "RollbackTrans()");
    }
    // A budget link refused fails the save as a goods line does.
    struct Links : IOperBudgetLinks {
        bool ApplyBJByOper(int) override { return false; }
    } links;
    // Creation and lines are both accepted again, so the budget links are the one thing left that
    // can refuse.
    answerAdd = 55;
    server.refuseLines.clear();
    int id = -1;
    EXPECT_THROW(SaveOperation(id, head, &lines, nullptr, &links, true), UserError);
    EXPECT_EQ(id, -1);
    EXPECT_EQ(server.take().last(), "RollbackTrans()");
    // Taken: lines applied with the new id, then committed.
    EXPECT_TRUE(SaveOperation(id, head, &lines, nullptr, nullptr, true));
    EXPECT_EQ(lines.asInteger(u"id_Oper"), 55);
    EXPECT_EQ(server.take().last(), "CommitTrans()");
}

TEST_F(OperSaveTest, TheExtraValuesReachTheirPlacesAndTheLaterDuplicateWins)
{
    // Type picks the array (1 Dig, 2 Str, 3 Date) and NumPrm the place in it, counted from 1. Rows
    // 1 and 3 both claim number 2, so Dig[1] ends as 6.0 and not 4.5.
    server.tables.insert(QStringLiteral("dsExtData_v2"),
        {QStringLiteral("@id_Oper;@id_business"),
            QStringLiteral("id_Oper_ExtData I;id_Oper I;Type I;NumPrm I;ParName S100;Visible B;DigVal F;StrVal S100;"
                           "DateVal DT"),
            {{1, QVariant(), 1, 2, "Вес", true, 4.5, QVariant(), QVariant()},
                {2, QVariant(), 2, 15, "Код", true, QVariant(), "A-1", QVariant()},
                {3, QVariant(), 1, 2, "Вес", true, 6.0, QVariant(), QVariant()},
                {4, QVariant(), 3, 1, "Срок", true, QVariant(), QVariant(), QDateTime(QDate(2026, 5, 1), QTime())},
                {5, QVariant(), 2, 3, "Пусто", true, QVariant(), QVariant(), QVariant()}}});
    TfExtDataVal frame;
    frame.Open(QVariant(), 3);
    EXPECT_EQ(server.take(), QStringList("dsExtData_v2(@id_Oper=,@id_business=3)"));
    frame.Open(17, 3); // the same business: the entries stay
    EXPECT_TRUE(server.take().isEmpty());

    TExtValues values;
    // No row names text 1, so this mark shows whether GetValues leaves unnamed places alone.
    values.Str[0] = QStringLiteral("untouched");
    frame.GetValues(values);
    EXPECT_EQ(values.Dig[1].toDouble(), 6.0);
    EXPECT_EQ(values.Str[14].toString(), "A-1");
    EXPECT_EQ(values.Date[0].toDateTime().date(), QDate(2026, 5, 1));
    EXPECT_TRUE(values.Str[2].isNull());
    EXPECT_EQ(values.Str[0].toString(), "untouched");

    // "Очистить" empties the row; the values travel at positions 30 to 74.
    frame.cdsExtData.first();
    // Clears the first of the two duplicates, the 4.5. The later row still supplies 6, so the
    // value sent does not change.
    frame.Action1Execute();
    header(false);
    int id = -1;
    server.answer = [this](const QString& member, QVariantList& args) -> QVariant {
        if (member == "OP_OperAdd_v2")
            sent = args;
        return 55;
    };
    SaveOperation(id, head, nullptr, &frame, nullptr, true);
    // Each array takes 15 places: Dig starts at position 30, Str at 45 and Date at 60. Dig[1] is
    // thus position 31, index 30, and Str[14] is position 59, index 58.
    EXPECT_EQ(shown(sent[30]), "double:6");
    EXPECT_EQ(shown(sent[58]), "QString:A-1");
    EXPECT_EQ(shown(sent[59]).left(10), "QDateTime:");
}

TEST_F(OperSaveTest, PasteAndEditChangeOnlyWhatTheirRowTakes)
{
    server.tables.insert(QStringLiteral("dsExtData_v2"),
        {QStringLiteral("@id_Oper;@id_business"),
            QStringLiteral("id_Oper_ExtData I;id_Oper I;Type I;NumPrm I;ParName S100;Visible B;DigVal F;StrVal S100;"
                           "DateVal DT"),
            {{1, 17, 1, 1, "Вес", true, 4.5, QVariant(), QVariant()},
                {2, 17, 2, 1, "Код", true, QVariant(), "A-1", QVariant()},
                {3, 17, 3, 1, "Срок", true, QVariant(), QVariant(), QDateTime(QDate(2026, 5, 1), QTime())}}});
    struct Case {
        int row;
        QString clipboard;
        QString after; // DigVal|StrVal|DateVal of the row
    };
    // A number row takes a decimal comma, 12,5 becoming 12.5, but keeps its 4.5 when the clipboard
    // holds 0.
    const QList<Case> cases = {
        {0, "abc", "4.5||"}, // no number: unchanged
        {0, "0", "4.5||"}, {0, "12,5", "12.5||"}, {1, "", "||"}, // a text row takes the clipboard even when empty
        {1, "Б-2", "|Б-2|"}, {2, "12,5", "||2026-05-01T00:00:00.000"}, // a date row is left as it is
    };
    // Joins the three value columns, a Null one as nothing, so a value written into the wrong
    // column shows as well as a wrong value.
    const auto rowText = [](const ClientDataSet& ds) {
        return ds.asString(u"DigVal") + u'|' + ds.asString(u"StrVal") + u'|'
            + ds.value(u"DateVal").toDateTime().toString(Qt::ISODateWithMs);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clipboard.toStdString());
        // A new frame reads the rows from the server again, so each paste starts from the stored
        // values.
        TfExtDataVal frame;
        frame.Open(17, 3);
        frame.cdsExtData.setRecNo(c.row + 1);
        QApplication::clipboard()->setText(c.clipboard);
        frame.aPostExecute();
        EXPECT_EQ(rowText(frame.cdsExtData), c.after);
    }
    // An edited text clears the number and the date of its row.
    TfExtDataVal frame;
    frame.Open(17, 3);
    frame.cdsExtData.setRecNo(2);
    frame.cdsExtData.edit();
    // Plants a number in the text row, which has none of its own; without it the check that
    // editing clears DigVal would prove nothing.
    frame.cdsExtData.setValue(u"DigVal", 3.0);
    frame.cdsExtData.post();
    // The hook stands in for the modal run of the dialog: it types the new text and answers
    // Accepted, so the test does not wait for a user.
    ExecHook<TFrmInputBoxStr>::hook = [](TFrmInputBoxStr& d) {
        EXPECT_EQ(d.windowTitle(), "Значение параметра Код");
        d.Edit1->setText(QStringLiteral("В-3"));
        return int(QDialog::Accepted);
    };
    frame.aEditExecute();
    // The hook is static and outlives this test, so it is reset here to keep later dialogs from
    // running it.
    ExecHook<TFrmInputBoxStr>::hook = nullptr;
    EXPECT_EQ(rowText(frame.cdsExtData), "|В-3|");
}

} // namespace
} // namespace qrt::test
