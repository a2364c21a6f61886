// The empty-operation window on the shared editor window: what Initialize
// shows for each opening, and the save, refusal and checks of its frame.

#include "BsnSelector.h"
#include "OperTestSupport.h"
#include "frOperEmpty.h"
#include "uFormApi_Oper.h"
#include "uOperEmpty.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>

namespace qrt::test {
namespace {

// Checks the window against a fake server whose answers are set per test and whose calls are
// logged as text. Each test sets the answers before opening the window, since loading it already
// queries the server, and empties the log with take() when only later calls matter. What a button
// did is then read from four places: the logged calls, the messages the owner received, the
// collected boxes and errors, and whether the window still exists.
class OperEmptyTest : public OperWindowTest {
protected:
    // A closed window is destroyed through a deferred delete, which would wait for an event loop
    // that does not run here, so those events are delivered by hand first. The scan over top-level
    // widgets works because the editor has no parent. Once this returns true, earlier pointers to
    // the editor are dangling.
    static bool gone()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<TOperEmpty*>(w))
                return false;
        return true;
    }
};

TEST_F(OperEmptyTest, InitializeSettlesCaptionAndButtons)
{
    const QVariant visa = QDateTime(QDate(2026, 3, 2), QTime(9, 0));
    // One opening and the look expected of it. Button states are written as short strings, so a
    // hidden button, a disabled one and a wrong caption all fail in one readable comparison.
    struct Case {
        const char* name;
        int id;
        bool isDelete;
        bool readOnly;
        QVariant checkDate;
        int operState;
        bool visaRight;
        QString caption;
        QString ok; // "" hidden, "on", "off"
        QString visa; // "" hidden, else "on/off:caption"
        bool del;
        QString mark;
    };
    const QList<Case> cases = {
        {"new", -1, false, false, {}, 0, true, "Создание пустой операции", "on", "on:Завизировать", false,
            "on:Пометить"},
        {"existing", 12, false, false, {}, 0, true, "Пустая операция №12", "on", "on:Завизировать", false,
            "on:Пометить"},
        {"marked", 12, false, false, {}, -1, true, "Пустая операция №12", "on", "on:Завизировать", false,
            "on:Снять метку"},
        {"to delete", 12, true, false, {}, 0, true, "Пустая операция №12", "", "", true, ""},
        {"read-only", 12, false, true, {}, 0, true, "Пустая операция №12, только чтение", "off", "", false, ""},
        {"approved", 12, false, false, visa, 0, true, "Пустая операция №12", "off", "on:Снять визу", false,
            "off:Пометить"},
        {"no visa right", 12, false, false, {}, 0, false, "Пустая операция №12", "on", "", false, "on:Пометить"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        serveEmptyOperations(server, emptyOperation(12, c.checkDate, c.operState));
        server.rights = {{1, 0}, {7, 0}};
        // Without the pair {5, 0} the visa button is expected to be hidden, not just disabled, as
        // in the "no visa right" case.
        if (c.visaRight)
            server.rights.insert({5, 0});
        TOperEmpty w;
        TOperParamz p;
        // The defaults go in first, so that the case's three values are written over them and not
        // the other way round.
        InitOperParamz(p);
        p.id_Oper = c.id;
        p.IsDelete = c.isDelete;
        p.ReadOnly = c.readOnly;
        w.Initialize(&owner, p);
        // isHidden reports an explicit hide whether or not the window itself is on screen, which
        // isVisible would not. An enabled visa button on a fresh operation gives
        // "on:Завизировать", and a hidden one gives an empty string whatever its caption.
        const auto state = [](QPushButton* b, bool withText) {
            if (b->isHidden())
                return QString();
            return QString::fromLatin1(b->isEnabled() ? "on" : "off") + (withText ? u':' + b->text() : QString());
        };
        EXPECT_EQ(w.windowTitle(), c.caption);
        EXPECT_EQ(state(w.btnOk, false), c.ok);
        EXPECT_EQ(state(w.btnVisa, true), c.visa);
        EXPECT_EQ(!w.btnDel->isHidden(), c.del);
        EXPECT_EQ(state(w.btnMark, true), c.mark);
        // Either a read-only opening or an existing visa locks the description. An opening for
        // deletion does not lock it; there the buttons alone make the difference.
        EXPECT_EQ(w.fOperEmpty1->DBMemo1->isReadOnly(), c.readOnly || !c.checkDate.isNull());
        EXPECT_EQ(w.fOperEmpty1->PageControl->currentIndex(), c.id == -1 ? 0 : 1);
        EXPECT_TRUE(w.isWindow() && !w.parentWidget());
    }
}

TEST_F(OperEmptyTest, ANewOperationIsSavedInOneTransactionAndTheOwnerTold)
{
    serveEmptyOperations(server, emptyOperation(12));
    server.answer
        = [](const QString& member, QVariantList&) { return member == "OP_EmptyAdd" ? QVariant(31) : QVariant(1); };
    TOperEmpty* w = openEmpty(&owner, -1);
    ASSERT_TRUE(w);
    w->fOperEmpty1->fBsnSelector1->SetBsnID(2);
    w->fOperEmpty1->DBMemo1->setPlainText(QStringLiteral("Поставка"));
    // Two blanks are not treated as missing input and are not trimmed: they reach the server
    // unchanged as the fourth argument.
    w->fOperEmpty1->edContract->setText(QStringLiteral("  "));
    server.take();
    w->btnOk->click();
    // Null arguments are logged as nothing between the commas. The exact list also proves that the
    // insert lies between the start and the commit, with no further call in the save.
    EXPECT_EQ(server.take(), QStringList({"BeginTruns()", "OP_EmptyAdd(,true,,  ,Поставка,2,,)", "CommitTrans()"}));
    // The part after the colon is the id that OP_EmptyAdd answered, so the owner learns of the new
    // operation and not of the -1 the window was opened with.
    EXPECT_EQ(owner.take(), QStringList("1037:31"));
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'\n').toStdString();
    EXPECT_TRUE(gone());
}

