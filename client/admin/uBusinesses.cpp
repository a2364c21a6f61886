/*
 * Lists the businesses and lets the user add, edit, hide, restore or erase one; a card dialog does
 * the adding and editing. EditBusinessDetails() links the two: it checks the right, loads the
 * card, runs it and hands the saved id back through its reference argument, so the list can stand
 * on that row. Creating a business also creates its dollar and euro currencies, and possibly a
 * third one, before the business itself, and attaches them afterwards. Saving, hiding and
 * restoring all go through the server's SetBusinessDetail, whose first argument selects the
 * action.
 */
#include "uBusinesses.h"

#include "ActionGuard.h"
#include "AdminCommon.h"
#include "CurrencyCardFace.h"
#include "DataGrid.h"
#include "DialogService.h"
#include "InputDialogs.h"
#include "ListWindow.h"
#include "PrgForm.h"
#include "ServerAccess.h"
#include "UserError.h"
#include "WindowCatalogue.h"
#include "WindowHost.h"
#include "uDM.h"

#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QScopeGuard>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace qrt::client {

namespace {

// Serves both to find an already open window and as the key of the list's saved state.
const QString kBusinessesName = QStringLiteral("TBusinessesForm");
constexpr int kRightBusinesses = 10;

// The standard currencies every new business receives.
struct StandardCurrency {
    // The names and the part are Cyrillic and decoded as UTF-8; the ISO letters and digits are
    // plain ASCII. The numeric code is kept as text.
    const char* name;
    const char* shortName;
    const char* iso;
    const char* code;
    double rate;
    const char* part;
};
constexpr StandardCurrency kDollar{"Доллар США", "долл", "USD", "840", 27, "цент"};
constexpr StandardCurrency kEuro{"Евро", "евро", "EUR", "978", 35, "евроцент"};

int addStandardCurrency(const StandardCurrency& c)
{
    const QVariant id = CallServer(QStringLiteral("CurrencyAdd_2"),
        {QString::fromUtf8(c.name), QString::fromUtf8(c.shortName), QString::fromLatin1(c.iso),
            QString::fromLatin1(c.code), true, 1, c.rate, true, QVariant(), -1, QString::fromUtf8(c.part)});
    // Without this check createBusiness() would go on to use an invalid id as the accounting
    // currency or attach it to the business.
    if (id.toInt() <= 0)
        throw UserError(QStringLiteral("Сервер не добавил валюту ") + QString::fromUtf8(c.name));
    return id.toInt();
}

bool ask(const QString& caption, const QString& text, QMessageBox::Icon icon, QWidget* owner)
{
    return DialogService::confirm(caption, text, false, icon, owner);
}

} // namespace

// --- the list ---------------------------------------------------------------

TBusinessesFrame::TBusinessesFrame(QWidget* parent)
    : TListFrame(parent, FilterStrip::LeftOut)
{
    setProvider(QStringLiteral("dsBsnByFunc"), QStringLiteral("id_business"));
    setColumns({ListColumn(QStringLiteral("Name"), QStringLiteral("Наименование"), 250),
        ListColumn(QStringLiteral("Num"), QStringLiteral("Код"), 60),
        ListColumn(QStringLiteral("CurrencyName"), QStringLiteral("Валюта"), 120)});
    addNameFilter(QStringLiteral("Name"));
    StrikeOutRows(grid(), QStringLiteral("Disabled"));
    // Captures the frame, not the flag's value, so each evaluation sees the current row state and
    // read-only setting. The actions need updateActions() to evaluate it again.
    const auto editable = [this] { return hasRows() && !m_readOnly; };
    // Has no condition, since adding needs no current row; -1 asks for a new business.
    aAdd = addListAction(QStringLiteral("aAdd"), QStringLiteral("Добавить"), [this] { editBusiness(-1); });
    aEdit = addListAction(
        QStringLiteral("aEdit"), QStringLiteral("Редактировать"),
        [this] { editBusiness(currentValue(u"id_business")); }, editable, true);
    addListAction(QStringLiteral("aRefresh"), QStringLiteral("Обновить"), [this] { refreshKeepPos(); });
    // Hiding and restoring test Disabled in opposite ways, so at most one of them is enabled for a
    // given row.
    aHide = addListAction(
        QStringLiteral("aHide"), QStringLiteral("Скрыть бизнес"), [this] { setHidden(true); },
        [this, editable] { return editable() && !dataSet()->asBoolean(u"Disabled"); });
    aRestore = addListAction(
        QStringLiteral("aRestore"), QStringLiteral("Восстановить бизнес"), [this] { setHidden(false); },
        [this, editable] { return editable() && dataSet()->asBoolean(u"Disabled"); });
    // This right is asked for the particular business, so the answer can change from row to row.
    aErase = addListAction(
        QStringLiteral("aErase"), QStringLiteral("Стереть без восстановления"), [this] { erase(); },
        [this, editable] { return editable() && DM().HasRight(-13, currentValue(u"id_business")); });
    // Needed because the conditions above read the current row.
    connect(grid(), &DataGrid::currentRowChanged, this, [this] { updateActions(); });
}

