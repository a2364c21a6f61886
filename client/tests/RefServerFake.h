/*
 * Answers the reference windows' calls from memory, so that a test can run one without a database.
 * One object stands in for the business source, the provider source and the server access at once,
 * and hands itself out wherever a provider source is requested. A provider read looks up its table
 * by name, logs the call with its input parameters and returns the rows; a member call is logged
 * first and then passed to a replaceable function. The fixture installs this object and its
 * logging handlers in global hooks before a test and clears them afterwards, so nothing global
 * points at a finished test.
 */
#pragma once

// The application server as the reference windows see it in tests: providers
// served from tables, members answered by the test, every call written down.

#include "ActionGuard.h"
#include "BsnSelector.h"
#include "CatalogueList.h"
#include "DialogService.h"
#include "ProviderSource.h"
#include "QrtValue.h"
#include "RegistrySettings.h"
#include "ServerAccess.h"

#include <QHash>
#include <QLabel>
#include <QSet>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace qrt::test {

using namespace qrt::client;

struct Table {
    QString params; // "@a;@b"
    QString fields; // "ID I;Name S50"
    // Values go by position, so a row follows the order of the field notations above.
    QList<QVariantList> rows;
    // A parameter and value ("@id_Oper=-1", any case) for which the table has no rows.
    QString emptyFor = {};
};

class FakeServer : public BusinessSource, public ProviderSource, public ServerAccess {
public:
    QHash<QString, Table> tables;
    QStringList calls;
    int reads = 0;
    // Until a test replaces it, every member call succeeds with true. The arguments come by
    // reference, so a replacement can also write output values back to the caller.
    std::function<QVariant(const QString&, QVariantList&)> answer
        = [](const QString&, QVariantList&) { return QVariant(true); };
    QList<TBsnObj> businessList{TBsnObj(1, QStringLiteral("Главный")), TBsnObj(2, QStringLiteral("Филиал"))};
    // The empty set grants everything. Adding the first pair therefore turns all other rights off:
    // with {(5, 1)} in it, right 5 is refused for business 2.
    QSet<std::pair<int, int>> rights; // (right, business) granted; empty: every right

    QList<TBsnObj> userBusinesses() override { return businessList; }
    QString businessName(const QVariant& id) override
    {
        // The id is checked for null because a null variant converts to 0 and would otherwise
        // match a business numbered 0. An unknown id gives an empty name.
        for (const TBsnObj& b : businessList)
            if (!isNullish(id) && b.ID.toInt() == id.toInt())
                return b.Name;
        return {};
    }
    ProviderSource* providers() override { return this; }
    bool hasRight(int right, const QVariant& business) override
    {
        return rights.isEmpty() || rights.contains({right, business.toInt()});
    }
    QList<TBsnObj> businesses(const QVariant&) override { return businessList; }
    QVariant archiveBusinessId() override { return -1; }
    ProviderSource* providerSource() override { return this; }
    QVariant userId() override { return 1; }

    ParamList getParams(const QString& provider) override
    {
        // The return value comes first, then one integer input per name: "@a;@b" gives three
        // entries. Empty parts are skipped, so a provider without parameters, or one not in the
        // tables, has the return value alone.
        ParamList list{{QStringLiteral("@RETURN_VALUE"), FieldType::Integer, 0, ParamDirection::ReturnValue, {}}};
        for (const QString& name : tables.value(provider).params.split(u';', Qt::SkipEmptyParts))
            list.append({name, FieldType::Integer, 0, ParamDirection::Input, {}});
        return list;
    }
    DataPacket getRecords(const QString& provider, const ParamList& params) override
    {
        ++reads;
        QStringList values;
        // Only inputs are logged, in the order passed. A provider P with "@a" set to 5 is written
        // as "P(@a=5)", and a null value leaves nothing after the equals sign.
        for (const ProviderParam& p : params)
            if (p.direction == ParamDirection::Input)
                values << p.name + u'=' + p.value.toString();
        calls << provider + u'(' + values.join(u',') + u')';
        const Table t = tables.value(provider);
        DataPacket p;
        for (const QString& f : t.fields.split(u';'))
            p.fields.append(*FieldDef::fromNotation(f));
        // The whole "name=value" text has to match, so "@id_Oper=-1" empties the result for -1 but
        // not for -10. The fields are filled in either way, and the caller still gets a packet
        // with its columns.
        if (t.emptyFor.isEmpty() || !values.contains(t.emptyFor, Qt::CaseInsensitive))
            p.rows = t.rows;
        return p;
    }
    ApplyResult applyUpdates(const QString&, const ChangePacket&, int, const ParamList&) override { return {}; }
    ParamList execute(const QString&, const ParamList& params) override { return params; }

