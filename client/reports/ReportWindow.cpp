/*
 * Provides the base of the report windows and its grid variant. A window gets its pickers and
 * close button in the constructor, restores its place on first show, exchanges the period with the
 * caller's filter, and opens a row's operation read-only. In the grid variant, operations live in
 * a list and column 0 of a row holds an index into it, which the lookups and the "Операция" action
 * follow. A subclass adds its own controls first and then calls finishLayout; before refilling it
 * clears the list and the grid together.
 */
#include "ReportWindow.h"

#include "ActionGuard.h"
#include "Clock.h"
#include "OperRecords.h"
#include "RegistrySettings.h"
#include "ReportGridTools.h"
#include "SharedHelpers.h"
#include "SignIcon.h"
#include "uDM.h"
#include "uFormApi_Oper.h"

#include <QApplication>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QToolBar>
#include <QVBoxLayout>

namespace qrt::client {

// Kinds 3 and 103 have an image below but are in neither set, so OpenOperation ignores them unless
// setOperKinds supplies another set.
const QSet<int>& AllOperKinds()
{
    static const QSet<int> kinds{0, 1, 2, 4, 101, 102, -1};
    return kinds;
}

const QSet<int>& OperKindsWithoutEmpty()
{
    static const QSet<int> kinds{1, 2, 4, 101, 102, -1};
    return kinds;
}

// Kinds 1 and 101, 2 and 102, 3 and 103 share an image; kind 0 falls to the default and has none.
int OperKindImage(int operVid)
{
    switch (operVid) {
    case 1:
    case 101:
        return 1;
    case 2:
    case 102:
        return 0;
    case 3:
    case 103:
        return 2;
    case 4:
        return 5;
    case -1:
        return 6;
    default:
        return -1;
    }
}

// An image number outside the table, such as -1, gives a null icon.
QIcon OperKindIcon(int image)
{
    // A coloured square with the kind's letter: money, goods, service, offset, rate.
    struct Look {
        int image;
        QRgb colour;
        const char16_t* letter;
    };
    static const Look looks[] = {{0, 0xFF2E7D32, u"Д"}, {1, 0xFF1565C0, u"Т"}, {2, 0xFF6A1B9A, u"У"},
        {5, 0xFFEF6C00, u"З"}, {6, 0xFF757575, u"К"}};
    for (const Look& l : looks)
        if (l.image == image)
            return SignIcon(l.colour, QString::fromUtf16(l.letter), true);
    return {};
}

// --- the window ----------------------------------------------------------------------

TReportWindow::TReportWindow(const QString& className, const QString& caption, const QString& placeKey)
    : QWidget(nullptr, Qt::Window)
    , m_className(className)
    , m_placeKey(placeKey.isEmpty() ? className : placeKey)
    , m_layout(new QVBoxLayout(this))
    , m_kinds(AllOperKinds())
{
    // Closing frees the window, so a pointer kept by a caller is dangling after that.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(caption);
    resize(1000, 600);
    const QDate today = Clock::today();
    dtFrom = new QDateEdit(today.addDays(-7), this);
    dtTo = new QDateEdit(today, this);
    for (QDateEdit* d : {dtFrom, dtTo}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    }
    dtFrom->setObjectName(QStringLiteral("dtFrom"));
    dtTo->setObjectName(QStringLiteral("dtTo"));
    btnCancel = new QPushButton(QStringLiteral("Закрыть"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setShortcut(QKeySequence(Qt::Key_Escape));
    connect(btnCancel, &QPushButton::clicked, this, &QWidget::close);
}

// A window that was never shown has not loaded its place, and saving here would overwrite the
// stored one with the default size.
TReportWindow::~TReportWindow()
{
    if (m_placed)
        SaveFormPos(this, QString::fromLatin1(kRegRoot) + m_placeKey);
}

QString TReportWindow::regKey(const QString& suffix) const
{
    return QString::fromLatin1(kRegRoot) + m_className + suffix;
}

// The flag limits loading to the first show, so hiding and showing again keeps where the user has
// moved the window.
void TReportWindow::showEvent(QShowEvent* e)
{
    if (!m_placed) {
        LoadFormPos(this, QString::fromLatin1(kRegRoot) + m_placeKey);
        m_placed = true;
    }
    QWidget::showEvent(e);
}

// repaint draws at once; a plain show would leave the window blank while the load that follows
// keeps the event loop waiting.
void TReportWindow::showAndPaint()
{
    show();
    repaint();
}

void TReportWindow::demandRight(int right)
{
    if (right > 0)
        DM().CheckRight(right);
}

// A null end keeps the picker's day. With DateFrom 05.03.2024 14:30 and DateTo null, the first
// picker moves to 05.03.2024, the second stays, and both ends are written back to the filter as
// whole days.
void TReportWindow::TakePeriod(TParamBlnc& filter)
{
    if (!isNullish(filter.DateFrom))
        dtFrom->setDate(filter.DateFrom.toDateTime().date());
    if (!isNullish(filter.DateTo))
        dtTo->setDate(filter.DateTo.toDateTime().date());
    PeriodToFilter(filter);
}

void TReportWindow::PeriodToFilter(TParamBlnc& filter) const
{
    filter.DateFrom = DayBound(dtFrom->date().startOfDay(), false);
    filter.DateTo = DayBound(dtTo->date().startOfDay(), true);
}

// Rows with no operation or with a kind outside m_kinds are passed over silently, so callers need
// not test first.
void TReportWindow::OpenOperation(const TOperDate& oper)
{
    if (oper.id_Oper == -1 || !m_kinds.contains(oper.OperVid))
        return;
    TOperParamz p;
    InitOperParamz(p);
    p.id_Oper = oper.id_Oper;
    p.is_Mirr = oper.is_Mirr;
    p.ReadOnly = true;
    ShowOperByVid(oper.OperVid, this, p);
}

QWidget* TReportWindow::makePeriodRow(const QString& fromCaption, const QString& toCaption)
{
    auto* row = new QWidget(this);
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->addWidget(new QLabel(fromCaption, row));
    h->addWidget(dtFrom);
    h->addWidget(new QLabel(toCaption, row));
    h->addWidget(dtTo);
    return row;
}

// The cursor change is pushed here and popped in the destructor, which also runs when a read
// throws. The widget must outlive this object.
TReportWindow::Busy::Busy(QWidget* w)
    : m_w(w)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_w->setEnabled(false);
}

TReportWindow::Busy::~Busy()
{
    m_w->setEnabled(true);
    QApplication::restoreOverrideCursor();
}

// --- the grid report -------------------------------------------------------------------

TGridReport::TGridReport(const QString& className, const QString& caption, const QString& placeKey)
    : TReportWindow(className, caption, placeKey)
{
    ToolBar1 = new QToolBar(this);
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Slots run through ActionGuard. They use the grid when triggered, which is why the actions
    // can be made before the grid exists.
    const auto add = [this](const char* name, const QString& text, auto fn) {
        QAction* a = ToolBar1->addAction(text);
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, [fn] { ActionGuard::run(fn); });
        return a;
    };
    aPreview = add(
        "aPreview", QStringLiteral("Просмотр"), [this] { PreviewReportGrid(*AdvStringGrid1, printTitle(), this); });
    aPrint = add("aPrint", QStringLiteral("Печать"), [this] { PrintReportGrid(*AdvStringGrid1, printTitle(), this); });
    aProp = add("aProp", QStringLiteral("Операция"), [this] {
        if (const TOperDate* op = rowOper(AdvStringGrid1->currentRow()))
            OpenOperation(*op);
    });
    aExport = add("aExport", QStringLiteral("В Excel"),
        [this] { ExportGridToExcel(*AdvStringGrid1, exportTitle(), QStringLiteral("0.##")); });
    aProp->setEnabled(false);
    mainLayout()->addWidget(ToolBar1);

    AdvStringGrid1 = new TReportGrid(this);
    AdvStringGrid1->setObjectName(QStringLiteral("AdvStringGrid1"));
    AdvStringGrid1->setImageSource(&OperKindIcon);
    AdvStringGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    PopupMenu1 = new QMenu(this);
    PopupMenu1->addAction(aProp);
    connect(AdvStringGrid1, &QWidget::customContextMenuRequested, this,
        [this](const QPoint& pos) { PopupMenu1->popup(AdvStringGrid1->viewport()->mapToGlobal(pos)); });
    connect(AdvStringGrid1, &QAbstractItemView::clicked, this, [this] { updatePropAction(); });
    // Column 0 and fixed rows do not open anything. The first click of the pair has already set
    // aProp for this row, so its state can be relied on here.
    connect(AdvStringGrid1, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& i) {
        if (i.column() != 0 && !AdvStringGrid1->isFixedRow(i.row()) && aProp->isEnabled())
            aProp->trigger();
    });
    // The action stays off after a group is opened or closed until the next click checks the
    // current row again.
    connect(AdvStringGrid1, &TReportGrid::groupToggled, this, [this] { aProp->setEnabled(false); });
    // Tied to the selection model the grid has now; a later setModel would install another one and
    // the sum would stop updating.
    connect(AdvStringGrid1->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { refreshSum(); });
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setReadOnly(true);
}

