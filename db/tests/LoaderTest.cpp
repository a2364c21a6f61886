#include "TestDatabase.h"

#include <string>
#include <vector>

using qrt::test::DatabaseTest;

// The template database carries the extensions the functions rely on.
TEST_F(DatabaseTest, TemplateHasPgcryptoAndRowVersions)
{
    EXPECT_EQ(scalar("SELECT count(*) FROM pg_extension WHERE extname = 'pgcrypto'"), "1");
    const auto first = std::stoll(scalar("SELECT nextval('row_version_seq')"));
    EXPECT_LT(first, std::stoll(scalar("SELECT nextval('row_version_seq')")));
}

// Each test works on its own copy: a table made here is not in the template.
TEST_F(DatabaseTest, ScratchCopiesAreIndependent)
{
    PQclear(exec("CREATE TABLE scratch_probe (x int)"));
    EXPECT_EQ(scalar("SELECT count(*) FROM pg_tables WHERE tablename = 'scratch_probe'"), "1");
}

// The schema belongs to the owner role; the servers' role is no superuser,
// may use the data and run the functions, but change nothing of the schema.
TEST_F(DatabaseTest, ServersRoleHoldsOnlyWhatItNeeds)
{
    const std::string app = cluster.appUser.toStdString();
    EXPECT_EQ(scalar("SELECT count(*) FROM pg_tables WHERE schemaname = 'public' AND tableowner <> 'qrt_owner'"), "0");
    EXPECT_EQ(scalar("SELECT rolsuper::text || rolcreatedb::text || rolcreaterole::text FROM pg_roles "
                     "WHERE rolname = $1",
                  {app.c_str()}),
        "falsefalsefalse");
    EXPECT_EQ(scalar("SELECT has_schema_privilege($1, 'public', 'CREATE')", {app.c_str()}), "f");

    auto kw = cluster.keywords(db->name());
    kw["user"] = app;
    std::vector<const char*> keys, values;
    for (const auto& [k, v] : kw) {
        keys.push_back(k.c_str());
        values.push_back(v.c_str());
    }
    keys.push_back(nullptr);
    values.push_back(nullptr);
    PGconn* as = PQconnectdbParams(keys.data(), values.data(), 0);
    ASSERT_EQ(PQstatus(as), CONNECTION_OK) << PQerrorMessage(as);
    const auto status = [as](const char* sql) {
        PGresult* r = PQexec(as, sql);
        const auto st = PQresultStatus(r);
        PQclear(r);
        return st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK;
    };
    EXPECT_TRUE(status("INSERT INTO business (name) VALUES ('Проба')"));
    EXPECT_TRUE(status("SELECT * FROM \"USR_WhoIAm\"('x', 'y')"));
    EXPECT_FALSE(status("CREATE TABLE probe (x int)"));
    EXPECT_FALSE(status("DROP TABLE business CASCADE"));
    EXPECT_FALSE(status("CREATE OR REPLACE FUNCTION qrt_is_admin() RETURNS boolean LANGUAGE sql AS $$ SELECT true $$"));
    PQfinish(as);
}

// Every function of the schema carries its rule as its comment (the comment
// block above it in the source), so a function without one fails here.
TEST_F(DatabaseTest, EveryFunctionHasItsRuleAsComment)
{
    EXPECT_EQ(list("SELECT p.oid::regprocedure::text FROM pg_proc p "
                   "WHERE p.pronamespace = 'public'::regnamespace "
                   "AND NOT EXISTS (SELECT 1 FROM pg_depend d WHERE d.classid = 'pg_proc'::regclass "
                   "AND d.objid = p.oid AND d.deptype = 'e') "
                   "AND btrim(coalesce(obj_description(p.oid, 'pg_proc'), '')) = '' ORDER BY 1"),
        "");
    EXPECT_NE(scalar("SELECT obj_description('\"USR_WhoIAm\"'::regproc, 'pg_proc')"), "");
}
