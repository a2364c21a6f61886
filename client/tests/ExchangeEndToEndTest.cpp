// The exchange windows on the real servers over the demo data: a period
// closed and operations re-dated from the journal, a register page imported,
// opening balances loaded from workbooks, reference data copied into a new
// business and the nine tables measured and rebuilt.

#include "ClientServerTest.h"

#include "ActionGuard.h"
#include "Admin.h"
#include "BsnSelector.h"
#include "ClientDataSet.h"
#include "ImportFormParts.h"
#include "Journal.h"
#include "Operations.h"
#include "RefData.h"
#include "XlsxWriter.h"
#include "frArc.h"
#include "uArc.h"
#include "uBsnImp.h"
#include "uCAImport.h"
#include "uMain.h"
#include "uOperImpImpex.h"
#include "uOperRepl.h"
#include "uTableReIndex.h"
#include "uWHImport.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace qrt::client::test {
namespace {

// Fixture for the five tests below. Each one begins with start() and returns at once when it gives
// false, since td, dm and form are set up there and nowhere else. The tests drive windows as a
// user would, then read the outcome from the database with q() and from the collected message
// texts in boxes.
class ExchangeEndToEnd : public ClientServerTest {
protected:
    // The order matters. The hooks go first, because the lambdas stored in them capture test
    // locals by reference and must not outlive the test. List windows are closed while the main
    // window still exists, and form goes before dm because it was built on *dm. The base class
    // clean-up comes last.
    void TearDown() override
    {
        ExecHook<TOperBlockIt>::hook = {};
        ExecHook<TOperRepl>::hook = {};
        closeListWindows();
        form.reset();
        dm.reset();
        ClientServerTest::TearDown();
    }

    // The servers, the administrator logged in and the main window; false when skipped or failed.
    bool start()
    {
        if (!startClient())
            return false;
        SetupRefData(Catalogue());
        SetupOperations(Catalogue());
        SetupJournal(Catalogue());
        SetupAdmin(Catalogue());
        // Kept as text because it goes straight into the queries as $1, which cast it to int; code
        // that sets a window or a parameter converts it with std::stoi.
        td = q("SELECT id_business::text FROM business WHERE name = 'Торговый дом'");
        dm = std::make_unique<TDM>();
        login(*dm, "admin", QString::fromUtf8(kAdminPassword));
        // A failed ASSERT inside a helper such as login() leaves only that helper, so the recorded
        // failures have to be asked for before the main window is built on dm.
        if (HasFailure())
            return false;
        form = std::make_unique<TMainForm>(*dm);
        form->show();
        actAs(q("SELECT id_user::text FROM users WHERE login = 'admin'"));
        return !HasFailure();
    }

    // Approved money per account and goods per warehouse of the business, summed here.
    std::string figures()
    {
        // Both halves yield "key:sum" lines, incoming added and outgoing subtracted. For account
        // 7, 100.00 in and 30.00 out gives "7:70.00". Goods amounts are multiplied by realkoef
        // first, so lines entered in different units add up. The lines are sorted before joining,
        // so two equal strings mean equal balances. Unapproved, deleted and pending operations are
        // left out, which is why moving a draft must not change the result.
        return q("SELECT string_agg(x, ';' ORDER BY x) FROM ("
                 " SELECT o.id_acc || ':' || sum(CASE WHEN o.opertypein THEN o.priceoper ELSE -o.priceoper END) x"
                 " FROM oper o WHERE o.id_business = $1::int AND o.checkdate IS NOT NULL AND NOT o.deleted"
                 "   AND NOT o.pending AND o.id_acc IS NOT NULL GROUP BY o.id_acc"
                 " UNION ALL SELECT o.id_warehouse || '/' || w.id_goods || ':'"
                 "   || sum(CASE WHEN o.opertypein THEN w.amountoper ELSE -w.amountoper END * w.realkoef)"
                 " FROM oper_ware w JOIN oper o USING (id_oper) WHERE o.id_business = $1::int"
                 "   AND o.checkdate IS NOT NULL AND NOT o.deleted AND NOT o.pending AND o.opervid IN (1, 101)"
                 " GROUP BY o.id_warehouse, w.id_goods) t",
            td);
    }