bool TBusinessesFrame::hasRows() const
{
    // The cast is there because dataSet() is not const; the set is merely read. isActive() is
    // tested first, so an unopened list counts as having no rows.
    auto* self = const_cast<TBusinessesFrame*>(this);
    return self->dataSet()->isActive() && !self->dataSet()->isEmpty();
}

void TBusinessesFrame::setReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    updateActions();
}

void TBusinessesFrame::OpenBusinesses(const QVariant& stand)
{
    // The parameters are set before openOn() so that they take effect in that opening.
    dataSet()->setParam(u"@id_User", QVariant());
    dataSet()->setParam(u"@UID", QVariant());
    openOn(stand);
    updateActions();
}

void TBusinessesFrame::editBusiness(const QVariant& id)
{
    // A copy, because the card overwrites it with the saved id: adding starts with -1 and, if the
    // server returns 57, the refresh stands on 57.
    QVariant business = id;
    // A save reloads the user's businesses itself; an edit reloads them after Cancel too.
    if (EditBusinessDetails(business, m_readOnly))
        refreshKeepPos(business);
    else if (id.toInt() != -1)
        DM().ReloadBsnList();
}

void TBusinessesFrame::setHidden(bool hide)
{
    // Read before the question, while the row in question is the current one.
    const QString name = dataSet()->asString(u"Name");
    const QString question = hide ? QStringLiteral("Вы действительно хотите скрыть бизнес \"%1\"?")
                                  : QStringLiteral("Вы действительно хотите восстановить бизнес \"%1\"?");
    if (!ask(hide ? QStringLiteral("Подтвердите действие") : QStringLiteral("Подтвердите восстановление"),
            question.arg(name), QMessageBox::Question, this))
        return;
    const QVariant n;
    // The first argument is the action: 2 hides and 3 restores, while the card uses 0 to create
    // and 1 to save. The name, currency and code are passed as null, since just the state is to
    // change.
    if (CallServer(QStringLiteral("SetBusinessDetail"), {hide ? 2 : 3, currentValue(u"id_business"), n, n, n, n, n})
            .toInt()
        == -1)
        throw UserError(QStringLiteral("Сервер не изменил бизнес; причина записана в журнал сервера"));
    refreshKeepPos();
    DM().ReloadBsnList();
}

