/*
 * Builds a report window over a business, a period and a typed operation number, and shows the
 * rows read as a tree. A subclass supplies the bands, columns and detail action, and calls
 * buildColumns once it is made. Reads go through LoadPrfLoss, which closes the data set, sets the
 * parameters, opens it again and rebuilds the tree. Button1Click wraps that read to put the cursor
 * back on the former row. The dates are taken from the controls at the moment of a read or a
 * detail request.
 */
#include "PrfLossReport.h"

#include "ActionGuard.h"
#include "BsnSelector.h"
#include "QrtValue.h"
#include "RegistrySettings.h"
#include "ServerAccess.h"
#include "SharedHelpers.h"
#include "uDM.h"

#include <QAction>
#include <QCheckBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace qrt::client {

TPrfLossReport::TPrfLossReport(
    const QString& className, const QString& caption, const QString& provider, const Keys& keys, const QString& regName)
    : TReportWindow(className, caption)
    , m_regName(regName)
    , m_keys(keys)
{
    // Drops the first character of the class name, so "TfSample" would give "fSample".
    setObjectName(className.mid(1));
    cdsData.setSource(ServerProviders());
    cdsData.setProviderName(provider);
    // Computed on the client from two fields of the same record, so both must be present in the
    // provider's rows.
    cdsData.addCalculatedField({QStringLiteral("TotalS"), FieldType::Float}, [](const RecordRef& r) {
        return QVariant(r.asFloat(QStringLiteral("InvSumm")) + r.asFloat(QStringLiteral("RealWareProff")));
    });
    // Replaces the seven days the base constructor set: with 31.03 as the last day the period
    // starts on 01.03.
    dtFrom->setDate(dtTo->date().addDays(-30));

    fBsnSelector1 = new TfBsnSelector(this);
    fBsnSelector1->setObjectName(QStringLiteral("fBsnSelector1"));
    cbFrom = new QCheckBox(QStringLiteral("Дата c"), this);
    cbFrom->setObjectName(QStringLiteral("cbFrom"));
    ceOper = new QLineEdit(this);
    ceOper->setObjectName(QStringLiteral("ceOper"));
    cbOnlyNotZerro = new QCheckBox(QStringLiteral("Только ненулевые"), this);
    cbOnlyNotZerro->setObjectName(QStringLiteral("cbOnlyNotZerro"));
    cbOnlyNotZerro->setChecked(true);
    // A missing registry value leaves the box checked; a stored 0 clears it.
    const QVariant notZero = LoadRegValue(QString::fromLatin1(kRegRoot) + m_regName, QStringLiteral("OnlyNotZerro"));
    if (!isNullish(notZero))
        cbOnlyNotZerro->setChecked(valueAsInteger(notZero) != 0);
    Button1 = new QPushButton(QStringLiteral("Перечитать"), this);
    Button1->setObjectName(QStringLiteral("Button1"));

    auto* top = new QHBoxLayout;
    top->addWidget(fBsnSelector1);
    top->addWidget(cbFrom);
    top->addWidget(dtFrom);
    top->addWidget(new QLabel(QStringLiteral("по"), this));
    top->addWidget(dtTo);
    top->addWidget(new QLabel(QStringLiteral("Операция"), this));
    top->addWidget(ceOper);
    top->addWidget(cbOnlyNotZerro);
    top->addWidget(Button1);
    top->addStretch();
    mainLayout()->addLayout(top);

    dxDBTreeList1 = new TDataTree(this);
    dxDBTreeList1->setObjectName(QStringLiteral("dxDBTreeList1"));
    dxDBTreeList1->bind(&cdsData, keys.node, keys.parent, keys.goods);
    mainLayout()->addWidget(dxDBTreeList1, 1);

    auto* bottom = new QHBoxLayout;
    btnPreview = new QPushButton(QStringLiteral("Просмотр"), this);
    btnPreview->setObjectName(QStringLiteral("btnPreview"));
    btnExcel = new QPushButton(QStringLiteral("В Excel"), this);
    btnExcel->setObjectName(QStringLiteral("btnExcel"));
    bottom->addWidget(btnPreview);
    bottom->addWidget(btnExcel);
    bottom->addStretch();
    bottom->addWidget(btnCancel);
    mainLayout()->addLayout(bottom);

    aDetail = new QAction(QStringLiteral("Детализация"), this);
    aDetail->setObjectName(QStringLiteral("aDetail"));
    auto* aExcel = new QAction(QStringLiteral("В Excel"), this);
    aExcel->setObjectName(QStringLiteral("aExcel"));
    dxDBTreeList1->addMenuActions({aDetail}, true);
    dxDBTreeList1->popupMenu()->insertAction(dxDBTreeList1->aExportBranch, aExcel);

    const auto exportAll = [this] { dxDBTreeList1->exportAll(fBsnSelector1->GetBsnName()); };
    connect(Button1, &QPushButton::clicked, this, [this] { ActionGuard::run([this] { Button1Click(); }); });
    connect(aDetail, &QAction::triggered, this, [this] { ActionGuard::run([this] { showDetail(); }); });
    connect(btnExcel, &QPushButton::clicked, this, [exportAll] { ActionGuard::run(exportAll); });
    connect(aExcel, &QAction::triggered, this, [exportAll] { ActionGuard::run(exportAll); });
    // Removes every receiver of this signal, so the tree's own handler does not export a second
    // time. It has to come before the connect below, which it would otherwise undo as well.
    disconnect(dxDBTreeList1->aExportBranch, &QAction::triggered, nullptr, nullptr);
    connect(dxDBTreeList1->aExportBranch, &QAction::triggered, this,
        [this] { ActionGuard::run([this] { dxDBTreeList1->exportBranch(fBsnSelector1->GetBsnName()); }); });
    connect(btnPreview, &QPushButton::clicked, this, [this] {
        ActionGuard::run([this] {
            dxDBTreeList1->preview(windowTitle() + u' ' + fBsnSelector1->GetBsnName() + u'('
                    + formatDateTime(QStringLiteral("dd-mm-yyyy hh:nn"), dtTo->date().startOfDay()) + u')',
                true);
        });
    });
    // The virtual call is made when the signal arrives, by which time the subclass's override is
    // in place.
    connect(dxDBTreeList1, &TDataTree::nodeChanged, this, [this] { updateRowActions(); });
    connect(dxDBTreeList1->popupMenu(), &QMenu::aboutToShow, this, [this] { updateRowActions(); });
}