// Appends below what the subclass has already laid out, so it comes last. When gridHost is given
// it must already contain the grid, which is not added separately.
void TGridReport::finishLayout(QWidget* belowGrid, QWidget* gridHost)
{
    mainLayout()->addWidget(gridHost ? gridHost : AdvStringGrid1, 1);
    if (belowGrid)
        mainLayout()->addWidget(belowGrid);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(new QLabel(QStringLiteral("Сумма:"), this));
    bottom->addWidget(Edit1);
    bottom->addStretch();
    bottom->addWidget(btnCancel);
    mainLayout()->addLayout(bottom);
}

// A cell without a number or with an index outside the list gives nullptr. The pointer goes into
// m_opers and must not be kept past the next setRowOper or clearRowOpers.
const TOperDate* TGridReport::rowOper(int row) const
{
    const QVariant v = AdvStringGrid1->object(row, 0);
    if (!v.canConvert<int>())
        return nullptr;
    const int i = v.toInt();
    return i >= 0 && i < m_opers.size() ? &m_opers[i] : nullptr;
}

// The cells keep their indexes. If the grid were not refilled too, an old cell holding 0 would
// point to the first operation of the new list.
void TGridReport::clearRowOpers()
{
    m_opers.clear();
    aProp->setEnabled(false);
}

