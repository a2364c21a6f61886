// The packed-record members through the dispatcher: a well-formed record
// reaches the function field by field, a malformed one is refused before any
// database call and without a log entry. The save functions here are stand-ins
// that record what they received.

#include "PackedRecordMembers.h"
#include "MemberTestBase.h"
#include "uMeCrpt.h"

using namespace qrt;
using namespace qrt::server;
using qrt::test::MemberTestBase;

namespace {

// Sends packed records to members and follows them to the database, where replacement functions
// write what they receive into the table seen. A good record is checked by reading that table
// back; a bad one must raise an error and leave both the table and the log empty. The fixture
// drops six functions and recreates three, so calls that need the others fail inside the database,
// which shows that decoding had already succeeded. PackAF and its fellows build the valid records,
// and the bad ones are made by altering such bytes.
const char* const kFixture = R"sql(
INSERT INTO users (id_user, login, password, id_uadm) VALUES (201, 'admin', crypt('Пароль-1', gen_salt('bf')), true);
CREATE TABLE seen (what text, args jsonb);
GRANT INSERT ON seen TO PUBLIC; -- the stand-ins run as the servers' role
DROP FUNCTION IF EXISTS "Arc_OP_OperWareAdd", "Doc_AFAdd", "Doc_AFEdit", "Doc_WBillAdd", "Doc_InvoiceEdit",
    "Arc_OP_OperAdd";
CREATE FUNCTION "Arc_OP_OperWareAdd"(p_id_operware integer DEFAULT NULL, p_id_oper integer DEFAULT NULL,
    p_id_measure integer DEFAULT NULL, p_id_goods integer DEFAULT NULL, p_amountoper double precision DEFAULT NULL,
    p_priceoper double precision DEFAULT NULL, p_priceinv numeric DEFAULT NULL, p_summsys double precision DEFAULT NULL)
RETURNS integer LANGUAGE sql AS $$
    INSERT INTO seen VALUES ('ware', jsonb_build_array(p_id_operware, p_id_oper, p_id_measure, p_id_goods,
                                                       p_amountoper, p_priceoper, p_priceinv, p_summsys));
    SELECT 77;
$$;
CREATE FUNCTION "Doc_AFAdd"(p_id_doccur integer DEFAULT NULL, p_id_oper integer DEFAULT NULL,
    p_doc_date timestamp DEFAULT NULL, p_doc_num varchar DEFAULT NULL, p_id_usercreator integer DEFAULT NULL,
    p_orgname varchar DEFAULT NULL, p_address varchar DEFAULT NULL, p_inn numeric DEFAULT NULL,
    p_kpp numeric DEFAULT NULL, p_sender_name varchar DEFAULT NULL, p_sender_address2 varchar DEFAULT NULL,
    p_rc_name varchar DEFAULT NULL, p_rc_address2 varchar DEFAULT NULL, p_extdocdate timestamp DEFAULT NULL,
    p_extdocnum varchar DEFAULT NULL, p_bayer_name varchar DEFAULT NULL, p_bayer_address varchar DEFAULT NULL,
    p_bayer_inn numeric DEFAULT NULL, p_bayer_kpp numeric DEFAULT NULL, p_pbul varchar DEFAULT NULL,
    p_chif varchar DEFAULT NULL, p_buh varchar DEFAULT NULL, p_vat numeric DEFAULT NULL,
    p_id_doc_org integer DEFAULT NULL)
RETURNS integer LANGUAGE sql AS $$
    INSERT INTO seen VALUES ('af', jsonb_build_object('id_doccur', p_id_doccur, 'id_oper', p_id_oper,
        'doc_date', p_doc_date, 'doc_num', p_doc_num, 'id_usercreator', p_id_usercreator, 'orgname', p_orgname,
        'inn', p_inn, 'kpp', p_kpp, 'extdocdate', p_extdocdate, 'buh', p_buh, 'vat', p_vat,
        'id_doc_org', p_id_doc_org));
    SELECT 500;
$$;
CREATE FUNCTION "Doc_AFEdit"(p_id_af integer DEFAULT NULL, p_id_doccur integer DEFAULT NULL,
    p_id_oper integer DEFAULT NULL, p_doc_date timestamp DEFAULT NULL, p_doc_num varchar DEFAULT NULL,
    p_id_usercreator integer DEFAULT NULL, p_orgname varchar DEFAULT NULL, p_address varchar DEFAULT NULL,
    p_inn numeric DEFAULT NULL, p_kpp numeric DEFAULT NULL, p_sender_name varchar DEFAULT NULL,
    p_sender_address2 varchar DEFAULT NULL, p_rc_name varchar DEFAULT NULL, p_rc_address2 varchar DEFAULT NULL,
    p_extdocdate timestamp DEFAULT NULL, p_extdocnum varchar DEFAULT NULL, p_bayer_name varchar DEFAULT NULL,
    p_bayer_address varchar DEFAULT NULL, p_bayer_inn numeric DEFAULT NULL, p_bayer_kpp numeric DEFAULT NULL,
    p_pbul varchar DEFAULT NULL, p_chif varchar DEFAULT NULL, p_buh varchar DEFAULT NULL,
    p_vat numeric DEFAULT NULL, p_id_doc_org integer DEFAULT NULL)
RETURNS integer LANGUAGE sql AS $$
    INSERT INTO seen VALUES ('af edit', jsonb_build_object('id_af', p_id_af, 'doc_num', p_doc_num));
    SELECT 999;
$$;
)sql";

