/*
 * Plugs the operation windows into the client: a factory for each editor kind, openers found by
 * the name of a main window action, and two services that other windows call. Nothing is opened
 * during set-up; the functions stored here do that when they are called. Each opener that needs a
 * parameter record builds it inside its own lambda, so a flag set for one opening cannot carry
 * over to the next.
 */
#include "Operations.h"

#include "Rights.h"
#include "SharedRecords.h"
#include "WindowCatalogue.h"
#include "WindowHost.h"
#include "uArc201.h"
#include "uFormApi_Oper.h"
#include "uOperBuff.h"
#include "uOperCrnCh.h"
#include "uOperEmpty.h"
#include "uOperFin.h"
#include "uOperFin_FFF.h"
#include "uOperOffset.h"
#include "uOperWare.h"
#include "uOperWare_FFF.h"
#include "uRepRez.h"

namespace qrt::client {

namespace {

// A fresh record, as the main window's actions pass it.
TOperParamz freshParams()
{
    // The member initialisers supply the ids of -1 and the cleared flags; InitOperParamz then puts
    // Null into the optional values.
    TOperParamz p;
    InitOperParamz(p);
    return p;
}

// A fresh record with one flag set (reservation, correction).
TOperParamz freshParams(bool TOperParamz::*flag)
{
    // The flag is a pointer to a member, so one function serves different flags:
    // &TOperParamz::IsRez gives a fresh record in which only IsRez is true.
    TOperParamz p = freshParams();
    p.*flag = true;
    return p;
}

// A fresh balance filter, as the main window's wizard actions pass it.
TParamBlnc freshBalanceFilter()
{
    TParamBlnc p;
    InitParamBlnc(p);
    return p;
}

} // namespace

void SetupOperations(WindowCatalogue& catalogue)
{
    // Each factory makes a new editor without a parent on every call and hands back a plain
    // pointer, so the caller has to take care of its lifetime.
    RegisterOperEditor(OperEditorKind::Empty, [] { return new TOperEmpty; });
    RegisterOperEditor(OperEditorKind::Ware, [] { return new TOperWare; });
    RegisterOperEditor(OperEditorKind::Fin, [] { return new TOperFin; });
    RegisterOperEditor(OperEditorKind::Offset, [] { return new TOperOffset; });
    RegisterOperEditor(OperEditorKind::CrnCh, [] { return new TOperCrnCh; });
    RegisterOperEditor(OperEditorKind::Fin_FFF, [] { return new TOperFin_FFF; });
    RegisterOperEditor(OperEditorKind::Ware_FFF, [] { return new TOperWare_FFF; });
    // The main window gets the change messages of the editors it opens.
    catalogue.addOpener(QStringLiteral("aNewEmpty"), [] { ShowOperEmpty(WindowHost::mainWindow(), freshParams()); });
    catalogue.addOpener(QStringLiteral("aNewWH"), [] { ShowOperWare(WindowHost::mainWindow(), freshParams()); });
    // A reservation has no editor of its own: it is the goods editor opened with IsRez set. The
    // corrections below work the same way through IsCorrect.
    catalogue.addOpener(
        QStringLiteral("aNewRez"), [] { ShowOperWare(WindowHost::mainWindow(), freshParams(&TOperParamz::IsRez)); });
    catalogue.addOpener(QStringLiteral("aNewCorHW"),
        [] { ShowOperWare(WindowHost::mainWindow(), freshParams(&TOperParamz::IsCorrect)); });
    catalogue.addOpener(QStringLiteral("aNewFin"), [] { ShowOperFin(WindowHost::mainWindow(), freshParams()); });
    catalogue.addOpener(QStringLiteral("aNewCorFin"),
        [] { ShowOperFin(WindowHost::mainWindow(), freshParams(&TOperParamz::IsCorrect)); });
    catalogue.addOpener(QStringLiteral("aNewZac"), [] { ShowOperOffset(WindowHost::mainWindow(), freshParams()); });
    catalogue.addOpener(QStringLiteral("aNewCorOffset"),
        [] { ShowOperOffset(WindowHost::mainWindow(), freshParams(&TOperParamz::IsCorrect)); });
    catalogue.addOpener(
        QStringLiteral("aEditOperFin_FFF"), [] { ShowOperFin_FFF(WindowHost::mainWindow(), freshParams()); });
    // This window and the next take no parameter record. A repeated call of ShowOperBuff brings
    // the open window forward.
    catalogue.addOpener(QStringLiteral("aShowOperBuff"), [] { ShowOperBuff(); });
    catalogue.addOpener(QStringLiteral("aShowArc201"), [] { ShowArc201(); });
    catalogue.addOpener(QStringLiteral("aShowWizReplaceWare"), [] { ShowWizReplaceWare(TParamBlnc()); });
    catalogue.addOpener(
        QStringLiteral("aEditOperWare_FFF"), [] { ShowOperWare_FFF(WindowHost::mainWindow(), freshParams()); });
    // The wizards; the goods list opens the revaluation and the reservations.
    catalogue.addOpener(QStringLiteral("aReVal"), [] { OpenReValWizard(WindowHost::mainWindow(), QVariant(), -1); });
    catalogue.addOpener(QStringLiteral("aShowWizNoDeptCA"), [] { ShowWizNoDeptCA(freshBalanceFilter(), false); });
    catalogue.addOpener(QStringLiteral("aShowWizNoDeptAcc"), [] { ShowWizNoDeptAcc(freshBalanceFilter()); });
    // Services are single slots and not a list like the openers, so a later assignment would
    // replace this function. The right is demanded before the wizard is opened.
    catalogue.services.showReValWizard = [](QWidget* owner, const QVariant& warehouse, const QVariant& goods) {
        DemandOperRight(Right::Revaluation);
        OpenReValWizard(owner, warehouse, goods.toInt());
    };
    // Goods come first here and in ShowRepRez, while the revaluation service takes the warehouse
    // first. Both are QVariant, so swapped arguments would still compile.
    catalogue.services.showRepRez = [](const QVariant& goods, const QVariant& warehouse) {
        DemandOperRight(Right::ViewOperations);
        ShowRepRez(goods, warehouse);
    };
}

} // namespace qrt::client
