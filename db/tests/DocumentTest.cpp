#include "TestDatabase.h"

#include <string>

using qrt::test::DatabaseTest;

namespace {

// Businesses 101 and 102; user 201 holds right 26 in both. Operations 1001
// (business 101) and 1002 (102). Organisation 401 of business 101 with no
// bank yet, 402 of business 102. Dictionary type 601.
const char* const kFixture = R"sql(
INSERT INTO currency (id_currency, id_bsn, name, shortname, base) VALUES (11, NULL, 'Рубль', 'руб', true);
INSERT INTO business (id_business, name, id_currency) VALUES (101, 'Бизнес 1', 11), (102, 'Бизнес 2', 11);
INSERT INTO users (id_user, login, lastname, firstname) VALUES (201, 'u1', 'Иванов', 'Иван');
INSERT INTO user_group (id_group, name) VALUES (301, 'docs');
INSERT INTO user_group_member (id_group, id_user) VALUES (301, 201);
INSERT INTO group_right (id_group, id_business, id_func) VALUES (301, 101, 26), (301, 102, 26);
INSERT INTO oper (id_oper, datecreate, opervid, id_business) VALUES
    (1001, '2026-03-01', 0, 101), (1002, '2026-03-01', 0, 102);
INSERT INTO doc_org (id_doc_org, id_business, orgname) VALUES (401, 101, 'Альфа'), (402, 102, 'Чужая');
INSERT INTO doc_dict_type (id_dt, name, uid) VALUES (601, 'Основания', 1);
SELECT set_config('qrt.id_user', '201', false);
)sql";

class DocumentTest : public DatabaseTest {
protected:
    DocumentTest() { fixture = kFixture; }

    // The default rows of a list as "id,id".
    std::string defaults(const std::string& sql) { return list(sql); }
};

// A typed rate is stored with "." and two places at most, rounded half away
// from zero on its decimal text; rates outside 0..99.99 and text are refused.
TEST_F(DocumentTest, VatRatesAsStored)
{
    const struct {
        const char* typed;
        const char* stored;
    } kept[] = {{"1.005", "1.01"}, {"18,125", "18.13"}, {"18.5", "18.5"}, {" 20 ", "20"}, {"0", "0"},
        {"99.99", "99.99"}, {"99,994", "99.99"}, {",5", "0.5"}};
    for (const auto& c : kept) {
        SCOPED_TRACE(c.typed);
        const std::string id = scalar(R"(SELECT "Doc_OrgDetAdd"($1, 401, 1, false))", {c.typed});
        EXPECT_EQ(scalar("SELECT val FROM doc_orgdet WHERE id_orgdet = $1::int", {id.c_str()}), c.stored);
    }
    const std::string before = scalar("SELECT count(*) FROM doc_orgdet");
    for (const char* typed : {"-0.13", "-0,125", "100", "99.995", "abc", "", "1e2"}) {
        SCOPED_TRACE(typed);
        EXPECT_EQ(
            failure(R"(SELECT "Doc_OrgDetAdd"($1, 401, 1, false))", {typed}).rfind("Ставка НДС должна быть", 0), 0u);
    }
    EXPECT_EQ(scalar("SELECT count(*) FROM doc_orgdet"), before);
    // Cashiers are texts; a change of a rate rounds it too.
    const std::string cashier = scalar(R"(SELECT "Doc_OrgDetAdd"('Петрова, 1,005', 401, 2, false))");
    EXPECT_EQ(scalar("SELECT val FROM doc_orgdet WHERE id_orgdet = $1::int", {cashier.c_str()}), "Петрова, 1,005");
    const std::string rate = scalar(R"(SELECT "Doc_OrgDetAdd"('10', 401, 1, false))");
    PQclear(exec(R"(SELECT "Doc_OrgDetEdit"($1::int, '12,345', 401, 1, false))", {rate.c_str()}));
    EXPECT_EQ(scalar("SELECT val FROM doc_orgdet WHERE id_orgdet = $1::int", {rate.c_str()}), "12.35");
}

