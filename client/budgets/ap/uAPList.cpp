/*
 * Joins two lists in one window, where the current rule of the upper list decides which templates
 * the lower one loads. The ruleChanged signal carries that choice, together with the business of
 * the rule list. load must follow construction: it restores the settings, opens the lists and sets
 * m_key, which the destructor needs to store the height.
 */
#include "uAPList.h"

#include "APCommon.h"
#include "ActionGuard.h"
#include "DataGrid.h"
#include "DialogService.h"
#include "ExecModal.h"
#include "ListWindow.h"
#include "QrtValue.h"
#include "RegistrySettings.h"
#include "ServerAccess.h"
#include "frAPList.h"
#include "frAPListOper.h"

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QListWidget>
#include <QPushButton>
#include <QSplitter>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>

namespace qrt::client {

namespace {

const QString kWindowName = QStringLiteral("TAPList");

} // namespace

TAPList::TAPList()
{
    setObjectName(kWindowName);
    gbRules = new QGroupBox(QStringLiteral("Условия"), this);
    rules = new TfAPList(gbRules, true);
    auto* rulesLayout = new QVBoxLayout(gbRules);
    rulesLayout->addWidget(rules);
    auto* gbOpers = new QGroupBox(QStringLiteral("Операции"), this);
    templates = new TfAPListOper(gbOpers);
    auto* opersLayout = new QVBoxLayout(gbOpers);
    opersLayout->addWidget(templates);
    splitter = new QSplitter(Qt::Vertical, this);
    splitter->addWidget(gbRules);
    splitter->addWidget(gbOpers);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(splitter);
    connect(rules, &TfAPList::ruleChanged, this, [this](int rule) {
        // A repeated signal for the rule already shown causes no reload, unless the template list
        // is closed. The guard keeps a load error from escaping through the signal.
        if (rule != templates->rule() || !templates->dataSet()->isActive())
            ActionGuard::run([&] { templates->SetRule(rule, rules->business()); });
    });
}

TAPList::~TAPList()
{
    // The key is empty until load has run, so a window that was never loaded does not overwrite
    // the stored height.
    if (!m_key.isEmpty())
        SaveRegValue(gbRules->height(), m_key, QStringLiteral("fApList1Height"));
}

void TAPList::load()
{
    rules->loadState(kWindowName);
    templates->loadState(kWindowName);
    m_key = rules->settingsKey();
    const QVariant height = LoadRegValue(m_key, QStringLiteral("fApList1Height"));
    // With a splitter 600 high, a stored 250 gives 250 and 350, while a stored 550 gives 550 and
    // 100, the least asked for the templates. A missing or zero height leaves the default split.
    if (!isNullish(height) && height.toInt() > 0)
        splitter->setSizes({height.toInt(), std::max(100, splitter->height() - height.toInt())});
    rules->chooseRememberedBusiness();
    // Reads back the selection made by the call before it, so these two must keep their order.
    rules->SetBusiness(rules->selectedBusiness());
    templates->SetRule(0, rules->business());
}

void ShowAPList()
{
    ShowListWindow<TAPList>(
        kWindowName, QStringLiteral("Условия для генерирования операций"), 0, [](TAPList* w) { w->load(); });
}

} // namespace qrt::client
