#include "Operations.h"

#include "WindowCatalogue.h"
#include "WindowHost.h"
#include "uFormApi_Oper.h"
#include "uOperEmpty.h"
#include "uOperWare.h"

namespace qrt::client {

namespace {

// A fresh record, as the main window's actions pass it.
TOperParamz freshParams()
{
    TOperParamz p;
    InitOperParamz(p);
    return p;
}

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
    // The main window gets the change messages of the editors it opens.
    catalogue.addOpener(QStringLiteral("aNewEmpty"), [] { ShowOperEmpty(WindowHost::mainWindow(), freshParams()); });
    RegisterOperEditor(OperEditorKind::Ware, [] { return new TOperWare; });
    catalogue.addOpener(QStringLiteral("aNewWH"), [] { ShowOperWare(WindowHost::mainWindow(), freshParams()); });
    catalogue.addOpener(
        QStringLiteral("aNewRez"), [] { ShowOperWare(WindowHost::mainWindow(), freshParams(&TOperParamz::IsRez)); });
    catalogue.addOpener(QStringLiteral("aNewCorHW"),
        [] { ShowOperWare(WindowHost::mainWindow(), freshParams(&TOperParamz::IsCorrect)); });
}

} // namespace qrt::client
