// The administration windows on the real servers and the demo data: a
// business made with its own currency (and a refused one that leaves
// nothing), a group granted right 10 there, a user in that group who then
// logs in and sees the business, and a message written by him, answered and
// closed by a responder; a group's permits saved with its functions in one
// transaction, read back, and refused with them; the users filter.

#include "ClientServerTest.h"

#include "Admin.h"
#include "ObjListFace.h"
#include "RefData.h"
#include "frCurProp.h"
#include "frObjList.h"
#include "uBusinesses.h"
#include "uGroups.h"
#include "uMSG.h"
#include "uUsers.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>

using namespace qrt;
using namespace qrt::client;

namespace {

using namespace qrt::client::test;

// Starts the client with the reference and administration parts set up, and holds the steps the
// tests share: filling the business card and reading a group's permits from the database.
class Admin : public ClientServerTest {
protected:
    // False means the client did not start; the tests then return at once without checking
    // anything.
    bool start()
    {
        if (!startClient())
            return false;
        SetupRefData(Catalogue());
        SetupAdmin(Catalogue());
        return true;
    }

    std::string permitsOf(const std::string& group, const std::string& bsn);

    // A new business with the currency "Юань" from the embedded card.
    bool newBusiness(const QString& name, const QString& currencyName)
    {
        // Returns false both when the card refuses its input and when saving fails, so one helper
        // serves the refused business and the accepted one.
        TBusinessDetailForm card;
        card.LoadBusiness(-1);
        card.edName->setText(name);
        card.edShortName->setText(QStringLiteral("НБ"));
        card.edNum->setText(QStringLiteral("77"));
        // Must come before the currency fields are filled: with this choice the embedded currency
        // card is enabled, as checked below.
        card.cbCurrency->setCurrentIndex(TBusinessDetailForm::OwnCurrency);
        auto* currency = dynamic_cast<TfCurProp*>(card.fCurProp);
        EXPECT_NE(currency, nullptr);
        if (!currency)
            return false;
        EXPECT_TRUE(currency->isEnabled());
        // The card is never shown, so isVisible() would be false for every child. isVisibleTo()
        // tells whether the box would appear if the card did.
        EXPECT_FALSE(currency->cbURL->isVisibleTo(&card));
        currency->edName->setText(currencyName);
        currency->edShortName->setText(QStringLiteral("юань"));
        currency->edISOCode->setText(QStringLiteral("CNY"));
        currency->edValue->setText(QStringLiteral("1"));
        currency->edRate->setText(QStringLiteral("12"));
        // Saving is tried only when the card accepts its input.
        return card.confirmCard() && card.saveCard();
    }
};

TEST_F(Admin, BusinessGroupUserAndMessage)
{
    if (!start())
        return;
    // Held by pointer so that reset() can end this session before the next user logs in; the test
    // keeps one TDM at a time.
    auto admin = std::make_unique<TDM>();
    login(*admin, QStringLiteral("admin"), QString::fromUtf8(kAdminPassword));
    ASSERT_FALSE(HasFatalFailure());

    // A currency named like the shared rouble is refused: no business, no stray currency.
    const std::string rouble = q("SELECT name FROM currency WHERE base AND id_bsn IS NULL");
    const std::string currencies = q("SELECT count(*)::text FROM currency");
    EXPECT_FALSE(newBusiness(QStringLiteral("Отказной"), QString::fromStdString(rouble)));
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].startsWith(QStringLiteral("Ошибка сохранения | Валюта с названием")))
        << boxes[0].toStdString();
    EXPECT_EQ(q("SELECT count(*)::text FROM business WHERE name = 'Отказной'"), "0");
    EXPECT_EQ(q("SELECT count(*)::text FROM currency"), currencies);

    ASSERT_TRUE(newBusiness(QStringLiteral("Новый бизнес"), QStringLiteral("Юань")));
    const std::string bsn = q("SELECT id_business::text FROM business WHERE name = 'Новый бизнес'");
    // Only the yuan was entered in the card, yet the new business owns three currencies: the euro
    // and the dollar come with it. Each entry is the ISO code followed by the two flags, as in
    // "CNY:truetrue".
    EXPECT_EQ(q("SELECT string_agg(c.isocode || ':' || c.fastaccess || c.avforpay, ' ' ORDER BY c.isocode) "
                "FROM currency c WHERE c.id_bsn = $1::int",
                  bsn),
        "CNY:truetrue EUR:truetrue USD:truetrue");
    // Of those three, the business must point to the currency entered in the card.
    EXPECT_EQ(q("SELECT c.name FROM business b JOIN currency c ON c.id_currency = b.id_currency "
                "WHERE b.id_business = $1::int",
                  bsn),
        "Юань");
    EXPECT_EQ(q("SELECT rate::text FROM currency WHERE id_bsn = $1::int AND isocode = 'USD'", bsn), "27");

    // A group, then right 10 in the new business through the rights picker.
    TGroupDetailForm group;
    group.LoadGroup(-1);
    group.edName->setText(QStringLiteral("Новая группа"));
    ASSERT_TRUE(group.confirmCard() && group.saveCard());
    const int groupId = group.recordId().toInt();
    {
        TBus_Func_Form rights(groupId, std::stoi(bsn));
        // locate() puts the cursor on the function and addCurrent() acts on the cursor's row, so a
        // failed search has to stop the test here. Nothing is checked in the database until
        // save().
        ASSERT_TRUE(rights.cdsFuncs.locate(QStringLiteral("id_Func"), 10));
        rights.addCurrent();
        EXPECT_TRUE(rights.cdsChosen.locate(QStringLiteral("id_Func"), 10));
        ASSERT_TRUE(rights.save());
    }
    EXPECT_EQ(
        q("SELECT string_agg(id_func::text, ',') FROM group_right WHERE id_group = $1::int", std::to_string(groupId)),
        "10");

    // A user in that group; the password box shows no stored value afterwards.
    TUserDetailsForm user;
    user.LoadUser(-1);
    user.edLastName->setText(QStringLiteral("Новиков"));
    user.edFirstName->setText(QStringLiteral("Иван"));
    user.edLogin->setText(QStringLiteral("novikov"));
    user.edPassword->setText(QStringLiteral("Пароль-7"));
    // Qt emits textEdited for typing but not for setText(), so the signal is sent by hand to make
    // the card see the password as changed.
    emit user.edPassword->textEdited(user.edPassword->text());
    // Sets the selection of every entry, on or off, so the button moves the new group alone,
    // whatever was selected before. The name is compared because the position in the list is not
    // known.
    for (int i = 0; i < user.groups->lbAll->count(); ++i)
        user.groups->lbAll->item(i)->setSelected(user.groups->lbAll->item(i)->text() == QStringLiteral("Новая группа"));
    user.groups->btAdd->click();
    // The ids are enclosed in commas: a group with id 5 gives ",5,".
    EXPECT_EQ(user.groups->chosenIds(), QStringLiteral(",%1,").arg(groupId));
    ASSERT_TRUE(user.confirmCard() && user.saveCard());
    // A second card reads the user back from the server, so the checks do not rest on what the
    // first card still holds.
    TUserDetailsForm again;
    again.LoadUser(user.recordId());
    EXPECT_EQ(again.edPassword->text(), TUserDetailsForm::kPasswordPlaceholder);
    EXPECT_EQ(again.groups->chosenIds(), QStringLiteral(",%1,").arg(groupId));
    admin.reset();

    // He logs in, sees the business and writes a message.
    auto novikov = std::make_unique<TDM>();
    login(*novikov, QStringLiteral("novikov"), QStringLiteral("Пароль-7"));
    ASSERT_FALSE(HasFatalFailure());
    // His only link with this business is the group that was granted right 10 there, so the name
    // in the list proves that the whole chain of group, right and member works.
    QStringList names;
    for (const TBsnObj& b : DM().bsnList())
        names << b.Name;
    EXPECT_TRUE(names.contains(QStringLiteral("Новый бизнес"))) << names.join(", ").toStdString();
    int saved = 0;
    {
        // The id -1 starts a new message, and the callback hands out the id it was saved under. If
        // saving fails, saved stays 0 and the ASSERT below stops the test.
        TMSGProp card(-1, [&saved](int id) { saved = id; });
        card.frame()->mmBody->setPlainText(QStringLiteral("Нужен отчет по юаням"));
        card.okClick();
    }
    ASSERT_GT(saved, 0);
    const std::string msg = std::to_string(saved);
    // The test enters just the body, so the author must come from the session.
    EXPECT_EQ(
        q("SELECT u.login FROM msg m JOIN users u ON u.id_user = m.id_user WHERE m.id_msg = $1::int", msg), "novikov");
    novikov.reset();

    // The administrator answers as a responder and closes it.
    admin = std::make_unique<TDM>();
    login(*admin, QStringLiteral("admin"), QString::fromUtf8(kAdminPassword));
    {
        TMSGProp card(saved, {});
        EXPECT_FALSE(card.btVisa->isVisibleTo(&card));
        // The reply button is hidden even from the administrator until the card is unlocked for a
        // responder.
        card.unlockResponder();
        EXPECT_TRUE(card.btVisa->isVisibleTo(&card));
        EXPECT_TRUE(card.frame()->cbState->isEnabled());
        card.frame()->mmReply->setPlainText(QStringLiteral("Готово"));
        card.frame()->cbState->setCurrentIndex(card.frame()->cbState->findText(QStringLiteral("Выполнено")));
        card.visaClick();
    }
    // Joins the whole outcome into one string. In SQL a NULL part makes the whole string NULL, so
    // a missing reply or state fails the comparison too. The closing date was not entered by the
    // test, it follows from the state, and the author is still the user who wrote the message.
    EXPECT_EQ(q("SELECT m.body || '|' || m.repbody || '|' || s.statename || '|' || (m.dateclose IS NOT NULL) "
                "|| '|' || u.login FROM msg m JOIN msg_state s ON s.id_state = m.id_state "
                "JOIN users u ON u.id_user = m.id_user WHERE m.id_msg = $1::int",
                  msg),
        "Нужен отчет по юаням|Готово|Выполнено|true|novikov");
    // Opened again, the closed message is locked: neither its body nor the OK button can be used.
    TMSGProp closed(saved, {});
    EXPECT_FALSE(closed.btOk->isEnabled());
    EXPECT_FALSE(closed.frame()->mmBody->isEnabled());
}

