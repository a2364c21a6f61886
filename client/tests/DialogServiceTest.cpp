/*
 * Checks how questions and errors reach the user. The fixture replaces the message box with a
 * handler that records each request and returns a preset answer, so no test waits for input.
 * Guarded calls turn an exception into a false result: an ordinary error goes to the error
 * handler, a silent abort does not. Wait cursors are checked separately for being undone when an
 * exception leaves their scope.
 */
#include "DialogService.h"
#include "ActionGuard.h"
#include "GuardedApplication.h"

#include <QApplication>
#include <QLineEdit>
#include <gtest/gtest.h>

using namespace qrt::client;

class DialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Reads the answer at the time of each request, so a test can change it between two
        // questions.
        DialogService::setHandler([this](const DialogRequest& r) {
            seen.push_back(r);
            return answer;
        });
    }
    // Both handlers are static and may refer to the finished test or its locals, so they are
    // removed before the next test starts.
    void TearDown() override
    {
        DialogService::setHandler(nullptr);
        ActionGuard::setErrorHandler(nullptr);
    }
    std::vector<DialogRequest> seen;
    QMessageBox::StandardButton answer = QMessageBox::Yes;
};

TEST_F(DialogTest, ConfirmAnswersAndKeepsTheDefault)
{
    // The last argument chooses the button preselected in the box, not the result: the default is
    // No, yet the answer Yes returns true.
    EXPECT_TRUE(DialogService::confirm(QStringLiteral("Подтвердите удаление"), QStringLiteral("Удалить?"), false));
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].caption, QStringLiteral("Подтвердите удаление"));
    EXPECT_EQ(seen[0].defaultButton, QMessageBox::No);
    answer = QMessageBox::No;
    EXPECT_FALSE(DialogService::confirm(QStringLiteral("Подтвердите изменения"), QStringLiteral("?")));
}

TEST_F(DialogTest, MissingInputShowsTheBoxAndAbortsSilently)
{
    bool handlerCalled = false;
    ActionGuard::setErrorHandler([&](const std::exception&) { handlerCalled = true; });
    const bool ok = ActionGuard::run([] { FailMissingInput(QStringLiteral("Не введен склад")); });
    EXPECT_FALSE(ok);
    EXPECT_FALSE(handlerCalled) << "the silent abort reaches no error handler";
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].caption, QStringLiteral("Введены не все данные"));
    EXPECT_EQ(seen[0].text, QStringLiteral("Не введен склад"));
    EXPECT_EQ(seen[0].icon, QMessageBox::Critical);
}

TEST_F(DialogTest, OtherErrorsReachTheHandlerWithTheirText)
{
    QString got;
    ActionGuard::setErrorHandler([&](const std::exception& e) { got = ActionGuard::errorText(e); });
    EXPECT_FALSE(ActionGuard::run([] { throw UserError(QStringLiteral("Ошибка при сохранении свойств")); }));
    EXPECT_EQ(got, QStringLiteral("Ошибка при сохранении свойств"));
    // An action that ends normally returns true, so false reliably means that it was broken off.
    EXPECT_TRUE(ActionGuard::run([] {}));
}

// An error thrown in an event handler is shown and the program goes on;
// a silent abort shows nothing.
TEST_F(DialogTest, AnErrorInAnEventHandlerIsShownAndEndsNothing)
{
    struct Throwing : QObject {
        bool silent = false;
        bool event(QEvent* e) override
        {
            // Throws for the one event type sent here and leaves other events to QObject.
            if (e->type() != QEvent::User)
                return QObject::event(e);
            if (silent)
                throw SilentAbort();
            throw UserError(QStringLiteral("Набор данных не редактируется"));
        }
    } receiver;
    QStringList shown;
    ActionGuard::setErrorHandler([&](const std::exception& e) { shown << ActionGuard::errorText(e); });
    QEvent event(QEvent::User);
    EXPECT_FALSE(GuardedApplication::deliverGuarded(&receiver, &event));
    receiver.silent = true;
    EXPECT_FALSE(GuardedApplication::deliverGuarded(&receiver, &event));
    // One entry after two deliveries: the silent abort added nothing.
    EXPECT_EQ(shown, QStringList("Набор данных не редактируется"));
}

TEST(WaitCursor, RestoredWhateverHappens)
{
    try {
        WaitCursor outer;
        {
            WaitCursor inner;
            EXPECT_NE(QApplication::overrideCursor(), nullptr);
        }
        // Cursors nest, so the end of the inner scope must leave the outer one in force.
        EXPECT_NE(QApplication::overrideCursor(), nullptr);
        throw std::runtime_error("x");
    } catch (const std::exception&) {
    }
    // Leaving the try block destroys the outer object before the handler runs, so no override
    // cursor may remain.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}
