#include "Operations.h"

#include "WindowCatalogue.h"
#include "WindowHost.h"
#include "uFormApi_Oper.h"
#include "uOperEmpty.h"

namespace qrt::client {

namespace {

// A fresh record, as the main window's actions pass it.
TOperParamz freshParams()
{
    TOperParamz p;
    InitOperParamz(p);
    return p;
}

} // namespace

void SetupOperations(WindowCatalogue& catalogue)
{
    RegisterOperEditor(OperEditorKind::Empty, [] { return new TOperEmpty; });
    // The main window gets the change messages of the editors it opens.
    catalogue.addOpener(QStringLiteral("aNewEmpty"), [] { ShowOperEmpty(WindowHost::mainWindow(), freshParams()); });
}

} // namespace qrt::client