TEST_F(OperEmptyTest, ARefusedSaveRollsBackAndKeepsTheWindowWithTheInput)
{
    serveEmptyOperations(server, emptyOperation(12));
    server.answer = [](const QString& member, QVariantList&) {
        if (member == "OP_EmptyAdd")
            throw UserError(QStringLiteral("Нет прав на операцию в бизнесе Филиал"));
        return QVariant(1);
    };
    TOperEmpty* w = openEmpty(&owner, -1);
    ASSERT_TRUE(w);
    w->fOperEmpty1->fBsnSelector1->SetBsnID(2);
    w->fOperEmpty1->DBMemo1->setPlainText(QStringLiteral("Поставка"));
    server.take();
    w->btnOk->click();
    EXPECT_EQ(server.take().last(), "RollbackTrans()");
    EXPECT_EQ(errors, QStringList("Нет прав на операцию в бизнесе Филиал"));
    EXPECT_FALSE(gone());
    EXPECT_TRUE(w->isVisible());
    // Keeping -1 matters for a second try: the window still counts as new, so the next press calls
    // OP_EmptyAdd again, as the step below does.
    EXPECT_EQ(w->GetID_Oper(), -1);
    EXPECT_EQ(w->fOperEmpty1->DBMemo1->toPlainText(), "Поставка");
    EXPECT_TRUE(owner.take().isEmpty());

    // A -1 answer is a refusal too.
    errors.clear();
    server.answer
        = [](const QString& member, QVariantList&) { return member == "OP_EmptyAdd" ? QVariant(-1) : QVariant(1); };
    w->btnOk->click();
    EXPECT_EQ(errors, QStringList("Ошибка при сохранении свойств"));
    EXPECT_TRUE(w->isVisible());
}

TEST_F(OperEmptyTest, MissingInputIsNamedAndAnExistingOperationConfirmsItsChanges)
{
    serveEmptyOperations(server, emptyOperation(12));
    TOperEmpty* w = openEmpty(&owner, -1);
    ASSERT_TRUE(w);
    w->btnOk->click();
    w->fOperEmpty1->fBsnSelector1->SetBsnID(1);
    w->btnOk->click();
    // The checks stop at the first gap, so each press gives one box, with the business asked for
    // before the description.
    EXPECT_EQ(
        boxes, QStringList({"Введены не все данные|Не выбран бизнес", "Введены не все данные|Не введено описание"}));
    EXPECT_TRUE(server.take().filter("OP_Empty").isEmpty());
    // The visa button checks the input too.
    boxes.clear();
    w->btnVisa->click();
    EXPECT_EQ(boxes, QStringList("Введены не все данные|Не введено описание"));
    answerYes = false; // "Сохранить операцию?" answered No
    boxes.clear();
    w->close();
    EXPECT_EQ(boxes, QStringList("Данные не были сохранены|Сохранить операцию?"));
    EXPECT_TRUE(gone());

    // The answer must go back to Yes, or the confirmation of the changes below would be declined
    // and nothing saved.
    answerYes = true;
    boxes.clear();
    w = openEmpty(&owner, 12);
    ASSERT_TRUE(w);
    w->fOperEmpty1->edContract->setText(QStringLiteral("Д-2"));
    w->btnOk->click();
    ASSERT_FALSE(boxes.isEmpty());
    EXPECT_EQ(boxes.first(),
        "Подтвердите изменения|Были изменены следующие данные:\nизменено Договор: \"Д-1\" -> "
        "\"Д-2\"\nизменены комментарии");
    // An existing operation goes through OP_EmptyEdit with its id 12 in front, and the owner is
    // then told that same id.
    EXPECT_TRUE(server.take().contains("OP_EmptyEdit(12,1,,Д-2,Описание,1,,)"));
    EXPECT_EQ(owner.take(), QStringList("1037:12"));
}

TEST_F(OperEmptyTest, ACopyKeepsItsDataAndIsSavedAsANewOperation)
{
    // The source is served with a visa on purpose: an enabled btnOk in the copy then shows that
    // the visa stayed behind.
    serveEmptyOperations(server, emptyOperation(12, QDateTime(QDate(2026, 3, 2), QTime(9, 0))));
    server.answer
        = [](const QString& member, QVariantList&) { return member == "OP_EmptyAdd" ? QVariant(40) : QVariant(1); };
    TOperEmpty* w = openEmpty(&owner, 12, true);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->GetID_Oper(), -1);
    EXPECT_TRUE(w->btnOk->isEnabled()); // a copy carries no visa
    server.take();
    w->btnOk->click();
    EXPECT_TRUE(server.take().contains("OP_EmptyAdd(1,true,,Д-1,Описание,1,,)"));
    EXPECT_EQ(owner.take(), QStringList("1037:40"));
}

} // namespace
} // namespace qrt::test
