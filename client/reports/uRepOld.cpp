/*
 * Lists the counterparties or the goods of a business that are unused since the end of a chosen
 * year. The mode given to the constructor is fixed for the window's life and decides the title,
 * the provider, the layout key and the kind of object passed to the catalogue. Reload is where the
 * title and provider are set and the rows read; ToDict then works from the current row. Each
 * change of the cursor or reread brings the buttons into line with the data set.
 */
#include "uRepOld.h"

#include "ActionGuard.h"
#include "BsnSelector.h"
#include "DataGrid.h"
#include "GridExport.h"
#include "GridLayout.h"
#include "ListFrame.h"
#include "QrtValue.h"
#include "ServerAccess.h"
#include "UserError.h"
#include "WindowCatalogue.h"
#include "uRepLoss.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>

namespace qrt::client {

namespace {

// The mode for counterparties; every other mode is handled as goods.
constexpr int kCounterparties = 100;
constexpr int kFirstOldYear = 2006;

} // namespace

TRepOld::TRepOld(int mode)
    : TReportWindow(QStringLiteral("TRepOld"), QString())
    , m_mode(mode)
{
    setObjectName(QStringLiteral("RepOld"));
    dtFrom->hide();
    dtTo->hide();
    cdsOld.setSource(ServerProviders());
    fBsnSelector1 = new TfBsnSelector(this);
    fBsnSelector1->setObjectName(QStringLiteral("fBsnSelector1"));
    cbYear = new QComboBox(this);
    cbYear->setObjectName(QStringLiteral("cbYear"));
    // Index 1 chooses the second year of the list, 2007, rather than the current year that the
    // default would give.
    FillYearCombo(cbYear, kFirstOldYear, 1);
    Button1 = new QPushButton(QStringLiteral("Перечитать"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    btnExcel = new QPushButton(QStringLiteral("В Excel"), this);
    btnExcel->setObjectName(QStringLiteral("btnExcel"));
    auto* top = new QHBoxLayout;
    top->addWidget(fBsnSelector1);
    top->addWidget(new QLabel(QStringLiteral("Год"), this));
    top->addWidget(cbYear);
    top->addWidget(Button1);
    top->addWidget(btnExcel);
    top->addStretch();
    mainLayout()->addLayout(top);

    DBGridEh1 = new DataGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setReadOnly(true);
    DBGridEh1->setTitleButtons(true);
    DBGridEh1->setDataSet(&cdsOld);
    DBGridEh1->setKeyField(QStringLiteral("ID"));
    DBGridEh1->setColumns({ListColumn(QStringLiteral("Name"), QStringLiteral("Название"), 237),
        ListColumn(
            QStringLiteral("LastDate"), QStringLiteral("Последняя операция"), 137, QStringLiteral("yyyy-mm-dd"))});
    // The key depends on m_mode, which the initializer list has already set.
    LoadGridEhLayout(DBGridEh1, layoutKey());
    DBGridEh1->setContextMenuPolicy(Qt::ActionsContextMenu);
    aToDict = new QAction(QStringLiteral("В каталог"), this);
    aToDict->setObjectName(QStringLiteral("aToDict"));
    aExcel = new QAction(QStringLiteral("В Excel"), this);
    aExcel->setObjectName(QStringLiteral("aExcel"));
    DBGridEh1->addActions({aToDict, aExcel});
    mainLayout()->addWidget(DBGridEh1, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(btnCancel);
    mainLayout()->addLayout(bottom);

    connect(Button1, &QPushButton::clicked, this, [this] { ActionGuard::run([this] { Reload(); }); });
    connect(aToDict, &QAction::triggered, this, [this] { ActionGuard::run([this] { ToDict(); }); });
    connect(aExcel, &QAction::triggered, this, [this] {
        ActionGuard::run([this] {
            setEnabled(false);
            const auto enable = qScopeGuard([this] { setEnabled(true); });
            GridEhToExcel(*DBGridEh1, windowTitle());
        });
    });
    connect(btnExcel, &QPushButton::clicked, aExcel, &QAction::trigger);
    connect(&cdsOld, &ClientDataSet::cursorMoved, this, [this] { updateActions(); });
    updateActions();
}

TRepOld::~TRepOld()
{
    SaveGridEhLayout(DBGridEh1, layoutKey());
}

QString TRepOld::layoutKey() const
{
    // The mode is part of the key, so the two kinds of window keep separate grid layouts.
    return regKey(QString::number(m_mode));
}

void TRepOld::Reload()
{
    const bool counterparties = m_mode == kCounterparties;
    // The constructor passes an empty caption, so the window gets its title here.
    setWindowTitle(
        counterparties ? QStringLiteral("Не используемые контрагенты") : QStringLiteral("Не используемые товары"));
    WaitCursor wait;
    const auto done = qScopeGuard([this] { updateActions(); });
    cdsOld.close();
    // One data set serves both modes, so the provider is named while it is closed and before the
    // parameters are set.
    cdsOld.setProviderName(counterparties ? QStringLiteral("dsRPT_OLD_CA") : QStringLiteral("dsRPT_OLD_WARE"));
    const QVariant bsn = fBsnSelector1->GetBsnID();
    const int year = ChosenYear(cbYear);
    cdsOld.setParam(u"@id_business", bsn);
    // The limit is midnight at the start of 31 December: 2010 gives 2010-12-31 00:00. Without a
    // year, Null is set.
    cdsOld.setParam(u"@LastDate", year == 0 ? QVariant() : QVariant(QDateTime(QDate(year, 12, 31), QTime(0, 0))));
    // Without a year, or with a business that is Null or negative, the data set stays closed. The
    // grid is then empty and the guard disables the actions, with no message shown.
    if (year != 0 && !isNullish(bsn) && valueAsInteger(bsn) >= 0)
        cdsOld.open();
}

void TRepOld::ToDict()
{
    if (!cdsOld.isActive() || cdsOld.isEmpty())
        return;
    // The catalogue service is a callback that may be unset, and calling it then would fail; the
    // user gets a message instead.
    if (!Catalogue().services.showInCatalogue)
        throw UserError(QStringLiteral("Каталог недоступен"));
    Catalogue().services.showInCatalogue(m_mode == kCounterparties ? ObjKind::ContrAgent : ObjKind::Goods,
        cdsOld.currentRecord().value(QStringLiteral("ID")), fBsnSelector1->GetBsnID());
}

void TRepOld::updateActions()
{
    // A closed data set counts as having no rows, so the buttons start out disabled until the
    // first successful read.
    const bool rows = cdsOld.isActive() && !cdsOld.isEmpty();
    aToDict->setEnabled(rows);
    aExcel->setEnabled(rows);
    btnExcel->setEnabled(rows);
}

void ShowRepOld(int mode)
{
    TParamBlnc p;
    InitParamBlnc(p);
    TReportWindow::Open<TRepOld>(0, p, mode);
}

} // namespace qrt::client
