#pragma once

// What the operation editor tests share: a receiver of the change messages,
// a header row built from "field notation = value" pairs, and the stand-in
// server's empty-operation providers.

#include "ClientConfig.h"
#include "ClientDataSet.h"
#include "IOper.h"
#include "OperEditorWindow.h"
#include "OperWindowLookup.h"
#include "RefServerFake.h"
#include "WindowMessages.h"

#include <QApplication>
#include <QCoreApplication>
#include <QPointer>
#include <QPushButton>

#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

inline void PrintTo(const QStringList& list, std::ostream* os)
{
    *os << '{' << list.join(QStringLiteral(", ")).toStdString() << '}';
}

namespace qrt::test {

// Writes down the window messages posted to it as "message:first".
class MessageReceiver : public QObject {
public:
    QStringList got;

    QStringList take()
    {
        QCoreApplication::sendPostedEvents(this);
        return std::exchange(got, {});
    }

protected:
    bool event(QEvent* e) override
    {
        if (int(e->type()) >= WM_OPERCHANGED && int(e->type()) <= WM_OPERDELETED) {
            const auto* m = static_cast<WindowMessageEvent*>(e);
            got << QStringLiteral("%1:%2").arg(int(e->type())).arg(m->wParam);
            return true;
        }
        return QObject::event(e);
    }
};

// Frees the editor windows a test left open.
inline void freeEditors()
{
    QList<QPointer<QWidget>> editors;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<IOper*>(w))
            editors << w;
    for (const QPointer<QWidget>& w : editors)
        delete w.data();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A one-row data set: {"OperVid I", 2}, {"CheckDate DT", QVariant()} ...
inline void makeRow(ClientDataSet& ds, const QList<std::pair<QString, QVariant>>& fields)
{
    QList<FieldDef> defs;
    QVariantList values;
    for (const auto& [notation, value] : fields) {
        defs << *FieldDef::fromNotation(notation);
        values << value;
    }
    ds.close();
    ds.createDataSet(defs);
    ds.appendRecord(values);
    ds.first();
}

inline const char* kEOpFields
    = "OperVid I;id_UserCreator I;CreatorFIO S152;OperTypeIn B;DateLocal DT;id_DocType I;"
      "DocTypeName S255;Contract S1000;OpComment S1000;id_Oper I;id_business I;"
      "BusinessName S50;CheckDate DT;Imp_PayBasic S1000;AccInv_PayAssignment S1000;OperState I";

// A stored empty operation of business 1 ("Главный"), approved when checkDate
// is set, marked when operState is -1.
inline Table emptyOperation(int id, const QVariant& checkDate = QVariant(), int operState = 0)
{
    return {QStringLiteral("@id_Oper"), QString::fromLatin1(kEOpFields),
        {{0, 1, QStringLiteral("Иванов"), true, QDateTime(QDate(2026, 3, 2), QTime(10, 0)), QVariant(), QVariant(),
            QStringLiteral("Д-1"), QStringLiteral("Описание"), id, 1, QStringLiteral("Главный"), checkDate, QVariant(),
            QVariant(), operState}}};
}

inline void serveEmptyOperations(FakeServer& server, const Table& eop)
{
    server.tables.insert(QStringLiteral("dsEOp"), eop);
    server.tables.insert(QStringLiteral("dsEOpArc"),
        {QStringLiteral("@id_OperParent"), QStringLiteral("id_Oper I;OperVid I;OpComment S100"), {}});
}

// The fields of an operation header as "dsOperProp_v2" gives them.
inline const char* kHeaderFields
    = "id_Oper I;OperVid I;id_business I;BusinessName S50;DateCreate DT;id_Acc I;SrcName S50;SrcID_Main I;"
      "id_Repr I;id_Repr_Ex I;id_Acc_Ext I;ReprName S255;ReprID_Main I;id_ContrAgent I;ContrAgentName S50;"
      "id_Warehouse I;id_Warehouse_Ext I;id_Manufact I;id_Manufact_Ext I;OperTypeIn B;Id_CurrencyOper I;"
      "CurrencyOperName S30;CurrencyOperShortName S10;PriceOper F;RateOper F;Id_CurrencySys I;CurrencySysName S30;"
      "CurrencySysShortName S10;SummSys F;RateSys F;Koeff I;KoeffName S50;id_FormalDistrib I;FormalDistribName S50;"
      "id_FuncDistrib I;FuncDistribName S50;VatIn B;Correct B;Imp_PayBasic S1000;AccInv_PayAssignment S1000;"
      "Contract S1000;OpComment S1000;CreatorFIO S152;id_UserCreator I;DateLocal DT;CheckerFIO S152;CheckDate DT;"
      "HasViza B;OperState I;id_Replicator I;is_Mirr B;id_OperParent I;Id_CurrencyInv I;CurrencyInvName S30;"
      "OperNum S255;id_DocType I;Blocked B";

// A stored header: the fields named in values, the rest Null.
inline QVariantList headerRow(const QHash<QString, QVariant>& values)
{
    QVariantList row;
    for (const QString& f : QString::fromLatin1(kHeaderFields).split(u';'))
        row << values.value(f.section(u' ', 0, 0));
    return row;
}

// "OK Завизировать": each closing button's caption, "-" when hidden, in
// brackets when disabled.
inline QString editorButtons(const TOperEditorWindow& w)
{
    const auto state = [](QPushButton* b) {
        return b->isHidden() ? QStringLiteral("-") : (b->isEnabled() ? b->text() : u'(' + b->text() + u')');
    };
    return state(w.btnOk) + u' ' + state(w.btnVisa);
}

// An editor window's test on the stand-in server: the empty-operation editor
// registered, its change messages received by owner, every editor freed after.
class OperWindowTest : public RefWindowTest {
protected:
    void SetUp() override
    {
        RefWindowTest::SetUp();
        RegisterOperEditor(OperEditorKind::Empty, [] { return new TOperEmpty; });
    }
    void TearDown() override
    {
        freeEditors();
        Switches().FStayHere_Copy = false;
        RefWindowTest::TearDown();
    }

    MessageReceiver owner;
};

} // namespace qrt::test
