// Table maintenance: index density and re-index of the listed tables.

#include "TestDatabase.h"

#include <string>

using qrt::test::DatabaseTest;

namespace {

class MaintenanceTest : public DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        PQclear(exec("INSERT INTO business (id_business, name) VALUES (101, 'Бизнес 1')"));
        PQclear(exec("INSERT INTO users (id_user, login, id_uadm) VALUES (201, 'admin', true), (202, 'u2', false)"));
        actAs("201");
    }

    double density(const char* table)
    {
        return std::stod(scalar("SELECT scandensity FROM qrt_table_density($1)", {table}));
    }
};

// Names outside the dialog's list never reach a statement, whatever they hold.
TEST_F(MaintenanceTest, OnlyListedTablesAreAccepted)
{
    const char* const refused[] = {
        "goods", // our own name of a listed table
        "pg_authid",
        "acc_acc; DROP TABLE acc",
        "\"acc_acc\"",
        "public.acc_acc",
        "",
    };
    for (const char* name : refused) {
        EXPECT_EQ(
            failure("SELECT * FROM qrt_table_density($1)", {name}), "Таблица \"" + std::string(name) + "\" не найдена");
        EXPECT_EQ(failure("SELECT qrt_table_reindex($1)", {name}), "Таблица \"" + std::string(name) + "\" не найдена");
    }
    EXPECT_EQ(scalar("SELECT to_regclass('acc') IS NOT NULL"), "t");
}

TEST_F(MaintenanceTest, NeedsTheAdministrator)
{
    actAs("202");
    EXPECT_EQ(failure("SELECT * FROM qrt_table_density($1)", {"Acc_Acc"}),
        "У вас нет прав на операцию \"Администрирование\"");
    EXPECT_EQ(failure("SELECT qrt_table_reindex($1)", {"Acc_Acc"}), "У вас нет прав на операцию \"Администрирование\"");
    PQclear(exec("UPDATE users SET disabled = true WHERE id_user = 201"));
    actAs("201");
    EXPECT_EQ(failure("SELECT qrt_table_reindex($1)", {"Acc_Acc"}), "У вас нет прав на операцию \"Администрирование\"");
}

// Rows inserted out of key order split leaf pages out of order: density drops
// below 100; rebuilding the indexes brings it back, and the rows stay.
TEST_F(MaintenanceTest, DensityFallsWithPageSplitsAndReindexRestoresIt)
{
    EXPECT_DOUBLE_EQ(density("CA_ContrAgent"), 100.0); // empty
    PQclear(exec("INSERT INTO contragent (id_business, name) "
                 "SELECT 101, md5(i::text) || repeat('x', 100) FROM generate_series(1, 20000) i"));
    const double before = density("ca_contragent");
    EXPECT_LT(before, 90.0);
    EXPECT_GE(before, 0.0);
    EXPECT_EQ(scalar("SELECT qrt_table_reindex($1)", {"CA_ContrAgent"}), "1");
    EXPECT_DOUBLE_EQ(density("CA_ContrAgent"), 100.0);
    EXPECT_EQ(scalar("SELECT count(*) FROM contragent"), "20000");
    EXPECT_EQ(scalar("SELECT indexcount FROM qrt_table_density('CA_ContrAgent')"), "3");
}

// Each of the nine tables is measured and rebuilt, and its statistics refreshed.
TEST_F(MaintenanceTest, EveryListedTable)
{
    for (const char* name : {"op_Oper2", "op_OperWare", "PL_Goods", "PL_ctg_Goods", "CA_Repr", "CA_ContrAgent",
             "Acc_Acc", "WH_WareHouse", "MN_Manufact"}) {
        EXPECT_DOUBLE_EQ(density(name), 100.0) << name;
        EXPECT_GT(std::stoi(scalar("SELECT indexcount FROM qrt_table_density($1)", {name})), 0) << name;
        EXPECT_EQ(scalar("SELECT qrt_table_reindex($1)", {name}), "1") << name;
        // Analysed: a table never analysed counts -1 rows.
        EXPECT_EQ(scalar("SELECT reltuples >= 0 FROM pg_class WHERE oid = qrt_maintenance_relation($1)", {name}), "t")
            << name;
    }
}

} // namespace