// Adds to the base a reader for the table seen, which the tests compare with exact text.
class PackedRecordMembersTest : public MemberTestBase {
protected:
    PackedRecordMembersTest()
        : MemberTestBase(kFixture)
    {
    }

    void SetUp() override
    {
        MemberTestBase::SetUp();
        // Setup stops here if the base skipped or failed, since its return doesn't end this method
        // and the login needs the database.
        if (!ready())
            return;
        registerPackedRecordMembers();
        login("admin", "Пароль-1");
    }

    // What the stand-ins received, one row a line.
    std::string seen()
    {
        // The table has no key to sort by. ctid is a row's physical place, which here follows the
        // order of the inserts.
        PGresult* r = exec("SELECT what || ' ' || args::text FROM seen ORDER BY ctid");
        std::string out;
        // The break goes before every row but the first, so one row compares without a trailing
        // newline and an empty table gives "".
        for (int i = 0; i < PQntuples(r); ++i)
            out += (i ? "\n" : "") + std::string(PQgetvalue(r, i, 0));
        PQclear(r);
        return out;
    }
};

// A valid record with the edge cases the tests need. Fields not set here keep their defaults,
// which arrive as an empty text for buh and a null for extdocdate.
V_AF sampleAF()
{
    V_AF af;
    af.id_DocCur = 3;
    af.id_Oper = 1234;
    af.Doc_Date = QVariant(QDateTime(QDate(2026, 3, 1), QTime(0, 0), Qt::UTC));
    af.Doc_Num = QStringLiteral("СФ-7");
    af.id_UserCreator = nullValue();
    // 255 is the largest length one byte can hold. The letter takes one byte in Windows-1251 but
    // two in UTF-8, so a mix-up of bytes and characters would show.
    af.OrgName = QString(255, QChar(u'Я'));
    // The leading zero doesn't survive: the code travels as a number and is expected back as
    // 123456789.0000.
    af.INN = packedCode(QStringLiteral("0123456789"));
    af.KPP = packedCode(QStringLiteral("012345678"));
    af.VAT = QVariant(20.0);
    return af;
}

