#include "TestDatabase.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <string>

using qrt::test::DatabaseTest;

namespace {

// Loading the schema, the functions and the demo data again over a loaded database
// adds no reference-data rows and loses none, also rows the user made meanwhile.
class CounterpartyDemoReloadTest : public DatabaseTest {
protected:
    // Runs db/load on the scratch database; returns its error output on failure.
    std::string load()
    {
        const QString root = QFileInfo(QStringLiteral(__FILE__)).absoluteDir().filePath(QStringLiteral("../.."));
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QDir(root).filePath(QStringLiteral("db/load")), {db->name(), QStringLiteral("--demo")});
        if (!p.waitForFinished(300000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
            return "db/load failed: " + p.readAll().toStdString();
        return {};
    }

    std::string snapshot()
    {
        return scalar(R"(SELECT concat_ws(' ',
            (SELECT count(*) FROM ca_group), (SELECT count(*) FROM contragent), (SELECT count(*) FROM repr),
            (SELECT count(*) FROM repr_group), (SELECT count(*) FROM ca_comment), (SELECT count(*) FROM ca_contact),
            (SELECT count(*) FROM ctg_goods), (SELECT count(*) FROM goods), (SELECT count(*) FROM goods_measure),
            (SELECT count(*) FROM acc_group), (SELECT count(*) FROM acc), (SELECT count(*) FROM warehouse_group),
            (SELECT count(*) FROM warehouse), (SELECT count(*) FROM manufact_group), (SELECT count(*) FROM manufact),
            (SELECT string_agg(name, ',' ORDER BY id_contragent) FROM contragent),
            (SELECT string_agg(name || coalesce(barcode, ''), ',' ORDER BY id_goods) FROM goods)))");
    }
};

TEST_F(CounterpartyDemoReloadTest, SecondLoadAddsAndLosesNothing)
{
    ASSERT_EQ(load(), "");
    const std::string first = snapshot();
    EXPECT_NE(scalar("SELECT count(*) FROM contragent"), "0");
    EXPECT_NE(scalar("SELECT count(*) FROM goods"), "0");

    // A change of the user's survives the reload.
    PQclear(exec("UPDATE contragent SET descr = 'своя пометка' WHERE name = 'ЗАО \"Техноснаб\"'"));
    ASSERT_EQ(load(), "");
    EXPECT_EQ(snapshot(), first);
    EXPECT_EQ(scalar("SELECT descr FROM contragent WHERE name = 'ЗАО \"Техноснаб\"'"), "своя пометка");
}

} // namespace