// Passes two warnings, the password and a renewed check of the right before the delete call.
// Backing out of a warning or the password box returns with nothing changed.
void TBusinessesFrame::erase()
{
    // Taken once at the start, so the right that is checked and the business that is deleted are
    // the same one, whatever happens to the list while the boxes are open.
    const QVariant id = currentValue(u"id_business");
    const QString name = dataSet()->asString(u"Name");
    const QString caption = QStringLiteral("Подтвердите удаление");
    if (!ask(caption,
            QStringLiteral("Вы действительно хотите стереть бизнес ") + name
                + QStringLiteral(" без возможности восстановления?"),
            QMessageBox::Warning, this))
        return;
    if (!ask(caption,
            QStringLiteral("Бизнес и все данные по нему будет невозможно восстановить. Подтвердите удаление?"),
            QMessageBox::Warning, this))
        return;
    QVariant password = QString();
    if (!InputString(this, QStringLiteral("Введите пароль"), QStringLiteral("Пароль"), password, -1, QLatin1Char('*')))
        return;
    // The password is confirmed on the open connection, never by a new login.
    if (CallServer(QStringLiteral("ConfirmPassword"), {password}).toInt() != 1) {
        for (int i = 0; i < 4; ++i)
            QApplication::beep();
        DialogService::error(QString(), QStringLiteral("Неверный пароль. Программа будет закрыта"), this);
        // exit() just tells the event loop to end and then returns here. The throw is what keeps
        // control from running on into the deletion below.
        QCoreApplication::exit(1);
        throw SilentAbort();
    }
    // The button's state came from an earlier evaluation of the right, so it is checked again for
    // this id right before the delete.
    DM().CheckRight(-13, id);
    // Refreshes the list even when the delete call throws. Guards run in reverse order of
    // declaration, so the progress is hidden first and the list refreshed last.
    const auto refresh = qScopeGuard([this] { refreshKeepPos(); });
    WaitCursor wait;
    ShowProgress(this, 0, 0, QStringLiteral("Идет удаление бизнеса"));
    const auto hide = qScopeGuard([] { HideProgress(); });
    CallServer(QStringLiteral("Bsn_DellAll"), {id});
}

// Returns true just for a modal pick with a row chosen, and then fills id and name. As an ordinary
// window it returns false at once and leaves both untouched.
bool ShowBusinesses(QVariant& id, QString& name, bool readOnly, bool showToolbar, bool modal)
{
    // Tested before a frame is created. An open window is brought forward as it is, so id,
    // readOnly and showToolbar have no effect on it.
    if (!modal && TListWindow::bringForward(kBusinessesName))
        return false;
    auto* frame = new TBusinessesFrame;
    if (!modal) {
        (new TListWindow(kBusinessesName, QStringLiteral("Бизнесы"), frame))->showChild();
        frame->setReadOnly(readOnly);
        frame->setToolBarVisible(showToolbar);
        frame->loadState(kBusinessesName);
        frame->OpenBusinesses(id);
        return false;
    }
    TListPick dialog(QStringLiteral("Бизнесы"), frame);
    frame->setReadOnly(readOnly);
    frame->setToolBarVisible(showToolbar);
    frame->OpenBusinesses(id);
    // A confirmed dialog over an empty list still counts as no choice, because there is no current
    // row to take the id from.
    if (ExecModal(dialog) != QDialog::Accepted || frame->dataSet()->isEmpty())
        return false;
    id = frame->currentValue(u"id_business");
    name = frame->dataSet()->asString(u"Name");
    return true;
}

// --- the card ---------------------------------------------------------------

TBusinessDetailForm::TBusinessDetailForm(QWidget* parent)
    : TCardFrame(parent)
{
    edName = new QLineEdit(this);
    edShortName = new QLineEdit(this);
    edNum = new QLineEdit(this);
    // Digits and hyphens; the pattern also allows an empty field, which checkInput() refuses on
    // saving.
    edNum->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9-]*")), edNum));
    cbCurrency = new QComboBox(this);
    // The order must match Roubles, Dollars, Euros and OwnCurrency, because the code compares the
    // box's index with those values.
    cbCurrency->addItems({QStringLiteral("Рубли РФ"), QStringLiteral("Доллары США"), QStringLiteral("Евро"),
        QStringLiteral("Указать валюту")});
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Название"), edName);
    form->addRow(QStringLiteral("Короткое название"), edShortName);
    form->addRow(QStringLiteral("Код"), edNum);
    form->addRow(QStringLiteral("Учетная валюта"), cbCurrency);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    // The currency card comes from a service that may not be registered. The code using fCurProp
    // therefore tests it for null.
    if (Catalogue().services.makeCurrencyCard) {
        fCurProp = Catalogue().services.makeCurrencyCard(this);
        fCurProp->HideRateSource();
        layout->addWidget(fCurProp);
    }
    bindField(QStringLiteral("Name"), edName).maxLength(50).logged(QStringLiteral("название"));
    bindField(QStringLiteral("ShortName"), edShortName).maxLength(5).logged(QStringLiteral("короткое название"));
    bindField(QStringLiteral("Num"), edNum).maxLength(5).logged(QStringLiteral("код"));
    connect(cbCurrency, &QComboBox::currentIndexChanged, this,
        [this] { ActionGuard::run([this] { applyCurrencyEntry(); }); });
}

