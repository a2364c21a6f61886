// The messages list without a server: rows as tall as their wrapped texts
// (never above the cap), the filter choices kept for the window, and the
// lines the card prints.

#include "ClientDataSet.h"
#include "DataGrid.h"
#include "RegistrySettings.h"
#include "uMSG.h"

#include <gtest/gtest.h>

#include <QActionGroup>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolButton>

using namespace qrt;
using namespace qrt::client;

namespace {

// Builds a field from its name, a type code and, for strings, a size, as in "FIO S152". The result
// is dereferenced unchecked, so the notation must be valid.
FieldDef fd(const char* notation)
{
    return *FieldDef::fromNotation(QString::fromUtf8(notation));
}

QAction* checkedIn(const QActionGroup* group)
{
    return group->checkedAction();
}

TEST(AdminMessages, RowsGrowWithTheirTextUpToTheCap)
{
    TfMSG frame;
    // The width decides where the texts wrap, so it is fixed before any height is measured.
    frame.resize(900, 600);
    ClientDataSet& ds = *frame.dataSet();
    ds.createDataSet({fd("id_Msg I"), fd("DateCreate DT"), fd("FIO S152"), fd("Body S8000"), fd("WasRead B"),
        fd("StateName S50"), fd("RepBody S8000"), fd("DateClose DT")});
    // 48 characters with the closing space: four repeats make 192, enough to wrap, and 150 make
    // 7200, which still fits the 8000 of the Body field.
    const QString words = QStringLiteral("не формируется отчет по складу за прошлый месяц ");
    struct Row {
        const char* what;
        QString body;
        QString reply;
    };
    const Row rows[] = {
        {"short", QStringLiteral("Нужен отчет"), QString()},
        {"long body", words.repeated(4), QString()},
        {"long answer", QStringLiteral("Вопрос"), words.repeated(4)},
        {"very long", words.repeated(150), QString()},
    };
    int id = 0;
    for (const Row& r : rows)
        ds.appendRecord(
            {++id, QDateTime(), QStringLiteral("Новиков Иван"), r.body, false, QString(), r.reply, QDateTime()});
    frame.fitRowHeights();
    QHeaderView* heights = frame.grid()->view()->verticalHeader();
    // The default height is the floor for short rows. Rows 1 and 2 have their long text in
    // different columns, so both the body and the answer must count towards the height.
    const int least = heights->defaultSectionSize();
    EXPECT_EQ(heights->sectionSize(0), least) << rows[0].what;
    for (int row : {1, 2}) {
        EXPECT_GT(heights->sectionSize(row), least) << rows[row].what;
        EXPECT_LT(heights->sectionSize(row), TfMSG::kMaxRowHeight) << rows[row].what;
    }
    EXPECT_EQ(heights->sectionSize(3), TfMSG::kMaxRowHeight) << rows[3].what;

    // A wider text column makes the row shorter again.
    const int before = heights->sectionSize(1);
    // fitRowHeights() is not called again: the frame has to refit the rows by itself when a column
    // changes its width.
    frame.grid()->view()->setColumnWidth(2, 3000);
    EXPECT_LT(heights->sectionSize(1), before);
}

TEST(AdminMessages, FilterChoicesAreKeptForTheWindow)
{
    QTemporaryDir dir;
    // Sends the settings to a temporary file, so the test starts without stored choices and leaves
    // the user's own alone.
    SetRegistryFile(dir.filePath(QStringLiteral("reg.ini")));
    {
        // The first frame is gone before the second is built, so the choices can reach the second
        // only through the stored settings.
        TfMSG frame;
        frame.LoadChoices(QStringLiteral("TSMGList"));
        EXPECT_EQ(checkedIn(frame.readChoices())->objectName(), QStringLiteral("miAll_Read"));
        frame.readChoices()->actions().at(1)->trigger(); // "Прочитанные"
        frame.closedChoices()->actions().at(0)->trigger(); // "Закрытые"
        // Red text marks a button whose filter narrows the list; the author button, left at "all",
        // is not red below.
        EXPECT_EQ(frame.btRead->palette().color(QPalette::ButtonText), QColor(Qt::red));
    }
    const RegKey key(QString::fromLatin1(kRegRoot) + QStringLiteral("TSMGList\\pmOperFilter"));
    // Each choice is stored under its own name, so the one switched off must be written as well as
    // the one switched on.
    EXPECT_EQ(key.value(QStringLiteral("miRead")).toString(), QStringLiteral("True"));
    EXPECT_EQ(key.value(QStringLiteral("miAll_Read")).toString(), QStringLiteral("False"));
    {
        TfMSG frame;
        frame.LoadChoices(QStringLiteral("TSMGList"));
        EXPECT_EQ(checkedIn(frame.readChoices())->objectName(), QStringLiteral("miRead"));
        EXPECT_EQ(checkedIn(frame.authorChoices())->objectName(), QStringLiteral("miAllUser"));
        EXPECT_EQ(checkedIn(frame.closedChoices())->objectName(), QStringLiteral("miClosed"));
        EXPECT_EQ(frame.btClosed->palette().color(QPalette::ButtonText), QColor(Qt::red));
        EXPECT_NE(frame.btAuthor->palette().color(QPalette::ButtonText), QColor(Qt::red));
    }
    SetRegistryFile({});
}

TEST(AdminMessages, PrintedLines)
{
    const QString dashes(47, u'-');
    TfMSGProp card;
    card.edAuthor->setText(QStringLiteral("Новиков Иван"));
    card.edDate->setText(QStringLiteral("2026-12-01 09:30"));
    card.mmBody->setPlainText(QStringLiteral("Нужен отчет\nпо юаням"));
    // With no reply the print ends after the body, whose line breaks become separate lines.
    const QStringList head{QStringLiteral("Сообщение"), QStringLiteral("от Новиков Иван 2026-12-01 09:30"), dashes,
        QString(), QStringLiteral("Нужен отчет"), QStringLiteral("по юаням")};
    EXPECT_EQ(card.PrintLines(), head);
    card.mmReply->setPlainText(QStringLiteral("Готово"));
    // The answer follows the body directly, with its own title and dashes, once there is a reply.
    const QStringList answer{QStringLiteral("Ответ"), dashes, QString(), QStringLiteral("Готово")};
    EXPECT_EQ(card.PrintLines(), head + answer);
}

} // namespace
