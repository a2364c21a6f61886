// The document members and providers as the client calls them: the ten save
// members with the ids and organisation arguments the editors send, DocDel by
// kind, tax codes that arrive as numbers, and a user without right 26.

#include "MemberTestBase.h"
#include "PacketCodec.h"
#include "ProviderCatalog.h"
#include "QortAssembly.h"
#include "uMeCrpt.h"

#include <optional>

using namespace qrt;
using namespace qrt::server;
using qrt::test::MemberTestBase;

namespace {

// Business 101 with operation 1001 and organisation 401 (the default), business
// 102 with organisation 402. "doc" holds right 26 in 101; "plain" only right 2.
const char* const kFixture = R"sql(
INSERT INTO currency (id_currency, id_bsn, name, shortname, base) VALUES (11, NULL, 'Рубль', 'руб', true);
INSERT INTO business (id_business, name, id_currency) VALUES (101, 'Бизнес 1', 11), (102, 'Бизнес 2', 11);
INSERT INTO users (id_user, login, password, lastname) VALUES
    (201, 'doc', crypt('Пароль-1', gen_salt('bf')), 'Документов'),
    (202, 'plain', crypt('Пароль-2', gen_salt('bf')), 'Простов');
INSERT INTO user_group (id_group, name) VALUES (301, 'docs'), (302, 'plain');
INSERT INTO user_group_member (id_group, id_user) VALUES (301, 201), (302, 202);
INSERT INTO group_right (id_group, id_business, id_func) VALUES (301, 101, 26), (302, 101, 2);
INSERT INTO oper (id_oper, datecreate, opervid, id_business) VALUES (1001, '2026-03-01', 0, 101);
INSERT INTO doc_org (id_doc_org, id_business, orgname, inn, deforg) VALUES
    (401, 101, 'Альфа', '0274062111', true), (402, 102, 'Чужая', NULL, false);
)sql";

// How a kind's save member takes its document: plain arguments or a packed record.
enum class Packed { No, AF, WBill, Inv, UPD };

// One document kind. The type is the code DocDel takes; table and id name the table and key column
// that stored() and total() splice into their SQL, so both must be exact schema names.
struct Kind {
    int type;
    const char* member;
    const char* table;
    const char* id;
    Packed packed;
};

// Rows stand in order of type, so type n is at index n - 1. The tests rely on this: kKinds[0] is
// the account, kKinds[6] the warrant, and ids[9] in DocDelByKind belongs to type 10. A new row
// goes at the end and also changes the count of ten expected there.
const Kind kKinds[] = {
    {1, "Doc_AccountEdit", "doc_account", "id_account", Packed::No},
    {2, "Doc_ActClEdit", "doc_actcl", "id_actcl", Packed::No},
    {3, "Doc_AFEdit", "doc_af", "id_af", Packed::AF},
    {4, "Doc_FinalActEdit", "doc_finalact", "id_finalact", Packed::No},
    {5, "Doc_InvoiceEdit", "doc_invoice", "id_invoice", Packed::Inv},
    {6, "Doc_Pay_InEdit", "doc_pay_in", "id_pay_in", Packed::No},
    {7, "Doc_WarrantEdit", "doc_warrant", "id_warrant", Packed::No},
    {8, "Doc_WBillEdit", "doc_wbill", "id_wbill", Packed::WBill},
    {9, "Doc_WHOrdEdit", "doc_whord", "id_whord", Packed::No},
    {10, "Doc_UPDUnEdit", "doc_upd", "id_upd", Packed::UPD},
};

