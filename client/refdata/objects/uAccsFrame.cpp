/*
 * Lists accounts beside their group tree and opens cards and reports for them. The base list
 * drives the work and calls back here to load the tree, edit an account or check whether one may
 * be added. The tree in turn supplies the selected group and business. Reports go through
 * showAccountReport, which builds a fresh filter from the current row.
 */
#include "uAccsFrame.h"

#include "ReportLink.h"
#include "SharedRecords.h"
#include "frAccGroup.h"
#include "uAccDetails.h"
#include "uDM.h"

#include <QAction>
#include <QMenu>
#include <QToolBar>

namespace qrt::client {

namespace {

// The values are positional, so their order must follow ObjListKind. The three delete questions
// are the Russian plural forms: 1 счет, 2 счета, 5 счетов.
ObjListKind accountKind()
{
    return {QStringLiteral("dsGetAccs"), QStringLiteral("id_Acc"), GroupObj::Account, ObjKind::AccountGroup,
        QStringLiteral("UNSel_AccBsn"), QStringLiteral("Acc_Del"), QStringLiteral("Удалить счет?"),
        {QStringLiteral("Удалить %1 счет?"), QStringLiteral("Удалить %1 счета?"), QStringLiteral("Удалить %1 счетов?")},
        QStringLiteral("Всего счетов: "), QStringLiteral("Счет:"), QStringLiteral("Экспорт в Excel"),
        QStringLiteral("Счета")};
}

} // namespace

TAccsFrame::TAccsFrame(QWidget* parent)
    : TGroupedObjList(accountKind(), new TfAccGroup, parent)
{
    // The cast holds because the constructor has just given the base a TfAccGroup as its tree.
    fAccGroup1 = static_cast<TfAccGroup*>(groupTree());
    setColumns({ListColumn(QStringLiteral("Name"), QStringLiteral("Наименование"), 200),
        ListColumn(QStringLiteral("Bank"), QStringLiteral("Банк"), 150),
        ListColumn(QStringLiteral("PrsnAccName"), QStringLiteral("Расч. счет"), 140),
        ListColumn(QStringLiteral("GroupName"), QStringLiteral("Группа"), 150),
        ListColumn(QStringLiteral("BusinessName"), QStringLiteral("Бизнес"), 150)});
    const auto rows = [this] { return hasRows(); };
    aA2 = addListAction(
        QStringLiteral("aA2"), QStringLiteral("Карточка счета"),
        [this] { showAccountReport(QStringLiteral("ShowAccCard_v2"), false); }, rows);
    aAccCard = addListAction(
        QStringLiteral("aAccCard"), QStringLiteral("Карточка счета (ст)"),
        [this] { showAccountReport(QStringLiteral("ShowAccCard"), false); }, rows);
    aAccRep = addListAction(
        QStringLiteral("aAccRep"), QStringLiteral("Движение по счетам - расширенное"),
        [this] { showAccountReport(QStringLiteral("ShowAccCard_Adv"), true); }, rows);
    // Both actions leave the tool bar; aAccRep is still offered in the popup menu built below.
    toolBar()->removeAction(aAccCard);
    toolBar()->removeAction(aAccRep);
    toolBar()->insertSeparator(aA2);

    QMenu* menu = popupMenu();
    // Cleared first, so that the menu holds just the entries added here, in this order.
    menu->clear();
    menu->addActions({aAdd, aDel, aEdit, aExcelExp});
    menu->addSeparator();
    menu->addActions({aSelAll, aSetGrp});
    menu->addSeparator();
    menu->addAction(aA2);
    menu->addSeparator();
    menu->addAction(aAccRep);
}

void TAccsFrame::InitAccs(const QVariant& accountId, const QVariant& business, bool readOnly, bool toolBarVisible)
{
    initFrame(accountId, business, readOnly, toolBarVisible);
}

void TAccsFrame::loadGroupTree(const QVariant& group, bool readOnly, bool toolBarVisible)
{
    // The last two flags ask the tree for its "Полный список" and "Без группы" nodes.
    fAccGroup1->LoadGroupTree(grid(), group, business(), readOnly, toolBarVisible, true, true);
}

bool TAccsFrame::editObject(QVariant& id, bool isNew)
{
    // A new account needs its business and group from the list. For an existing one -1 is enough,
    // since the card reads both from the loaded record.
    return isNew ? EditAccDetails(id, readOnly(), targetBusiness(), newObjectGroup().toInt())
                 : EditAccDetails(id, readOnly(), -1, -1);
}

// A user limited to permitted accounts creates accounts only inside a group.
void TAccsFrame::checkAdd()
{
    if (DM().isPPP && !IsGroupId(fAccGroup1->GetSelectedGroupID()))
        throw UserError(QStringLiteral("Вы можете создавать счета только в доступных вам группах."));
}

// Takes the account from the current row, so it needs a non-empty list; the actions that call it
// are tied to hasRows. The business comes from the tree selection and is added only for the
// extended movement.
void TAccsFrame::showAccountReport(const QString& report, bool withBusiness)
{
    TParamBlnc filter;
    InitParamBlnc(filter);
    filter.id_Acc = dataSet()->value(u"id_Acc");
    if (withBusiness)
        filter.id_business = fAccGroup1->GetSelectedBusinessID();
    ShowBalanceReport(report, filter);
}

} // namespace qrt::client
