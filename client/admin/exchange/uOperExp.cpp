/*
 * Shows operations chosen in a journal, lets the user thin them out and writes them to an exchange
 * file. ShowOperExp creates the window and calls fill, which copies the journal rows into m_list
 * and loads the budget captions of their business; saveTo later packs that list. The same list
 * also takes service rows with the captions, marked by id_Oper -1 and hidden by a filter except
 * while saving. The cell functions in the first half only read records: they choose pictures,
 * frames and colours.
 */
#include "uOperExp.h"

#include "ActionGuard.h"
#include "DataGrid.h"
#include "DialogService.h"
#include "GridCellDelegate.h"
#include "GridLayout.h"
#include "OperFile.h"
#include "OperRows.h"
#include "PrgForm.h"
#include "RegistrySettings.h"
#include "ServerAccess.h"
#include "SharedHelpers.h"
#include "SignIcon.h"
#include "UserError.h"

#include <QAction>
#include <QDateTime>
#include <QHash>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QScopeGuard>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>

namespace qrt::client {

namespace {

// One grid column: the dataset field and its caption. A field may serve several columns, as
// CurrencyBsnName does, so a field name doesn't identify a column. Captions with the same text
// before the bar belong together.
struct Shown {
    const char* field;
    const char* title;
};

// The visible columns of the list, in their order.
const Shown kShown[] = {{"OperState", "Виза"}, {"OperVid", "Тип"}, {"OperNum", "Номер"}, {"TypeName", "Приход/ Расход"},
    {"DateCreate", "Дата"}, {"Correct", "Корр."}, {"CtgName", "Товар/услуга|Категория"},
    {"WareName", "Товар/услуга|Наименование"}, {"AmountOper", "Количество|Кол-во"},
    {"MeasureName", "Количество|Ед. изм."}, {"PriceOper", "Сумма|Цена"}, {"SummOper", "Сумма|Сумма"},
    {"CurrencyOperShortName", "Сумма|Валюта"}, {"PriceInv", "Себестоимость|Цена ед."},
    {"CRN_OperSum_Inv", "Себестоимость|Сумма"}, {"CurrencyInvShortName", "Себестоимость|Валюта"},
    {"SummSys", "Зачтено|Cумма"}, {"CurrencySysShortName", "Зачтено|Валюта"}, {"SrcName", "Участники|Свой объект"},
    {"ReprName", "Участники|Чужой объект"}, {"ContrAgentName", "Участники|Контрагент"},
    {"OperDeltaCrn", "Прибыль|По операции"}, {"OperRateDeltaCrn", "Прибыль|Курсовая"},
    {"OperTotalDeltaCrn", "Прибыль|Итого"}, {"CurrencyBsnName", "Прибыль|Валюта"},
    {"OperSumCalced", "В валюте бизнеса|Сумма"}, {"OperSum_OfferCalced", "В валюте бизнеса|Зачтено"},
    {"CurrencyBsnName", "В валюте бизнеса|Валюта"}, {"BusinessName", "Бизнес"}, {"KoeffName", "Суть"},
    {"FormalDistribName", "Распределение|Формальное"}, {"FuncDistribName", "Распределение|Функциональное"},
    {"CreatorFIO", "Создал"}, {"CheckerFIO", "Проверка|Проверил"}, {"CheckDate", "Проверка|Дата"},
    {"Imp_PayBasic", "Документ|Осн. платежа/накладная"},
    {"AccInv_PayAssignment", "Документ|Пл. поручение/Счет фактура"}, {"Contract", "Документ|Договор"},
    {"OpComment", "Комментарий"}};

const QString kLayoutKey = QString::fromLatin1(kRegRoot) + QStringLiteral("TOperExp");
const QString kPlaceKey = QStringLiteral("\\SOFTWARE\\QJ\\Vxlr2\\OperExp");
const QString kNumberFormat = QStringLiteral("### ### ### ### ##0.00");
const QColor kIncompleteColor{254, 211, 219};

// Null and empty text both count as not filled.
bool filled(const RecordRef& r, QStringView name)
{
    return !valueAsString(r.valueOrNull(name)).isEmpty();
}

// Builds a column from the field's definition, so alignment and formatting follow the type and
// needn't be listed per column. Fields that are neither Float nor one of the two picture fields
// get no text function.
GridColumn gridColumn(const FieldDef& field, const QString& title, bool visible)
{
    GridColumn c;
    c.field = field.name;
    c.title = title;
    c.visible = visible;
    if (field.type == FieldType::Float) {
        c.alignment = Qt::AlignRight | Qt::AlignVCenter;
        // The name is copied for the lambda, which outlives the field reference passed in.
        const QString name = field.name;
        c.text = [name](const RecordRef& r, int) {
            const QVariant v = r.valueOrNull(name);
            // A null amount stays blank, which keeps it apart from a real 0.00.
            return isNullish(v) ? QString() : formatNumber(kNumberFormat, valueAsFloat(v)).trimmed();
        };
    } else if (field.name == u"OperState" || field.name == u"OperVid") {
        c.text = [](const RecordRef&, int) { return QString(); }; // a picture in place of the value
    }
    return c;
}

// The window's pictures: the visa marks and a tile with the kind's letter.
QIcon cellImage(int image)
{
    // The image number is a key shared with OperExpCellImage, not a position in the table. A
    // number added there needs an entry here, otherwise an empty icon is returned and nothing is
    // drawn.
    struct Look {
        int image;
        QRgb colour;
        const char16_t* sign;
        bool tile;
    };
    static const Look looks[] = {{22, 0xFF2E7D32, u"✓", false}, {26, 0xFFC62828, u"✗", false},
        {0, 0xFF9E9E9E, u"П", true}, {2, 0xFF1565C0, u"Т", true}, {1, 0xFF2E7D32, u"Д", true},
        {3, 0xFF6A1B9A, u"У", true}, {21, 0xFFEF6C00, u"З", true}, {29, 0xFF757575, u"К", true}};
    for (const Look& l : looks)
        if (l.image == image)
            return SignIcon(l.colour, QString::fromUtf16(l.sign), l.tile);
    return {};
}

// Draws the cells as every grid does, then the pictures and the red frames.
class OperExpCellDelegate : public GridCellDelegate {
public:
    using GridCellDelegate::GridCellDelegate;

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The base class paints first, so that its background doesn't cover the picture and the
        // frame.
        GridCellDelegate::paint(p, option, index);
        // The checks come before recordAt because a repaint may arrive when the model has no
        // dataset, or for a row or column that no longer exists.
        const auto* model = qobject_cast<const DataSetModel*>(index.model());
        if (!model || !model->dataSet() || index.column() >= model->columns().size()
            || index.row() >= model->dataSet()->recordCount())
            return;
        const QString& field = model->columns().at(index.column()).field;
        const RecordRef row = model->dataSet()->recordAt(index.row());
        if (const int image = OperExpCellImage(row, field); image >= 0) {
            // The picture is 16 pixels at most and leaves room above and below in low rows: a cell
            // 15 pixels high gives 13, one of 24 pixels gives 16.
            const int side = std::min(16, option.rect.height() - 2);
            // paint() is const and runs for each visible cell, so icons are built on first use and
            // kept in the mutable hash.
            auto it = m_images.constFind(image);
            if (it == m_images.cend())
                it = m_images.insert(image, cellImage(image));
            it->paint(p, QRect(option.rect.topLeft() + QPoint(2, 1), QSize(side, side)));
        }
        if (OperExpMissingParticipant(row, field)) {
            // The painter is shared with the cells drawn next, so its pen and brush are restored.
            // The rectangle is reduced by one pixel because drawRect with a one-pixel pen reaches
            // one pixel past the given width and height.
            p->save();
            p->setPen(QPen(Qt::red, 1));
            p->setBrush(Qt::NoBrush);
            p->drawRect(option.rect.adjusted(0, 0, -1, -1));
            p->restore();
        }
    }

private:
    mutable QHash<int, QIcon> m_images; // drawn once, freed with the grid
};

// Bold rows of unapproved operations with a day difference, a name without
// its main record red and bold, incomplete operations on a pink background.
void styleCell(const CellInfo& cell, CellStyle& style)
{
    // A cell without a column or with a closed dataset has nothing to evaluate, and the functions
    // below read fields of the record.
    if (!cell.gridColumn || !cell.record.dataSet().isActive())
        return;
    const RecordRef& r = cell.record;
    const QString& field = cell.gridColumn->field;
    const bool bold = IsOperRowBold(r);
    const bool red = IsOperNameWithoutMain(r, field);
    if (bold || red) {
        // Starts from the font already set in the style, if there is one, so that only the weight
        // changes.
        QFont f = style.font.value_or(QFont());
        f.setBold(true);
        style.font = f;
    }
    if (red)
        style.foreground = Qt::red;
    // The current cell and marked rows keep their own background; otherwise the pink would hide
    // the selection on incomplete operations.
    if (!cell.current && !cell.marked && !IsOperRowComplete(r))
        style.background = kIncompleteColor;
}

} // namespace

