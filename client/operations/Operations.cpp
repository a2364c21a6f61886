#include "Operations.h"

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

namespace qrt::client {

namespace {

// A fresh record, as the main window's actions pass it.
TOperParamz freshParams()
{
    TOperParamz p;
    InitOperParamz(p);
    return p;
}

// A fresh record with one flag set (reservation, correction).
TOperParamz freshParams(bool TOperParamz::*flag)
{
    TOperParamz p = freshParams();
    p.*flag = true;
    return p;
}

} // namespace

void SetupOperations(WindowCatalogue& catalogue)
{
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
    catalogue.addOpener(QStringLiteral("aShowOperBuff"), [] { ShowOperBuff(); });
    catalogue.addOpener(QStringLiteral("aShowArc201"), [] { ShowArc201(); });
    catalogue.addOpener(QStringLiteral("aShowWizReplaceWare"), [] { ShowWizReplaceWare(TParamBlnc()); });
    catalogue.addOpener(
        QStringLiteral("aEditOperWare_FFF"), [] { ShowOperWare_FFF(WindowHost::mainWindow(), freshParams()); });
}

} // namespace qrt::client
