/*
 * Moves objects from a source list to an in-memory chosen list and writes off each chosen one
 * through the derived wizard's writeOff. OK in the base window calls confirm first and then, while
 * the window closes, generate, which executes run inside a server transaction. An exception from
 * any object therefore leaves the whole run, and the window stays open with its chosen list. The
 * constructor loads nothing, so loadSource has to be called afterwards to fill the source and
 * enable the buttons.
 */
#include "WizNoDept.h"

#include "ActionGuard.h"
#include "BsnSelector.h"
#include "CatalogueList.h"
#include "DataGrid.h"
#include "DialogService.h"
#include "PrgForm.h"
#include "QrtValue.h"
#include "ServerAccess.h"
#include "ServerTrans.h"
#include "UserError.h"
#include "WindowCatalogue.h"
#include "WizOpers.h"
#include "frCurSelector.h"

#include <QAbstractItemView>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace qrt::client {

namespace {

// Adapter for RunInServerTrans, which hands over the name of the server member to call; these
// members take no arguments.
void callTrans(const QString& member)
{
    CallServer(member, {});
}

// The buttons start disabled because both lists are empty until loadSource or AddChosenObj reaches
// updateActions.
QPushButton* moveButton(QWidget* parent, const char* name, const QString& caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setEnabled(false);
    return b;
}

} // namespace

TWizNoDept::TWizNoDept(const QString& className, const QString& caption, const QString& chosenTitle, ObjKind sourceKind)
    : TWizWindow(className, caption, QSize(600, 400), OperOwner())
{
    auto* body = new QWidget(this);
    m_content = new QVBoxLayout(body);
    m_content->setContentsMargins(0, 0, 0, 0);
    // In order: the check behind OK, the creation, the id to report and whether there is input. An
    // empty chosen list counts as no input, so such a wizard closes without asking to save. The
    // calls reach pure virtual methods and may only run once the derived object is complete.
    setFrame(body,
        {[this] { return confirm(); }, [this] { return generate(); }, [this] { return m_last; },
            [this] { return !RxMemoryData1.isEmpty(); }});
    gbSource = new QGroupBox(QStringLiteral("Контрагенты"), this);
    gbSource->setObjectName(QStringLiteral("gbSource"));
    fBsnSelector1 = new TfBsnSelector(gbSource);
    fBsnSelector1->SetUID(QVariant());
    fCurSelector1 = new TfCurSelector(gbSource);
    auto* top = new QHBoxLayout;
    top->addWidget(fBsnSelector1, 1);
    top->addWidget(fCurSelector1);
    auto* sourceLayout = new QVBoxLayout(gbSource);
    sourceLayout->addLayout(top);
    // A kind without a list factory leaves m_source null, which is why later uses test it first.
    if (const CatalogueListFactory make = Catalogue().catalogueList(sourceKind)) {
        m_source.reset(make(gbSource));
        sourceLayout->addWidget(m_source->widget(), 1);
        // Only pick grids that are DataGrid get multiple selection and the double click that acts
        // as ">".
        for (QWidget* grid : m_source->pickGrids()) {
            if (auto* g = qobject_cast<DataGrid*>(grid)) {
                g->setMultiSelect(true);
                connect(g->view(), &QAbstractItemView::doubleClicked, this,
                    [this] { ActionGuard::run([this] { aAddOneExecute(); }); });
            }
        }
    }
    // Goes through the virtual businessChosen, so a derived wizard can replace the plain reload.
    connect(fBsnSelector1, &TfBsnSelector::businessChosen, this,
        [this] { ActionGuard::run([this] { businessChosen(); }); });

    auto* middle = new QVBoxLayout;
    btnAddOne = moveButton(this, "btnAddOne", QStringLiteral(">"));
    btnDelOne = moveButton(this, "btnDelOne", QStringLiteral("<"));
    btnAddAll = moveButton(this, "btnAddAll", QStringLiteral(">>"));
    btnDelAll = moveButton(this, "btnDelAll", QStringLiteral("<<"));
    middle->addStretch();
    for (QPushButton* b : {btnAddOne, btnDelOne, btnAddAll, btnDelAll})
        middle->addWidget(b);
    middle->addStretch();
    // Every move button runs its method under ActionGuard, so an error raised in it does not
    // escape into Qt's event loop.
    const auto wire = [this](QPushButton* b, void (TWizNoDept::*run)()) {
        connect(b, &QPushButton::clicked, this, [this, run] { ActionGuard::run([this, run] { (this->*run)(); }); });
    };
    wire(btnAddOne, &TWizNoDept::aAddOneExecute);
    wire(btnDelOne, &TWizNoDept::aDelOneExecute);
    wire(btnAddAll, &TWizNoDept::aAddAllExecute);
    wire(btnDelAll, &TWizNoDept::aDelAllExecute);

    gbChosen = new QGroupBox(chosenTitle, this);
    gbChosen->setObjectName(QStringLiteral("gbChosen"));
    // ID identifies a chosen object; Name is kept beside it for the grid and for writeOff, so
    // neither needs the source list again.
    RxMemoryData1.createDataSet(
        {{QStringLiteral("ID"), FieldType::Integer}, {QStringLiteral("Name"), FieldType::String, 255}});
    grdCA = new DataGrid(gbChosen);
    grdCA->setObjectName(QStringLiteral("grdCA"));
    grdCA->setReadOnly(true);
    grdCA->setDataSet(&RxMemoryData1);
    GridColumn name;
    name.field = QStringLiteral("Name");
    name.title = QStringLiteral("Название");
    name.width = 250;
    grdCA->setColumns({name});
    connect(grdCA->view(), &QAbstractItemView::doubleClicked, this,
        [this] { ActionGuard::run([this] { aDelOneExecute(); }); });
    (new QVBoxLayout(gbChosen))->addWidget(grdCA);

    auto* columns = new QHBoxLayout;
    columns->addWidget(gbSource, 1);
    columns->addLayout(middle);
    columns->addWidget(gbChosen, 1);
    content()->addLayout(columns);
    btnOk->setEnabled(false);
}