// Builds the record a packed kind sends in place of plain arguments, with the same currency 11,
// operation 1001 and number that saveArgs gives the plain kinds. Both forms can therefore be
// checked against the same stored values.
QByteArray packedRecord(Packed kind, const QString& num)
{
    switch (kind) {
    case Packed::AF: {
        V_AF r;
        r.id_DocCur = 11;
        r.id_Oper = 1001;
        r.Doc_Num = num;
        return PackAF(r);
    }
    case Packed::WBill: {
        V_WBill r;
        r.id_DocCur = 11;
        r.id_Oper = 1001;
        r.Doc_Num = num;
        return PackWBill(r);
    }
    case Packed::Inv: {
        V_Inv r;
        r.id_DocCur = 11;
        r.id_Oper = 1001;
        r.Doc_Num = num;
        return PackInv(r);
    }
    case Packed::UPD: {
        V_UPD r;
        r.id_DocCur = 11;
        r.id_Oper = 1001;
        r.Doc_Num = num;
        // The codes go in through packedCode, and CodesKeepTheirLeadingZeros expects both back
        // from dsDocUPD with the leading zero still there.
        r.INN = packedCode(QStringLiteral("0274062111"));
        r.Bayer_KPP = packedCode(QStringLiteral("010501001"));
        return PackUPD(r);
    }
    case Packed::No:
        break;
    }
    // Reached for Packed::No. saveArgs tests for that value first and never asks for such a
    // record.
    return {};
}

// Each test starts logged in as "doc", who holds right 26 in business 101. A test that needs the
// weaker user calls login again, and the calls after it run as that user.
class DocumentMembersTest : public MemberTestBase {
protected:
    DocumentMembersTest()
        : MemberTestBase(kFixture)
    {
    }

    void SetUp() override
    {
        MemberTestBase::SetUp();
        // When the base is not ready there is nothing to log in to, so the set-up stops before the
        // registration and the login.
        if (!ready())
            return;
        registerFamilies();
        login("doc", "Пароль-1");
    }

    // The save member's arguments as an editor sends them: the document id,
    // operation 1001, the number, currency 11; org nullopt leaves the optional
    // organisation argument out.
    QVariantList saveArgs(const Kind& k, int id, const QString& num, std::optional<int> org)
    {
        // The declaration drives the argument list of the plain kinds, so a kind with more or
        // fewer arguments needs no code of its own here. The packed kinds do not use it: their
        // list is id, record and, when given, organisation.
        const MemberDecl* m = findMember(std::string_view(k.member));
        if (k.packed != Packed::No)
            return org ? QVariantList{id, packedRecord(k.packed, num), *org}
                       : QVariantList{id, packedRecord(k.packed, num)};
        QVariantList args;
        for (const ArgDecl& a : m->args) {
            // The list ends at the first optional argument, unless that argument is the
            // organisation and one was given. With org 401 an optional id_Doc_Org is included;
            // with nullopt the list stops before it, which is how "left out" differs from 0 or -1.
            if (a.optional && (!org || !sameIdentifier(a.name, "id_Doc_Org")))
                break;
            // Arguments the tests do not care about still need a place, because the list is
            // positional: integers get 0 and other types null.
            args << (a.type == ArgType::Int32 ? QVariant(qint32(0)) : nullValue());
        }
        args[0] = id;
        args[m->argIndex("id_Oper")] = 1001;
        args[m->argIndex("Doc_Num")] = num;
        // Not every plain kind has to declare a currency. A negative index means it is absent, and
        // writing there would be out of range.
        if (const int cur = m->argIndex("id_DocCur"); cur >= 0)
            args[cur] = 11;
        // With nullopt nothing is written. If the member declares the organisation as required,
        // the filler from the loop stays in its place.
        if (org)
            args[m->argIndex("id_Doc_Org")] = *org;
        return args;
    }

    // Reads one column as text, so numbers and strings compare alike, and turns NULL into "-" so
    // that a missing organisation can be told from a stored value. The names come from kKinds and
    // the tests' literals; the id alone is bound as a parameter.
    std::string stored(const Kind& k, const std::string& column, const std::string& id)
    {
        return scalar(
            ("SELECT coalesce(" + column + "::text, '-') FROM " + k.table + " WHERE " + k.id + " = $1::int").c_str(),
            {id.c_str()});
    }