    std::string td;
    std::unique_ptr<TDM> dm;
    std::unique_ptr<TMainForm> form;
};

// The journal closes the period before a day: unapproved operations stand on
// the day at their time, the balances stay, nothing before the day can be
// moved there; re-dating works after the day.
TEST_F(ExchangeEndToEnd, PeriodClosedFromTheJournal)
{
    if (!start())
        return;
    const QDate day = QDate::currentDate();
    const std::string dayText = day.toString(Qt::ISODate).toStdString();
    // A known unapproved operation ten days back. Its odd time, 10:15, lets the checks below tell
    // a change of day from a change of time.
    const std::string draft = q(R"(SELECT "OP_OperAdd_v2"(p_addolddata => true,
            p_datelocal => current_date - 10 + time '10:15', p_opervid => 0, p_id_business => $1::int)::text)",
        td);
    // Counted after the draft is added and before the closing, with the same conditions that are
    // expected to match nothing afterwards. The later check that it was not "0" proves there was
    // something to move.
    const std::string unapprovedBefore
        = q("SELECT count(*)::text FROM oper WHERE id_business = $1::int AND checkdate IS NULL AND NOT deleted "
            "AND NOT pending AND datecreate < $2::date",
            td, dayText);
    const std::string balances = figures();

    TParamBlnc p;
    InitParamBlnc(p);
    p.id_business = std::stoi(td);
    TArc* arc = ShowArc(p);
    ASSERT_NE(arc, nullptr);
    TfArc* journal = arc->fArc1;
    ASSERT_TRUE(journal->action(QStringLiteral("aShowOperBlockIT"))->isEnabled());
    // The reply given to confirmation boxes. It stays Yes for the re-dating further down as well.
    answer = QMessageBox::Yes;
    // Stands in for the modal loop of the dialog and works its controls directly. The first click,
    // with no date set, must only bring up the complaint; the second does the closing. The work
    // hangs on the button and not on the dialog's result, so returning Rejected takes nothing
    // back.
    ExecHook<TOperBlockIt>::hook = [&](TOperBlockIt& d) {
        d.btMove->click(); // no date yet
        d.setDate(day);
        d.btMove->click();
        return int(QDialog::Rejected);
    };
    journal->action(QStringLiteral("aShowOperBlockIT"))->trigger();
    // The whole list is compared, so the order counts too: the missing date, then the question,
    // then the report. An extra box or a lost one fails the test.
    EXPECT_EQ(boxes,
        QStringList({QStringLiteral("Введены не все данные | Не введена дата"),
            QStringLiteral("Подтвердите закрытие и перенос | Перенести операции?"),
            DialogService::applicationCaption()
                + QStringLiteral(" | Период закрыт, данные перенесены. Редактирование операций запрещено.")}));

    EXPECT_NE(unapprovedBefore, "0");
    // The flag is glued to the time without a space, hence "10:15false". The draft took the new
    // day, kept its time and is not blocked, because the closed period ends before that day.
    EXPECT_EQ(
        q("SELECT to_char(datecreate, 'YYYY-MM-DD HH24:MI') || blocked::text FROM oper WHERE id_oper = $1::int", draft),
        dayText + " 10:15false");
    // Counts rows that break either of two rules: an operation before the day must be blocked, and
    // none there may still wait for approval. Deleted and pending ones are excused from the second
    // rule but must be blocked all the same.
    EXPECT_EQ(q("SELECT count(*)::text FROM oper WHERE id_business = $1::int AND datecreate < $2::date "
                "AND (NOT blocked OR (checkdate IS NULL AND NOT deleted AND NOT pending))",
                  td, dayText),
        "0");
    // The stored date is the first open day, not the last closed one.
    EXPECT_EQ(q("SELECT closed_to::text FROM business WHERE id_business = $1::int", td), dayText);
    EXPECT_EQ(figures(), balances);

    // From the journal: the moved operation into the closed period is refused
    // with the reason and stays; to the next day it moves.
    const auto redate = [&](const QDate& to) {
        // The dialog works on the journal's current row, so the cursor is put on the draft first
        // and the next line checks that it landed there.
        journal->RefreshArc(std::stoi(draft), false);
        EXPECT_EQ(journal->dataSet()->asInteger(u"id_Oper"), std::stoi(draft));
        boxes.clear();
        ExecHook<TOperRepl>::hook = [&](TOperRepl& d) {
            d.setDate(to);
            d.btMove->click();
            // Passes on the result the dialog reached by itself, so the journal reacts as it would
            // after a real click.
            return d.result();
        };
        journal->action(QStringLiteral("aShowOperRepl"))->trigger();
    };
    // The day just before closed_to is the nearest closed one, so this tests the edge of the
    // period. The size is asserted first because boxes[1] is read right after it.
    redate(day.addDays(-1));
    ASSERT_EQ(boxes.size(), 2) << boxes.join(" / ").toStdString();
    EXPECT_TRUE(boxes[1].contains(QStringLiteral("закрыт для редактирования"))) << boxes[1].toStdString();
    EXPECT_EQ(q("SELECT datecreate::date::text FROM oper WHERE id_oper = $1::int", draft), dayText);
    // The first day after the boundary day. Again the date alone changes and 10:15 stays.
    redate(day.addDays(1));
    EXPECT_EQ(q("SELECT to_char(datecreate, 'YYYY-MM-DD HH24:MI') FROM oper WHERE id_oper = $1::int", draft),
        day.addDays(1).toString(Qt::ISODate).toStdString() + " 10:15");
    EXPECT_EQ(figures(), balances);
}

