/*
 * Runs the client's session: it loads the switches and the server address, logs in through a
 * dialog loop, and then wraps server calls for rights, businesses and small lookups.
 * DataModuleCreate leads to Connect, which opens a main and a filter connection and needs both to
 * accept the login. Later calls and the data sets created here use the main connection. id_User is
 * filled at login and goes into the rights check and several lookups, so these need a completed
 * Connect. The free routines at the end check input, split texts and tidy grids.
 */
#include "uDM.h"

#include "ClientInfo.h"
#include "DataSetHelpers.h"
#include "DialogService.h"
#include "QrtValue.h"
#include "SessionDialogs.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QSslCertificate>
#include <QTableView>
#include <QTreeView>

#include <cmath>

namespace qrt::client {

namespace {

TDM* g_instance = nullptr;

// The shell's dialogs; a clear error when none are installed.
const SessionDialogs& dialogs()
{
    // The four functions are tested together, so a caller may use any of them without a test of
    // its own.
    const SessionDialogs& d = InstalledSessionDialogs();
    if (!d.login || !d.settings || !d.showSplash || !d.hideSplash)
        throw UserError(QStringLiteral("Окна входа в программу не подключены"));
    return d;
}

const QString kCRLF = QStringLiteral("\r\n");

} // namespace

TDM::TDM(QObject* parent)
    : QObject(parent)
    , m_rsCA(std::make_unique<RpcConnection>())
    , m_rsFlt(std::make_unique<RpcConnection>())
    , m_caSource(std::make_unique<RpcProviderSource>(*m_rsCA))
{
    setObjectName(QStringLiteral("DM"));
    g_instance = this;
    cdsBsnByFunc = newDataSet(this, "cdsBsnByFunc", "dsBsnByFunc");
    cdsClsdDayList = newDataSet(this, "cdsClsdDayList", "dsClsdDayList");
    cdsCur = newDataSet(this, "cdsCur", "dsCur2");
    cdsAccs = newDataSet(this, "cdsAccs", "dsGetAccs");
    cdsBJ_ByOper = newDataSet(this, "cdsBJ_ByOper", "dsBJ_ByOper");
    cdsGoodsProp = newDataSet(this, "cdsGoodsProp", "dsGoodsProp");
}

ClientDataSet* TDM::newDataSet(QObject* owner, const char* name, const char* provider)
{
    auto* ds = new ClientDataSet(owner);
    ds->setObjectName(QString::fromLatin1(name));
    // The sets share one provider source, which sits on the main connection, so they can read only
    // while that connection is usable.
    ds->setSource(m_caSource.get());
    ds->setProviderName(QString::fromLatin1(provider));
    return ds;
}

TDM::~TDM()
{
    try {
        while (!m_bsnList.isEmpty())
            m_bsnList.removeLast();
    } catch (...) {
    }
    // If a newer TDM has registered itself meanwhile, its pointer must survive the end of this
    // one.
    if (g_instance == this)
        g_instance = nullptr;
}

TDM* TDM::instance()
{
    return g_instance;
}

QString TDM::appTitle() const
{
    return config.Capt.isEmpty() ? applicationTitle() : config.Capt;
}

// ---------------------------------------------------------------------------
// Start-up

void TDM::DataModuleCreate()
{
    // Failure is assumed from the start, so a cancelled login, a missing address or an exception
    // leaves the flag set; only a true result of Connect clears it.
    m_loginFailed = true;
    m_bsnList.clear();
    try {
        // The switches come first, so that the first-start dialog stores them as loaded.
        lastUser = LoadSwitches();
        if (ClientIniExists()) {
            config = ReadAppServerConfig(ClientIniPath());
            if (!config.Capt.isEmpty())
                QGuiApplication::setApplicationDisplayName(config.Capt);
        } else {
            // Without an ini file there is no address to connect to, so the settings dialog comes
            // first. Cancelling it leaves host and port as they were, and the check below catches
            // them if empty.
            ShowSettings(true);
            if (config.HostName.isEmpty() || config.Port.isEmpty()) {
                DialogService::ask({QMessageBox::Critical, QStringLiteral("Необходимо ввести параметры сервера"),
                    QStringLiteral("Не введены параметры сервера. Программа будет закрыта")});
                QCoreApplication::exit(1);
                return;
            }
        }
        if (Connect())
            m_loginFailed = false;
    } catch (const SilentAbort&) {
    } catch (const std::exception& e) {
        DialogService::error(appTitle(), ActionGuard::errorText(e));
    }
}

bool TDM::ShowSettings(bool connectionMode)
{
    if (!dialogs().settings(config, Switches(), connectionMode))
        return false;
    SaveSettings();
    // The open connections still belong to the previous address; closing them makes the next
    // openConnections use the new one.
    if (connectionMode)
        closeConnections();
    return true;
}

void TDM::SaveSettings()
{
    StoreSwitches();
    QString error;
    // A failed write only warns. The new address stays in config and still serves this run.
    if (!WriteServerAddress(ClientIniPath(), config.HostName, config.Port, &error))
        DialogService::warning(appTitle(), error);
}

// ---------------------------------------------------------------------------
// Connections and login

RpcConnectOptions TDM::connectOptions(const QString& className) const
{
    // Blanks around the number are accepted, so " 5000 " gives 5000, while "0", "70000" and "abc"
    // throw with the text quoted in the message.
    const auto toPort = [](const QString& text) {
        bool ok = false;
        const uint port = text.trimmed().toUInt(&ok);
        if (!ok || port == 0 || port > 65535)
            throw UserError(QStringLiteral("\"%1\" не является допустимым номером порта").arg(text));
        return quint16(port);
    };
    RpcConnectOptions o;
    o.host = config.HostName;
    o.port = toPort(config.Port);
    if (className == QLatin1String(kFilterClass)) {
        if (!config.FilterHost.isEmpty())
            o.host = config.FilterHost;
        // At this point o.port still holds the main port, so an empty FilterPort means the next
        // one: 5000 gives 5001. An empty FilterHost likewise keeps the main host.
        o.port = config.FilterPort.isEmpty() ? quint16(o.port + 1) : toPort(config.FilterPort);
    }
    o.className = className;
    if (config.UseTLS) {
        o.tls.enabled = true;
        if (!config.TLSCAFile.isEmpty())
            o.tls.caCertificates = QSslCertificate::fromPath(config.TLSCAFile);
    }
    return o;
}

void TDM::closeConnections()
{
    m_rsCA->close();
    m_rsFlt->close();
    // The next login may reach another server or be another user, so neither the cached parameters
    // nor the remembered rights may outlive the connections.
    m_caSource->forgetCachedParams();
    forgetRights();
}

void TDM::openConnections()
{
    // A connection that is already open is kept. A failure of the main one goes to the caller,
    // while a failure of the filter one is dropped here.
    if (!m_rsCA->isConnected())
        m_rsCA->connect(connectOptions(QString::fromLatin1(kServerClass)));
    if (!m_rsFlt->isConnected()) {
        try {
            m_rsFlt->connect(connectOptions(QString::fromLatin1(kFilterClass)));
        } catch (const std::exception&) {
            // The filter server is optional here; its login then refuses.
        }
    }
}

void TDM::connectionError(const QString& message) const
{
    // This never returns normally; Connect relies on the throw to leave its last catch block.
    throw ConnectionFailure(QStringLiteral("Произошла ошибка при соединении с сервером. ") + kCRLF + message + kCRLF
        + QStringLiteral("host=") + config.HostName + QStringLiteral(" dbName=") + config.DBName + kCRLF
        + QStringLiteral("Программа будет закрыта."));
}

RpcCallResult TDM::call(const QString& member, const QVariantList& args)
{
    return m_rsCA->call(member, args);
}

bool TDM::Connect()
{
    // The callback can run while the login dialog is open. Settings confirmed there close the
    // connections, and the next confirmed login opens them with the new address.
    const std::unique_ptr<LoginPrompt> dlg
        = dialogs().login(lastUser, [this] { ActionGuard::run([this] { ShowSettings(true); }); });
    bool result = false;
    try {
        // Three ways through the loop: cancelling leaves it with result false, an accepted login
        // leaves it with true, and a refused one shows the reason and returns to the same dialog.
        for (;;) {
            if (!dlg->execute()) {
                closeConnections();
                break;
            }
            WaitCursor wait;
            if (Switches().ShowSplash)
                dialogs().showSplash();
            openConnections();
            UserName = dlg->userName();
            QString password = dlg->password();
            // The field is emptied as soon as the password is copied, so a refused attempt returns
            // to a dialog without it.
            dlg->forgetPassword();
            if (!config.DBName.isEmpty()) {
                m_rsCA->call(QStringLiteral("LC_SetBaseName"), {config.DBName});
                m_rsFlt->call(QStringLiteral("LC_SetBaseName"), {config.DBName});
            }
            if (!config.SVCName.isEmpty()) {
                const QVariantList args = {config.SVCName, config.SAName, config.SAP};
                for (RpcConnection* c : {m_rsCA.get(), m_rsFlt.get()}) {
                    // The error is caught per connection, so a server that rejects this call does
                    // not keep the other from getting it, and the login still goes ahead.
                    try {
                        c->call(QStringLiteral("SetBaseName"), args);
                    } catch (const std::exception&) {
                    }
                }
            }
            // Each attempt is judged on its own answers.
            bool accepted = false;
            QString refusal = QStringLiteral("Неверное имя или пароль");
            try {
                // Both servers must answer 1, and the filter server is asked only after the main
                // one has accepted. Only RpcError counts as a refusal here; other exceptions leave
                // the loop for the handlers below.
                accepted = m_rsCA->call(QStringLiteral("DoLogin"), {UserName, password}).result.toInt() == 1;
                if (accepted)
                    accepted = m_rsFlt->call(QStringLiteral("DoLogin"), {UserName, password}).result.toInt() == 1;
            } catch (const RpcError& e) {
                accepted = false;
                // A lost or absent connection stays the wrong-login text; a server's own error is shown.
                if (e.kind() != RpcError::Kind::Connection)
                    refusal = e.message();
            }
            password.fill(u'\0');
            password.clear();
            if (!accepted) {
                // The servers close a connection left without a login after a while: the
                // next attempt connects afresh.
                closeConnections();
                DialogService::ask({QMessageBox::NoIcon, appTitle(), refusal});
                continue;
            }
            // These calls describe the logged-in user, so they follow the login. id_User must be
            // set before LoadBsnList, which gets it through userId().
            FIO = call(QStringLiteral("FIO")).result.toString();
            id_User = call(QStringLiteral("id_User")).result;
            try {
                isPPP = call(QStringLiteral("isPPP")).result.toBool();
            } catch (const std::exception&) {
                isPPP = true; // unknown: the restriction stays on
            }
            // The cache key holds a right and a business but no user, so answers given for an
            // earlier user have to go.
            forgetRights();
            lastUser = UserName;
            StoreLastUser(UserName);
            // A Null right asks for the user's businesses without limiting them to one right.
            LoadBsnList(m_bsnList, userId(), QVariant());
            result = true;
            break;
        }
    } catch (const ConnectionFailure&) {
        // The splash is hidden on each way out of the loop. ConnectionFailure and SilentAbort pass
        // on unchanged, because callers tell them apart from other errors.
        dialogs().hideSplash(1000);
        throw;
    } catch (const SilentAbort&) {
        dialogs().hideSplash(1000);
        throw;
    } catch (const std::exception& e) {
        dialogs().hideSplash(1000);
        // Other exceptions become a ConnectionFailure whose text names the host and the database.
        connectionError(ActionGuard::errorText(e));
    }
    dialogs().hideSplash(1000);
    return result;
}

// ---------------------------------------------------------------------------
// Rights

bool TDM::HasRight(int rightId, const QVariant& business)
{
    // Refusals are remembered as well as grants, so either answer spares a server call until it
    // expires.
    if (const std::optional<bool> known = m_rights.find(rightId, business))
        return *known;
    bool granted = false;
    try {
        granted = call(QStringLiteral("Rights_GetUserRights"), {rightId, business, id_User}).result.toInt() >= 1;
    } catch (const std::exception&) {
        // A failed call denies the right but is not stored, so the next check asks the server
        // again instead of repeating the refusal for the cache's lifetime.
        return false;
    }
    m_rights.store(rightId, business, granted);
    return granted;
}

void TDM::CheckRight(int rightId, const QVariant& business)
{
    if (HasRight(rightId, business))
        return;
    // From here the method cannot return normally: it shows the refusal and throws SilentAbort, so
    // code after a CheckRight call runs only with the right granted.
    const QString funcName = call(QStringLiteral("Rights_GetFuncName"), {rightId}).result.toString();
    QString bsnName;
    try {
        // The business name only completes the message. If it cannot be read, the message goes out
        // without it.
        bsnName = GetBsnName(business);
    } catch (const std::exception&) {
    }
    QString text = QStringLiteral("У вас нет прав на операцию \"") + funcName + u'"';
    if (!bsnName.isEmpty())
        text += QStringLiteral(" в бизнесе ") + bsnName;
    DialogService::error(QStringLiteral("Нет прав!!!"), text);
    throw SilentAbort();
}

// ---------------------------------------------------------------------------
// Server wrappers

QString TDM::GetBsnName(const QVariant& business)
{
    if (isNullish(business))
        return {};
    // The name comes back in the second argument and counts only when the result is 1; any other
    // answer gives an empty string, as a Null business does.
    const auto r = call(QStringLiteral("BsnByID"), {business, QVariant()});
    return r.result.toInt() == 1 && r.args.size() > 1 ? r.args[1].toString() : QString();
}

QString TDM::GetBsnNum(const QVariant& business)
{
    if (isNullish(business))
        return {};
    const auto r = call(QStringLiteral("BsnNumByID"), {business, QVariant()});
    return r.result.toInt() == 1 && r.args.size() > 1 ? r.args[1].toString() : QString();
}

int TDM::GetDefPrice(
    const QVariant& goods, const QVariant& warehouse, QVariant& price, QVariant& currency, QVariant& totalAmount)
{
    const auto r = call(QStringLiteral("PL_GetDefPriceGoods"), {goods, warehouse, QVariant(), QVariant(), QVariant()});
    // value() yields an invalid QVariant when the answer has fewer arguments, so a short list is
    // no error.
    price = r.args.value(2);
    // A missing price becomes 0 for the caller's arithmetic, while currency and amount may stay
    // Null.
    if (isNullish(price))
        price = 0;
    currency = r.args.value(3);
    totalAmount = r.args.value(4);
    return r.result.toInt();
}

bool TDM::SnglObj(const char* member, QVariant& name, QVariant& id, QVariant& bsnName, QVariant& bsnId)
{
    const auto r = call(QString::fromLatin1(member), {id_User, QVariant(), QVariant(), QVariant(), QVariant()});
    // Unless the result is 1, the caller's four variables keep what they held. The GetUserSingle
    // methods differ only in the member they name.
    if (r.result.toInt() != 1)
        return false;
    name = r.args.value(1);
    id = r.args.value(2);
    bsnName = r.args.value(3);
    bsnId = r.args.value(4);
    return true;
}

bool TDM::GetUserSingleAcc(QVariant& name, QVariant& id, QVariant& bsnName, QVariant& bsnId)
{
    return SnglObj("SnglObj_Acc", name, id, bsnName, bsnId);
}

bool TDM::GetUserSingleCA(QVariant& name, QVariant& id, QVariant& bsnName, QVariant& bsnId)
{
    return SnglObj("SnglObj_CA", name, id, bsnName, bsnId);
}

bool TDM::GetUserSingleMN(QVariant& name, QVariant& id, QVariant& bsnName, QVariant& bsnId)
{
    return SnglObj("SnglObj_MN", name, id, bsnName, bsnId);
}

bool TDM::GetUserSingleWH(QVariant& name, QVariant& id, QVariant& bsnName, QVariant& bsnId)
{
    return SnglObj("SnglObj_wh", name, id, bsnName, bsnId);
}

bool TDM::GetDefOrg(const QVariant& business, DefOrg& o)
{
    const auto r = call(QStringLiteral("GetDefOrg"),
        {business, o.id_Doc_Org, o.OrgName, o.INN, o.KPP, o.Chif, o.Buh, o.OKPO, o.OKPD, o.Address});
    if (r.result.toInt() != 1)
        return false;
    // The order must match the argument list of the call above. The business is argument 0, so
    // field i comes from argument i + 1: INN at index 2 is read from argument 3.
    QVariant* out[] = {&o.id_Doc_Org, &o.OrgName, &o.INN, &o.KPP, &o.Chif, &o.Buh, &o.OKPO, &o.OKPD, &o.Address};
    for (int i = 0; i < 9; ++i)
        *out[i] = r.args.value(i + 1);
    return true;
}

int TDM::GetCachedID(const QString& kind, const QString& name, int business)
{
    for (const CacheRow& row : m_cache)
        if (row.type == kind && row.name == name && row.business == business)
            return row.id;
    // An unknown kind returns -1 without a server call.
    int id = -1;
    if (kind.compare(QStringLiteral("mes"), Qt::CaseInsensitive) == 0)
        id = call(QStringLiteral("DCh_MeasureAdd"), {business, name}).result.toInt();
    else if (kind.compare(QStringLiteral("wh"), Qt::CaseInsensitive) == 0)
        id = call(QStringLiteral("DCh_WareHouseAdd"), {business, name}).result.toInt();
    else
        return -1;
    // Only a valid id is remembered; after a negative answer the next request asks the server
    // again.
    if (id >= 0)
        m_cache.append({kind, name, business, id});
    return id;
}

// ---------------------------------------------------------------------------
// Other services

QDate TDM::GetOperDate(int) const
{
    return QDate::currentDate();
}

void TDM::LoadBsnList(QList<TBsnObj>& list, int userId, const QVariant& rightId)
{
    // The list is emptied before the read, so if opening fails it is left empty and not with the
    // earlier businesses.
    list.clear();
    cdsBsnByFunc->close();
    // The guard closes the set on leaving, also when open throws, so the rows have to be copied
    // into the list before that.
    CloseAfter guard{cdsBsnByFunc};
    cdsBsnByFunc->setParam(u"@id_User", userId);
    cdsBsnByFunc->setParam(u"@UID", rightId);
    cdsBsnByFunc->open();
    for (cdsBsnByFunc->first(); !cdsBsnByFunc->eof(); cdsBsnByFunc->next())
        list.append(TBsnObj(cdsBsnByFunc->value(u"id_business"), cdsBsnByFunc->asString(u"Name")));
}

void TDM::ReloadBsnList()
{
    LoadBsnList(m_bsnList, userId(), QVariant());
}

QString TDM::GetClosedDayList()
{
    QStringList names;
    // A read error is swallowed: the caller gets the names collected so far, possibly none, and
    // cannot tell this from an empty list.
    try {
        cdsClsdDayList->close();
        CloseAfter guard{cdsClsdDayList};
        cdsClsdDayList->setParam(u"@id_User", id_User);
        cdsClsdDayList->open();
        for (cdsClsdDayList->first(); !cdsClsdDayList->eof(); cdsClsdDayList->next())
            names << cdsClsdDayList->asString(u"Name");
    } catch (const std::exception&) {
    }
    return names.join(kCRLF);
}

bool TDM::GetBsnSingleAcc(const QVariant& business, QVariant& accId, QString& accName)
{
    cdsAccs->close();
    CloseAfter guard{cdsAccs};
    cdsAccs->setParam(u"@ID_Business", business);
    cdsAccs->setParam(u"@id_Group", QVariant());
    cdsAccs->setParam(u"@id_User", id_User);
    cdsAccs->open();
    // The account serves as a default only when it is the sole one. With none or several, accId
    // and accName stay untouched.
    if (cdsAccs->recordCount() != 1)
        return false;
    accId = cdsAccs->value(u"id_Acc");
    accName = cdsAccs->asString(u"Name");
    return true;
}

bool TDM::IsSimpleMode() const
{
    return Switches().FIsSimple;
}

// ---------------------------------------------------------------------------
// Free routines

void RequireFilled(QWidget* owner, QWidget* control)
{
    // The text is taken according to the control's type, with the "text" property as the last
    // resort. A null control leaves it empty and so counts as not filled, as does a text of
    // blanks.
    QString text;
    if (auto* e = qobject_cast<QLineEdit*>(control))
        text = e->text();
    else if (auto* c = qobject_cast<QComboBox*>(control))
        text = c->currentText();
    else if (auto* s = qobject_cast<QAbstractSpinBox*>(control))
        text = s->text();
    else if (control)
        text = control->property("text").toString();
    if (!text.trimmed().isEmpty())
        return;
    if (control && control->isVisible())
        control->setFocus();
    DialogService::error(QStringLiteral("Введены не все данные"),
        QStringLiteral("Введены не все данные. Заполните все неоходимые поля"), owner);
    // The message has been shown already; the exception only stops the action that needed the
    // value.
    throw SilentAbort();
}

int LastPos(const QString& text, const QString& ch)
{
    if (text.isEmpty() || ch.isEmpty())
        return -1;
    // Only the first character of ch is searched for, and the result counts from 1: "a.b.c" with
    // "." gives 4. A miss gives -1, not 0.
    const qsizetype p = text.lastIndexOf(ch.at(0));
    return p < 0 ? -1 : int(p) + 1;
}

QString NamePart(const QString& text)
{
    // The cut is at the last bracket, so "Bolt (M8) (box)" gives "Bolt (M8)". A text without a
    // bracket comes back as it is, untrimmed.
    const qsizetype p = text.lastIndexOf(u'(');
    return p < 0 ? text : text.left(p).trimmed();
}

QString DetailPart(const QString& text)
{
    // The counterpart of NamePart, cutting at the same bracket: "Bolt (M8) (box)" gives "box". The
    // closing brackets are removed and the result is limited to 255 characters.
    const qsizetype p = text.lastIndexOf(u'(');
    if (p < 0)
        return {};
    return text.mid(p + 1).remove(u')').trimmed().left(255);
}

QString SplitNameDetail(int part, const QString& text)
{
    // Unlike NamePart this cuts at the first bracket. For "A (b) (c)" part 1 is "A " with its
    // blank, part 2 is "b" and part 3 is "c".
    const qsizetype p = text.indexOf(u'(');
    switch (part) {
    case 1:
        return p < 0 ? text : text.left(p);
    case 2:
        return p < 0 ? QString() : SplitNameDetail(1, text.mid(p + 1)).remove(u')').trimmed();
    case 3:
        // Dropping everything up to the first bracket turns part 3 into part 2 of the rest: "b)
        // (c)" then yields "c".
        return p < 0 ? QString() : SplitNameDetail(2, text.mid(p + 1));
    default:
        return {};
    }
}

void OperNumToID(const QString& text, QVariant& id)
{
    const QString t = text.trimmed();
    // Empty input means no operation and gives Null, which differs from the -1 set below for text
    // that yields no number.
    if (t.isEmpty()) {
        id = QVariant();
        return;
    }
    bool ok = false;
    const int whole = t.toInt(&ok);
    if (ok) {
        id = whole;
        return;
    }
    // Text that is not a plain number is split at its dashes and read from the end, so "12-345"
    // gives 345.
    id = -1;
    QStringList lines = QString(t).replace(u'-', u'\n').trimmed().split(u'\n');
    for (int pass = 1; pass <= 3; ++pass) {
        if (lines.size() >= pass) {
            const int n = lines.at(lines.size() - pass).trimmed().toInt(&ok);
            if (ok) {
                id = n;
                return;
            }
        }
        if (!lines.isEmpty())
            lines.removeLast();
    }
}

void DeleteZeroRows(ClientDataSet& ds, const QString& field)
{
    // Going from the last row to the first keeps a deletion from shifting rows still to be
    // visited. Record numbers start at 1, hence row + 1.
    for (int row = ds.recordCount() - 1; row >= 0; --row) {
        ds.setRecNo(row + 1);
        const QVariant v = ds.value(field);
        // Null counts as zero, and so does an amount under half a hundredth of either sign: -0.004
        // is deleted, 0.01 stays.
        if (isNullish(v) || std::fabs(valueAsFloat(v)) < 0.005)
            ds.deleteRecord();
    }
}

void MatchColumnWidths(QAbstractItemView* grid, int a, int b)
{
    // Tables and trees offer their header under different names; another kind of view leaves it
    // null and nothing is resized.
    QHeaderView* header = nullptr;
    if (auto* t = qobject_cast<QTableView*>(grid))
        header = t->horizontalHeader();
    else if (auto* t = qobject_cast<QTreeView*>(grid))
        header = t->header();
    if (!header)
        return;
    // Both columns take the wider size, so 80 and 120 become 120 each.
    const int w = qMax(header->sectionSize(a), header->sectionSize(b));
    header->resizeSection(a, w);
    header->resizeSection(b, w);
}

} // namespace qrt::client