    // Counts the rows of the ten document tables, the organisations and their banks in a single
    // number. Comparing it before and after a refused call shows that no row was added or removed.
    // It does not notice a changed value, so the tests read doc_num as well.
    std::string total()
    {
        // Starting from 0 lets every table be appended in the same form, " + (SELECT count(*)
        // ...)".
        std::string sql = "SELECT 0";
        for (const Kind& k : kKinds)
            sql += std::string(" + (SELECT count(*) FROM ") + k.table + ")";
        return scalar((sql + " + (SELECT count(*) FROM doc_org) + (SELECT count(*) FROM doc_orgbank)").c_str());
    }

    // Sends every parameter the catalog declares, in the declared order, with null for those not
    // named. Names match without regard to case, and a name the provider does not declare is
    // passed over silently, so a misspelt one reads as null.
    DataPacket records(const char* provider, const QList<std::pair<const char*, QVariant>>& values)
    {
        ProviderRequest rq;
        rq.provider = QString::fromLatin1(provider);
        ParamList params;
        // Two types are called ProviderParam: the catalog's declaration in qrt::server and the
        // request's entry in qrt. Both namespaces are opened above, so each use has to be
        // qualified.
        for (const server::ProviderParam& p : findProvider(rq.provider)->params) {
            qrt::ProviderParam entry{p.name, nullValue(), p.type.notation()};
            for (const auto& [name, value] : values)
                if (p.name.compare(QString::fromLatin1(name), Qt::CaseInsensitive) == 0)
                    entry.value = value;
            params << entry;
        }
        rq.params = params;
        return PacketCodec::decode(obj->provider(rq).packetBytes);
    }

    // Sends a change packet to a provider. Errors in single rows come back inside the result, so
    // callers look at errorCount and do not wait for an exception.
    ApplyResult apply(const char* provider, const ChangePacket& changes)
    {
        ProviderRequest rq;
        rq.op = ProviderOp::ApplyUpdates;
        rq.provider = QString::fromLatin1(provider);
        rq.changes = changes;
        return obj->provider(rq).applied;
    }
};

// Each kind: id -1 adds (whatever stands for "no organisation": 0, -1, left
// out) and answers the new id in the operation's business; an existing id
// changes and answers 1; -2 and a foreign organisation are refused and change
// nothing.
TEST_F(DocumentMembersTest, SaveMembersOfTheTenKinds)
{
    for (const Kind& k : kKinds) {
        SCOPED_TRACE(k.member);
        const MemberDecl* m = findMember(std::string_view(k.member));
        ASSERT_NE(m, nullptr);
        // Leaving the organisation out is tried just for members whose last argument is an
        // optional id_Doc_Org; for the others 0 and -1 are the two ways to say "none".
        const bool optionalOrg = m->args.back().optional && sameIdentifier(m->args.back().name, "id_Doc_Org");
        std::vector<std::optional<int>> noOrg{0, -1};
        if (optionalOrg)
            noOrg.push_back(std::nullopt);
        std::string id;
        for (const auto& org : noOrg) {
            const int added = callInt(k.member, saveArgs(k, -1, QStringLiteral("Н-1"), org));
            ASSERT_GT(added, 0);
            id = std::to_string(added);
            // Here "-" is how stored() shows NULL: neither 0 nor -1 may reach the table as an
            // organisation id.
            EXPECT_EQ(stored(k, "id_doc_org", id), "-");
            EXPECT_EQ(stored(k, "id_business", id), "101");
            EXPECT_EQ(stored(k, "id_usercreator", id), "201");
        }
        // The id is that of the last document added above, which had no organisation, so this call
        // has to change both the number and the organisation.
        EXPECT_EQ(callInt(k.member, saveArgs(k, std::stoi(id), QStringLiteral("Н-2"), 401)), 1);
        EXPECT_EQ(stored(k, "doc_num", id), "Н-2");
        EXPECT_EQ(stored(k, "id_doc_org", id), "401");
        if (k.packed == Packed::UPD) { // by reference, back as sent
            // After the call, last holds the arguments as they came back. For this kind they are
            // id, record, organisation, hence positions 0 and 2.
            EXPECT_EQ(last.value(0).toInt(), std::stoi(id));
            EXPECT_EQ(last.value(2).toInt(), 401);
        }

        // Taken after the successful saves, so just the refused calls lie between the two counts.
        const std::string before = total();
        EXPECT_EQ(errorOf(k.member, saveArgs(k, -2, QStringLiteral("Н-3"), 401)), "Документ не найден");
        EXPECT_EQ(
            errorOf(k.member, saveArgs(k, -1, QStringLiteral("Н-3"), 402)), "Организация принадлежит другому бизнесу");
        // An id 1000 above the newest one does not exist in this fixture. The organisation is 0,
        // so the refusal cannot come from the organisation check.
        EXPECT_EQ(errorOf(k.member, saveArgs(k, std::stoi(id) + 1000, QStringLiteral("Н-3"), 0)), "Документ не найден");
        EXPECT_EQ(total(), before);
        EXPECT_EQ(stored(k, "doc_num", id), "Н-2");
    }
}