TPrfLossReport::~TPrfLossReport()
{
    SaveRegValue(qint64(cbOnlyNotZerro->isChecked() ? 1 : 0), QString::fromLatin1(kRegRoot) + m_regName,
        QStringLiteral("OnlyNotZerro"));
}

// Calls pure virtual methods, so it cannot run from this class's constructor; the subclass calls
// it when its own part exists.
void TPrfLossReport::buildColumns()
{
    dxDBTreeList1->setDataColumns(treeBands(), treeColumns());
    dxDBTreeList1->rebuild();
    updateRowActions();
}

// The base version leaves the detail action off; a subclass overrides it to enable the action for
// suitable rows.
void TPrfLossReport::updateRowActions()
{
    aDetail->setEnabled(false);
}

int TPrfLossReport::shownBusiness() const
{
    const QVariant bsn = fBsnSelector1->GetBsnID();
    return isNullish(bsn) ? -1 : int(valueAsInteger(bsn));
}

// On an error the tree is rebuilt before the exception goes on, because the data set is already
// closed and the old nodes would no longer match it. Without an operation number and a business
// the parameters are still set but the data set stays closed.
void TPrfLossReport::LoadPrfLoss(const QVariant& business)
{
    fBsnSelector1->SetBsnID(business);
    const bool typed = !ceOper->text().trimmed().isEmpty();
    WaitCursor wait;
    try {
        cdsData.close();
        setOwnParams();
        QVariant oper;
        if (typed) {
            // The operation is read in its own business: the selector shows none.
            fBsnSelector1->SetBsnID(-1);
            OperNumToID(ceOper->text(), oper);
        }
        // With a typed operation the selector was reset just above, so its value is read again
        // here instead of the argument.
        cdsData.setParam(u"@id_business", typed ? shownBusiness() : business);
        cdsData.setParam(
            u"@DateFrom", cbFrom->isChecked() ? QVariant(DayBound(dtFrom->date().startOfDay(), false)) : QVariant());
        cdsData.setParam(u"@DateTo", DayBound(dtTo->date().startOfDay(), true));
        cdsData.setParam(u"@id_Oper", oper);
        cdsData.setParam(u"@OnlyNotZerro", cbOnlyNotZerro->isChecked());
        // Business 5 with no operation opens, -1 with a typed operation opens, and -1 or null with
        // a blank field does not.
        if (typed || (!isNullish(business) && valueAsInteger(business) != -1))
            cdsData.open();
    } catch (...) {
        dxDBTreeList1->rebuild();
        updateRowActions();
        throw;
    }
    dxDBTreeList1->rebuild();
    if (dxDBTreeList1->topLevelCount() > 0)
        dxDBTreeList1->collapseToFirst(true);
    updateRowActions();
}

// The spot is taken before the read, since the rebuild replaces the nodes it describes. The tree's
// signals stay blocked until return, so nodeChanged does not fire and relocate updates the row
// actions itself. It runs after a failed read too; when neither the object nor its parent is
// found, the current node is cleared.
void TPrfLossReport::Button1Click()
{
    const TreeSpot spot = dxDBTreeList1->spot(m_keys.object, m_keys.objectParent);
    const QSignalBlocker quiet(dxDBTreeList1);
    const auto relocate = [this, spot] {
        if (!dxDBTreeList1->locate(spot, m_keys.object, m_keys.objectParent))
            dxDBTreeList1->setCurrent({});
        updateRowActions();
    };
    try {
        LoadPrfLoss(shownBusiness());
    } catch (...) {
        relocate();
        throw;
    }
    relocate();
}

// The operation id comes from the parameter of the last read, because the edit field holds a typed
// number and not the id. Before a first read that parameter may not exist, and the id is then an
// empty variant. With "Дата c" unchecked the first day is left empty in the same way.
TPL_DetailData TPrfLossReport::detailData()
{
    TPL_DetailData d;
    InitPLDetailData(d);
    d.id_business = shownBusiness();
    d.id_Oper = cdsData.hasParam(u"@id_Oper") ? cdsData.paramValue(u"@id_Oper") : QVariant();
    d.DateFrom = cbFrom->isChecked() ? QVariant(DayBound(dtFrom->date().startOfDay(), false)) : QVariant();
    d.Date = DayBound(dtTo->date().startOfDay(), true);
    return d;
}

} // namespace qrt::client