TWizNoDept::~TWizNoDept() = default;

QVariant TWizNoDept::business() const
{
    return fBsnSelector1->GetBsnID();
}

// Null, zero and negative ids all become Null: 0 or -1 gives Null, while 3 stays 3.
QVariant TWizNoDept::currency() const
{
    const QVariant cur = fCurSelector1->GetCurID();
    return !isNullish(cur) && cur.toInt() > 0 ? cur : QVariant();
}

// Both the source list and the currencies depend on the business, so they are reloaded together
// before the buttons are updated.
void TWizNoDept::loadSource()
{
    if (m_source)
        m_source->loadList(business(), QVariant(), QVariant());
    fCurSelector1->LoadCurrencies(business(), true, false);
    updateActions();
}

void TWizNoDept::businessChosen()
{
    loadSource();
}

// Adding depends on the source having rows, not on a selection; removing and OK depend on the
// chosen list. Call it after either list changes.
void TWizNoDept::updateActions()
{
    const bool sourceRows = m_source && !m_source->objects(false).isEmpty();
    const bool chosen = !RxMemoryData1.isEmpty();
    btnAddOne->setEnabled(sourceRows);
    btnAddAll->setEnabled(sourceRows);
    btnDelOne->setEnabled(chosen);
    btnDelAll->setEnabled(chosen);
    btnOk->setEnabled(chosen);
}

// The id alone decides whether an object is listed. With 5 already chosen, adding 5 and 7 appends
// only 7, so no object is written off twice in a run.
void TWizNoDept::AddChosenObj(const QVariant& id, const QString& name)
{
    if (isNullish(id) || RxMemoryData1.findRow({QStringLiteral("ID")}, {id}) >= 0)
        return;
    RxMemoryData1.append();
    RxMemoryData1.setValue(u"ID", id);
    RxMemoryData1.setValue(u"Name", name);
    RxMemoryData1.post();
    updateActions();
}