// One default per list: marking a row clears the others, in whatever order a
// delta's rows arrive; the lists of other organisations and types keep theirs.
TEST_F(DocumentTest, OneDefaultPerList)
{
    const std::string a = scalar(R"(SELECT "Doc_OrgBankAdd"('1', 'Банк А', '44525225', '3', 401, true))");
    const std::string b = scalar(R"(SELECT "Doc_OrgBankAdd"('2', 'Банк Б', '44525226', '4', 401, true))");
    const std::string bank = "SELECT id_doc_orgbank FROM doc_orgbank WHERE defbank ORDER BY 1";
    EXPECT_EQ(defaults(bank), b);
    // The new default set before the old one is cleared, then the other way round.
    PQclear(exec(R"(SELECT "Doc_OrgBankEdit"($1::int, '1', 'Банк А', '044525225', '3', 401, true))", {a.c_str()}));
    PQclear(exec(R"(SELECT "Doc_OrgBankEdit"($1::int, '2', 'Банк Б', '044525226', '4', 401, false))", {b.c_str()}));
    EXPECT_EQ(defaults(bank), a);
    PQclear(exec(R"(SELECT "Doc_OrgBankEdit"($1::int, '1', 'Банк А', '044525225', '3', 401, false))", {a.c_str()}));
    PQclear(exec(R"(SELECT "Doc_OrgBankEdit"($1::int, '2', 'Банк Б', '044525226', '4', 401, true))", {b.c_str()}));
    EXPECT_EQ(defaults(bank), b);

    // Detail rows: per organisation and type.
    PQclear(exec(R"(SELECT "Doc_OrgDetAdd"('20', 401, 1, true))"));
    const std::string cashier = scalar(R"(SELECT "Doc_OrgDetAdd"('Петрова', 401, 2, true))");
    const std::string vat2 = scalar(R"(SELECT "Doc_OrgDetAdd"('10', 401, 1, true))");
    EXPECT_EQ(defaults("SELECT id_orgdet FROM doc_orgdet WHERE defdet ORDER BY 1"), cashier + "," + vat2);

    // Organisations: per business; the other business's default stays.
    PQclear(exec("UPDATE doc_org SET deforg = true WHERE id_doc_org = 402"));
    PQclear(exec(R"(SELECT "Doc_OrgAdd"(p_id_business => 101, p_orgname => 'Бета', p_deforg => true))"));
    PQclear(exec(R"(SELECT "Doc_OrgEdit"(401, p_orgname => 'Альфа', p_deforg => true, p_id_business => 101))"));
    EXPECT_EQ(defaults("SELECT id_doc_org FROM doc_org WHERE deforg ORDER BY 1"), "401,402");
    EXPECT_EQ(scalar(R"(SELECT id_doc_org FROM "Doc_OrgGetDef"(101))"), "401");

    // Dictionary entries: per type and business.
    const std::string d1 = scalar(R"(SELECT "Doc_DictAdd"('Договор', 601, 101))");
    const std::string d2 = scalar(R"(SELECT "Doc_DictAdd"('Счет', 601, 101))");
    PQclear(exec(R"(SELECT "Doc_DictSetDef"($1::int))", {d1.c_str()}));
    PQclear(exec(R"(SELECT "Doc_DictSetDef"($1::int))", {d2.c_str()}));
    EXPECT_EQ(defaults("SELECT id_dd FROM doc_dict WHERE def"), d2);
    PQclear(exec(R"(SELECT "Doc_DictUNSetDef"($1::int))", {d2.c_str()}));
    EXPECT_EQ(defaults("SELECT id_dd FROM doc_dict WHERE def"), "");

    // The index holds even against a direct write.
    EXPECT_FALSE(failure("UPDATE doc_orgbank SET defbank = true").empty());
}

// An organisation that a document names cannot be deleted; an unused one
// goes with its banks and detail rows.
TEST_F(DocumentTest, DeletingOrganisations)
{
    PQclear(exec(R"(SELECT "Doc_OrgBankAdd"('1', 'Банк', '44525225', '3', 401, true))"));
    const std::string doc = scalar(R"(SELECT "Doc_FinalActAdd"(p_id_oper => 1001, p_id_doc_org => 401))");
    EXPECT_EQ(
        failure(R"(SELECT "Doc_OrgDel"(401))"), "Организация \"Альфа\" указана в документах и не может быть удалена");
    PQclear(exec(R"(SELECT "Doc_FinalActDel"($1::int))", {doc.c_str()}));
    EXPECT_EQ(scalar(R"(SELECT "Doc_OrgDel"(401))"), "1");
    EXPECT_EQ(scalar("SELECT count(*) FROM doc_orgbank"), "0");
    EXPECT_EQ(failure(R"(SELECT "Doc_OrgDel"(401))"), "Организация не найдена");
}