// DocDel by kind: every kind 1..10 deletes (kind 10 with its lines); an
// unknown kind or document answers -1 and deletes nothing.
TEST_F(DocumentMembersTest, DocDelByKind)
{
    // Filled in the order of kKinds, so ids[i] is a document of type kKinds[i].type.
    std::vector<int> ids;
    for (const Kind& k : kKinds)
        ids.push_back(callInt(k.member, saveArgs(k, -1, QStringLiteral("Н-1"), 401)));
    // Gives the type 10 document one line, written straight to the table. The line is not part of
    // total(), so its removal is checked separately below.
    PQclear(exec(
        R"(INSERT INTO doc_upd_ware (id_upd, warename) VALUES ($1::int, 'Товар'))", {std::to_string(ids[9]).c_str()}));
    const std::string before = total();
    // Types 0 and 11 lie just outside 1..10. The id is that of a real account document, so a
    // fallback to some default kind would show as a missing row.
    EXPECT_EQ(callInt("DocDel", {0, ids[0]}), -1);
    EXPECT_EQ(callInt("DocDel", {11, ids[0]}), -1);
    EXPECT_EQ(total(), before);
    EXPECT_TRUE(log().contains(QStringLiteral("Неверный параметр функции."))) << log().toStdString();
    for (size_t i = 0; i < std::size(kKinds); ++i)
        EXPECT_EQ(callInt("DocDel", {kKinds[i].type, ids[i]}), 1) << kKinds[i].member;
    EXPECT_EQ(scalar("SELECT count(*) FROM doc_upd_ware"), "0");
    // Exactly the ten documents are gone; the two organisations of the fixture are still counted
    // in both figures.
    EXPECT_EQ(std::stoi(total()), std::stoi(before) - 10);
    // The same document a second time: the type is valid, the row no longer exists, and the reason
    // appears in the log while the caller just gets -1.
    EXPECT_EQ(callInt("DocDel", {10, ids[9]}), -1);
    EXPECT_TRUE(log().contains(QStringLiteral("Документ не найден"))) << log().toStdString();
}

