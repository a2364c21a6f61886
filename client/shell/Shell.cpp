/*
 * Puts the client together: the subsystems register themselves in the shared catalogue, the search
 * conditions get their value picker, and the session gets its dialogs. The login, settings and
 * splash dialogs are installed as plain functions in the session's dialog table. Code that shows
 * them through this table does not have to know the widget classes.
 */
#include "Shell.h"

#include "Accruals.h"
#include "Admin.h"
#include "Budgets.h"
#include "Costing.h"
#include "Documents.h"
#include "FilterValuePicker.h"
#include "Journal.h"
#include "JournalBalances.h"
#include "Operations.h"
#include "PickFilterValue.h"
#include "PostingRules.h"
#include "RefData.h"
#include "Reports.h"
#include "SessionDialogs.h"
#include "WindowCatalogue.h"
#include "uLogIn.h"
#include "uSettings.h"
#include "uSplash.h"

namespace qrt::client {

namespace {

std::unique_ptr<LoginPrompt> makeLoginForm(const QString& lastUser, std::function<void()> settingsRequested)
{
    auto form = std::make_unique<TLogInForm>();
    form->edName->setText(lastUser);
    // The form is also the context of the connection, so the settings callback is dropped together
    // with the form.
    QObject::connect(form.get(), &TLogInForm::settingsRequested, form.get(), std::move(settingsRequested));
    return form;
}

bool editSettings(AppServerConfig& config, OptionSwitches& switches, bool connectionMode)
{
    TSettings dlg(config, switches, connectionMode);
    if (!dlg.execute())
        return false;
    // Reached only after the dialog is confirmed; of the configuration just the host and the port
    // are written back.
    switches = dlg.takeSwitches(switches);
    config.HostName = dlg.host();
    config.Port = dlg.port();
    return true;
}

} // namespace

void InstallSessionDialogs()
{
    SessionDialogs& d = InstalledSessionDialogs();
    d.login = makeLoginForm;
    d.settings = editSettings;
    d.showSplash = ShowSplashForm;
    d.hideSplash = HideSplashForm;
}

void SetupShell()
{
    // Static libraries drop self-registering objects, so the list is explicit.
    SetupRefData(Catalogue());
    SetupOperations(Catalogue());
    SetupJournal(Catalogue());
    SetupJournalBalances(Catalogue());
    SetupReports(Catalogue());
    SetupDocuments(Catalogue());
    SetupBudgets(Catalogue());
    SetupPostingRules(Catalogue());
    SetupAccruals(Catalogue());
    SetupCosting(Catalogue());
    SetupAdmin(Catalogue());
    SetMainFilterValuePicker(PickFilterValue);
    InstallSessionDialogs();
}

} // namespace qrt::client