void TWizNoDept::aAddOneExecute()
{
    // objects(true) yields the selected rows, objects(false) in aAddAllExecute the full list.
    if (m_source)
        for (const auto& [id, name] : m_source->objects(true))
            AddChosenObj(id, name);
}

void TWizNoDept::aAddAllExecute()
{
    if (m_source)
        for (const auto& [id, name] : m_source->objects(false))
            AddChosenObj(id, name);
}

void TWizNoDept::aDelOneExecute()
{
    if (!RxMemoryData1.isEmpty())
        RxMemoryData1.deleteRecord();
    updateActions();
}

void TWizNoDept::aDelAllExecute()
{
    // Moves to the first row before each deletion, so the loop does not depend on where the cursor
    // lands after a delete.
    while (!RxMemoryData1.isEmpty()) {
        RxMemoryData1.first();
        RxMemoryData1.deleteRecord();
    }
    updateActions();
}

bool TWizNoDept::checkInput()
{
    if (!RxMemoryData1.isEmpty())
        return true;
    grdCA->setFocus();
    DialogService::error(QStringLiteral("Введены не все данные"), QStringLiteral("Не выбраны контрагенты"), this);
    return false;
}

// An empty list stops at checkInput and the question is never shown. No is the default button, so
// a stray Enter does not start the write-off.
bool TWizNoDept::confirm()
{
    return checkInput()
        && DialogService::ask({QMessageBox::Warning, QString(), question(RxMemoryData1.recordCount()),
                                  QMessageBox::Yes | QMessageBox::No, QMessageBox::No},
               this)
        == QMessageBox::Yes;
}

// The inner block ends the progress display and the wait cursor before the closing box appears. A
// failed run throws past the box and the archive refresh, so both happen only after success.
bool TWizNoDept::generate()
{
    {
        ProgressScope progress(this, QStringLiteral("Идет подготовка к созданию операций..."));
        WaitCursor wait;
        RunInServerTrans(callTrans, [this] { run(); });
    }
    DialogService::information(QString(), doneText(), this);
    if (Catalogue().services.refreshArcOper)
        Catalogue().services.refreshArcOper(m_last);
    return true;
}

void TWizNoDept::run()
{
    // Reset on each attempt, because the window stays open after a failure and the user may press
    // OK again.
    m_count = 0;
    m_last = 0;
    startRun();
    // The count is taken once, so writeOff must not add or remove chosen rows.
    const int total = RxMemoryData1.recordCount();
    for (int row = 0; row < total; ++row) {
        // Record numbers start at 1: with three objects, rows 0 to 2 select records 1 to 3 and
        // progress reads 1 of 3 up to 3 of 3.
        RxMemoryData1.setRecNo(row + 1);
        writeOff(RxMemoryData1.value(u"ID"), RxMemoryData1.asString(u"Name"));
        ShowProgress(this, row + 1, total, progressText());
    }
    finishRun();
}

// Creates, approves and then, for a write-off, checks the remainder; the check concerns the
// approved operation, so it must come last. Each failure throws, which abandons the surrounding
// transaction and the objects already processed in it.
int TWizNoDept::createApproved(QVariantHash values, bool writesOff)
{
    // Replaces any business the caller put in; values is a copy, so the caller's hash is
    // unchanged.
    values.insert(QStringLiteral("id_business"), business());
    const int id = CreateWizOper(values);
    if (id <= 0)
        throw UserError(QStringLiteral("Ошибка при создании операции"));
    m_last = id;
    ApproveWizOper(id, QStringLiteral("Ошибка при визировании операции"));
    if (writesOff)
        RequireWrittenOff(id);
    return id;
}

// Closes the dataset first so that one object can be reused for several reads, and sets every
// parameter before opening. The rows are left open for the caller.
void TWizNoDept::readBalances(ClientDataSet& ds, const QString& provider, const QString& param, const QVariant& id)
{
    ds.close();
    ds.setSource(ServerProviders());
    ds.setProviderName(provider);
    ds.setParam(param, id);
    ds.setParam(u"@Date", QVariant());
    ds.setParam(u"@Id_Currency", currency());
    ds.open();
}

} // namespace qrt::client
