// The editor road on the real servers: an empty operation created from the
// main window's opener, saved, approved, read-only while approved, its visa
// removed, changed, marked, copied and deleted, each state read back from
// the database; and a user without the right refused by the opener and by
// the server.

#include "ClientServerTest.h"
#include "OperWindowLookup.h"

#include "BsnSelector.h"
#include "ExecModal.h"
#include "Operations.h"
#include "RefData.h"
#include "frOperEmpty.h"
#include "frOperOldData.h"
#include "uChange.h"
#include "uDM.h"
#include "uFormApi_Oper.h"
#include "uMain.h"
#include "uOperEmpty.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>

namespace qrt::client::test {
namespace {

// Drives the real main window and editor against a running server and checks each step with a
// direct SQL read, so a window that merely looks right does not pass. The id read back after the
// first save links the steps of the first test: each starts from the row the previous one left, so
// their order matters. The editor is looked up afresh for each step, because a successful button
// press closes it. The second test builds a user with a single right and tries both the menu
// action and a direct server call.
class OperEditorEndToEnd : public ClientServerTest {
protected:
    // Packs the row into contract|approved|operstate|deleted, so one comparison also shows that
    // the other fields stayed as they were. A NULL contract becomes an empty string, since NULL in
    // a concatenation would make the whole text NULL. Booleans joined to text come out as true and
    // false, which gives for example "Д-7|true|0|false".
    std::string state(const QString& id)
    {
        return scalar("SELECT coalesce(contract, '') || '|' || (checkdate IS NOT NULL) || '|' || operstate || '|' "
                      "|| deleted FROM oper WHERE id_oper = $1",
            {id.toStdString().c_str()});
    }
};

TEST_F(OperEditorEndToEnd, AnEmptyOperationFromTheMainWindowToItsDeletion)
{
    if (!startClient())
        return;
    SetupRefData(Catalogue());
    SetupOperations(Catalogue());
    const QString td = QString::fromStdString(scalar("SELECT id_business FROM business WHERE name = 'Торговый дом'"));
    const QString admin = QString::fromStdString(scalar("SELECT id_user FROM users WHERE login = 'admin'"));
    TDM dm;
    login(dm, "admin", QString::fromUtf8(kAdminPassword));
    // A fatal assertion inside login leaves login itself but not this test, so it is looked for
    // here before a window is built on a session that may not be logged in.
    if (HasFatalFailure())
        return;
    TMainForm form(dm);
    form.show();

    // Created from "Создать пустую операцию" and saved.
    ASSERT_TRUE(form.action("aNewEmpty")->isEnabled());
    form.action("aNewEmpty")->trigger();
    TOperEmpty* w = qrt::test::shownEmptyEditor();
    ASSERT_NE(w, nullptr) << boxes.join(" / ").toStdString();
    EXPECT_EQ(w->windowTitle(), "Создание пустой операции");
    EXPECT_TRUE(w->isWindow() && !w->parentWidget());
    w->fOperEmpty1->fBsnSelector1->SetBsnID(td.toInt());
    w->fOperEmpty1->DBMemo1->setPlainText("Поставка по договору");
    w->fOperEmpty1->edContract->setText("Д-7");
    w->btnOk->click();
    // A closed editor is the sign of a successful save, while a refusal keeps it open and the
    // collected boxes then explain why. After this point w must be assigned again before it is
    // used.
    ASSERT_EQ(qrt::test::shownEmptyEditor(), nullptr) << boxes.join(" / ").toStdString();
    // max over no matching rows still yields one row, holding NULL, so the emptiness check that
    // follows is what stops the later steps from working on a missing id.
    const QString id = QString::fromStdString(
        scalar("SELECT max(id_oper) FROM oper WHERE opervid = 0 AND opcomment = 'Поставка по договору'"));
    ASSERT_FALSE(id.isEmpty());
    EXPECT_EQ(state(id), "Д-7|false|0|false");
    EXPECT_EQ(
        scalar("SELECT id_usercreator || '|' || id_business FROM oper WHERE id_oper = $1", {id.toStdString().c_str()}),
        (admin + u'|' + td).toStdString());

    // Approved with the visa button; the approver is the login.
    w = qrt::test::openEmpty(&form, id.toInt());
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), "Пустая операция №" + id);
    // The visa button stores the approval and closes the window in one press, so btnOk is not
    // involved.
    w->btnVisa->click();
    EXPECT_EQ(qrt::test::shownEmptyEditor(), nullptr) << boxes.join(" / ").toStdString();
    EXPECT_EQ(state(id), "Д-7|true|0|false");
    EXPECT_EQ(
        scalar("SELECT id_userchecker FROM oper WHERE id_oper = $1", {id.toStdString().c_str()}), admin.toStdString());

