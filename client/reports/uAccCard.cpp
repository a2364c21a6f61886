/*
 * Shows the operations of one account as a card with an expense side and an income side. The
 * account comes with the filter, from the user's single account, or from the picker. LoadData
 * settles it on a copy of the filter and hands that to the base's readCard, while prepareCard
 * turns the filter into provider parameters. PickAccount only replaces m_filter, the state the
 * destructor also saves from.
 */
#include "uAccCard.h"

#include "ActionGuard.h"
#include "ClientConfig.h"
#include "RegistrySettings.h"
#include "Rights.h"
#include "SysObjSelect.h"
#include "uDM.h"

#include <QLineEdit>
#include <QPushButton>

namespace qrt::client {

namespace {

SideCardLayout accCardLayout()
{
    SideCardLayout l;
    l.columns = 11;
    l.fixedRows = 2;
    // Each header entry gives row, column, rows spanned, columns spanned and text: {0, 3, 1, 3}
    // puts "Расход" over columns 3 to 5, whose own captions stand in row 1.
    l.header = {{0, 0, 2, 1, u""}, {0, 1, 2, 1, u"Тип"}, {0, 2, 2, 1, u"Номер"}, {0, 3, 1, 3, u"Расход"},
        {1, 3, 1, 1, u"Сумма"}, {1, 4, 1, 1, u"Валюта"}, {1, 5, 1, 1, u"Эквивалент"}, {0, 6, 2, 1, u"Баланс"},
        {0, 7, 2, 1, u"Доп. информация"}, {0, 8, 1, 3, u"Приход"}, {1, 8, 1, 1, u"Сумма"}, {1, 9, 1, 1, u"Валюта"},
        {1, 10, 1, 1, u"Эквивалент"}};
    l.cells = {{2, "OperNum", 0, nullptr}, {3, "OperSummABS_D", 0, nullptr}, {4, "CurrencyOperShortName_D", 0, nullptr},
        {5, "SummSysCurABS_D", 0, nullptr}, {6, "TotalRez", 5, nullptr}, {7, "Docz", 5, nullptr},
        {8, "OperSummABS_K", 0, nullptr}, {9, "CurrencyOperShortName_K", 0, nullptr},
        {10, "SummSysCurABS_K", 0, nullptr}};
    l.docItems = {{QStringLiteral("Осн. платежа/накладная"), 1}, {QStringLiteral("Пл. поручение/Счет фактура"), 2},
        {QStringLiteral("Договор"), 3}, {QStringLiteral("Комментарий"), 4}, {QStringLiteral("Счет"), 5},
        {QStringLiteral("Чужой объект"), 6}};
    l.rateRunTakesNext = false;
    return l;
}

} // namespace

TAccCard::TAccCard()
    : TSideCard(QStringLiteral("TAccCard"), QStringLiteral("Карточка счета"), QStringLiteral("Счет:"), accCardLayout())
{
    setObjectName(QStringLiteral("AccCard"));
    setOperKinds(OperKindsWithoutEmpty());
    cdsCard.setProviderName(QStringLiteral("dsACard"));
    finishLayout();
    connect(BitBtn1, &QPushButton::clicked, this, [this] { ActionGuard::run([this] { PickAccount(); }); });
}

TAccCard::~TAccCard()
{
    SaveRegValue(m_filter.id_Acc, QString::fromLatin1(kRegRoot) + QStringLiteral("AccCard"), QStringLiteral("id_Acc"));
}

void TAccCard::LoadData(const TParamBlnc& filter)
{
    Busy busy(this);
    TParamBlnc f = filter;
    // An account named by the filter wins; the lookup runs only with the switch on and no account
    // given. If it finds none, the id stays null and prepareCard returns false.
    if (Switches().ReadOneObj && isNullish(f.id_Acc)) {
        QVariant name, id, bsnName, bsn;
        if (DM().GetUserSingleAcc(name, id, bsnName, bsn)) {
            f.id_Acc = id;
            edObjName->setText(bsnName.toString() + QLatin1Char('\\') + name.toString());
        }
    }
    readCard(f);
}

bool TAccCard::prepareCard(TParamBlnc& f)
{
    cdsCard.setParamIfExists(u"@DateFrom", f.DateFrom);
    cdsCard.setParamIfExists(u"@DateTo", f.DateTo);
    cdsCard.setParamIfExists(u"@id_Acc", isNullish(f.id_Acc) ? nullValue() : f.id_Acc);
    cdsCard.setParamIfExists(u"@id_User", DM().userId());
    cdsCard.setParamIfExists(u"@id_Currency", currencyFilter());
    cdsCard.setParamIfExists(u"@DOC", docValue());
    return !isNullish(f.id_Acc);
}

void TAccCard::firstRowRead()
{
    // An empty name leaves the box alone, so the text set by LoadData or PickAccount survives.
    if (!CAName.isEmpty())
        edObjName->setText(CAName);
}

void TAccCard::PickAccount()
{
    TSelectedObj sel;
    sel.ObjType = ObjAccount;
    sel.ObjID = m_filter.id_Acc;
    if (!SelectSysObjByRight(this, Right::AccountCard, sel, QVariant(), ObjKinds{ObjKind::Account}, 0))
        return;
    edObjName->setText(sel.ObjName);
    TParamBlnc f;
    // The filter is built anew after a confirmed choice, so nothing of the previous one but the
    // period on the form is carried over. A cancelled choice has already returned with m_filter
    // and the name untouched.
    InitParamBlnc(f);
    PeriodToFilter(f);
    f.id_Acc = sel.ObjID;
    m_filter = f;
    LoadBusinessLists(sel.id_business);
}

void ShowAccCard(const TParamBlnc& filter)
{
    TReportWindow::Open<TAccCard>(Right::AccountCard, filter);
}

} // namespace qrt::client
