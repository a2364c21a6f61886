/*
 * Drives the modal input dialogs from inside their own event loop and checks what the calling
 * functions return and write back. A test first queues its actions with onDialog, then calls the
 * Input function, which blocks until those actions close the dialog. Message boxes raised on the
 * way go to a handler that records them in boxes and answers Ok, so a refused input can be checked
 * while the dialog stays open. The registry is redirected to a temporary file for each test.
 */
#include "InputDialogs.h"
#include "ActionGuard.h"
#include "DialogService.h"
#include "QrtValue.h"
#include "RegistrySettings.h"

#include <QApplication>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

using namespace qrt;
using namespace qrt::client;

namespace {

// Key presses as the user types them.
void key(QWidget* w, int k, const QString& text = {})
{
    QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier, text);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, k, Qt::NoModifier, text);
    QApplication::sendEvent(w, &release);
}

// Digits and Latin letters are mapped to their Qt key codes, and other characters use their own
// code, which for signs such as '+' equals the Qt key. 'a' becomes Qt::Key_A and '2' becomes
// Qt::Key_0 + 2. Letters of other alphabets would get meaningless codes.
void type(QWidget* w, const QString& text)
{
    for (QChar ch : text) {
        const int k = ch.isDigit() ? Qt::Key_0 + ch.digitValue()
            : ch.isLetter()        ? Qt::Key_A + (ch.toUpper().unicode() - 'A')
                                   : ch.unicode();
        key(w, k, QString(ch));
    }
}

class InputDialogsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetRegistryFile(dir.filePath(QStringLiteral("reg.ini")));
        // The handler captures this and is global, so TearDown has to remove it before the fixture
        // is destroyed.
        DialogService::setHandler([this](const DialogRequest& r) {
            boxes.push_back(r);
            return QMessageBox::Ok;
        });
    }
    void TearDown() override
    {
        DialogService::setHandler(nullptr);
        SetRegistryFile({});
    }
    // Acts on the modal dialog once it is open; a dialog left open is cancelled.
    template <class D> void onDialog(std::function<void(D&)> fn)
    {
        // The zero timer fires only once an event loop runs, which here is that of the dialog, so
        // this must be queued before the call that opens it. fn is copied because onDialog has
        // returned by then.
        QTimer::singleShot(0, [fn] {
            auto* dlg = qobject_cast<D*>(QApplication::activeModalWidget());
            ASSERT_NE(dlg, nullptr);
            fn(*dlg);
            // A dialog accepted by fn is already hidden; rejecting one still open ends its loop,
            // and the blocked call returns false.
            if (dlg->isVisible())
                dlg->reject();
        });
    }
    QTemporaryDir dir;
    std::vector<DialogRequest> boxes;
};

} // namespace

TEST_F(InputDialogsTest, InputValueFiltersCharactersAndRefusesBlanks)
{
    QString value = QStringLiteral("7");
    onDialog<TFrmInputBox>([this](TFrmInputBox& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Код"));
        EXPECT_TRUE(d.Edit1->isVisibleTo(&d));
        EXPECT_FALSE(d.RxCalcEdit1->isVisibleTo(&d));
        // QRect::right() is x + width - 1, so the added 1 gives the true edge and the 10 is the
        // gap.
        EXPECT_EQ(d.Edit1->x(), d.Label1->geometry().right() + 1 + 10);
        EXPECT_EQ(d.width(), d.Edit1->geometry().right() + 1 + 10);
        d.Edit1->clear();
        type(d.Edit1, QStringLiteral("1a2"));
        EXPECT_EQ(d.Edit1->text(), QStringLiteral("12"));
        // Backspace is not among the allowed characters, yet it has to get past the filter, or
        // typed text could not be corrected.
        key(d.Edit1, Qt::Key_Backspace, QStringLiteral("\b"));
        EXPECT_EQ(d.Edit1->text(), QStringLiteral("1"));

        // setText does not go through the key filter, so the check made by the OK button is what
        // stops the blanks. Blanks and an empty field get different messages, and both leave the
        // dialog open for another try.
        d.Edit1->setText(QStringLiteral("   "));
        d.btnOk->click();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].caption, QStringLiteral("Не пытайтесь обмануть программу!!!"));
        EXPECT_EQ(boxes[0].text, QStringLiteral("Не надо вводить пробелы, введите нормальное значение"));
        d.Edit1->clear();
        d.btnOk->click();
        ASSERT_EQ(boxes.size(), 2u);
        EXPECT_EQ(boxes[1].text, QStringLiteral("Не введено значение"));
        EXPECT_TRUE(boxes[1].caption.isEmpty());
        EXPECT_TRUE(d.isVisible());
        d.Edit1->setText(QStringLiteral("42"));
        d.btnOk->click();
    });
    EXPECT_TRUE(
        InputValue(QStringLiteral("Код"), QStringLiteral("Введите код"), value, QStringLiteral("0123456789"), false));
    EXPECT_EQ(value, QStringLiteral("42"));

    // Numeric: the text is read as a number with either separator; cancel keeps the value.
    for (const auto& [given, shown] : {std::pair{" 3.5 ", "3,5"}, {"2,25", "2,25"}, {"abc", "0"}, {"", "0"}}) {
        QString v = QString::fromUtf8(given);
        const QString expected = QString::fromUtf8(shown);
        // Nothing is confirmed here, so onDialog cancels, and the original text, surrounding
        // spaces included, must survive. Text that is no number is shown as 0.
        onDialog<TFrmInputBox>([expected](TFrmInputBox& d) {
            EXPECT_TRUE(d.RxCalcEdit1->isVisibleTo(&d));
            EXPECT_EQ(d.RxCalcEdit1->text(), expected);
        });
        EXPECT_FALSE(InputValue(QStringLiteral("Курс"), QStringLiteral("Курс"), v, QString(), true));
        EXPECT_EQ(v, QString::fromUtf8(given));
    }
}