// The record's fields reach the function under their names: a text of 255
// characters whole, an empty text as empty, a null variant as a null; the
// document id picks the add or the change function and the organisation
// argument travels beside the record.
TEST_F(PackedRecordMembersTest, WellFormedRecordsReachTheFunction)
{
    const QByteArray bytes = PackAF(sampleAF());
    // The packed form is one byte longer than Size. The calls below send it at 3055 bytes and cut
    // to 3054, and both lengths must be accepted.
    ASSERT_EQ(bytes.size(), V_AF::Size + 1);
    // Id -1 selects the add function, and the 500 it returns is passed on as the member's answer.
    EXPECT_EQ(call("Doc_AFEdit", {-1, QVariant(bytes), 8}).toInt(), 500);
    // Leaves out the organisation argument as well, so the second row must hold a null where the
    // first holds 8.
    EXPECT_EQ(call("Doc_AFEdit", {-1, QVariant(bytes.left(V_AF::Size))}).toInt(), 500);
    // The change function returns 999, but the member answers 1: for a change the caller gets a
    // success code rather than the function's result.
    EXPECT_EQ(call("Doc_AFEdit", {42, QVariant(bytes)}).toInt(), 1);
    const std::string org = QString(255, QChar(u'Я')).toStdString();
    // jsonb puts shorter keys first and sorts equal lengths by their bytes, so buh precedes
    // doc_num whatever order the function builds them in. A field added to the function has to be
    // placed here by that rule.
    EXPECT_EQ(seen(),
        "af {\"buh\": \"\", \"inn\": 123456789.0000, \"kpp\": 12345678.0000, \"vat\": 20, \"doc_num\": \"СФ-7\", "
        "\"id_oper\": 1234, \"orgname\": \""
            + org
            + "\", \"doc_date\": \"2026-03-01T00:00:00\", "
              "\"id_doccur\": 3, \"extdocdate\": null, \"id_doc_org\": 8, \"id_usercreator\": null}\n"
              "af {\"buh\": \"\", \"inn\": 123456789.0000, \"kpp\": 12345678.0000, \"vat\": 20, \"doc_num\": \"СФ-7\", "
              "\"id_oper\": 1234, \"orgname\": \""
            + org
            + "\", \"doc_date\": \"2026-03-01T00:00:00\", "
              "\"id_doccur\": 3, \"extdocdate\": null, \"id_doc_org\": null, \"id_usercreator\": null}\n"
              "af edit {\"id_af\": 42, \"doc_num\": \"СФ-7\"}");

    V_Arc_OP_Oper_Ware w;
    w.id_OperWare = 5;
    w.id_Oper = 6;
    w.id_Measure = 7;
    w.id_Goods = 8;
    w.AmountOper = QVariant(2.5);
    w.PriceOper = nullValue();
    // Sent as an exact decimal to a numeric parameter, so all four digits of 10.1234 must come
    // back unchanged.
    w.PriceInv = QVariant::fromValue(*Decimal::fromString(u"10.1234"));
    // Removes the rows of the first part, so the comparison below sees the goods line alone.
    PQclear(exec("DELETE FROM seen"));
    EXPECT_EQ(call("Arc_OP_OperWareAdd", {QVariant(PackArcOperWare(w))}).toInt(), 77);
    // An array keeps its order, so this also checks positions. The first null was set explicitly,
    // the last belongs to a field never assigned.
    EXPECT_EQ(seen(), "ware [5, 6, 7, 8, 2.5, null, 10.1234, null]");
    EXPECT_TRUE(entries.empty());
}

