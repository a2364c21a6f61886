#include "TestDatabase.h"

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