TEST_F(InputDialogsTest, InputNumberRoundsOnTheDecimalValue)
{
    struct Case {
        QVariant given;
        const char* typed;
        double expected;
    };
    // A null typed confirms the given value unchanged, which is then rounded. 1.005 is stored in
    // binary slightly below its decimal value, so plain rounding would give 1.00 where 1.01 is
    // expected. The calculator works from left to right, so 2+3*2 is 10 and not 8, and 10/3 is
    // completed by Enter without "=".
    const Case cases[] = {
        {QVariant(), "2.346", 2.35},
        {QVariant(-2.346), nullptr, -2.35},
        {QVariant(), "1,005", 1.01},
        {QVariant(2.3), nullptr, 2.3},
        {QVariant(), "2+3*2=", 10},
        {QVariant(), "10/3", 3.33},
        {QVariant(), "0.1+0.2=", 0.3},
    };
    for (const Case& c : cases) {
        QVariant v = c.given;
        const char* typed = c.typed;
        onDialog<TFrmInputBoxDigit>([typed](TFrmInputBoxDigit& d) {
            if (typed)
                type(d.RxCalcEdit1, QString::fromLatin1(typed));
            key(d.RxCalcEdit1, Qt::Key_Return, QStringLiteral("\r")); // Enter confirms
        });
        ASSERT_TRUE(InputNumber(nullptr, QString(), QString(), v)) << typed;
        EXPECT_DOUBLE_EQ(v.toDouble(), c.expected) << (typed ? typed : "");
    }
    // Halves round away from zero on the negative side too.
    EXPECT_DOUBLE_EQ(RoundHundredths(-1.005), -1.01);

    QVariant v = 5;
    onDialog<TFrmInputBoxDigit>([this](TFrmInputBoxDigit& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Число"));
        EXPECT_EQ(d.Label1->text(), QStringLiteral("Значение"));
        EXPECT_EQ(d.RxCalcEdit1->text(), QStringLiteral("5"));
        // Clearing the calculator leaves no number, which is refused and not taken as 0. The
        // dialog is then cancelled, so the argument keeps its 5.
        d.dxCalculator->press(QStringLiteral("C"));
        d.btnOk->click();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].caption, QStringLiteral("Не введены данные"));
        EXPECT_EQ(boxes[0].text, QStringLiteral("Не введено число"));
        EXPECT_TRUE(d.isVisible());
    });
    EXPECT_FALSE(InputNumber(nullptr, QString(), QString(), v));
    EXPECT_EQ(v, QVariant(5));
}