// The append comes first so that the size gives the index: the third operation is stored as 2.
// Setting a row again leaves its earlier entry in the list, no longer referred to by that row.
void TGridReport::setRowOper(int row, const TOperDate& oper)
{
    m_opers.append(oper);
    AdvStringGrid1->setObject(row, 0, int(m_opers.size() - 1));
}

int TGridReport::findOperRow(int operId) const
{
    for (int r = 0; r < AdvStringGrid1->rowCount(); ++r)
        if (const TOperDate* op = rowOper(r); op && op->id_Oper == operId)
            return r;
    return -1;
}

int TGridReport::currentOperId() const
{
    const TOperDate* op = rowOper(AdvStringGrid1->currentRow());
    return op ? op->id_Oper : -1;
}

// Skips an unchanged text, as setText would drop a selection the user made in the field for
// copying.
void TGridReport::refreshSum()
{
    const QString text = SelectedSumText(*AdvStringGrid1);
    if (Edit1->text() != text)
        Edit1->setText(text);
}

// Tests for an operation id only; whether the kind may be opened is decided in OpenOperation.
void TGridReport::updatePropAction()
{
    const TOperDate* op = rowOper(AdvStringGrid1->currentRow());
    aProp->setEnabled(op && op->id_Oper != -1);
}

} // namespace qrt::client