// A register page into "Торговый дом": its rows become unapproved money
// operations in one transaction; the same page again adds nothing; a file
// that is not a page is refused and its rows are not sent.
TEST_F(ExchangeEndToEnd, RegisterPageImport)
{
    if (!start())
        return;
    // The page has to name a representative the business already has, so one that is not disabled
    // is taken from the database and not written into the test.
    const QString repr = QString::fromStdString(
        q("SELECT name FROM repr WHERE id_business = $1::int AND NOT disabled ORDER BY id_repr LIMIT 1", td));
    // Puts each cell on a line of its own. An empty QString still makes a cell, which keeps the
    // ten values of a row in their places. The text is escaped, so a representative's name with a
    // quote or an ampersand does not break the markup.
    const auto row = [](const QStringList& cells) {
        QStringList lines;
        for (const QString& c : cells)
            lines << QStringLiteral("<TD nowrap\">") + c.toHtmlEscaped() + QStringLiteral("</SPAN></TD>");
        return lines.join(u'\n');
    };
    // The two rows differ on purpose. The first has money in, written "1 500,25" with a space and
    // a comma; the second has "0" in and "99,10" out, and writes the account name with a small
    // letter. Only the very first cell carries the CLASS mark. Dates are day first: 03/02/2025 is
    // 3 February.
    const QString page = QStringLiteral("<TABLE>\n<TR>\n<TD CLASS=R1C0 nowrap\">1</SPAN></TD>\n")
        + row({QStringLiteral("03/02/2025"), QStringLiteral("1 500,25"), QString(), QStringLiteral("Оплата"), repr,
            QStringLiteral("Приход"), QStringLiteral("101"), QString(), QStringLiteral("Касса офиса"), QString()})
        + QStringLiteral("\n</TR>\n<TR>\n<TD nowrap\">2</SPAN></TD>\n")
        + row({QStringLiteral("04/02/2025"), QStringLiteral("0"), QStringLiteral("99,10"), QStringLiteral("Возврат"),
            repr, QStringLiteral("Расход"), QStringLiteral("102"), QString(), QStringLiteral("касса офиса"),
            QStringLiteral("п/п 5")})
        + QStringLiteral("\n</TR>\n</TABLE>\n");
    const QString path = dir.filePath(QStringLiteral("register.html"));
    writeFile(path, page);

    TOperImpImpex window;
    // The business and the file are set before each run, because a finished import empties the
    // file field. Clearing boxes makes the checks afterwards speak of this run alone.
    const auto run = [&](const QString& file) {
        window.fBsnSelector->SetBsnID(std::stoi(td));
        window.edFile->setFileName(file);
        boxes.clear();
        answer = QMessageBox::Yes;
        ActionGuard::run([&] { window.importClick(); });
    };
    const std::string before = q("SELECT count(*)::text FROM oper WHERE opervid = 2");
    run(path);
    // The list holds the id_oper of each operation created; the query below takes its two
    // parameters from it. Asserting the size keeps item(1) from being null.
    ASSERT_EQ(window.lbNumbers->count(), 2) << boxes.join(" / ").toStdString();
    EXPECT_EQ(window.rows()->valueAt(1, window.rows()->fieldIndex(u"OperNum2")).toString(), QStringLiteral("п/п 5"));
    EXPECT_EQ(boxes.last(),
        QStringLiteral("Импорт завершен | Операции успешно импортированы. Всего 2 операций из 2. "
                       "Их номера приведены в списке"));
    // One text per operation: date, incoming or not, sum, payment basis, number, unapproved or
    // not. The row with "0" in and "99,10" out becomes "false 99.10". An empty basis shows as "-".
    EXPECT_EQ(q("SELECT string_agg(to_char(datecreate, 'DD.MM.YYYY') || ' ' || opertypein || ' ' || priceoper || ' '"
                "  || coalesce(imp_paybasic, '-') || ' ' || coalesce(opernum, '-') || ' ' || (checkdate IS NULL), ', ' "
                "ORDER BY id_oper)"
                " FROM oper WHERE id_oper IN ($1::int, $2::int)",
                  window.lbNumbers->item(0)->text().toStdString(), window.lbNumbers->item(1)->text().toStdString()),
        "03.02.2025 true 1500.25 - 101 true, 04.02.2025 false 99.10 п/п 5 102 true");
    EXPECT_TRUE(window.edFile->fileName().isEmpty());

    // Both rows are recognised as already imported, so the run still completes but reports 0 of 2
    // and leaves the list of numbers empty.
    run(path);
    EXPECT_EQ(window.lbNumbers->count(), 0);
    EXPECT_TRUE(boxes.last().contains(QStringLiteral("Всего 0 операций из 2"))) << boxes.last().toStdString();

    // The content is the same good page, so the refusal can come only from the file's name. The
    // rows read earlier must be gone too, or they could be taken for this file's.
    const QString xml = dir.filePath(QStringLiteral("register.xml"));
    writeFile(xml, page);
    run(xml);
    EXPECT_EQ(window.rows()->recordCount(), 0);
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].startsWith(QStringLiteral("Выберите файл | "))) << boxes[0].toStdString();
    EXPECT_EQ(q("SELECT count(*)::text FROM oper WHERE opervid = 2"), std::to_string(std::stoi(before) + 2));
}