// Every packed member refuses a malformed record before the database sees it.
TEST_F(PackedRecordMembersTest, MalformedRecordsAreRefusedUnlogged)
{
    const QByteArray af = PackAF(sampleAF());
    // Overwrites bytes in a copy without changing the length, so the record passes the length
    // check and is refused for its content.
    const auto patched = [&af](int offset, const QByteArray& bytes) {
        QByteArray b = af;
        b.replace(offset, bytes.size(), bytes);
        return QVariant(b);
    };
    // Keeps a label, since several cases share one member and a failure could not be told apart by
    // its name.
    struct Case {
        const char* what;
        const char* member;
        QVariantList args;
        const char* message;
    };
    // Offset 24 holds the length of Doc_Num and 25 its first character, so 51 there exceeds the
    // limit of 50. Byte 0x98 has no character in Windows-1251. At 3038 the variant VAT begins, and
    // 08 00 reads as type 8; the explicit size 2 is needed because the literal contains a zero
    // byte. The last three cases send a whole V_AF record, whose 3055 bytes fit none of those
    // kinds.
    const Case cases[] = {
        {"not bytes", "Doc_AFEdit", {-1, QStringLiteral("текст")}, "Запись V_AF: ожидался массив байтов"},
        {"truncated", "Doc_AFEdit", {-1, QVariant(af.left(V_AF::Size - 1))}, "Запись V_AF: длина 3053 байт"},
        {"text too long", "Doc_AFEdit", {-1, patched(24, QByteArray(1, char(51)))},
            "поле Doc_Num: длина текста 51 больше 50"},
        {"outside Windows-1251", "Doc_AFEdit", {-1, patched(25, QByteArray("\x98"))}, "поле Doc_Num: байт 0x98"},
        {"text in a variant", "Doc_AFEdit", {-1, patched(3038, QByteArray("\x08\x00", 2))},
            "поле VAT: недопустимый тип значения 8"},
        {"ware line of 79 bytes", "Arc_OP_OperWareAdd", {QVariant(QByteArray(79, '\0'))},
            "Запись V_Arc_OP_Oper_Ware: длина 79 байт"},
        {"waybill", "Doc_WBillEdit", {-1, QVariant(af)}, "Запись V_WBill: длина 3055 байт"},
        {"delivery note", "Doc_InvoiceEdit", {-1, QVariant(af)}, "Запись V_Inv: длина 3055 байт"},
        {"archived operation", "Arc_OP_OperAdd", {QVariant(af), "", "", "", ""},
            "Запись V_Arc_OP_Oper: длина 3055 байт"},
    };
    for (const Case& c : cases) {
        const QString error = errorOf(c.member, c.args);
        // Looks for a part of the message, so the wording around it may vary while the field and
        // the offending value must be named.
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.message))) << c.what << ": " << error.toStdString();
    }
    // A failed database call leaves a log entry, so an empty log also covers the members that have
    // no replacement function to write into seen.
    EXPECT_TRUE(entries.empty());
    EXPECT_EQ(seen(), "");
}

// A well-formed record of the other kinds passes the decoding: what fails then
// is the call of the missing function, logged under its name.
TEST_F(PackedRecordMembersTest, OtherKindsDecodeBeforeTheCall)
{
    V_WBill wb;
    wb.Payer_Name = QStringLiteral("Плательщик");
    V_Arc_OP_Oper op;
    // Fills the slot at index 14 with a letter that lies outside the continuous а to я range of
    // Windows-1251, so a conversion by simple offset would fail on it.
    op.Str[14] = QString(100, QChar(u'ё'));
    // The procedure differs from the member where the id decides: -1 turns Doc_WBillEdit into
    // Doc_WBillAdd, while 7 keeps Doc_InvoiceEdit.
    const struct {
        const char* member;
        QVariantList args;
        const char* procedure;
    } cases[] = {
        {"Doc_WBillEdit", {-1, QVariant(PackWBill(wb))}, "Doc_WBillAdd"},
        {"Doc_InvoiceEdit", {7, QVariant(PackInv(V_Inv()))}, "Doc_InvoiceEdit"},
        {"Arc_OP_OperAdd", {QVariant(PackArcOper(op)), "a", "b", "c", "d"}, "Arc_OP_OperAdd"},
    };
    for (const auto& c : cases) {
        entries.clear();
        // The helper returns this text when nothing was raised, so any other text means the call
        // failed as it must.
        EXPECT_NE(errorOf(c.member, c.args), "<no error>") << c.member;
        ASSERT_EQ(entries.size(), 1u) << c.member;
        // The space after the name rules out a longer name with the same beginning. The rest is
        // the database's own message and is not compared.
        EXPECT_TRUE(entries[0].text.startsWith(QString::fromLatin1(c.procedure) + u' ')) << c.member;
    }
}

} // namespace