    QVariant callArgs(const QString& member, QVariantList& args) override
    {
        QStringList values;
        for (const QVariant& a : args)
            values << a.toString();
        // Logged before the answer runs, so the text shows the arguments as they came in, even
        // when the answer changes them.
        calls << member + u'(' + values.join(u',') + u')';
        return answer(member, args);
    }
    // Returns the log and leaves it empty, so the next check sees just the calls made since this
    // one.
    QStringList take() { return std::exchange(calls, {}); }
};

// A list of one kind that writes down what it was asked to load.
class FakeCatalogueList : public CatalogueList {
public:
    // The log is held by reference and has to outlive the list. The label belongs to the parent
    // widget when one is given.
    FakeCatalogueList(int kind, QWidget* parent, QStringList& log)
        : m_kind(kind)
        , m_widget(new QLabel(parent))
        , m_log(log)
    {
    }
    QWidget* widget() override { return m_widget; }
    void loadList(const QVariant& business, const QVariant& objectId, const QVariant& preset) override
    {
        // Kind 3, business 1, object 15 and a null preset are logged as "3:1:15:". The three texts
        // go in with one call, so a percent sign inside one of them is not taken for a
        // placeholder.
        m_log << QStringLiteral("%1:%2:%3:%4")
                     .arg(m_kind)
                     .arg(business.toString(), objectId.toString(), preset.toString());
        current = objectId;
        m_business = business;
    }
    QVariant currentId() const override { return current; }
    QString currentName() const override { return QStringLiteral("Объект %1").arg(current.toString()); }
    QVariant currentBusiness() const override { return m_business; }
    bool currentRepr(QVariant& id, QString& name, QVariant& caName, QVariant& caId) const override
    {
        // With no representative set, the output arguments are left untouched.
        if (isNullish(repr))
            return false;
        id = repr;
        name = QStringLiteral("Петров");
        caName = QStringLiteral("ООО Ромашка");
        caId = 77;
        return true;
    }
    int currentCategory() const override { return 40; }

    QVariant current;
    QVariant repr;

private:
    int m_kind;
    QLabel* m_widget;
    QStringList& m_log;
    QVariant m_business;
};

// A reference window's test: a scratch settings store, the stand-in server,
// message boxes written down as "caption|text" and answered Yes (or No), and
// errors of actions written down.
class RefWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetRegistryFile(dir.filePath(QStringLiteral("reg.ini")));
        SetBusinessSource(&server);
        SetServerAccess(&server);
        DialogService::setHandler([this](const DialogRequest& r) {
            boxes << r.caption + u'|' + r.text;
            return answerYes ? QMessageBox::Yes : QMessageBox::No;
        });
        ActionGuard::setErrorHandler([this](const std::exception& e) { errors << ActionGuard::errorText(e); });
    }
    void TearDown() override
    {
        // Hooks are cleared in the reverse order of their setting. The handlers capture this
        // fixture and the server is its member, so both must be unhooked before it is destroyed.
        ActionGuard::setErrorHandler(nullptr);
        DialogService::setHandler(nullptr);
        SetServerAccess(nullptr);
        SetBusinessSource(nullptr);
        SetRegistryFile({});
    }

    QTemporaryDir dir;
    FakeServer server;
    QStringList boxes;
    QStringList errors;
    bool answerYes = true;
};

} // namespace qrt::test