TEST_F(InputDialogsTest, InputStringAcceptsAnyLengthAndBlanksButNotEmpty)
{
    // Longer than the 32767 characters QLineEdit accepts by default, so a length of -1 has to lift
    // that limit and not just leave it alone.
    const QString longText(40000, QLatin1Char('x'));
    QVariant v = nullValue();
    onDialog<TFrmInputBoxStr>([&](TFrmInputBoxStr& d) {
        EXPECT_EQ(d.Edit1->echoMode(), QLineEdit::Password);
        d.btnOk->click();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].caption, QStringLiteral("Не введены данные"));
        EXPECT_EQ(boxes[0].text, QStringLiteral("Не введено значение"));
        d.Edit1->setText(longText);
        d.btnOk->click();
    });
    ASSERT_TRUE(InputString(nullptr, QStringLiteral("Пароль"), QStringLiteral("Пароль"), v, -1, QLatin1Char('*')));
    EXPECT_EQ(v, QVariant(longText));

    v = QStringLiteral("abc");
    onDialog<TFrmInputBoxStr>([](TFrmInputBoxStr& d) {
        EXPECT_EQ(d.Edit1->maxLength(), 3);
        EXPECT_EQ(d.Edit1->text(), QStringLiteral("abc"));
        // Blanks pass here, unlike in InputValue; only an empty string is refused.
        d.Edit1->setText(QStringLiteral("   "));
        d.btnOk->click();
    });
    ASSERT_TRUE(InputString(nullptr, QString(), QString(), v, 3));
    EXPECT_EQ(v, QVariant(QStringLiteral("   ")));
}

TEST_F(InputDialogsTest, InputParamValueChecksTheName)
{
    // Both are input and output: they fill the dialog and are overwritten once it is confirmed.
    QString name = QStringLiteral("Ставка");
    double value = 1.5;
    onDialog<TFrmInputBoxAP>([this](TFrmInputBoxAP& d) {
        EXPECT_EQ(d.Label1->text(), QStringLiteral("Параметр"));
        EXPECT_EQ(d.Label2->text(), QStringLiteral("Значение"));
        EXPECT_EQ(d.Edit1->text(), QStringLiteral("Ставка"));
        // The blank name is refused first, and the same dialog is then corrected and confirmed, so
        // the refusal must not close it.
        d.Edit1->setText(QStringLiteral("  "));
        d.btnOk->click();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].caption, QStringLiteral("Не пытайтесь обмануть программу!!!"));
        d.Edit1->setText(QStringLiteral("Налог"));
        d.RxCalcEdit2->setText(QStringLiteral("20,5"));
        d.btnOk->click();
    });
    ASSERT_TRUE(InputParamValue(QStringLiteral("Параметр"), name, value));
    EXPECT_EQ(name, QStringLiteral("Налог"));
    EXPECT_DOUBLE_EQ(value, 20.5);
}

TEST_F(InputDialogsTest, InputDateReadsTextFirstAndRequiresADate)
{
    // The text is read as day, month, year: 5 March, not 3 May.
    QVariant v = QStringLiteral("05.03.2024");
    onDialog<TfrmInputBoxDate>([](TfrmInputBoxDate& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Введите дату"));
        EXPECT_EQ(d.Label1->text(), QStringLiteral("Дата"));
        EXPECT_EQ(d.date(), QDate(2024, 3, 5));
    });
    EXPECT_FALSE(InputDate(nullptr, QString(), QString(), v));
    // Cancelled, the argument still holds the date read from the text.
    EXPECT_EQ(v, QVariant(QDate(2024, 3, 5)));

    // February has no 31st, so reading the text throws before a dialog opens, and no onDialog is
    // queued.
    QVariant bad = QStringLiteral("31.02.2024");
    EXPECT_THROW(InputDate(nullptr, QString(), QString(), bad), UserError);

    QVariant none = nullValue();
    onDialog<TfrmInputBoxDate>([this](TfrmInputBoxDate& d) {
        // A null argument opens the dialog with no date at all, not with today's, so OK is refused
        // at once.
        EXPECT_FALSE(d.hasDate());
        d.btnOk->click();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].caption, QStringLiteral("Не введены данные"));
        EXPECT_EQ(boxes[0].text, QStringLiteral("Не введена дата"));
        // A date erased from the field is no date either.
        d.setDate(QDate(2025, 12, 30));
        // Sent directly because key() passes no modifiers. Ctrl+A followed by Delete empties the
        // field as a user would, and the date set just before must not count any more.
        QKeyEvent all(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier);
        QApplication::sendEvent(d.DateEdit1, &all);
        key(d.DateEdit1, Qt::Key_Delete);
        d.btnOk->click();
        ASSERT_EQ(boxes.size(), 2u);
        EXPECT_EQ(boxes[1].text, QStringLiteral("Не введена дата"));
        d.setDate(QDate(2025, 12, 31));
        d.btnOk->click();
    });
    ASSERT_TRUE(InputDate(nullptr, QStringLiteral("Дата отчета"), QStringLiteral("На дату"), none));
    EXPECT_EQ(none, QVariant(QDate(2025, 12, 31)));
}