// Tax and bank codes arrive as numbers (the organisation card, the packed
// records, the bank delta) and are stored with their leading zeros.
TEST_F(DocumentMembersTest, CodesKeepTheirLeadingZeros)
{
    const MemberDecl* edit = findMember(std::string_view("Doc_OrgEdit"));
    // The padding follows the kind of code. 274062111 has nine digits and becomes a ten-digit INN,
    // 27412345678 has eleven and becomes a twelve-digit one, and 10501001 has eight and becomes a
    // nine-digit KPP. The number may come as an integer, a double or a Decimal with four decimals;
    // text that is no number is stored as it is, and a null KPP stays NULL.
    const struct {
        QVariant inn;
        QVariant kpp;
        const char* storedInn;
        const char* storedKpp;
    } cases[] = {
        {QVariant(qint64(274062111)), QVariant(10501001.0), "0274062111", "010501001"},
        {QVariant(27412345678.0), QVariant::fromValue(Decimal(10501001 * 10000LL, 4)), "027412345678", "010501001"},
        {QVariant(QStringLiteral("0274062111")), QVariant(QStringLiteral("КПП нет")), "0274062111", "КПП нет"},
        {QVariant(QString()), nullValue(), "", "-"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.storedInn);
        QVariantList args(qsizetype(edit->args.size()));
        args[0] = -1;
        // None of the organisations added here is the default, so GetDefOrg at the end of the test
        // must still answer 401.
        args[edit->argIndex("DefOrg")] = false;
        args[edit->argIndex("DisabledOrg")] = false;
        args[edit->argIndex("id_business")] = 101;
        args[edit->argIndex("OrgName")] = QStringLiteral("Гамма");
        args[edit->argIndex("INN")] = c.inn;
        args[edit->argIndex("KPP")] = c.kpp;
        const std::string id = std::to_string(callInt("Doc_OrgEdit", args));
        EXPECT_EQ(scalar("SELECT inn FROM doc_org WHERE id_doc_org = $1::int", {id.c_str()}), c.storedInn);
        EXPECT_EQ(
            scalar("SELECT coalesce(kpp, '-') FROM doc_org WHERE id_doc_org = $1::int", {id.c_str()}), c.storedKpp);
    }

    // A bank added in the bank selector: BIK as the dialog's number.
    ChangePacket bank;
    // A change packet carries its own field list, and the values of a row are matched to it by
    // position: the order here and in the row below must stay the same.
    for (const char* f :
        {"id_Doc_OrgBank AI", "id_Doc_Org I", "Bank S255", "BIK BCD10.0", "Acc S255", "CorAcc S255", "DefBank B"})
        bank.fields << *FieldDef::fromNotation(QString::fromLatin1(f));
    bank.rows << ChangeRow{ChangeKind::Insert,
        {nullValue(), 401, QStringLiteral("Банк"), 44525225.0, QStringLiteral("40702"), QStringLiteral("30101"), true},
        {}};
    const ApplyResult r = apply("dsOrgBank", bank);
    // The message is read only when there is an error, since errors[0] on an empty list would be
    // out of range.
    EXPECT_EQ(r.errorCount, 0) << (r.errors.isEmpty() ? "" : r.errors[0].message.toStdString());
    // Eight digits were sent, 44525225; a BIK has nine, so one zero is put in front.
    EXPECT_EQ(scalar("SELECT bik FROM doc_orgbank WHERE id_doc_org = 401"), "044525225");
    const DataPacket banks = records("dsOrgBank", {{"@id_Doc_Org", 401}});
    ASSERT_EQ(banks.rows.size(), 1);
    EXPECT_EQ(banks.rows[0][banks.fieldIndex(u"BIK")].toString(), "044525225");

    // The transfer document's packed codes, read back as text.
    const int upd = callInt("Doc_UPDUnEdit", {-1, packedRecord(Packed::UPD, QStringLiteral("У-1")), 401});
    const DataPacket doc = records("dsDocUPD", {{"@id_UPD", upd}});
    ASSERT_EQ(doc.rows.size(), 1);
    EXPECT_EQ(doc.rows[0][doc.fieldIndex(u"INN")].toString(), "0274062111");
    EXPECT_EQ(doc.rows[0][doc.fieldIndex(u"Bayer_KPP")].toString(), "010501001");
    EXPECT_EQ(doc.rows[0][doc.fieldIndex(u"DocCurName")].toString(), "руб");

    // The default organisation's requisites come back by reference.
    QVariantList refs{101, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    // The first argument is the business and the others are places for the answer. After the call,
    // position 1 holds the organisation's id and position 3 its INN.
    EXPECT_EQ(callInt("GetDefOrg", refs), 1);
    EXPECT_EQ(last.value(1).toInt(), 401);
    EXPECT_EQ(last.value(3).toString(), "0274062111");
}

// Without right 26 nothing is read, saved or deleted: members refuse or answer
// -1 with the caller's references untouched, providers refuse; the log names
// functions and reasons, never the document's values.
TEST_F(DocumentMembersTest, NothingWithoutRightTwentySix)
{
    // Saved while "doc" is still logged in, so that the refusals below meet a document that exists
    // and cannot be explained by a missing one.
    const int account = callInt("Doc_AccountEdit", saveArgs(kKinds[0], -1, QStringLiteral("Н-1"), 401));
    const std::string before = total();
    login("plain", "Пароль-2");

    const QString refused = QStringLiteral("У вас нет прав на операцию");
    EXPECT_TRUE(errorOf("Doc_AccountEdit", saveArgs(kKinds[0], -1, QStringLiteral("Н-2"), 401)).startsWith(refused));
    EXPECT_TRUE(
        errorOf("Doc_AccountEdit", saveArgs(kKinds[0], account, QStringLiteral("Н-2"), 401)).startsWith(refused));
    EXPECT_TRUE(
        errorOf("Doc_UPDUnEdit", {-1, packedRecord(Packed::UPD, QStringLiteral("У-1")), 0}).startsWith(refused));
    // The passport number and the INN are put in so that the log can be searched for them at the
    // end; the refused call must not have written them there.
    const MemberDecl* warrant = findMember(std::string_view("Doc_WarrantEdit"));
    QVariantList w = saveArgs(kKinds[6], -1, QStringLiteral("Д-1"), 401);
    w[warrant->argIndex("PspNum")] = QStringLiteral("987654");
    w[warrant->argIndex("INN")] = QStringLiteral("0274062111");
    EXPECT_TRUE(errorOf("Doc_WarrantEdit", w).startsWith(refused));
    EXPECT_TRUE(errorOf("Doc_OrgDel", {401}).startsWith(refused));
    EXPECT_EQ(callInt("DocDel", {1, account}), -1);
    EXPECT_TRUE(isNullish(call("GetDoc_Num2", {1, 101})));

    // The text in position 1 is a marker: the refused call has to hand it back unchanged, while
    // the same call in the test above replaces that position with 401.
    QVariantList refs{101, QStringLiteral("было"), 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(callInt("GetDefOrg", refs), -1);
    EXPECT_EQ(last.value(1).toString(), "было");

    for (const auto& [provider, param, value] :
        std::initializer_list<std::tuple<const char*, const char*, QVariant>>{{"dsDocOrg", "@id_business", 101},
            {"dsDoc_DAcc", "@id_Account", account}, {"dsOrgBank", "@id_Doc_Org", 401}}) {
        SCOPED_TRACE(provider);
        EXPECT_THROW(records(provider, {{param, value}}), RpcError);
    }
    // Kept out of the loop because it takes two parameters: the operation and the flag that asks
    // for account documents.
    EXPECT_THROW(records("dsDocByOper", {{"@id_Oper", 1001}, {"@Doc_Account", true}}), RpcError);

    EXPECT_EQ(total(), before);
    EXPECT_FALSE(log().contains(QStringLiteral("987654")));
    EXPECT_FALSE(log().contains(QStringLiteral("0274062111")));
}

// A malformed packed record is refused before the database, unlogged.
TEST_F(DocumentMembersTest, MalformedTransferDocument)
{
    const std::string before = total();
    QByteArray bytes = packedRecord(Packed::UPD, QStringLiteral("У-1"));
    // Cutting two bytes off an otherwise valid record leaves it too short to unpack. The error
    // names the record type, V_UPD.
    bytes.chop(2);
    EXPECT_TRUE(errorOf("Doc_UPDUnEdit", {-1, bytes, 401}).contains(QStringLiteral("V_UPD")));
    EXPECT_EQ(total(), before);
    EXPECT_TRUE(log().isEmpty()) << log().toStdString();
}

} // namespace
