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
        if (rule != templates->rule() || !templates->dataSet()->isActive())
            ActionGuard::run([&] { templates->SetRule(rule, rules->business()); });
    });
}

TAPList::~TAPList()
{
    if (!m_key.isEmpty())
        SaveRegValue(gbRules->height(), m_key, QStringLiteral("fApList1Height"));
}

void TAPList::load()
{
    rules->loadState(kWindowName);
    templates->loadState(kWindowName);
    m_key = rules->settingsKey();
    const QVariant height = LoadRegValue(m_key, QStringLiteral("fApList1Height"));
    if (!isNullish(height) && height.toInt() > 0)
        splitter->setSizes({height.toInt(), std::max(100, splitter->height() - height.toInt())});
    rules->chooseRememberedBusiness();
    rules->SetBusiness(rules->selectedBusiness());
    templates->SetRule(0, rules->business());
}

void ShowAPList()
{
    ShowListWindow<TAPList>(
        kWindowName, QStringLiteral("Условия для генерирования операций"), 0, [](TAPList* w) { w->load(); });
}

TAPObjSelector::TAPObjSelector(QWidget* owner)
    : TPickerDialog(QStringLiteral("Выбор условия"), owner)
{
    setObjectName(QStringLiteral("TAPObjSelector"));
    frame = new TfAPList(this, false, true);
    setChooser(frame);
    ClientDataSet* rows = frame->dataSet();
    connect(frame->grid(), &DataGrid::rowActivated, this, &TPickerDialog::choose);
    connect(rows, &ClientDataSet::dataSetChanged, this,
        [this, rows] { setChoosable(rows->isActive() && !rows->isEmpty()); });
    resize(560, 380);
}

bool SelectAPObj(QVariant& ruleId, QString& name, int business)
{
    TAPObjSelector picker(QApplication::activeWindow());
    picker.frame->SetBusiness(business);
    if (!isNullish(ruleId) && ruleId.toInt() > 0)
        picker.frame->openOn(ruleId);
    ClientDataSet* rows = picker.frame->dataSet();
    if (ExecModal(picker) != QDialog::Accepted || !rows->isActive() || rows->isEmpty())
        return false;
    ruleId = rows->value(u"id_AP_Obj");
    name = rows->asString(u"Name");
    return true;
}

TAPSort::TAPSort()
    : QDialog(nullptr)
{
    setObjectName(QStringLiteral("TAPSort"));
    setWindowTitle(QStringLiteral("Порядок создания"));
    resize(360, 420);
    auto* toolBar = new QToolBar(this);
    aUp = toolBar->addAction(QStringLiteral("Вверх"));
    aDown = toolBar->addAction(QStringLiteral("Вниз"));
    lbItems = new QListWidget(this);
    lbItems->setObjectName(QStringLiteral("lbItems"));
    lbItems->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lbItems->setDragDropMode(QAbstractItemView::InternalMove);
    auto* box = new QDialogButtonBox(this);
    box->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole)->setDefault(true);
    box->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole);
    connect(box, &QDialogButtonBox::accepted, this, [this] {
        if (save())
            accept();
        else
            reject();
    });
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(toolBar);
    layout->addWidget(lbItems, 1);
    layout->addWidget(box);
    const auto act = [this](void (BJSortList::*move)()) {
        fromWidget();
        (list.*move)();
        toWidget();
    };
    connect(aUp, &QAction::triggered, this, [act] { act(&BJSortList::moveUp); });
    connect(aDown, &QAction::triggered, this, [act] { act(&BJSortList::moveDown); });
    connect(lbItems, &QListWidget::itemSelectionChanged, this, [this] { updateButtons(); });
    connect(lbItems->model(), &QAbstractItemModel::rowsMoved, this, [this] {
        QList<BJSortEntry> moved;
        for (int i = 0; i < lbItems->count(); ++i)
            moved.append(list.entries.value(lbItems->item(i)->data(Qt::UserRole).toInt()));
        list.entries = moved;
        fromWidget();
        toWidget();
    });
}

void TAPSort::fromWidget()
{
    list.selected.clear();
    for (int i = 0; i < lbItems->count(); ++i)
        list.selected.append(lbItems->item(i)->isSelected());
}

void TAPSort::toWidget()
{
    {
        const QSignalBlocker block(lbItems);
        lbItems->clear();
        for (int i = 0; i < list.entries.size(); ++i) {
            auto* row = new QListWidgetItem(list.entries.at(i).name, lbItems);
            row->setData(Qt::UserRole, i);
            row->setSelected(list.selected.value(i));
        }
    }
    updateButtons();
}

void TAPSort::updateButtons()
{
    const int n = lbItems->count();
    const bool firstSelected = n > 0 && lbItems->item(0)->isSelected();
    const bool lastSelected = n > 0 && lbItems->item(n - 1)->isSelected();
    aUp->setEnabled(n > 0 && !firstSelected);
    aDown->setEnabled(n > 0 && !lastSelected);
}

void TAPSort::load(int ruleId)
{
    ClientDataSet rows;
    OpenAPList(rows, QStringLiteral("dsAPOIList"), {{u"@id_AP_Obj", ruleId}});
    list = {};
    rows.forEachRow([this](const RecordRef& r) {
        BJSortEntry e;
        e.item = int(r.asInteger(u"id_ObjItem"));
        e.name = r.asString(u"OpName");
        list.entries.append(e);
        list.selected.append(false);
    });
    toWidget();
}

bool TAPSort::save()
{
    try {
        RunAPTrans([this] {
            for (int i = 0; i < list.entries.size(); ++i)
                CallServer(QStringLiteral("APOperSort"), {list.entries.at(i).item, i});
        });
    } catch (const std::exception& e) {
        DialogService::error(QString(), ActionGuard::errorText(e), this);
        return false;
    }
    return true;
}

bool SortAPOpers(int ruleId)
{
    TAPSort dlg;
    dlg.load(ruleId);
    return ExecModal(dlg) == QDialog::Accepted;
}

} // namespace qrt::client