void TBusinessDetailForm::LoadBusiness(const QVariant& id)
{
    // Comes first because isNew(), record() and recordId() below describe the record that is
    // loaded here.
    loadRecord(QStringLiteral("dsGetBusiness"), QStringLiteral("@Id"), id);
    if (!isNew() && record()->isEmpty())
        throw UserError(QStringLiteral("Бизнес не найден"));
    m_currency = isNew() ? QVariant() : record()->value(u"id_Currency");
    ClientDataSet currencies;
    currencies.setSource(ServerProviders());
    currencies.setProviderName(QStringLiteral("dsCur2"));
    currencies.setParam(u"@FastAccess", QVariant());
    currencies.setParam(u"@AvForPay", true);
    currencies.setParam(u"@id_Bsn", id);
    currencies.open();
    // Setting the index would otherwise run applyCurrencyEntry() while the card is half loaded; it
    // is called once at the end instead.
    const QSignalBlocker block(cbCurrency);
    if (isNew()) {
        // No currency is preselected, so checkInput() makes the user pick one.
        cbCurrency->setCurrentIndex(-1);
    } else {
        // locate() has to succeed before Base is read, or the flag would belong to some other row.
        // A base currency shows as the rouble entry; any other one, a dollar included, shows as
        // the user's own currency with its card filled.
        const bool base = currencies.locate(QStringLiteral("Id_Currency"), m_currency) && currencies.asBoolean(u"Base");
        cbCurrency->setCurrentIndex(base ? Roubles : OwnCurrency);
    }
    // The accounting currency of an existing business stays.
    cbCurrency->setEnabled(isNew());
    applyCurrencyEntry();
}

void TBusinessDetailForm::applyCurrencyEntry()
{
    if (!fCurProp)
        return;
    // A new business with its own currency gets a blank card to fill in, while an existing one
    // gets its currency loaded for viewing. For the other choices the card keeps its contents but
    // is disabled.
    const bool own = cbCurrency->currentIndex() == OwnCurrency;
    if (own && isNew())
        fCurProp->LoadCurProp(-1, -1);
    else if (own)
        fCurProp->LoadCurProp(m_currency, recordId());
    fCurProp->setEnabled(own && isNew());
}

bool TBusinessDetailForm::checkInput()
{
    // Fields are checked from top to bottom and the first missing one stops the save. Blanks alone
    // count as missing.
    if (edName->text().trimmed().isEmpty())
        return inputMissing(edName, QStringLiteral("Не введено название"));
    if (edShortName->text().trimmed().isEmpty())
        return inputMissing(edShortName, QStringLiteral("Не введено короткое название"));
    if (edNum->text().trimmed().isEmpty())
        return inputMissing(edNum, QStringLiteral("Не введен код"));
    if (cbCurrency->currentIndex() < 0)
        return inputMissing(cbCurrency, QStringLiteral("Не выбран валюта"));
    // The currency card is checked just when it is going to be written, that is for a new business
    // with its own currency.
    if (isNew() && cbCurrency->currentIndex() == OwnCurrency && fCurProp && !fCurProp->CheckCurProp())
        return false;
    return true;
}