// Numbers per type and business, drawn by two sessions in turn: no number twice.
TEST_F(DocumentTest, NumbersPerTypeAndBusiness)
{
    EXPECT_EQ(scalar(R"(SELECT "GetDoc_Num"(1, 101))"), "1");
    EXPECT_EQ(scalar(R"(SELECT "GetDoc_Num"(1, 101))"), "2");
    EXPECT_EQ(scalar(R"(SELECT "GetDoc_Num"(2, 101))"), "1");
    EXPECT_EQ(scalar(R"(SELECT "GetDoc_Num"(1, 102))"), "1");
    EXPECT_EQ(failure(R"(SELECT "GetDoc_Num"(1, NULL))"), "Не указан вид номера или бизнес документа");
    // A second session waits for the first one's draw and takes the next number.
    PQclear(exec("BEGIN"));
    EXPECT_EQ(scalar(R"(SELECT "GetDoc_Num"(1, 101))"), "3");
    PGconn* other = db->connect();
    ASSERT_EQ(PQstatus(other), CONNECTION_OK);
    PQclear(PQexec(other, "SELECT set_config('qrt.id_user', '201', false)"));
    ASSERT_EQ(PQsendQuery(other, R"(SELECT "GetDoc_Num"(1, 101))"), 1);
    PQclear(exec("COMMIT"));
    PGresult* r = PQgetResult(other);
    EXPECT_EQ(std::string(PQgetvalue(r, 0, 0)), "4");
    PQclear(r);
    while ((r = PQgetResult(other)))
        PQclear(r);
    PQfinish(other);
}

// The list: an operation's documents whatever their dates, or a business's
// documents by Doc_Date within the bounds (the last millisecond included);
// the flags choose kinds, "@Doc_UPD" kind 10, and without it kind 10 comes
// with all nine flags or none.
TEST_F(DocumentTest, DocumentList)
{
    PQclear(
        exec(R"(SELECT "Doc_AccountAdd"(p_id_oper => 1001, p_doc_num => 'С-1', p_doc_date => '2026-03-31 23:59:59.999',
        p_id_doc_org => 401, p_payer => 'Покупатель', p_orgname => 'Альфа'))"));
    PQclear(exec(R"(SELECT "Doc_UPDAdd"(p_id_oper => 1001, p_doc_num => 'У-1', p_doc_date => '2026-04-01'))"));
    PQclear(exec(R"(SELECT "Doc_WHOrdAdd"(p_id_oper => 1001, p_doc_num => 'З-1', p_doc_date => '2026-03-01',
        p_id_doc_org => 401))"));
    PQclear(exec(R"(SELECT "Doc_Pay_InAdd"(p_id_oper => 1002, p_doc_num => 'П-1', p_doc_date => '2026-03-10'))"));
    const auto rows = [&](const std::string& args) {
        return list("SELECT type || ':' || doc_num || ':' || coalesce(orgname, '-') || ':' || coalesce(extinfo, '-') "
                    "FROM \"Doc_DocByOper\"("
            + args + ")");
    };
    const std::string all9 = "true, true, true, true, true, true, true, true, true";
    const std::string none9 = "false, false, false, false, false, false, false, false, false";
    const struct {
        std::string args;
        const char* expected;
    } cases[] = {
        {"NULL, NULL, 1001, " + all9 + ", true, NULL", "9:З-1:Альфа:-,1:С-1:Альфа:Покупатель,10:У-1:-:-"},
        {"'2026-03-01', '2026-03-31 23:59:59.999', NULL, " + all9 + ", true, 101",
            "9:З-1:Альфа:-,1:С-1:Альфа:Покупатель"},
        {"'2026-03-01', '2026-03-31 23:59:59.998', NULL, " + all9 + ", true, 101", "9:З-1:Альфа:-"},
        {"'2026-03-01', '2026-04-30 23:59:59.999', NULL, " + none9 + ", true, 101", "10:У-1:-:-"},
        {"NULL, NULL, 1001, " + none9 + ", false, NULL", ""},
        {"NULL, NULL, 1001, " + none9 + ", NULL, NULL", "10:У-1:-:-"},
        {"NULL, NULL, 1001, " + all9 + ", NULL, NULL", "9:З-1:Альфа:-,1:С-1:Альфа:Покупатель,10:У-1:-:-"},
        {"NULL, NULL, 1001, true, false, false, false, false, false, false, false, false, NULL, NULL",
            "1:С-1:Альфа:Покупатель"},
        {"'2026-03-01', '2026-03-31 23:59:59.999', NULL, " + all9 + ", true, 102", "6:П-1:-:-"},
        {"'2026-03-01', '2026-03-31 23:59:59.999', -1, " + all9 + ", true, 0", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        EXPECT_EQ(rows(c.args), c.expected);
    }
    EXPECT_EQ(failure(R"(SELECT * FROM "Doc_DocByOper"(p_id_oper => 999999))"), "Операция не найдена");
}

} // namespace