// Gives the picture number for a cell, or -1 for none. The delegate tests for >= 0, since 0 is a
// valid picture.
int OperExpCellImage(const RecordRef& row, QStringView field)
{
    if (field == u"OperState") {
        // An existing visa wins over the state, so a row with HasViza set shows the tick even if
        // OperState is -1. The cross needs a state that is really -1 and not null.
        if (valueAsInteger(row.valueOrNull(u"HasViza")) != 0)
            return 22;
        return valueAsInteger(row.valueOrNull(u"OperState")) == -1 && !isNullish(row.valueOrNull(u"OperState")) ? 26
                                                                                                                : -1;
    }
    if (field != u"OperVid" || isNullish(row.valueOrNull(u"OperVid")))
        return -1;
    // Kinds and picture numbers are separate numberings. Kind 1 gives picture 2 and kind 2 gives
    // picture 1, so OperVid 102 returns 1, which cellImage draws as "Д". Kinds from 101 to 103
    // share the pictures of 1 to 3.
    switch (valueAsInteger(row.valueOrNull(u"OperVid"))) {
    case 0:
        return 0;
    case 1:
    case 101:
        return 2;
    case 2:
    case 102:
        return 1;
    case 3:
    case 103:
        return 3;
    case 4:
        return 21;
    case -1:
        return 29;
    default:
        return -1;
    }
}