    // Approved: read-only until the visa goes; the visa button removes it.
    w = qrt::test::openEmpty(&form, id.toInt());
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(w->btnOk->isEnabled());
    EXPECT_TRUE(w->fOperEmpty1->DBMemo1->isReadOnly());
    EXPECT_EQ(w->btnVisa->text(), "Снять визу");
    // With btnOk disabled and the description locked, this button is the way back to an editable
    // operation.
    w->btnVisa->click();
    EXPECT_EQ(qrt::test::shownEmptyEditor(), nullptr) << boxes.join(" / ").toStdString();
    EXPECT_EQ(state(id), "Д-7|false|0|false");

    // Changed, after the confirmation of the change lines.
    boxes.clear();
    w = qrt::test::openEmpty(&form, id.toInt());
    ASSERT_NE(w, nullptr);
    w->fOperEmpty1->edContract->setText("Д-8");
    w->btnOk->click();
    EXPECT_EQ(qrt::test::shownEmptyEditor(), nullptr) << boxes.join(" / ").toStdString();
    EXPECT_TRUE(boxes.join(" / ").contains("изменено Договор")) << boxes.join(" / ").toStdString();
    EXPECT_EQ(state(id), "Д-8|false|0|false");

    // Marked, and unmarked.
    w = qrt::test::openEmpty(&form, id.toInt());
    ASSERT_NE(w, nullptr);
    w->btnMark->click();
    EXPECT_EQ(qrt::test::shownEmptyEditor(), nullptr) << boxes.join(" / ").toStdString();
    // Marking is kept as -1 in operstate and leaves contract and approval alone; taking the mark
    // off returns it to 0.
    EXPECT_EQ(state(id), "Д-8|false|-1|false");
    // The mark comes off again.
    w = qrt::test::openEmpty(&form, id.toInt());
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->btnMark->text(), "Снять метку");
    w->btnMark->click();
    EXPECT_EQ(qrt::test::shownEmptyEditor(), nullptr) << boxes.join(" / ").toStdString();
    EXPECT_EQ(state(id), "Д-8|false|0|false");

    // Copied: a new operation with the same business, description and documents.
    w = qrt::test::openEmpty(&form, id.toInt(), true);
    ASSERT_NE(w, nullptr);
    w->btnOk->click();
    EXPECT_EQ(qrt::test::shownEmptyEditor(), nullptr) << boxes.join(" / ").toStdString();
    // The first count would stay at 1 if the copy had overwritten its source. The filter on 'Д-8'
    // ties this check to the contract change made earlier, and it must run before the revision
    // below turns the source into 'Д-9'.
    EXPECT_EQ(scalar("SELECT count(*) || '|' || count(DISTINCT id_oper) FROM oper WHERE opervid = 0 AND "
                     "opcomment = 'Поставка по договору' AND contract = 'Д-8' AND id_business = $1",
                  {td.toStdString().c_str()}),
        "2|2");

    // A pending revision shown beside the operation and accepted.
    PQclear(exec("INSERT INTO oper (id_operparent, datecreate, opervid, id_business, opertypein, contract, opcomment, "
                 "operstate, pending) SELECT id_oper, datecreate, 0, id_business, true, 'Д-9', opcomment, operstate, "
                 "true FROM oper "
                 "WHERE id_oper = $1::int",
        {id.toStdString().c_str()}));
    QStringList sheets;
    // Stands in for the modal run of the dialog: it reads both sheets and returns the answer. It
    // captures locals of this test by reference, so it has to be cleared once ShowChangeOper is
    // back.
    ExecHook<TChangeOper>::hook = [&](TChangeOper& d) {
        for (TfOperOldData* sheet : {d.fDataOld, d.fDataNew}) {
            QStringList rows;
            for (int r = 1; r < sheet->grid()->rowCount(); ++r)
                rows << sheet->grid()->item(r, 0)->text() + u'=' + sheet->grid()->item(r, 1)->text();
            // Each sheet adds exactly one string, its matching rows joined by commas, with the old
            // data first. That is why the expected list has two entries even though each sheet
            // holds many rows.
            sheets << rows.filter("Договор").join(u',');
        }
        return 1; // "Принять изменения"
    };
    EXPECT_TRUE(ShowChangeOper(id.toInt()));
    ExecHook<TChangeOper>::hook = nullptr;
    EXPECT_EQ(sheets, QStringList({"Договор=Д-8", "Договор=Д-9"}));
    // The same id now carries 'Д-9', so accepting writes the revision into the original operation
    // instead of replacing it by the pending row, and the next check shows that no pending row is
    // left.
    EXPECT_EQ(state(id), "Д-9|false|0|false");
    EXPECT_EQ(scalar("SELECT count(*) FROM oper WHERE pending"), "0");

    // Deleted: only "Удалить" is offered.
    w = qrt::test::openEmpty(&form, id.toInt(), false, true);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->btnOk->isHidden());
    w->btnDel->click();
    EXPECT_EQ(qrt::test::shownEmptyEditor(), nullptr) << boxes.join(" / ").toStdString();
    // Deletion sets a flag and keeps the row, which is why state can still find it.
    EXPECT_EQ(state(id), "Д-9|false|0|true");
}

