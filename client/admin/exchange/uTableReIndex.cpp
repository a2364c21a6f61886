/*
 * Uses one in-memory row set both as the grid's contents and as the list of work. measure() asks
 * the server about each table and sets its fragmentation and mark, toggleMark() lets the user
 * change a mark, and reindexClick() sends the marked tables and then measures again. The dialog is
 * measured once before it is shown, so it opens with figures and marks in place.
 */
#include "uTableReIndex.h"

#include "ActionGuard.h"
#include "DataGrid.h"
#include "DialogService.h"
#include "ExecModal.h"
#include "ListFrame.h"
#include "PrgForm.h"
#include "ServerAccess.h"
#include "WindowHost.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace qrt::client {

namespace {

struct ReIndexTable {
    const char* name;
    const char* descr;
};

// The tables in the dialog's order; only these names reach the server.
constexpr ReIndexTable kReIndexTables[] = {
    {"op_Oper2", "Операции"},
    {"op_OperWare", "Операции - перечень товаров"},
    {"PL_Goods", "Товары"},
    {"PL_ctg_Goods", "Категории товаров"},
    {"CA_Repr", "Представители"},
    {"CA_ContrAgent", "Контрагенты"},
    {"Acc_Acc", "Счета"},
    {"WH_WareHouse", "Склады"},
    {"MN_Manufact", "Производства"},
};

} // namespace

TTableReIndex::TTableReIndex(QWidget* owner)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("TableReIndex"));
    setWindowTitle(QStringLiteral("Переиндексация таблиц"));
    m_rows.createDataSet(
        {{QStringLiteral("TableName"), FieldType::String, 255}, {QStringLiteral("TableDescr"), FieldType::String, 255},
            {QStringLiteral("ScanDensity"), FieldType::Float}, {QStringLiteral("Check"), FieldType::Boolean}});
    // Rows start unmarked and at 0 until measure() fills them. The descriptions are Cyrillic and
    // need UTF-8 decoding, while the table names are plain ASCII.
    for (const ReIndexTable& t : kReIndexTables)
        m_rows.appendRecord({QString::fromLatin1(t.name), QString::fromUtf8(t.descr), 0.0, false});
    m_rows.first();
    m_rows.setDisplayFormat(QStringLiteral("ScanDensity"), QStringLiteral("0.00"));

    grid = new DataGrid(this);
    grid->setDataSet(&m_rows);
    grid->setReadOnly(true);
    grid->setColumns({ListColumn(QStringLiteral("Check"), QStringLiteral(" "), 30),
        ListColumn(QStringLiteral("TableDescr"), QStringLiteral("Таблица"), 250),
        ListColumn(QStringLiteral("ScanDensity"), QStringLiteral("Фрагментация (%)"), 120)});
    // The grid is read-only, so a click in the first column, Check, is the way to change a mark.
    // toggleMark() works on the row set's current record, not on the clicked index.
    connect(grid->view(), &QTableView::clicked, this, [this](const QModelIndex& index) {
        if (index.column() == 0)
            toggleMark();
    });

    btReIndex = new QPushButton(QStringLiteral("Произвести переиндексацию"), this);
    btClose = new QPushButton(QStringLiteral("Закрыть"), this);
    connect(btReIndex, &QPushButton::clicked, this, [this] { ActionGuard::run([this] { reindexClick(); }); });
    connect(btClose, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btReIndex);
    buttons->addStretch();
    buttons->addWidget(btClose);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grid);
    layout->addLayout(buttons);
    resize(460, 330);
}

void TTableReIndex::measure()
{
    ProgressScope progress(this, QStringLiteral("Проверка таблиц..."));
    const int count = m_rows.recordCount();
    for (int row = 0; row < count; ++row) {
        ShowProgress(this, row + 1, count, QStringLiteral("Проверка таблиц..."));
        // Record numbers start from 1, unlike the index that recordAt() takes in reindexClick().
        // The record has to be current because it is edited below.
        m_rows.setRecNo(row + 1);
        const QVariant density = CallServer(QStringLiteral("SHOWCONTIG"), {m_rows.value(u"TableName")});
        // The server reports density, the grid shows its opposite: 92.5 gives 7.5 and a mark,
        // while 100 gives 0 and none. The lower bound keeps a density above 100 from showing as
        // negative.
        const double fragmentation = std::max(0.0, 100.0 - valueAsFloat(density));
        m_rows.edit();
        m_rows.setValue(u"ScanDensity", fragmentation);
        // Replaces whatever the user had marked, so after a rebuild the marks show what is still
        // fragmented.
        m_rows.setValue(u"Check", fragmentation > 0.0);
        m_rows.post();
    }
    m_rows.first();
}

// Tables are rebuilt by separate calls with no transaction around them; an exception skips the
// remaining tables, the new measurement and the closing message. With nothing marked, the tables
// are simply measured again.
void TTableReIndex::reindexClick()
{
    {
        ProgressScope progress(this, QStringLiteral("Переиндексация таблиц..."));
        const int count = m_rows.recordCount();
        for (int row = 0; row < count; ++row) {
            ShowProgress(this, row + 1, count, QStringLiteral("Переиндексация таблиц..."));
            const RecordRef r = m_rows.recordAt(row);
            if (r.asBoolean(u"Check"))
                CallServer(QStringLiteral("DBREINDEX"), {r.value(u"TableName")});
        }
    }
    measure();
    DialogService::information(QString(), QStringLiteral("Переиндексация таблиц завершена"), this);
}

void TTableReIndex::toggleMark()
{
    // An empty set has no current record to edit.
    if (m_rows.isEmpty())
        return;
    m_rows.edit();
    m_rows.setValue(u"Check", !m_rows.asBoolean(u"Check"));
    m_rows.post();
}

void ShowTableReIndex()
{
    TTableReIndex dialog(WindowHost::mainWindow());
    // Runs before the window appears, so the first thing the user sees is measured data, not the
    // initial zeros.
    dialog.measure();
    ExecModal(dialog);
}

} // namespace qrt::client