// Decides which cells get a red frame. Most rules mark an empty name, each under its own
// condition: an empty counterparty counts only if both representative ids are set, and an empty
// distribution only if Koeff isn't zero.
bool OperExpMissingParticipant(const RecordRef& row, QStringView field)
{
    const bool repr = !isNullish(row.valueOrNull(u"id_Repr"));
    const bool reprEx = !isNullish(row.valueOrNull(u"id_Repr_Ex"));
    if (field == u"ContrAgentName")
        return !filled(row, field) && repr && reprEx;
    if (field == u"BusinessName" || field == u"KoeffName")
        return !filled(row, field);
    if (field == u"FormalDistribName" || field == u"FuncDistribName")
        return !filled(row, field) && valueAsInteger(row.valueOrNull(u"Koeff")) != 0;
    // The reverse case: the name is there, but id_Repr is null while id_Repr_Ex is set. An empty
    // name is not framed here.
    if (field == u"ReprName")
        return filled(row, field) && !repr && reprEx;
    return false;
}

// The dataset is created first because the columns take their types from its field definitions.
// The window deletes itself on close, so a pointer to it is valid only until then.
TOperExp::TOperExp(OperOpener openOper)
    : QWidget(nullptr, Qt::Window)
    , m_openOper(std::move(openOper))
{
    setObjectName(QStringLiteral("TOperExp"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Экспорт операций"));
    m_list.createDataSet(OperFileFields());

    auto* bar = new QToolBar(this);
    // Wraps a handler so that it runs inside ActionGuard::run. Closing needs no wrapper and is
    // connected directly.
    const auto guarded = [](auto fn) { return [fn] { ActionGuard::run([fn] { fn(); }); }; };
    aProperty = bar->addAction(QStringLiteral("Редактировать"));
    aDelete = bar->addAction(QStringLiteral("Удалить"));
    aSave = bar->addAction(QStringLiteral("Сохранить"));
    aExit = bar->addAction(QStringLiteral("Выход"));
    connect(aProperty, &QAction::triggered, this, guarded([this] { openCurrent(); }));
    connect(aDelete, &QAction::triggered, this, guarded([this] { deleteRows(); }));
    connect(aSave, &QAction::triggered, this, guarded([this] { save(); }));
    connect(aExit, &QAction::triggered, this, &QWidget::close);

    m_grid = new DataGrid(this);
    m_grid->setMultiSelect(true);
    m_grid->setTitleButtons(true);
    m_grid->setReadOnly(true);
    const auto defOf = [this](const QString& field) { return m_list.field(m_list.fieldIndex(field)).def; };
    QList<GridColumn> columns;
    for (const Shown& s : kShown)
        columns << gridColumn(defOf(QString::fromLatin1(s.field)), QString::fromUtf8(s.title), true);
    // Budget columns are created hidden from the start, since loadBudgetTitles only renames and
    // shows columns that exist and never adds one.
    const Shown hidden[] = {{"OperTypeSIGN", "Бюджет|Знак"}, {"OperSumCalced", "Бюджет|Сумма"},
        {"OperSum_OfferCalced", "Бюджет|Зачтено"}, {"CurrencyBsnName", "Бюджет|Валюта"}};
    for (const Shown& s : hidden)
        columns << gridColumn(defOf(QString::fromLatin1(s.field)), QString::fromUtf8(s.title), false);
    for (const QString& f : OperFileTitleFields().mid(0, 30))
        columns << gridColumn(defOf(f), OperFileTitle(f, {}).chopped(2), false);
    m_grid->setColumns(columns);
    m_grid->setDataSet(&m_list);
    // A view doesn't take ownership of its delegate, so the view is also passed as the parent that
    // frees it.
    m_grid->view()->setItemDelegate(new OperExpCellDelegate(m_grid->view()));
    m_grid->setCellStyleHook(styleCell);
    // The layout is loaded after the columns are set, as it has to apply to them.
    LoadGridEhLayout(m_grid, kLayoutKey);
    connect(m_grid, &DataGrid::rowActivated, this, [this] { ActionGuard::run([this] { openCurrent(); }); });

    m_status = new QLabel(this);
    auto* status = new QStatusBar(this);
    status->addWidget(m_status);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(bar);
    layout->addWidget(m_grid, 1);
    layout->addWidget(status);
    resize(1000, 600);
    updateState();
}

TOperExp::~TOperExp()
{
    // An exception leaving a destructor would end the program, so a failed save of the settings is
    // dropped. The position is saved only if the window was shown; a window deleted after a failed
    // fill leaves the stored position unchanged.
    try {
        SaveGridEhLayout(m_grid, kLayoutKey);
        if (m_placed)
            SaveFormPos(this, kPlaceKey);
    } catch (...) {
    }
}

void TOperExp::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Show events also arrive when the window is shown again, and only the first may move it.
    // Otherwise a place chosen by the user would be lost.
    if (m_placed)
        return;
    m_placed = true;
    LoadFormPos(this, kPlaceKey);
}

// Asks the server once per goods id and then answers from the cache. With 200 rows of 3 different
// goods, that is 3 calls. An empty answer is cached too.
QString TOperExp::categoryOf(const QVariant& goods)
{
    const qint64 id = goods.toLongLong();
    auto it = m_categories.constFind(id);
    if (it == m_categories.cend())
        it = m_categories.insert(id, CallServer(QStringLiteral("GetWateCtg"), {goods}).toString());
    return *it;
}

// Copies the taken journal rows into the export list. The journal belongs to another window, so
// its cursor is put back and its controls are enabled again by the guard, even if a server call
// throws.
void TOperExp::fill(ClientDataSet& rows, const QList<int>& taken)
{
    WaitCursor wait;
    ProgressScope progress(this);
    rows.disableControls();
    m_list.disableControls();
    const int stood = rows.recNo();
    const auto restore = qScopeGuard([&] {
        if (stood > 0)
            rows.setRecNo(stood);
        rows.enableControls();
        m_list.enableControls();
    });
    // Fields are matched by name once, before the loop, instead of being looked up for every row.
    // A field unknown to the journal gives a null value.
    QList<int> from; // the journal's field of each list field, -1 when it has none
    for (const FieldInfo& f : m_list.fields())
        from << rows.fieldIndex(f.def.name);
    const int ctg = m_list.fieldIndex(u"CtgName");
    int n = 0;
    for (const int row : taken) {
        ShowProgress(this, ++n, int(taken.size()), QStringLiteral("Импорт данных"));
        const RecordRef r = rows.recordAt(row);
        // Rows of kind -1 and mirrored rows are not exported. The field is_Mirr is tested for
        // first because not every journal list has it.
        if (r.asInteger(u"OperVid") == -1 || (rows.hasField(u"is_Mirr") && r.asBoolean(u"is_Mirr")))
            continue;
        QVariantList values;
        for (int i = 0; i < from.size(); ++i)
            values << (from[i] >= 0 ? r.value(from[i]) : QVariant());
        // The category overwrites whatever the journal delivered, if the row has goods. The index
        // is valid because values has one entry per list field.
        if (!isNullish(r.value(u"id_Goods")))
            values[ctg] = categoryOf(r.value(u"id_Goods"));
        m_list.appendRecord(values);
        m_business = int(r.asInteger(u"id_business"));
    }
    // If every taken row was skipped, the business is still unknown; the last taken row supplies
    // it, so the captions can be loaded. In the normal case the last copied row decides.
    if (!taken.isEmpty() && m_business < 0)
        m_business = int(rows.recordAt(taken.constLast()).asInteger(u"id_business"));
    m_list.first();
    loadBudgetTitles();
    updateState();
}

// Takes the business's captions for the extra fields and applies them to the grid. Visible ones
// are also kept in m_titles, from which addTitleRows builds the caption rows of the file.
void TOperExp::loadBudgetTitles()
{
    m_titles.clear();
    if (m_business <= 0)
        return;
    ClientDataSet dict;
    dict.setSource(ServerProviders());
    dict.setProviderName(QStringLiteral("dsExtDataDict"));
    dict.setParam(u"@id_business", m_business);
    dict.open();
    // The empty first entry lets Type index the array directly. Type 2 with NumPrm 5 gives the
    // field "Str5"; a type outside 1 to 3 has no prefix and is skipped.
    static const char* const kPrefix[] = {"", "Dig", "Str", "Date"};
    // In place: the widths and order the window was created with stay.
    DataSetModel* model = m_grid->model();
    for (dict.first(); !dict.eof(); dict.next()) {
        const int type = int(dict.asInteger(u"Type"));
        if (type < 1 || type > 3)
            continue;
        const QString field = QString::fromLatin1(kPrefix[type]) + dict.asString(u"NumPrm");
        const bool visible = dict.asBoolean(u"Visible");
        const QString title = QStringLiteral("Бюджет|") + dict.asString(u"ParName");
        // Keys are lower case, so the spelling in the dictionary doesn't matter. A hidden
        // parameter gets no entry.
        if (visible)
            m_titles.insert(field.toLower(), title);
        // The loop doesn't stop at the first match, because several columns may show the same
        // field.
        for (int i = 0; i < model->columnCount(); ++i) {
            GridColumn& c = model->column(i);
            if (c.field.compare(field, Qt::CaseInsensitive) != 0)
                continue;
            c.visible = visible;
            if (visible)
                c.title = title;
            m_grid->view()->setColumnHidden(i, !visible);
        }
    }
    // The columns were changed through references, without the model noticing, so the header is
    // told once at the end.
    if (model->columnCount() > 0)
        emit model->headerDataChanged(Qt::Horizontal, 0, model->columnCount() - 1);
}

// Adds one row per title field, with the field name in OperNum and its caption in WareName. The
// rows stay in the list after a save, so the flag keeps a second save from adding them again.
void TOperExp::addTitleRows()
{
    if (m_titlesAdded)
        return;
    m_titlesAdded = true;
    const int oper = m_list.fieldIndex(u"id_Oper");
    const int bsn = m_list.fieldIndex(u"id_business");
    const int num = m_list.fieldIndex(u"OperNum");
    const int ware = m_list.fieldIndex(u"WareName");
    for (const QString& field : OperFileTitleFields()) {
        QVariantList values(m_list.fields().size());
        // The id -1 is what showOperRows filters on. The business is filled in as well, because
        // oneBusiness also compares these rows.
        values[oper] = -1;
        values[bsn] = m_business;
        values[num] = field;
        values[ware] = OperFileTitle(field, m_titles);
        m_list.appendRecord(values);
    }
}

// Compares each row with the first and stops at the first difference. An empty list passes.
bool TOperExp::oneBusiness()
{
    ProgressScope progress(this);
    const int n = m_list.recordCount();
    QVariant first;
    for (int i = 0; i < n; ++i) {
        ShowProgress(this, i + 1, n, QStringLiteral("Проверка данных"));
        const QVariant b = m_list.valueAt(i, m_list.fieldIndex(u"id_business"));
        if (i == 0)
            first = b;
        else if (b != first) {
            DialogService::error(QStringLiteral("Экспорт невозможен"),
                QStringLiteral("В списке присутствуют операции из разных бизнесов. Экспорт невозможен."), this);
            return false;
        }
    }
    return true;
}

// With only set, the caption rows disappear from view; without it, the filter is removed and they
// can be read for the file.
void TOperExp::showOperRows(bool only)
{
    m_list.setFilter(only ? FilterExpr::where(QStringLiteral("id_Oper"), FilterOp::NotEqual, -1) : FilterExpr());
    m_list.setFiltered(only);
}

bool TOperExp::save()
{
    const QString path = ExchangeFileDialogs::save(this,
        QStringLiteral("Export ") + QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh-mm"))
            + QStringLiteral(".ads"),
        QStringLiteral("Файлы экспорта системы учета (*.ads);;Все файлы (*)"), QStringLiteral("ads"));
    // A cancelled dialog gives an empty path, and the list is then left untouched.
    return !path.isEmpty() && saveTo(path);
}

// Writes the list with its caption rows to the file. False means a refusal, while a failure in
// writing leaves as an exception; the guard restores the view in both cases.
bool TOperExp::saveTo(const QString& path)
{
    const int stood = m_list.recNo();
    m_list.disableControls();
    const auto restore = qScopeGuard([&] {
        // The filter goes back on before the cursor is set, since the remembered number was taken
        // from the list of operations.
        showOperRows(true);
        if (stood > 0 && stood <= m_list.recordCount())
            m_list.setRecNo(stood);
        m_list.enableControls();
        updateState();
    });
    // The filter has to be off before the caption rows are added and the rows are read, or the
    // file would lack them.
    showOperRows(false);
    addTitleRows();
    if (!oneBusiness() || path.isEmpty())
        return false;
    ProgressScope progress(this, QStringLiteral("Сохранение данных"));
    DataPacket packet;
    // The packet takes its columns from the same definition that m_list was created with, and
    // values are appended in that order. Fields and values have to stay in step, because a row
    // holds values only.
    packet.fields = OperFileFields();
    QList<int> from;
    for (const FieldDef& f : std::as_const(packet.fields))
        from << m_list.fieldIndex(f.name);
    for (int row = 0; row < m_list.recordCount(); ++row) {
        QVariantList values;
        for (const int i : std::as_const(from))
            values << m_list.valueAt(row, i);
        packet.rows.append(values);
    }
    SaveExchangeFile(path, kOperFileKind, std::move(packet));
    return true;
}

// Removes the marked rows or, if none is marked, the current one. Only the list is changed; no
// server call is made here.
void TOperExp::deleteRows()
{
    if (!DialogService::confirm(QStringLiteral("Подтвердите удаление"), QStringLiteral("Удалить операции?"), false,
            QMessageBox::Question, this))
        return;
    QList<Bookmark> marks = m_grid->markedBookmarks();
    if (marks.isEmpty())
        marks << m_list.bookmark();
    for (const Bookmark b : marks) {
        // Each deletion shifts the rows below it, so bookmarks are kept and turned into a row
        // number just before use. A bookmark that no longer has a row is skipped.
        const int row = m_list.rowOfBookmark(b);
        if (row < 0)
            continue;
        m_list.setRecNo(row + 1);
        m_list.deleteRecord();
    }
    // The marks point at deleted rows now and are cleared.
    m_grid->clearMarks();
    updateState();
}

// Passes kind, id and the mirror flag of the current row to the callback given at creation.
// Without a callback or without rows, the action does nothing.
void TOperExp::openCurrent()
{
    if (m_list.recordCount() == 0 || !m_openOper)
        return;
    m_openOper(int(m_list.asInteger(u"OperVid")), int(m_list.asInteger(u"id_Oper")), m_list.asBoolean(u"is_Mirr"));
}

QString TOperExp::statusText() const
{
    return m_status->text();
}

// Has to be called after the number of rows changes, as nothing here watches the dataset. The
// actions need at least one row to work on.
void TOperExp::updateState()
{
    const bool rows = m_list.recordCount() > 0;
    for (QAction* a : {aProperty, aDelete, aSave})
        a->setEnabled(rows);
    m_status->setText(QStringLiteral("Всего записей: %1").arg(m_list.recordCount()));
}

TOperExp* ShowOperExp(ClientDataSet& rows, const QList<int>& taken, OperOpener openOper)
{
    auto* w = new TOperExp(std::move(openOper));
    try {
        // The window is filled before it is shown. If that fails it is deleted by hand, because
        // deletion on close applies only to a window that gets closed.
        w->fill(rows, taken);
    } catch (...) {
        delete w;
        throw;
    }
    w->show();
    return w;
}

} // namespace qrt::client