// Letters typed into the widget, one key press each.
void type(QWidget* w, const QString& text)
{
    for (QChar ch : text) {
        // The edit takes the character from the event's text, so the key code does not matter.
        // sendEvent() returns after the widget has handled the press, so filters that react to
        // typing can be checked straight away, and the widget needs no focus.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(w, &press);
    }
}

// The permits of a group in a business as "kind:object" in id order.
std::string Admin::permitsOf(const std::string& group, const std::string& bsn)
{
    // A permit row names its object in one of four columns, and the last kind is what remains when
    // the other three are null. string_agg over no rows is NULL, which coalesce turns into an
    // empty string. Ordering by id_permit gives the order of writing, for example "acc:3
    // accgroup:4 ca:9".
    return q("SELECT coalesce(string_agg(CASE WHEN id_acc IS NOT NULL THEN 'acc:' || id_acc "
             "WHEN id_acc_group IS NOT NULL THEN 'accgroup:' || id_acc_group "
             "WHEN id_contragent IS NOT NULL THEN 'ca:' || id_contragent ELSE 'cagroup:' || id_cagroup END, "
             "' ' ORDER BY id_permit), '') FROM permit WHERE id_group = $1::int AND id_business = $2::int",
        group, bsn);
}

TEST_F(Admin, PermitsGoWithTheFunctionsInOneTransaction)
{
    if (!start())
        return;
    const std::string bsn = q("SELECT id_business::text FROM business WHERE name = 'Торговый дом'");
    const std::string group = q("INSERT INTO user_group (name) VALUES ('Склад и касса') RETURNING id_group::text");
    // min() makes the choice repeatable and still returns a row when the business has no such
    // object; the ASSERT below then stops the test.
    const std::string acc = q("SELECT min(id_acc)::text FROM acc WHERE id_business = $1::int", bsn);
    const std::string accGroup = q("SELECT min(id_acc_group)::text FROM acc_group WHERE id_business = $1::int", bsn);
    const std::string ca = q("SELECT min(id_contragent)::text FROM contragent WHERE id_business = $1::int", bsn);
    ASSERT_FALSE(acc.empty() || accGroup.empty() || ca.empty()) << "the demo business needs these objects";
    const int groupId = std::stoi(group);
    const int business = std::stoi(bsn);
    auto admin = std::make_unique<TDM>();
    login(*admin, QStringLiteral("admin"), QString::fromUtf8(kAdminPassword));
    ASSERT_FALSE(HasFatalFailure());

    // An account, an account group and a counterparty with function 7.
    {
        TBus_Func_Form rights(groupId, business);
        // The first tab holds the functions, so objLists[0] belongs to tab 1, the accounts, and
        // objLists[1] to tab 2, the counterparties.
        ASSERT_EQ(rights.tabs->count(), 3);
        EXPECT_EQ(rights.tabs->tabText(1), QStringLiteral("Счета"));
        EXPECT_EQ(rights.tabs->tabText(2), QStringLiteral("Контрагенты"));
        // The first argument is the kind of object: 2 an account, 10 an account group, 5 a
        // counterparty. These numbers are separate from the function ids, such as 7 below.
        rights.objLists[0]->AddObj(2, std::stoi(acc));
        rights.objLists[0]->AddObj(10, std::stoi(accGroup));
        rights.objLists[1]->AddObj(5, std::stoi(ca));
        ASSERT_TRUE(rights.cdsFuncs.locate(QStringLiteral("id_Func"), 7));
        rights.addCurrent();
        ASSERT_TRUE(rights.save()) << boxes.join(" / ").toStdString();
    }
    EXPECT_EQ(permitsOf(group, bsn), "acc:" + acc + " accgroup:" + accGroup + " ca:" + ca);
    EXPECT_EQ(q("SELECT string_agg(id_func::text, ',') FROM group_right WHERE id_group = $1::int", group), "7");

    // Read back: the card shows them read only; the picker lists them, and
    // the account taken out of its list loses its permit alone.
    {
        TGroupDetailForm card;
        card.LoadGroup(groupId);
        // showRights() works for the business under the cursor, so the row must be found first.
        // The first permit list then has the account and its group, the second the counterparty.
        ASSERT_TRUE(card.cdsBusinesses.locate(QStringLiteral("id_business"), business));
        card.showRights();
        EXPECT_EQ(card.cdsPermits[0].recordCount(), 2);
        EXPECT_EQ(card.cdsPermits[1].recordCount(), 1);
        EXPECT_EQ(card.tabs->tabText(1), QStringLiteral("Счета"));
    }
    {
        TBus_Func_Form rights(groupId, business);
        EXPECT_EQ(rights.objLists[0]->GetObjIDList(2), QVariant(QString::fromStdString(acc)));
        EXPECT_EQ(rights.objLists[0]->GetObjIDList(10), QVariant(QString::fromStdString(accGroup)));
        EXPECT_EQ(rights.objLists[1]->GetObjIDList(5), QVariant(QString::fromStdString(ca)));
        auto* accounts = qobject_cast<TfObjList*>(rights.objLists[0]->frame());
        ASSERT_NE(accounts, nullptr);
        // The list holds both the account and the account group. The cursor must stand on kind 2,
        // as deleteCurrent() removes the current row.
        ASSERT_TRUE(accounts->dataSet()->locate(QStringLiteral("IDType"), 2));
        accounts->deleteCurrent();
        ASSERT_TRUE(rights.save()) << boxes.join(" / ").toStdString();
    }
    EXPECT_EQ(permitsOf(group, bsn), "accgroup:" + accGroup + " ca:" + ca);
    admin.reset();

    // A user with right 13 there may not grant a function he lacks: the
    // permit added with it is not written either.
    q("INSERT INTO user_group (name) VALUES ('Кадры') RETURNING id_group::text");
    // unnest turns the array into two rows, so the group gets functions 7 and 13 in this business.
    // Function 2, tried below, is deliberately not among them.
    q("INSERT INTO group_right (id_group, id_business, id_func) SELECT id_group, $1::int, f FROM user_group, "
      "unnest(ARRAY[7, 13]) f WHERE name = 'Кадры' RETURNING 1",
        bsn);
    // This user is made by SQL, not by the card, so the password is hashed here with pgcrypto for
    // the login below to accept it.
    q("INSERT INTO users (login, password, lastname, firstname) VALUES ('hr', crypt('Пароль кадров', gen_salt('bf')), "
      "'Кадров', 'Петр') RETURNING id_user::text");
    q("INSERT INTO user_group_member (id_group, id_user) SELECT g.id_group, u.id_user FROM user_group g, users u "
      "WHERE g.name = 'Кадры' AND u.login = 'hr' RETURNING 1");
    TDM hr;
    login(hr, QStringLiteral("hr"), QStringLiteral("Пароль кадров"));
    ASSERT_FALSE(HasFatalFailure());
    // Drops earlier messages, so the count of 1 below belongs to the refused save.
    boxes.clear();
    {
        TBus_Func_Form rights(groupId, business);
        rights.objLists[0]->AddObj(2, std::stoi(acc));
        // Function 2 is offered in the picker although this user lacks it, so the refusal comes
        // from save() and not from the search.
        ASSERT_TRUE(rights.cdsFuncs.locate(QStringLiteral("id_Func"), 2));
        rights.addCurrent();
        EXPECT_FALSE(rights.save());
    }
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].contains(QStringLiteral("Ошибка при сохранении прав"))) << boxes[0].toStdString();
    // The account was added before the save, yet its permit is absent and the function list is
    // still 7: the refused function took the permit down with it.
    EXPECT_EQ(permitsOf(group, bsn), "accgroup:" + accGroup + " ca:" + ca);
    EXPECT_EQ(q("SELECT string_agg(id_func::text, ',') FROM group_right WHERE id_group = $1::int", group), "7");
}

TEST_F(Admin, UsersFilterTypesCapitals)
{
    if (!start())
        return;
    TDM admin;
    login(admin, QStringLiteral("admin"), QString::fromUtf8(kAdminPassword));
    ASSERT_FALSE(HasFatalFailure());
    TUsersFrame users;
    users.OpenUsers();
    QLineEdit* filter = users.nameFilterEdit();
    // Three lower-case letters become capitals as they are typed, and the list is already narrowed
    // to the one matching last name when type() returns.
    type(filter, QStringLiteral("адм"));
    EXPECT_EQ(filter->text(), QStringLiteral("АДМ"));
    ASSERT_EQ(users.dataSet()->recordCount(), 1);
    EXPECT_EQ(users.dataSet()->asString(u"LastName"), QStringLiteral("Администратор"));
    // A capital typed in the middle keeps the cursor where it was.
    filter->setCursorPosition(1);
    type(filter, QStringLiteral("д"));
    EXPECT_EQ(filter->text(), QStringLiteral("АДДМ"));
    EXPECT_EQ(filter->cursorPosition(), 2);
    EXPECT_EQ(users.dataSet()->recordCount(), 0);
}

} // namespace