TEST_F(OperEditorEndToEnd, WithoutTheRightTheOpenerAndTheServerRefuse)
{
    if (!startClient())
        return;
    SetupRefData(Catalogue());
    SetupOperations(Catalogue());
    const std::string td = scalar("SELECT id_business FROM business WHERE name = 'Торговый дом'");
    PQclear(exec("INSERT INTO user_group (name, isadmin) VALUES ('Наблюдатели', false)"));
    // The group gets function 7 for this one business and nothing else. The id is picked up by
    // name, so the group must be inserted first; with no match the statement would add no row and
    // raise no error.
    PQclear(exec("INSERT INTO group_right (id_group, id_business, id_func) SELECT id_group, $1::integer, 7 "
                 "FROM user_group WHERE name = 'Наблюдатели'",
        {td.c_str()}));
    // The password is stored as a salted bcrypt hash, while login below is given the plain text it
    // was made from.
    PQclear(exec("INSERT INTO users (login, password, lastname, firstname) "
                 "VALUES ('viewer', crypt('Пароль наблюдателя', gen_salt('bf')), 'Наблюдатель', 'Тест')"));
    PQclear(exec("INSERT INTO user_group_member (id_group, id_user) SELECT g.id_group, u.id_user "
                 "FROM user_group g, users u WHERE g.name = 'Наблюдатели' AND u.login = 'viewer'"));
    TDM dm;
    login(dm, QStringLiteral("viewer"), QStringLiteral("Пароль наблюдателя"));
    if (HasFatalFailure())
        return;
    TMainForm form(dm);
    form.show();
    boxes.clear();
    form.action("aNewEmpty")->trigger();
    EXPECT_EQ(qrt::test::shownEmptyEditor(), nullptr);
    // The list was emptied just before the trigger, so this count covers the opener alone: one
    // refusal and no second message.
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes.first().startsWith("Нет прав!!! | У вас нет прав на операцию")) << boxes.first().toStdString();
    // The server refuses the member itself.
    EXPECT_ANY_THROW(dm.call("OP_EmptyAdd",
        {QVariant(), true, QVariant(), "Д", "Описание", QString::fromStdString(td).toInt(), QVariant(), QVariant()}));
    EXPECT_EQ(scalar("SELECT count(*) FROM oper WHERE opcomment = 'Описание'"), "0");
}

} // namespace
} // namespace qrt::client::test
