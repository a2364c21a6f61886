#pragma once

// The data module shared by every window: configuration, the two server
// connections, the login, rights, server-call wrappers, the business list,
// the id cache and the shared data sets. Subsystems keep their own data sets
// in children of it (DataModuleChild).

#include "ActionGuard.h"
#include "ClientConfig.h"
#include "ClientDataSet.h"
#include "RightsCache.h"
#include "RpcConnection.h"
#include "RpcProviderSource.h"
#include "SharedHelpers.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

class QAbstractItemView;
class QComboBox;
class QWidget;

namespace qrt::client {

// The connection error that ends the program.
class ConnectionFailure : public UserError {
public:
    using UserError::UserError;
};

class TDM : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kServerClass = "svc_Qort.Qort";
    static constexpr const char* kFilterClass = "Mervane.Mervix";

    explicit TDM(QObject* parent = nullptr);
    ~TDM() override;

    // The one instance (the last created), nullptr when none.
    static TDM* instance();

    // --- start-up -----------------------------------------------------------
    // Reads the configuration and runs the login loop; errors are shown.
    // The login-failed mark stays set unless a login succeeded.
    void DataModuleCreate();
    bool loginFailed() const { return m_loginFailed; }
    // The application title (the configured Capt when not empty).
    QString appTitle() const;

    AppServerConfig config;
    QString lastUser; // UserID of the settings store

    // The settings dialog (connection mode: server only); true for OK.
    bool ShowSettings(bool connectionMode);
    // Stores the switches and the server address.
    void SaveSettings();

    // --- connections and login ------------------------------------------------
    RpcConnection& rsCA() { return *m_rsCA; }
    RpcConnection& rsFlt() { return *m_rsFlt; }
    RpcProviderSource& caSource() { return *m_caSource; }
    void closeConnections();
    // The login loop: true after a successful login, false when cancelled;
    // throws ConnectionFailure when the application server cannot be reached.
    bool Connect();

    QString UserName;
    QVariant id_User;
    QString FIO;
    bool isPPP = false;
    int userId() const { return id_User.toInt(); }

    // A member of the application server.
    RpcCallResult call(const QString& member, const QVariantList& args = {});

    // --- rights -------------------------------------------------------------
    // Granted answers and refusals are remembered for a short while (RightsCache);
    // a failed check is not remembered.
    bool HasRight(int rightId, const QVariant& business = QVariant());
    // The remembered answers are dropped: at login, on closing the connections,
    // and when the user's rights change.
    void forgetRights() { m_rights.clear(); }
    // Shows "Нет прав!!!" and stops the action silently when not granted.
    void CheckRight(int rightId, const QVariant& business = QVariant());

    // --- server wrappers ----------------------------------------------------
    QString GetBsnName(const QVariant& business);
    QString GetBsnNum(const QVariant& business);
    int GetDefPrice(
        const QVariant& goods, const QVariant& warehouse, QVariant& price, QVariant& currency, QVariant& totalAmount);
    bool GetUserSingleAcc(QVariant& name, QVariant& id, QVariant& bsnName, QVariant& bsnId);
    bool GetUserSingleCA(QVariant& name, QVariant& id, QVariant& bsnName, QVariant& bsnId);
    bool GetUserSingleMN(QVariant& name, QVariant& id, QVariant& bsnName, QVariant& bsnId);
    bool GetUserSingleWH(QVariant& name, QVariant& id, QVariant& bsnName, QVariant& bsnId);
    struct DefOrg {
        QVariant id_Doc_Org, OrgName, INN, KPP, Chif, Buh, OKPO, OKPD, Address;
    };
    bool GetDefOrg(const QVariant& business, DefOrg& org);
    // An id of a measure ("mes") or warehouse ("wh") by name, created when
    // missing and cached per kind, name and business; -1 otherwise.
    int GetCachedID(const QString& kind, const QString& name, int business);

    // --- other services -----------------------------------------------------
    QDate GetOperDate(int business = -1) const;
    void LoadBsnList(QList<TBsnObj>& list, int userId, const QVariant& rightId);
    void ReloadBsnList();
    const QList<TBsnObj>& bsnList() const { return m_bsnList; }
    QString GetClosedDayList();
    bool GetBsnSingleAcc(const QVariant& business, QVariant& accId, QString& accName);
    bool IsSimpleMode() const;

    // --- shared data sets ---------------------------------------------------
    ClientDataSet* cdsBsnByFunc = nullptr;
    ClientDataSet* cdsClsdDayList = nullptr;
    ClientDataSet* cdsCur = nullptr;
    ClientDataSet* cdsAccs = nullptr;
    ClientDataSet* cdsBJ_ByOper = nullptr;
    ClientDataSet* cdsGoodsProp = nullptr;

    // A data set of the application server's provider, owned by owner.
    ClientDataSet* newDataSet(QObject* owner, const char* name, const char* provider);

    // Tests replace the connections' options (TLS, time-outs).
    RpcConnectOptions connectOptions(const QString& className) const;

private:
    bool SnglObj(const char* member, QVariant& name, QVariant& id, QVariant& bsnName, QVariant& bsnId);
    void openConnections();
    [[noreturn]] void connectionError(const QString& message) const;

    std::unique_ptr<RpcConnection> m_rsCA;
    std::unique_ptr<RpcConnection> m_rsFlt;
    std::unique_ptr<RpcProviderSource> m_caSource;
    QList<TBsnObj> m_bsnList;
    RightsCache m_rights;
    bool m_loginFailed = true;
    struct CacheRow {
        QString type;
        QString name;
        int business = 0;
        int id = 0;
    };
    QList<CacheRow> m_cache;
};

// The data module of the process.
inline TDM& DM()
{
    return *TDM::instance();
}

// A subsystem's data sets and services in the data module: made on first use
// as the module's child, so they live and die with the module.
template <class Child> Child& DataModuleChild()
{
    TDM& dm = DM();
    if (auto* child = dm.findChild<Child*>(QString(), Qt::FindDirectChildrenOnly))
        return *child;
    return *new Child(&dm);
}

// Stops the action with "Введены не все данные..." when the control is empty.
void RequireFilled(QWidget* owner, QWidget* control);

// Text routines for "name (detail)" texts.
int LastPos(const QString& text, const QString& ch);
QString NamePart(const QString& text);
QString DetailPart(const QString& text);
QString SplitNameDetail(int part, const QString& text);
// An operation id from a typed number ("12-386" gives 386).
void OperNumToID(const QString& text, QVariant& id);
// Deletes, from the last row back, every row whose value is empty or below 0.005.
void DeleteZeroRows(ClientDataSet& dataSet, const QString& field);
// The narrower column takes the width of the wider one.
void MatchColumnWidths(QAbstractItemView* grid, int columnA, int columnB);

} // namespace qrt::client