int TBusinessDetailForm::baseCurrency() const
{
    ClientDataSet currencies;
    currencies.setSource(ServerProviders());
    currencies.setProviderName(QStringLiteral("dsCur2"));
    currencies.setParam(u"@FastAccess", QVariant());
    currencies.setParam(u"@AvForPay", QVariant());
    currencies.setParam(u"@id_Bsn", -1);
    currencies.open();
    // Takes the first currency flagged as base. Having none is an error, since a rouble business
    // could not be given an accounting currency.
    for (currencies.first(); !currencies.eof(); currencies.next())
        if (currencies.asBoolean(u"Base"))
            return int(currencies.asInteger(u"Id_Currency"));
    throw UserError(QStringLiteral("Не найдена базовая валюта"));
}

// Runs inside the card's server transaction: a refusal at any step leaves
// neither the business nor a currency without a business.
QVariant TBusinessDetailForm::createBusiness()
{
    // Both are added whatever the choice, and before the switch, because the dollar and euro
    // choices use the new ids as the accounting currency.
    const int dollar = addStandardCurrency(kDollar);
    const int euro = addStandardCurrency(kEuro);
    QList<int> attach{dollar, euro};
    int accounting = -1;
    switch (cbCurrency->currentIndex()) {
    case OwnCurrency:
        if (!fCurProp)
            throw UserError(QStringLiteral("Карточка валюты недоступна"));
        accounting = fCurProp->WriteCurPropInTrans(true, true).toInt();
        // The user's own currency is attached ahead of the standard ones: with dollar 90, euro 91
        // and own 92 the list becomes 92, 90, 91. A base currency is not added to it.
        attach.prepend(accounting);
        break;
    case Dollars:
        accounting = dollar;
        break;
    case Euros:
        accounting = euro;
        break;
    default:
        accounting = baseCurrency();
    }
    const ClientDataSet& r = *record();
    const QVariant id = CallServer(QStringLiteral("SetBusinessDetail"),
        {0, -1, r.value(u"Name"), r.value(u"ShortName"), accounting, r.value(u"Num"), false});
    if (id.toInt() <= 0)
        throw UserError(QStringLiteral("Сервер не сохранил бизнес; причина записана в журнал сервера"));
    // Attaching needs the id of the business, so it follows the creation although the currencies
    // already exist.
    for (int currency : attach)
        CallServer(QStringLiteral("SetCurid_Bsn"), {currency, id});
    return id;
}

QVariant TBusinessDetailForm::writeToServer()
{
    if (isNew())
        return createBusiness();
    const ClientDataSet& r = *record();
    const QVariant id = recordId();
    // Action 1 saves an existing business. Zero goes in place of the accounting currency, which
    // the card does not let the user change after creation. Here -1 is the failure answer, while
    // creation demands a positive id.
    if (CallServer(QStringLiteral("SetBusinessDetail"),
            {1, id, r.value(u"Name"), r.value(u"ShortName"), 0, r.value(u"Num"), false})
            .toInt()
        == -1)
        throw UserError(QStringLiteral("Сервер не сохранил бизнес; причина записана в журнал сервера"));
    return id;
}

bool EditBusinessDetails(QVariant& id, bool readOnly)
{
    // Stands before the card is built, so a user without the right gets no dialog and causes no
    // loading.
    DM().CheckRight(kRightBusinesses);
    auto* card = new TBusinessDetailForm;
    TCardDialog dialog(card, AdminDialogOwner());
    dialog.setWindowTitle(
        id.toInt() == -1 ? QStringLiteral("Добавление нового бизнеса") : QStringLiteral("Редактирование бизнеса"));
    card->LoadBusiness(id);
    // A read-only card can be viewed but not confirmed with the button.
    dialog.okButton()->setEnabled(!readOnly);
    if (!dialog.run())
        return false;
    // For a new business this replaces the caller's -1 with the saved id; after Cancel the
    // caller's value stays as it was.
    id = card->recordId();
    if (!readOnly)
        DM().ReloadBsnList();
    return true;
}

} // namespace qrt::client
