// The administration windows on the real servers and the demo data: a
// business made with its own currency (and a refused one that leaves
// nothing), a group granted right 10 there, a user in that group who then
// logs in and sees the business, and a message written by him, answered and
// closed by a responder.

#include "ClientServerTest.h"

#include "Admin.h"
#include "RefData.h"
#include "frCurProp.h"
#include "uBusinesses.h"
#include "uGroups.h"
#include "uMSG.h"
#include "uUsers.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace qrt;
using namespace qrt::client;

namespace {

using namespace qrt::client::test;

class Admin : public ClientServerTest {
protected:
    bool start()
    {
        if (!startClient())
            return false;
        SetupRefData(Catalogue());
        SetupAdmin(Catalogue());
        return true;
    }

    // A new business with the currency "Юань" from the embedded card.
    bool newBusiness(const QString& name, const QString& currencyName)
    {
        TBusinessDetailForm card;
        card.LoadBusiness(-1);
        card.edName->setText(name);
        card.edShortName->setText(QStringLiteral("НБ"));
        card.edNum->setText(QStringLiteral("77"));
        card.cbCurrency->setCurrentIndex(TBusinessDetailForm::OwnCurrency);
        auto* currency = dynamic_cast<TfCurProp*>(card.fCurProp);
        EXPECT_NE(currency, nullptr);
        if (!currency)
            return false;
        EXPECT_TRUE(currency->isEnabled());
        EXPECT_FALSE(currency->cbURL->isVisibleTo(&card));
        currency->edName->setText(currencyName);
        currency->edShortName->setText(QStringLiteral("юань"));
        currency->edISOCode->setText(QStringLiteral("CNY"));
        currency->edValue->setText(QStringLiteral("1"));
        currency->edRate->setText(QStringLiteral("12"));
        return card.confirmCard() && card.saveCard();
    }
};

TEST_F(Admin, BusinessGroupUserAndMessage)
{
    if (!start())
        return;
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
    EXPECT_EQ(q("SELECT string_agg(c.isocode || ':' || c.fastaccess || c.avforpay, ' ' ORDER BY c.isocode) "
                "FROM currency c WHERE c.id_bsn = $1::int",
                  bsn),
        "CNY:truetrue EUR:truetrue USD:truetrue");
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
    emit user.edPassword->textEdited(user.edPassword->text());
    for (int i = 0; i < user.groups->lbAll->count(); ++i)
        user.groups->lbAll->item(i)->setSelected(user.groups->lbAll->item(i)->text() == QStringLiteral("Новая группа"));
    user.groups->btAdd->click();
    EXPECT_EQ(user.groups->chosenIds(), QStringLiteral(",%1,").arg(groupId));
    ASSERT_TRUE(user.confirmCard() && user.saveCard());
    TUserDetailsForm again;
    again.LoadUser(user.recordId());
    EXPECT_EQ(again.edPassword->text(), TUserDetailsForm::kPasswordPlaceholder);
    EXPECT_EQ(again.groups->chosenIds(), QStringLiteral(",%1,").arg(groupId));
    admin.reset();

    // He logs in, sees the business and writes a message.
    auto novikov = std::make_unique<TDM>();
    login(*novikov, QStringLiteral("novikov"), QStringLiteral("Пароль-7"));
    ASSERT_FALSE(HasFatalFailure());
    QStringList names;
    for (const TBsnObj& b : DM().bsnList())
        names << b.Name;
    EXPECT_TRUE(names.contains(QStringLiteral("Новый бизнес"))) << names.join(", ").toStdString();
    int saved = 0;
    {
        TMSGProp card(-1, [&saved](int id) { saved = id; });
        card.frame()->mmBody->setPlainText(QStringLiteral("Нужен отчет по юаням"));
        card.okClick();
    }
    ASSERT_GT(saved, 0);
    const std::string msg = std::to_string(saved);
    EXPECT_EQ(
        q("SELECT u.login FROM msg m JOIN users u ON u.id_user = m.id_user WHERE m.id_msg = $1::int", msg), "novikov");
    novikov.reset();

    // The administrator answers as a responder and closes it.
    admin = std::make_unique<TDM>();
    login(*admin, QStringLiteral("admin"), QString::fromUtf8(kAdminPassword));
    {
        TMSGProp card(saved, {});
        EXPECT_FALSE(card.btVisa->isVisibleTo(&card));
        card.unlockResponder();
        EXPECT_TRUE(card.btVisa->isVisibleTo(&card));
        EXPECT_TRUE(card.frame()->cbState->isEnabled());
        card.frame()->mmReply->setPlainText(QStringLiteral("Готово"));
        card.frame()->cbState->setCurrentIndex(card.frame()->cbState->findText(QStringLiteral("Выполнено")));
        card.visaClick();
    }
    EXPECT_EQ(q("SELECT m.body || '|' || m.repbody || '|' || s.statename || '|' || (m.dateclose IS NOT NULL) "
                "|| '|' || u.login FROM msg m JOIN msg_state s ON s.id_state = m.id_state "
                "JOIN users u ON u.id_user = m.id_user WHERE m.id_msg = $1::int",
                  msg),
        "Нужен отчет по юаням|Готово|Выполнено|true|novikov");
    TMSGProp closed(saved, {});
    EXPECT_FALSE(closed.btOk->isEnabled());
    EXPECT_FALSE(closed.frame()->mmBody->isEnabled());
}

} // namespace
