/*
 * Tests the progress window and the error log, both of which keep their state in static members.
 * ShowProgress creates one window or updates the one there is; HideProgress, or the end of a
 * ProgressScope, removes it together with the wait cursor. For the log, the fixture points
 * ErrorLog at a file in a temporary folder and installs a dialog handler that collects the texts,
 * so AppException can write and show its message without a box waiting for a click. The path and
 * the handler outlive a single test, so TearDown resets both.
 */
#include "AppErrorLog.h"
#include "DialogService.h"
#include "PrgForm.h"
#include "RpcError.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace qrt;
using namespace qrt::client;

TEST(Progress, ShowsPercentAndKeepsOneWindow)
{
    ShowProgress(nullptr, 3, 7, QStringLiteral("Выгрузка"));
    TPrgForm* first = TPrgForm::instance();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->windowTitle(), QStringLiteral("Выполнение..."));
    // 3 of 7 is 42.86 %, so the percentage is cut, not rounded.
    EXPECT_EQ(first->Label2->text(), QStringLiteral("Выполнено 42%"));
    // isVisibleTo asks whether the bar would show if its window did, so the check does not depend
    // on the window being on screen.
    EXPECT_TRUE(first->ProgressBar2->isVisibleTo(first));
    ShowProgress(nullptr, -1, -1, QStringLiteral("Шаг 2"));
    EXPECT_EQ(TPrgForm::instance(), first) << "a second call updates the same window";
    EXPECT_EQ(first->Label1->text(), QStringLiteral("Шаг 2"));
    EXPECT_EQ(first->ProgressBar2->maximum(), 7) << "a negative maximum leaves the bar's maximum";
    HideProgress();
    EXPECT_EQ(TPrgForm::instance(), nullptr);
    // Qt keeps override cursors on a stack. Two ShowProgress calls were followed by one
    // HideProgress, and the stack must still end up empty.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    HideProgress(); // without a window: nothing to do
}

TEST(Progress, IndefiniteStepHidesTheBar)
{
    {
        // The inner braces end the scope before the last two checks; its destructor is what
        // removes the window and the cursor.
        ProgressScope scope(nullptr, QStringLiteral("Идет расчет"));
        TPrgForm* f = TPrgForm::instance();
        ASSERT_NE(f, nullptr);
        EXPECT_FALSE(f->ProgressBar2->isVisibleTo(f));
        EXPECT_EQ(f->Label2->text(), QStringLiteral("Идет выполнение..."));
    }
    EXPECT_EQ(TPrgForm::instance(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

class ErrorLogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ErrorLog::setPath(dir.filePath(QStringLiteral("Error.log")));
        ErrorLog::setUserName(QStringLiteral("Иванов Иван Иванович"));
        DialogService::setHandler([this](const DialogRequest& r) {
            shown.append(r.text);
            return QMessageBox::Ok;
        });
    }
    void TearDown() override
    {
        DialogService::setHandler(nullptr);
        ErrorLog::setPath({});
    }
    // Empty pieces are dropped, so the line end after the last entry does not count as a line. A
    // log that cannot be opened gives an empty list.
    QStringList lines()
    {
        QFile f(ErrorLog::path());
        if (!f.open(QIODevice::ReadOnly))
            return {};
        QStringList l = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
        l.removeAll(QString());
        return l;
    }
    QTemporaryDir dir;
    QStringList shown;
};

TEST_F(ErrorLogTest, KeepsTheLastHundredLines)
{
    // One entry more than the log keeps: entry 1 must fall out, leaving 2 to 101, which is 100
    // lines.
    for (int i = 1; i <= 101; ++i)
        ASSERT_TRUE(ErrorLog::append(QStringLiteral("Error"), QStringLiteral("сообщение %1").arg(i)));
    const QStringList l = lines();
    ASSERT_EQ(l.size(), 100);
    EXPECT_TRUE(l.first().endsWith(QStringLiteral(" - Иванов Иван Иванович - сообщение 2")));
    EXPECT_TRUE(l.last().endsWith(QStringLiteral("сообщение 101")));
}

TEST_F(ErrorLogTest, LeadInsByErrorKind)
{
    AppException(RpcError(RpcError::Kind::Connection, QStringLiteral("Соединение закрыто")));
    AppException(RpcError(RpcError::Kind::DatabaseTimeout, QStringLiteral("canceling statement")));
    // A server error whose text reports an expired timeout gets the same lead-in as a
    // DatabaseTimeout; the next one, also of kind Server, is shown as it is.
    AppException(RpcError(RpcError::Kind::Server, QStringLiteral("Timeout expired при чтении")));
    AppException(RpcError(RpcError::Kind::Server, QStringLiteral("Ошибка при удалении - нет")));
    ASSERT_EQ(shown.size(), 4);
    EXPECT_EQ(shown[0], QStringLiteral("Ошибка связи с сервером\nСоединение закрыто"));
    EXPECT_EQ(shown[1], QStringLiteral("Превышено время выполнения запроса к базе.\ncanceling statement"));
    EXPECT_TRUE(shown[2].startsWith(QStringLiteral("Превышено время выполнения запроса к базе.\n")));
    EXPECT_EQ(shown[3], QStringLiteral("Ошибка при удалении - нет"));
    EXPECT_TRUE(lines().first().startsWith(QStringLiteral("ConnectionError ")));
}

// AppException must not depend on the log: when the entry cannot be written, the user still gets
// the text, and nothing is created inside the folder.
TEST_F(ErrorLogTest, UnwritableLogIsUntouchedAndTheMessageStillShows)
{
    // A folder in the log's place cannot be opened as a file, even by root.
    QDir(dir.path()).mkdir(QStringLiteral("Error.log"));
    AppException(std::runtime_error("вторая"));
    EXPECT_TRUE(QFileInfo(ErrorLog::path()).isDir());
    EXPECT_TRUE(QDir(ErrorLog::path()).isEmpty());
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0], QStringLiteral("вторая"));
}
