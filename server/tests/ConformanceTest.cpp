// The provider catalogue and the member table against the functions of the
// template database: every function that exists must take what the server
// passes and return what the server delivers. A function of a family
// declared built must exist; those of families still to come are listed.

#include "PgSession.h"
#include "ProviderCatalog.h"
#include "QortMembers.h"
#include "TestDatabase.h"

#include <QSet>

#include <iostream>

using namespace qrt;
using namespace qrt::server;
using qrt::test::DatabaseTest;

namespace {

// Type oids the catalogue's types map to.
constexpr unsigned kBool = 16, kBytea = 17, kInt8 = 20, kInt2 = 21, kInt4 = 23, kText = 25, kFloat4 = 700,
                   kFloat8 = 701, kBpchar = 1042, kVarchar = 1043, kDate = 1082, kTimestamp = 1114, kTimestampTz = 1184,
                   kNumeric = 1700;

// One rule serves both directions: the first test uses it for a parameter against the function's
// input and for a declared field against the result column. It compares type oids only, so lengths
// and precisions such as those of varchar or numeric are not looked at.
bool compatible(const FieldDef& f, unsigned oid)
{
    const auto any = [oid](std::initializer_list<unsigned> oids) {
        return std::find(oids.begin(), oids.end(), oid) != oids.end();
    };
    switch (f.type) {
    case FieldType::Integer:
    case FieldType::AutoInc:
    case FieldType::LargeInt:
        return any({kInt2, kInt4, kInt8});
    // The narrow case leaves out int8: a SmallInt against oid 20 fails, while Integer, AutoInc and
    // LargeInt accept all three integer widths.
    case FieldType::SmallInt:
        return any({kInt2, kInt4});
    case FieldType::Boolean:
        return oid == kBool;
    case FieldType::Float:
        return any({kFloat4, kFloat8, kNumeric, kInt2, kInt4, kInt8});
    case FieldType::Bcd:
        return any({kNumeric, kInt2, kInt4, kInt8});
    case FieldType::DateTime:
    case FieldType::Date:
        return any({kTimestamp, kTimestampTz, kDate});
    case FieldType::String:
        return any({kText, kVarchar, kBpchar});
    case FieldType::Bytes:
        // The size matters for Bytes alone. A field of 8 bytes may stand against bytea or int8, so
        // size 8 with oid 20 passes, while size 16 with oid 20 fails and needs oid 17.
        return oid == kBytea || (f.size == 8 && oid == kInt8);
    }
    // Reached by a field type that has no case above. It then counts as incompatible whatever the
    // oid, so a type added to the catalogue shows up as a failure until it is given a case here.
    return false;
}

// The dash keeps an empty list visible in the printed summary.
QString printable(const QStringList& list)
{
    return list.isEmpty() ? QStringLiteral("-") : list.join(QStringLiteral(", "));
}

// Providers of the families declared built: every function they name exists.
bool ofBuiltFamily(const ProviderDecl& p)
{
    // The set is built on the first call and kept for the rest of the run. It holds provider
    // names, not function names, so the lookup below must go by p.name.
    static const QSet<QString> built = [] {
        QSet<QString> names;
        for (const auto rows : {referenceProviderRows(), operationProviderRows()})
            for (const ProviderRow& row : rows)
                names.insert(QString::fromUtf8(row.name));
        // Document providers count as built only when their procedure starts with "Doc_". One
        // whose procedure is named otherwise is merely listed if its function is missing.
        for (const ProviderRow& row : documentProviderRows())
            if (QByteArray(row.procedure).startsWith("Doc_"))
                names.insert(QString::fromUtf8(row.name));
        return names;
    }();
    return built.contains(p.name);
}

class ConformanceTest : public DatabaseTest {
protected:
    void SetUp() override
    {
        // The base SetUp has to run first, since db and cluster are read below. In GoogleTest a
        // fatal failure or skip inside it leaves only that function, so db is tested here before
        // it is dereferenced. Without db the session stays unconnected.
        DatabaseTest::SetUp();
        if (!db)
            return;
        PgConnectParams p;
        p.host = cluster.host;
        p.port = cluster.port;
        p.user = cluster.user;
        p.dbname = db->name();
        session.connect(p);
    }

    // nullptr when the database has no such function yet.
    std::shared_ptr<const FuncSignature> find(const QString& func)
    {
        try {
            return session.signature(func);
        } catch (const DbError& e) {
            // Only an error of kind Signature is read as a missing function. Others, such as a
            // lost connection, are thrown on and fail the test; swallowed here, they would make
            // functions look as if they were still to come.
            if (e.kind() != DbError::Kind::Signature)
                throw;
            return nullptr;
        }
    }

