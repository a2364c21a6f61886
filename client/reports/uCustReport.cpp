/*
 * Common base of report windows that show sections and operations of one custom report as a tree
 * for a period. The constructor makes the dataset, tree and buttons, finishLayout places them, and
 * setReport chooses the report without loading it. Reread does the loading: it queries the server,
 * rebuilds the tree and returns to the row that was current. Deleting a section or finishing a
 * changed edit goes through Reread too, so the tree shows what the server holds.
 */
#include "uCustReport.h"

#include "ActionGuard.h"
#include "Clock.h"
#include "DialogService.h"
#include "QrtValue.h"
#include "ServerAccess.h"
#include "SharedHelpers.h"

#include <QAction>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QPushButton>
#include <QToolBar>
#include <QTreeView>
#include <QVBoxLayout>

namespace qrt::client {

// Asks the server which business the custom reports belong to; 24 is used when there is no row or
// its value is null.
int CustReportBusiness()
{
    ClientDataSet ds;
    ds.setSource(ServerProviders());
    ds.setProviderName(QStringLiteral("dsCRepBsn"));
    ds.open();
    return ds.isEmpty() || ds.isNull(u"id_business") ? 24 : int(ds.asInteger(u"id_business"));
}

TCustReport::TCustReport(const QString& className, const QString& caption, const QString& treeKeySuffix)
    : TReportWindow(className, caption)
    , m_treeKey(QStringLiteral("q") + className + treeKeySuffix)
{
    setOperKinds(AllOperKinds());
    // The period starts 30 days back and includes today: opened on the 31st, it begins on the 1st
    // of the same month.
    dtFrom->setDate(Clock::today().addDays(-30));
    dtTo->setDate(Clock::today());
    cdsCRep.setSource(ServerProviders());
    cdsCRep.setProviderName(QStringLiteral("dsCRep"));

    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    tree = new TDataTree(this);
    tree->setObjectName(QStringLiteral("dxDBTreeList1"));
    tree->setShowBands(false);
    tree->setShowFooter(true);
    tree->bind(&cdsCRep, QStringLiteral("ID"), QStringLiteral("PID"), QString());
    tree->rowColour = [](const RecordRef&, bool top) { return top ? QColor(0, 215, 215) : QColor(); };
    tree->rowImage = [](const RecordRef&, bool) { return -1; };
    btnReread = new QPushButton(QStringLiteral("Перечитать"), this);
    btnReread->setObjectName(QStringLiteral("btnReread"));
    btnExcel = new QPushButton(QStringLiteral("В Excel"), this);
    btnExcel->setObjectName(QStringLiteral("btnExcel"));
    btnPreview = new QPushButton(QStringLiteral("Просмотр"), this);
    btnPreview->setObjectName(QStringLiteral("btnPreview"));
    aExcel = newAction("aExcel", QStringLiteral("В Excel"), [this] { exportReport(); });

    connect(btnReread, &QPushButton::clicked, this, [this] { ActionGuard::run([this] { Reread(); }); });
    // The button triggers the action and does not export by itself, so the button and the tree's
    // menu entry share one guarded path.
    connect(btnExcel, &QPushButton::clicked, aExcel, &QAction::trigger);
    connect(btnPreview, &QPushButton::clicked, this, [this] {
        ActionGuard::run([this] {
            tree->preview(windowTitle() + QStringLiteral(" (")
                    + QDateTime(dtTo->date(), QTime::currentTime()).toString(QStringLiteral("dd-MM-yyyy hh:mm")) + u')',
                false);
        });
    });
    // The tree's own handler is removed before this window's is connected, otherwise one click
    // would run both exports.
    disconnect(tree->aExportBranch, &QAction::triggered, nullptr, nullptr);
    connect(tree->aExportBranch, &QAction::triggered, this, [this] {
        ActionGuard::run([this] {
            if (tree->current().isValid())
                ExportTreeListToExcel(*tree, QString(), tree->current());
        });
    });
    connect(tree, &TDataTree::nodeChanged, this, [this] {
        // Rebuilding moves the current node several times; those moves are ignored, and Reread
        // calls updateActions once at the end.
        if (!m_loading)
            updateActions();
    });
}

QAction* TCustReport::newAction(const char* name, const QString& caption, std::function<void()> run)
{
    auto* a = new QAction(caption, this);
    a->setObjectName(QString::fromLatin1(name));
    connect(a, &QAction::triggered, this, [run = std::move(run)] { ActionGuard::run(run); });
    return a;
}

// The constructor only creates the widgets, so a window must call this once to get them into the
// layout. It also adds the Excel action to the tree's menu and ties the column layout to
// m_treeKey.
void TCustReport::finishLayout()
{
    auto* top = new QHBoxLayout;
    top->addWidget(makePeriodRow(QStringLiteral("Дата c"), QStringLiteral("по")));
    top->addWidget(btnReread);
    top->addStretch(1);
    mainLayout()->addLayout(top);
    mainLayout()->addWidget(ToolBar1);
    mainLayout()->addWidget(tree, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(btnPreview);
    bottom->addWidget(btnExcel);
    bottom->addStretch(1);
    bottom->addWidget(btnCancel);
    mainLayout()->addLayout(bottom);
    tree->addMenuActions({aExcel});
    tree->keepLayout(m_treeKey);
}

// Only the number and the title change here; the rows stay those of the previous report until
// Reread.
void TCustReport::setReport(int reportId)
{
    m_report = reportId;
    setWindowTitle(valueAsString(CallServer(QStringLiteral("CustRep_RepGetProp"), {reportId})));
}

QString TCustReport::footerCaption() const
{
    return QStringLiteral("ИТОГО за период (") + dtFrom->date().toString(QStringLiteral("dd.MM.yyyy")) + u'-'
        + dtTo->date().toString(QStringLiteral("dd.MM.yyyy")) + u')';
}

QString TCustReport::exportReport() const
{
    return ExportTreeListToExcel(*tree, QStringLiteral("ТРОКС"), {}, footerCaption());
}

void TCustReport::Reread()
{
    const QModelIndex node = tree->current();
    // The row is remembered by its ID, since the model index does not survive the rebuild. -13
    // marks that no row was current or that its ID was null.
    const qint64 remembered = node.isValid() && !isNullish(tree->value(node, QStringLiteral("ID")))
        ? valueAsInteger(tree->value(node, QStringLiteral("ID")))
        : -13;
    m_loading = true;
    {
        WaitCursor wait;
        // Runs on success and on failure alike, so that the tree always matches the dataset and
        // m_loading never stays set. The first row becomes current until the remembered one is
        // found.
        const auto done = [this] {
            tree->rebuild();
            if (tree->topLevelCount() > 0) {
                tree->view()->collapseAll();
                tree->setCurrent(tree->treeModel()->index(0, 0));
            }
            m_loading = false;
        };
        try {
            cdsCRep.close();
            cdsCRep.setParamIfExists(u"@DateFrom", DayBound(dtFrom->date().startOfDay(), false));
            cdsCRep.setParamIfExists(u"@DateTo", DayBound(dtTo->date().startOfDay(), true));
            cdsCRep.setParamIfExists(u"@id_Rep", m_report);
            // Subclass parameters are set while the dataset is closed, so that they take part in
            // this query.
            setExtraParams();
            cdsCRep.open();
        } catch (...) {
            // After a failure the dataset is closed first, which leaves the tree empty and not
            // showing rows of another period; the error then goes on to the caller.
            cdsCRep.close();
            done();
            updateActions();
            throw;
        }
        done();
    }
    tree->view()->clearSelection();
    for (const QModelIndex& n : TreeNodes(*tree->treeModel()))
        if (valueAsInteger(tree->value(n, QStringLiteral("ID"))) == remembered) {
            // The tree has just been collapsed, so each ancestor is opened before scrolling: a row
            // on the third level needs two expanded.
            for (QModelIndex p = n.parent(); p.isValid(); p = p.parent())
                tree->view()->expand(p);
            tree->setCurrent(n);
            tree->view()->scrollTo(n);
            break;
        }
    updateActions();
}

void TCustReport::deleteSection(const QString& nameField)
{
    const QVariant cat = tree->currentValue(QStringLiteral("id_Cat"));
    // Rows without a positive section id, operations for instance, are passed over silently.
    if (isNullish(cat) || valueAsInteger(cat) <= 0)
        return;
    DialogRequest ask;
    ask.icon = QMessageBox::Warning;
    ask.caption = QStringLiteral("Подтвердите удаление");
    ask.text
        = QStringLiteral("Удалить раздел \"") + valueAsString(tree->currentValue(nameField)) + QStringLiteral("\"?");
    ask.buttons = QMessageBox::Yes | QMessageBox::No;
    ask.defaultButton = QMessageBox::No;
    if (DialogService::ask(ask, this) != QMessageBox::Yes)
        return;
    CallServer(QStringLiteral("CustRep_CatDel"), {cat});
    Reread();
}

void TCustReport::openOperation()
{
    const QVariant id = tree->currentValue(QStringLiteral("id_Oper"));
    // A row that carries no operation, such as a section, opens nothing.
    if (isNullish(id))
        return;
    TOperDate oper;
    oper.id_Oper = int(valueAsInteger(id));
    oper.OperVid = int(valueAsInteger(tree->currentValue(QStringLiteral("OperVid"))));
    OpenOperation(oper);
}

void TCustReport::afterEdit(bool changed)
{
    // A cancelled edit skips the server query and leaves the tree expanded as it was.
    if (changed)
        Reread();
}

} // namespace qrt::client