// Workbooks of opening stock and debts: read (the header matched anew for a
// second book), loaded, approved: the balances show them; a second load is
// refused row by row and writes nothing.
TEST_F(ExchangeEndToEnd, WorkbookBalances)
{
    if (!start())
        return;
    // Writes a workbook from rows of strings and returns its path. The book counts rows and
    // columns from 1, hence the + 1. Numbers are stored as text, so the importer has to parse
    // them.
    const auto book = [this](const QString& name, const QList<QStringList>& rows) {
        XlsxNewBook b;
        for (int r = 0; r < rows.size(); ++r)
            for (int c = 0; c < rows[r].size(); ++c)
                b.setText(r + 1, c + 1, rows[r][c]);
        const QString path = dir.filePath(name);
        b.save(path);
        return path;
    };
    // The seventh heading repeats the first with a small letter and has no data under it. It must
    // not take over the warehouse column, which is checked below as column 1. The amounts are
    // chosen for an even price: 4691 / 2345.5 = 2.00.
    const QString stock = book(QStringLiteral("stock.xlsx"),
        {{QStringLiteral("Склад"), QStringLiteral("Категория"), QStringLiteral("Название"),
             QStringLiteral("Ед. измерения"), QStringLiteral("Остаток"), QStringLiteral("Сумма"),
             QStringLiteral("склад")},
            {QStringLiteral("Склад импорта"), QStringLiteral("Импорт"), QStringLiteral("Болт М8"), QStringLiteral("шт"),
                QStringLiteral("2 345,5"), QStringLiteral("4691")},
            {QStringLiteral("Склад импорта"), QStringLiteral("Импорт"), QStringLiteral("Гайка М8"),
                QStringLiteral("Коробка импорта"), QStringLiteral("10"), QStringLiteral("10.60")}});

    TWHImport wh;
    wh.fBsnSelector->SetBsnID(std::stoi(td));
    wh.edFile->setFileName(stock);
    // Reading comes before loading: a good read enables btLoad, and the load switches it off
    // again.
    ASSERT_TRUE(ActionGuard::run([&] { wh.readClick(); })) << boxes.join(" / ").toStdString();
    EXPECT_EQ(wh.bookColumn(QStringLiteral("WHName")), 1);
    // Zero means the book has no such column; real columns count from 1.
    EXPECT_EQ(wh.bookColumn(QStringLiteral("WareCode")), 0);
    ASSERT_EQ(wh.rows()->recordCount(), 2);
    ASSERT_TRUE(wh.btLoad->isEnabled());
    ActionGuard::run([&] { wh.loadClick(); });
    EXPECT_FALSE(wh.btLoad->isEnabled());
    EXPECT_EQ(wh.rows()->valueAt(0, wh.rows()->fieldIndex(u"Cmnt")).toString(), QStringLiteral("Ok"));
    // Loading leaves the operations unapproved. They are approved here through the server
    // function, so that the stock and price read next take them in.
    PQclear(exec(R"(SELECT "OP_OperSetCheckDate_v2"(id_oper, 1) FROM oper
                    WHERE opervid = 101 AND checkdate IS NULL AND opcomment = 'Начальный остаток' ORDER BY id_oper)"));
    const std::string goods = q("SELECT id_goods::text FROM goods WHERE name = 'Болт М8'");
    const std::string whId = q("SELECT id_warehouse::text FROM warehouse WHERE name = 'Склад импорта'");
    EXPECT_EQ(q(R"(SELECT totalamount || '/' || round(price::numeric, 2) FROM "PL_GetDefPriceGoods"($1::int, $2::int))",
                  goods, whId),
        "2345.5/2.00");

    // The same stock in a book of another column order: read right, refused on load.
    const std::string opers = q("SELECT count(*)::text FROM oper");
    // Were the column positions of the first book kept, the warehouse would be read from the
    // amount column. The value 2345.5 in OldAmount shows that the header was matched again.
    wh.edFile->setFileName(book(QStringLiteral("stock2.xlsx"),
        {{QStringLiteral("Остаток"), QStringLiteral("Сумма"), QStringLiteral("Склад"), QStringLiteral("Категория"),
             QStringLiteral("Название"), QStringLiteral("Ед. измерения")},
            {QStringLiteral("2345,5"), QStringLiteral("4 691,00"), QStringLiteral("Склад импорта"),
                QStringLiteral("Импорт"), QStringLiteral("Болт М8"), QStringLiteral("шт")}}));
    ASSERT_TRUE(ActionGuard::run([&] { wh.readClick(); })) << boxes.join(" / ").toStdString();
    EXPECT_EQ(valueAsFloat(wh.rows()->valueAt(0, wh.rows()->fieldIndex(u"OldAmount"))), 2345.5);
    // The bolts already have opening stock in this warehouse, so the row is marked as an error.
    // The count of operations shows that nothing was written.
    ActionGuard::run([&] { wh.loadClick(); });
    EXPECT_EQ(wh.rows()->valueAt(0, wh.rows()->fieldIndex(u"Cmnt")).toString(), QStringLiteral("ОШИБКА"));
    EXPECT_EQ(q("SELECT count(*)::text FROM oper"), opers);

    // Bad books: legacy format, no header, an unreadable number.
    const struct {
        QString file;
        QString message;
    } bad[] = {
        {dir.filePath(QStringLiteral("old.xls")), QStringLiteral("сохраните книгу в формате .xlsx")},
        {book(QStringLiteral("nohead.xlsx"), {{QStringLiteral("склад")}, {QStringLiteral("Склад 1")}}),
            QStringLiteral("нет ни одного заголовка")},
        {book(QStringLiteral("nan.xlsx"),
             {{QStringLiteral("Склад"), QStringLiteral("Название"), QStringLiteral("Остаток")},
                 {QStringLiteral("Склад 1"), QStringLiteral("Болт"), QStringLiteral("много")}}),
            QStringLiteral("Строка 2, столбец \"Остаток\": \"много\" не является числом")},
    };
    for (const auto& b : bad) {
        boxes.clear();
        wh.edFile->setFileName(b.file);
        EXPECT_FALSE(ActionGuard::run([&] { wh.readClick(); }));
        // After a failed read there must be nothing to load, so the button has to be off.
        EXPECT_FALSE(wh.btLoad->isEnabled());
        ASSERT_EQ(boxes.size(), 1);
        EXPECT_TRUE(boxes[0].contains(b.message)) << boxes[0].toStdString();
    }
    EXPECT_EQ(q("SELECT count(*)::text FROM oper"), opers);

    // Debts in three currencies: positive owed to the business.
    TCAImport ca;
    ca.fBsnSelector->SetBsnID(std::stoi(td));
    // The USD cell is empty and must produce no operation, which is why the result below has two
    // currencies and not three.
    ca.edFile->setFileName(book(QStringLiteral("debts.xlsx"),
        {{QStringLiteral("Контрагент"), QStringLiteral("Сумма RUB"), QStringLiteral("Сумма USD"),
             QStringLiteral("Сумма EUR")},
            {QStringLiteral("Импортный должник"), QStringLiteral("1000,50"), QString(), QStringLiteral("10.60")}}));
    ASSERT_TRUE(ActionGuard::run([&] { ca.readClick(); })) << boxes.join(" / ").toStdString();
    ActionGuard::run([&] { ca.loadClick(); });
    EXPECT_EQ(ca.rows()->valueAt(0, ca.rows()->fieldIndex(u"Cmnt")).toString(), QStringLiteral("Ok"));
    PQclear(exec(R"(SELECT "OP_OperSetCheckDate_v2"(id_oper, 1) FROM oper
                    WHERE opervid = 102 AND checkdate IS NULL AND opcomment = 'Начальный остаток' ORDER BY id_oper)"));
    // The sign turns over on the way: a debt owed to the business is positive in the book and
    // negative in this function's result, so 1000,50 RUB comes back as -1000.5.
    EXPECT_EQ(q(R"(SELECT string_agg(c.isocode || ' ' || s.opersumm, ', ' ORDER BY c.isocode)
                   FROM "UN_CASumm"((SELECT id_contragent FROM contragent WHERE name = 'Импортный должник')) s
                   JOIN currency c ON c.id_currency = s.id_currencyoper)"),
        "EUR -10.6, RUB -1000.5");
    // The same book is read again without setting the file, since this window keeps the name after
    // a load. The debt is already there, so the row is refused.
    ASSERT_TRUE(ActionGuard::run([&] { ca.readClick(); }));
    ActionGuard::run([&] { ca.loadClick(); });
    EXPECT_EQ(ca.rows()->valueAt(0, ca.rows()->fieldIndex(u"Cmnt")).toString(), QStringLiteral("ОШИБКА"));
}

// A source business with a three-level category tree, grouped and ungrouped
// accounts, a disabled counterparty with representatives and units derived
// from a disabled one, copied into a new business.
TEST_F(ExchangeEndToEnd, CopyIntoANewBusiness)
{
    if (!start())
        return;
    // One DO block, so the seed is created whole or not at all. The administrators' group gets
    // rights in both businesses. The derived units come from a SELECT that does not see its own
    // inserts, so "Литр" and "Старая" get one x10 unit each and no x100. Category levels need
    // separate inserts, because each looks up its parent's id by name.
    PQclear(exec(R"sql(DO $$ BEGIN
        INSERT INTO business (name) VALUES ('Источник'), ('Приемник');
        INSERT INTO group_right (id_group, id_business, id_func)
        SELECT g.id_group, b.id_business, f.id_func FROM user_group g, business b, func f
        WHERE g.name = 'Администраторы' AND b.name IN ('Источник', 'Приемник');
        INSERT INTO acc_group (id_business, name) SELECT id_business, 'Банки' FROM business WHERE name = 'Источник';
        INSERT INTO acc (id_business, name, id_acc_group, disabled)
        SELECT b.id_business, v.name, CASE WHEN v.grouped THEN g.id_acc_group END, v.disabled
        FROM business b JOIN acc_group g ON g.id_business = b.id_business,
             (VALUES ('Касса', false, false), ('Банк А', true, false), ('Закрытый', true, true)) v(name, grouped, disabled)
        WHERE b.name = 'Источник';
        INSERT INTO contragent (id_business, name, disabled)
        SELECT b.id_business, v.name, v.disabled FROM business b,
             (VALUES ('Живой', false), ('Уснувший', true)) v(name, disabled) WHERE b.name = 'Источник';
        INSERT INTO repr (id_contragent, id_business, name, inn)
        SELECT c.id_contragent, c.id_business, c.name || ' ' || i, '770000000' || i FROM contragent c, generate_series(1, 2) i
        WHERE c.id_business = (SELECT id_business FROM business WHERE name = 'Источник');
        INSERT INTO measure (id_business, name, shortname, disabled)
        SELECT b.id_business, v.name, v.short, v.disabled FROM business b,
             (VALUES ('Литр', 'л', false), ('Старая', 'ст', true)) v(name, short, disabled) WHERE b.name = 'Источник';
        INSERT INTO measure (id_business, name, shortname, id_basemeasure, koef)
        SELECT m.id_business, m.name || ' x10', m.shortname || '10', m.id_measure, 10 FROM measure m
        WHERE m.id_business = (SELECT id_business FROM business WHERE name = 'Источник');
        INSERT INTO ctg_goods (id_business, name) SELECT id_business, 'Верх' FROM business WHERE name = 'Источник';
        INSERT INTO ctg_goods (id_business, name, id_basectg_goods)
        SELECT id_business, 'Середина', id_ctg_goods FROM ctg_goods WHERE name = 'Верх';
        INSERT INTO ctg_goods (id_business, name, id_basectg_goods)
        SELECT id_business, 'Низ', id_ctg_goods FROM ctg_goods WHERE name = 'Середина';
        INSERT INTO goods (id_ctg_goods, name, id_measure)
        SELECT c.id_ctg_goods, v.name, CASE WHEN v.measured THEN m.id_measure END
        FROM ctg_goods c JOIN measure m ON m.id_business = c.id_business AND m.name = 'Литр x10',
             (VALUES ('Масло', true), ('Без единицы', false)) v(name, measured)
        WHERE c.name = 'Низ';
    END $$)sql"));
    const std::string source = q("SELECT id_business::text FROM business WHERE name = 'Источник'");
    const std::string target = q("SELECT id_business::text FROM business WHERE name = 'Приемник'");
    // Everything of a business as one text, ids left out.
    const auto contents = [this](const std::string& bsn) {
        return q(R"(SELECT concat_ws(' / ',
            (SELECT string_agg(a.name || ':' || coalesce(g.name, '-'), ',' ORDER BY a.name) FROM acc a
             LEFT JOIN acc_group g ON g.id_acc_group = a.id_acc_group WHERE a.id_business = $1::int),
            (SELECT string_agg(c.name || ':' || (SELECT string_agg(r.name || '#' || coalesce(r.inn, ''), '+'
                 ORDER BY r.name) FROM repr r WHERE r.id_contragent = c.id_contragent), ',' ORDER BY c.name)
             FROM contragent c WHERE c.id_business = $1::int),
            (SELECT string_agg(m.name || coalesce('<' || b.name, ''), ',' ORDER BY m.name) FROM measure m
             LEFT JOIN measure b ON b.id_measure = m.id_basemeasure WHERE m.id_business = $1::int),
            (SELECT string_agg(c.name || coalesce('<' || p.name, '') || '[' || coalesce((SELECT string_agg(g.name || ' '
                 || coalesce(gm.name, '-'), ';') FROM goods g LEFT JOIN measure gm ON gm.id_measure = g.id_measure
                 WHERE g.id_ctg_goods = c.id_ctg_goods), '') || ']', ',' ORDER BY c.name)
             FROM ctg_goods c LEFT JOIN ctg_goods p ON p.id_ctg_goods = c.id_basectg_goods
             WHERE c.id_business = $1::int)))",
            bsn);
    };
    const std::string sourceBefore = contents(source);

    TBsnImp window;
    window.setTarget(std::stoi(target), QStringLiteral("Приемник"));
    // Source and target are the same business here, which must be refused with a message before
    // anything is copied.
    window.setSource(std::stoi(target), QStringLiteral("Приемник"));
    window.importClick();
    EXPECT_EQ(boxes,
        QStringList{QStringLiteral("Ошибка | Нельзя импортировать данные в бизнес Приемник из бизнеса Приемник")});
    window.setSource(std::stoi(source), QStringLiteral("Источник"));
    // Units have no box among these four, yet the expected contents include them, since the copied
    // goods refer to them.
    for (QCheckBox* b : {window.cbAcc, window.cbAccGroups, window.cbCA, window.cbGoods})
        b->setChecked(true);
    boxes.clear();
    ASSERT_TRUE(ActionGuard::run([&] { window.importClick(); }));
    ASSERT_EQ(boxes.size(), 1);
    // Just the beginning is compared, as the elapsed time differs from run to run.
    EXPECT_TRUE(boxes[0].startsWith(
        QStringLiteral("Импорт данных завершен | Данные успешно импортированы\nЗатрачено времени 00:")))
        << boxes[0].toStdString();
    EXPECT_EQ(contents(source), sourceBefore);
    // What is absent matters as much: the disabled account and counterparty with its
    // representatives, the disabled unit together with "Старая x10" derived from it, and the goods
    // without a unit. The tree keeps its three levels, and "Масло" points to the target's own
    // "Литр x10".
    EXPECT_EQ(contents(target),
        "Банк А:Банки,Касса:- / Живой:Живой 1#7700000001+Живой 2#7700000002 / Литр,Литр x10<Литр / "
        "Верх[],Низ<Середина[Масло Литр x10],Середина<Верх[]");
}

// As the administrator: each of the nine tables measured and rebuilt through the servers.
TEST_F(ExchangeEndToEnd, TableReIndex)
{
    if (!start())
        return;
    TTableReIndex dialog;
    // The rows to mark come from the measuring, so it has to run before the loop.
    ASSERT_TRUE(ActionGuard::run([&] { dialog.measure(); })) << boxes.join(" / ").toStdString();
    for (int row = 0; row < 9; ++row) {
        // Record numbers start at 1 while row starts at 0. The mark is toggled, not set, so a row
        // already marked is skipped; toggling it would take it out of the rebuild.
        dialog.rows()->setRecNo(row + 1);
        if (!dialog.rows()->asBoolean(u"Check"))
            dialog.toggleMark();
    }
    boxes.clear();
    ASSERT_TRUE(ActionGuard::run([&] { dialog.reindexClick(); })) << boxes.join(" / ").toStdString();
    EXPECT_EQ(boxes, QStringList{QStringLiteral(" | Переиндексация таблиц завершена")});
    // Rebuilt indexes lie in order: nothing is fragmented any more.
    for (int row = 0; row < 9; ++row)
        EXPECT_EQ(dialog.rows()->displayTextAt(row, 2).replace(u',', u'.'), QStringLiteral("0.00")) << row;
}

} // namespace
} // namespace qrt::client::test