    // GoogleTest builds a new fixture for each test, so each one starts with its own session and
    // an empty signature cache.
    PgSession session{std::make_shared<SignatureCache>()};
};

// The checks in the loop are non-fatal, so one run reports the mismatches of all providers instead
// of stopping at the first.
TEST_F(ConformanceTest, ProvidersAgreeWithTheirFunctions)
{
    QStringList toCome;
    QStringList renamed;
    int checked = 0;
    for (const ProviderDecl& p : allProviders()) {
        const auto sig = find(p.procedure);
        if (!sig) {
            // A missing function of a built family fails the test and is listed as well; one of
            // another family is only listed.
            if (ofBuiltFamily(p))
                ADD_FAILURE() << p.name.toStdString() << ": no function " << p.procedure.toStdString();
            toCome << p.procedure + QStringLiteral(" (") + p.name + u')';
            continue;
        }
        ++checked;
        const QString where = p.name + QStringLiteral(" / ") + p.procedure + QStringLiteral(": ");
        const QList<FuncArg> inputs = sig->inputs();
        // Parameters bind by position: same order, compatible types, and
        // whatever the catalogue does not pass has a default.
        EXPECT_LE(p.params.size(), inputs.size()) << where.toStdString() << "more parameters than the function takes";
        // The loop runs over the function's inputs, not the catalogue's parameters, so that
        // surplus inputs are seen too. With 2 parameters and 3 inputs, the third input is only
        // asked for a default. With more parameters than inputs, the size check above reports it
        // and nothing is indexed past the end.
        for (qsizetype i = 0; i < inputs.size(); ++i) {
            if (i >= p.params.size()) {
                EXPECT_TRUE(inputs[i].hasDefault)
                    << where.toStdString() << "parameter " << inputs[i].name.toStdString() << " has no default";
                continue;
            }
            const ProviderParam& param = p.params[i];
            // Values go by position: a parameter the function declares at
            // another place is a fault, one it merely names otherwise a note.
            const QString expected = pgParamName(param.name);
            if (expected != inputs[i].name.toLower()) {
                // A differing name is searched for among all inputs. If the catalogue's first
                // parameter is the function's second input, the message says it is parameter 2,
                // not 1. If it is found nowhere, it goes to the renamed list and the type check
                // still runs.
                const auto at = std::find_if(
                    inputs.begin(), inputs.end(), [&](const FuncArg& a) { return a.name.toLower() == expected; });
                if (at != inputs.end())
                    ADD_FAILURE() << where.toStdString() << param.name.toStdString() << " is parameter "
                                  << (at - inputs.begin()) + 1 << " of the function, not " << i + 1;
                else
                    renamed << where + param.name + QStringLiteral(" = ") + inputs[i].name;
            }
            EXPECT_TRUE(compatible(param.type, inputs[i].typeOid))
                << where.toStdString() << param.type.notation().toStdString() << " against type oid "
                << inputs[i].typeOid;
            EXPECT_TRUE(inputs[i].hasDefault) << where.toStdString() << "parameter " << inputs[i].name.toStdString()
                                              << " has no default, so a client cannot leave it out";
        }
        // Declared fields are columns of the result (calculated ones need not be).
        QHash<QString, unsigned> columns;
        // Result columns are the arguments of mode t (table), o (out) and b (in and out). Names
        // are lowered here and at the lookup, so case makes no difference.
        for (const FuncArg& a : sig->args)
            if (a.mode == 't' || a.mode == 'o' || a.mode == 'b')
                columns.insert(a.name.toLower(), a.typeOid);
        // A function returning a set passes here even without named columns, but then each
        // declared field that is not calculated fails below.
        EXPECT_TRUE(sig->returnsSet || !columns.isEmpty()) << where.toStdString() << "returns no rows";
        for (const FieldDef& f : p.fields) {
            if (f.has(FieldCalculated))
                continue;
            const auto it = columns.constFind(f.name.toLower());
            if (it == columns.constEnd()) {
                ADD_FAILURE() << where.toStdString() << "no column " << f.name.toStdString();
                continue;
            }
            EXPECT_TRUE(compatible(f, *it))
                << where.toStdString() << f.notation().toStdString() << " against type oid " << *it;
        }
    }
    toCome.removeDuplicates();
    std::cout << "Providers checked: " << checked << "; functions still to come (" << toCome.size()
              << "): " << printable(toCome).toStdString() << std::endl;
    std::cout << "Parameters named otherwise in the database (" << renamed.size()
              << "): " << printable(renamed).toStdString() << std::endl;
}

// Statements are checked by name alone: order, types and defaults play no part, and inputs the
// statement does not mention are not reported.
TEST_F(ConformanceTest, StatementsOfUpdateProvidersAgreeWithTheirFunctions)
{
    QStringList toCome;
    for (const ProviderDecl& p : allProviders()) {
        for (const ProviderStatement* s : {&p.modify, &p.insert, &p.remove}) {
            if (!s->runs())
                continue;
            const auto sig = find(s->procedure);
            if (!sig) {
                if (ofBuiltFamily(p))
                    ADD_FAILURE() << p.name.toStdString() << ": no update function " << s->procedure.toStdString();
                toCome << s->procedure;
                continue;
            }
            QSet<QString> names;
            for (const FuncArg& a : sig->inputs())
                names.insert(a.name.toLower());
            for (const QString& param : s->params)
                EXPECT_TRUE(names.contains(pgParamName(param)))
                    << p.name.toStdString() << " / " << s->procedure.toStdString() << ": no parameter "
                    << pgParamName(param).toStdString();
        }
    }
    toCome.removeDuplicates();
    std::cout << "Update functions still to come (" << toCome.size() << "): " << printable(toCome).toStdString()
              << std::endl;
}

TEST_F(ConformanceTest, MemberBindingsAgreeWithTheirFunctions)
{
    QStringList toCome;
    for (const MemberBinding& b : allBindings()) {
        if (b.call != Call::Exec && b.call != Call::Open)
            continue;
        const MemberDecl* decl = findMember(b.member);
        // Fatal, because decl is dereferenced next; the first binding without a declared member
        // ends this test.
        ASSERT_NE(decl, nullptr) << std::string(b.member);
        const QList<ResolvedParam> params = resolveParams(*decl);
        // The add function of a pair never gets what only a key of 0 or more sends.
        const quint16 addSkip = b.changeProcedure.empty() ? quint16(ChangeOnly) : quint16(ChangeOnly | KeyNonNegative);
        // Each function is paired with the flags of the parameters it does not get. A ChangeOnly
        // parameter is not demanded of the first function but is of the second, and AddOnly works
        // the other way round. A binding without a change function still has its KeyNonNegative
        // parameters checked against its single function.
        const std::pair<std::string_view, quint16> procs[] = {{b.procedure, addSkip}, {b.changeProcedure, AddOnly}};
        for (const auto& [proc, skip] : procs) {
            if (proc.empty())
                continue;
            const QString name = QString::fromUtf8(proc.data(), qsizetype(proc.size()));
            const auto sig = find(name);
            if (!sig) {
                // Unlike in the provider tests, a missing function never fails here; it is only
                // listed.
                toCome << name;
                continue;
            }
            QSet<QString> names;
            for (const FuncArg& a : sig->inputs())
                names.insert(a.name.toLower());
            for (const ResolvedParam& r : params) {
                // Parameters marked IfExists may be absent from the function, so their absence is
                // no failure. The skip mask is joined to that flag, so one test covers both.
                if ((r.flags & (IfExists | skip)) || r.source == Source::Skip
                    || r.param.startsWith(QLatin1String("@<")))
                    continue;
                EXPECT_TRUE(names.contains(pgParamName(r.param)))
                    << std::string(b.member) << " / " << name.toStdString() << ": no parameter "
                    << pgParamName(r.param).toStdString();
            }
        }
    }
    toCome.removeDuplicates();
    std::cout << "Member functions still to come (" << toCome.size() << "): " << printable(toCome).toStdString()
              << std::endl;
}

// Members that bind by position hand their arguments to the function's first
// parameters whatever their names: a function must declare them in the same
// order (a relink whose new id came first would swap old and new).
TEST_F(ConformanceTest, PositionalMembersMatchTheirFunctionsOrder)
{
    int checked = 0;
    for (const MemberBinding& b : allBindings()) {
        if (b.call != Call::ByPosition || b.procedure.empty())
            continue;
        const QString name = QString::fromUtf8(b.procedure.data(), qsizetype(b.procedure.size()));
        const auto sig = find(name);
        // Here a missing function is a fatal failure, not an entry in a list.
        ASSERT_TRUE(sig) << name.toStdString();
        const QList<FuncArg> inputs = sig->inputs();
        const MemberDecl* decl = findMember(b.member);
        ASSERT_NE(decl, nullptr) << std::string(b.member);
        // Guards the indexing of inputs below. The function may have more inputs than the member
        // has arguments; the extra ones are not examined.
        ASSERT_GE(inputs.size(), qsizetype(decl->args.size())) << name.toStdString();
        for (size_t i = 0; i < decl->args.size(); ++i) {
            const QString arg = QString::fromLatin1(decl->args[i].name.data(), qsizetype(decl->args[i].name.size()));
            // Arguments whose names start with "Param" are not compared, but they keep their
            // place: the argument after one at index 0 is still held against input index 1.
            if (arg.startsWith(QLatin1String("Param")))
                continue;
            EXPECT_EQ(inputs[qsizetype(i)].name.toLower(), pgParamName(u'@' + arg))
                << name.toStdString() << ": parameter " << i + 1;
        }
        ++checked;
    }
    // Keeps the test from passing emptily: if the filter above let through fewer than 5 bindings,
    // the loop would have proved little.
    EXPECT_GE(checked, 5);
}

} // namespace
