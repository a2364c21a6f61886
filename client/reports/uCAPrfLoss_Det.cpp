/*
 * Shows the operation lines selected by one filter record and lets the user reread, open, copy,
 * delete or export them. ShowCAPrfLoss_Det settles the kinds, creates the window and passes the
 * record to LoadDetail, which Button1Click also uses for a reread. LoadDetail adapts the
 * extra-data columns when the business changes, fills the selector and the pickers, then hands the
 * record to the provider and opens cdsPrfLoss. The record stays in m_data, so a reread replaces
 * the business and the period and keeps the other filters. Row actions follow the current record
 * of cdsPrfLoss through updateActions.
 */
#include "uCAPrfLoss_Det.h"

#include "ActionGuard.h"
#include "BsnSelector.h"
#include "DataGrid.h"
#include "GridExport.h"
#include "GridLayout.h"
#include "ListFrame.h"
#include "QrtValue.h"
#include "RegistrySettings.h"
#include "ServerAccess.h"
#include "UserError.h"
#include "uCAPrfLoss_Det_Prop.h"
#include "uFormApi_Oper.h"

#include <QAction>
#include <QCheckBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTimeEdit>
#include <QToolBar>
#include <QVBoxLayout>

namespace qrt::client {

namespace {

constexpr const char* kMoneyFormat = "### ### ### ### ##0.00";

// One fixed grid column. The field is not a unique key: CurrencyBsnName, for example, stands under
// three titles, so a lookup by field can hit several columns.
struct DetColumn {
    const char* field;
    const char* title;
    bool summed;
    bool visible;
};

// The grid's columns in order; the extra-data columns follow them.
const DetColumn kDetColumns[] = {{"OperState", "Виза", false, true}, {"OperVidName", "Тип", false, true},
    {"AutoGen", "Автомат.", false, true}, {"WareProff", "Товары|Прибыль", true, true},
    {"WareLoss", "Товары|Затраты", true, true}, {"FinProff", "Финансы|Прибыль", true, true},
    {"FinLoss", "Финансы|Затраты", true, true}, {"OffProff", "Зачеты|Прибыль", true, true},
    {"OffLoss", "Зачеты|Затраты", true, true}, {"CurProff", "Курсовые|Прибыль", true, true},
    {"CurLoss", "Курсовые|Затраты", true, true}, {"OperNum", "Номер", false, true},
    {"TypeName", "Приход/ Расход", false, true}, {"DateCreate", "Дата/время создания", false, true},
    {"OnlyDate", "Дата создания", false, true}, {"Correct", "Корр.", false, true},
    {"WareName", "Наименование товара/услуги", false, true}, {"AmountOper", "Количество|Кол-во", true, true},
    {"MeasureName", "Количество|Ед. изм.", false, true}, {"PriceOper", "Сумма|Цена", true, true},
    {"SummOper", "Сумма|Сумма", true, true}, {"CurrencyOperShortName", "Сумма|Валюта", false, true},
    {"SummOperIn", "Сумма|Приход", false, false}, {"SummOperOut", "Сумма|Расход", false, false},
    {"PriceInv", "Себестоимость|Себест. ед.", true, true}, {"CRN_OperSum_Inv", "Себестоимость|Сумма", false, true},
    {"CurrencyInvShortName", "Себестоимость|Валюта", false, true}, {"SummSys", "Зачтено|Cумма", true, true},
    {"CurrencySysShortName", "Зачтено|Валюта", false, true}, {"SummSysIn", "Зачтено|Приход", false, false},
    {"SummSysOut", "Зачтено|Расход", false, false}, {"SrcName", "Участники|Свой объект", false, true},
    {"ReprName", "Участники|Чужой объект", false, true}, {"ContrAgentName", "Участники|Контрагент", false, true},
    {"OperDeltaCrn", "Прибыль|По операции", true, true}, {"OperRateDeltaCrn", "Прибыль|Курсовая", true, true},
    {"OperTotalDeltaCrn", "Прибыль|Итого", true, true}, {"CurrencyBsnName", "Прибыль|Валюта", false, true},
    {"OperSumCalced", "В валюте бизнеса|Сумма", true, true},
    {"OperSum_OfferCalced", "В валюте бизнеса|Зачтено", true, true},
    {"CRN_OperSumRez", "В валюте бизнеса|Итого", false, true},
    {"CurrencyBsnName", "В валюте бизнеса|Валюта", false, true}, {"BusinessName", "Бизнес", false, true},
    {"KoeffName", "Суть", false, true}, {"FormalDistribName", "Распределение|Формальное", false, true},
    {"FuncDistribName", "Распределение|Функциональное", false, true}, {"CreatorFIO", "Создал", false, true},
    {"CheckerFIO", "Проверка|Проверил", false, true}, {"CheckDate", "Проверка|Дата", false, true},
    {"Imp_PayBasic", "Документ|Осн. платежа/накладная", false, true},
    {"AccInv_PayAssignment", "Документ|Пл. поручение/Счет фактура", false, true},
    {"Contract", "Документ|Договор", false, true}, {"CRN_OperSumRez", "Бюджет|Итого", false, true},
    {"OpComment", "Комментарий", false, true}, {"OperTypeSIGN", "Бюджет|Знак", false, false},
    {"OperSumCalced", "Бюджет|Сумма", true, false}, {"OperSum_OfferCalced", "Бюджет|Зачтено", true, false},
    {"CurrencyBsnName", "Бюджет|Валюта", false, false}};

// The fields that removeMoneyColumns drops; the goods and rate difference columns stay in the
// grid.
const char* const kMoneyAndOffsets[] = {"FinProff", "FinLoss", "OffProff", "OffLoss"};

// Null and empty text count as empty, but a zero does not, because its text is "0".
bool isEmptyValue(const RecordRef& r, const char* field)
{
    const QVariant v = r.value(QString::fromLatin1(field));
    return isNullish(v) || v.toString().isEmpty();
}

// A cell that lacks what it should show: its text red and bold.
bool lacksData(const RecordRef& r, const QString& field)
{
    const auto is = [&field](const char* name) { return field.compare(QLatin1String(name), Qt::CaseInsensitive) == 0; };
    const bool distributed = valueAsInteger(r.value(QStringLiteral("Koeff"))) != 0;
    // A missing counterparty counts as a gap only when the row names a representative through
    // id_Repr or id_Repr_Ex; a row with neither is left plain.
    if (is("ContrAgentName"))
        return isEmptyValue(r, "ContrAgentName") && (!isEmptyValue(r, "id_Repr") || !isEmptyValue(r, "id_Repr_Ex"));
    if (is("BusinessName") || is("KoeffName"))
        return isEmptyValue(r, field.toLatin1().constData());
    // The distribution names are expected only where Koeff is not zero: with Koeff 0 an empty name
    // is normal, with Koeff 1 it is a gap.
    if (is("FormalDistribName") || is("FuncDistribName"))
        return distributed && isEmptyValue(r, field.toLatin1().constData());
    // Unlike the other cases this one marks a name that is present: it is known through id_Repr_Ex
    // alone, while id_Repr is empty.
    if (is("ReprName"))
        return isEmptyValue(r, "id_Repr") && !isEmptyValue(r, "id_Repr_Ex") && !isEmptyValue(r, "ReprName");
    return false;
}

} // namespace

void MomentPickers::put(const QVariant& moment)
{
    if (isNullish(moment)) {
        dateOn->setChecked(false);
        timeOn->setChecked(false);
    } else {
        const QDateTime t = moment.toDateTime();
        dateOn->setChecked(true);
        date->setDate(t.date());
        const QTime tm = t.time();
        // Milliseconds are left out of the test, so the 23:59:59.999 that get(true) produces is
        // recognised as a whole day and comes back as a date without a time.
        const bool dayEnd = tm.hour() == 23 && tm.minute() == 59 && tm.second() == 59;
        time->setTime(dayEnd ? QTime(0, 0) : tm);
        timeOn->setChecked(!dayEnd && (tm.hour() != 0 || tm.minute() != 0));
    }
    // The toggled signal fires only when the tick changes, so the enabled state is also set here
    // outright, whatever the box held before.
    time->setEnabled(dateOn->isChecked());
}

QVariant MomentPickers::get(bool endOfDay) const
{
    if (!dateOn->isChecked())
        return {};
    if (timeOn->isChecked() && time->isEnabled())
        return QDateTime(date->date(), time->time());
    // Without a time the date stands for the whole day: as an upper bound it gives 23:59:59.999,
    // as a lower bound the first moment of the day. put turns both back into an unticked time, so
    // repeated rereads keep the same period.
    return endOfDay ? QDateTime(date->date(), QTime(23, 59, 59, 999)) : date->date().startOfDay();
}

// Binds both data sets to their providers, then builds the window from top to bottom. The final
// updateActions leaves the row actions disabled, since cdsPrfLoss is still closed.
TCAPrfLoss_Det::TCAPrfLoss_Det()
    : TReportWindow(QStringLiteral("TCAPrfLoss_Det"), QString())
{
    setObjectName(QStringLiteral("CAPrfLoss_Det"));
    cdsPrfLoss.setSource(ServerProviders());
    cdsPrfLoss.setProviderName(QStringLiteral("dsPrfLoss"));
    m_cdsExtDataDict.setSource(ServerProviders());
    m_cdsExtDataDict.setProviderName(QStringLiteral("dsExtDataDict"));

    fBsnSelector1 = new TfBsnSelector(this);
    fBsnSelector1->setObjectName(QStringLiteral("fBsnSelector1"));
    Button1 = new QPushButton(QStringLiteral("Перечитать"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    auto* top = new QHBoxLayout;
    top->addWidget(fBsnSelector1);
    for (MomentPickers* m : {&from, &to}) {
        m->dateOn = new QCheckBox(this);
        m->date = new QDateEdit(QDate::currentDate(), this);
        m->timeOn = new QCheckBox(this);
        m->time = new QTimeEdit(this);
        m->time->setDisplayFormat(QStringLiteral("HH:mm:ss"));
        for (QWidget* w : {static_cast<QWidget*>(m->dateOn), static_cast<QWidget*>(m->date),
                 static_cast<QWidget*>(m->timeOn), static_cast<QWidget*>(m->time)}) {
            top->addWidget(w);
            w->hide();
        }
        m->time->setEnabled(false);
        // The time picker follows the date's tick; get relies on this when it checks isEnabled
        // before using the time.
        connect(m->dateOn, &QCheckBox::toggled, m->time, &QWidget::setEnabled);
    }
    // The date fields inherited from the base window give way to the from and to pickers, which
    // can also hold a time and an absent bound.
    dtFrom->hide();
    dtTo->hide();
    top->addWidget(Button1);
    top->addStretch();
    mainLayout()->addLayout(top);

    ToolBar1 = new QToolBar(this);
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Creates a toolbar action whose job runs inside ActionGuard. The job is moved into the
    // connected lambda, so it stays valid after this helper has returned.
    const auto add = [this](const char* name, const QString& text, std::function<void()> run) {
        QAction* a = ToolBar1->addAction(text);
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, [run = std::move(run)] { ActionGuard::run(run); });
        return a;
    };
    aCopy = add("aCopy", QStringLiteral("Копировать"), [this] { openRow(true, false); });
    aOpen = add("aOpen", QStringLiteral("Открыть"), [this] { openRow(false, false); });
    aDelete = add("aDelete", QStringLiteral("Удалить"), [this] { openRow(false, true); });
    aExcel = add("aExcel", QStringLiteral("В Excel"), [this] {
        // The window is disabled and repainted at once, so that the user sees it blocked before
        // the export takes over the thread.
        setEnabled(false);
        aExcel->setEnabled(false);
        repaint();
        // The destructor enables the window and the action again on every way out, including an
        // exception from GridEhToExcel, which would otherwise leave the window unusable.
        struct Enable {
            TCAPrfLoss_Det* w;
            ~Enable()
            {
                w->setEnabled(true);
                w->aExcel->setEnabled(true);
            }
        } enable{this};
        GridEhToExcel(*DBGridEh1, windowTitle());
    });
    // Actions without a job of their own: kept, never shown.
    aAnaliz = add("aAnaliz", QStringLiteral("Анализ"), [] {});
    aSetting = add("aSetting", QStringLiteral("Настройка"), [] {});
    aAnaliz->setVisible(false);
    aSetting->setVisible(false);
    mainLayout()->addWidget(ToolBar1);

    DBGridEh1 = new DataGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setReadOnly(true);
    DBGridEh1->setMultiSelect(true);
    DBGridEh1->setDataSet(&cdsPrfLoss);
    DBGridEh1->setKeyField(QStringLiteral("id_OperWare"));
    buildColumns();
    DBGridEh1->setFooterVisible(true);
    mainLayout()->addWidget(DBGridEh1, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(btnCancel);
    mainLayout()->addLayout(bottom);

    connect(Button1, &QPushButton::clicked, this, [this] { ActionGuard::run([this] { Button1Click(); }); });
    connect(DBGridEh1, &DataGrid::rowActivated, this, [this] { ActionGuard::run([this] { openRow(false, false); }); });
    // Whether a row may be deleted depends on its own CheckDate, so the actions are worked out
    // again each time the cursor moves.
    connect(&cdsPrfLoss, &ClientDataSet::cursorMoved, this, [this] { updateActions(); });
    updateActions();
}

TCAPrfLoss_Det::~TCAPrfLoss_Det()
{
    // The saved layout is loaded together with the first business. A window closed before that
    // still has the built-in columns, and saving them would overwrite the user's layout. The grid
    // is a child widget, so it still exists here; QObject destroys children later.
    if (m_extBusiness != -1)
        SaveGridLayout(DBGridEh1, layoutKey());
}

QString TCAPrfLoss_Det::layoutKey() const
{
    // The business is not part of the key, nor is the removal of the money columns, so these
    // variants share one stored layout.
    return QString::fromLatin1(kRegRoot) + className();
}

// Builds the full column set in memory and gives it to the grid in one call. Later changes by
// removeMoneyColumns and loadExtDataColumns start from the columns set here.
void TCAPrfLoss_Det::buildColumns()
{
    QList<GridColumn> cols;
    for (const DetColumn& c : kDetColumns) {
        GridColumn col = ListColumn(QString::fromLatin1(c.field), QString::fromUtf8(c.title));
        col.visible = c.visible;
        if (c.summed)
            col.footers = {FooterCell::aggregate(FooterKind::Sum)};
        // Two cost and total fields get the money format without being marked as summed, so they
        // look like amounts but have no footer sum.
        if (c.summed || col.field == QStringLiteral("CRN_OperSum_Inv") || col.field == QStringLiteral("CRN_OperSumRez"))
            col.displayFormat = QString::fromLatin1(kMoneyFormat);
        cols << col;
    }
    // Prepares Str1 to Str15 and then Dig1 to Dig15, all hidden. Their names must match those
    // composed in loadExtDataColumns, which shows and titles the ones a business uses.
    for (const char* kind : {"Str", "Dig"})
        for (int i = 1; i <= 15; ++i) {
            GridColumn col = ListColumn(QString::fromLatin1(kind) + QString::number(i),
                (kind[0] == 'S' ? QStringLiteral("Бюджет|Строка ") : QStringLiteral("Бюджет|Число "))
                    + QString::number(i));
            col.visible = false;
            if (kind[0] == 'D')
                col.displayFormat = QString::fromLatin1(kMoneyFormat);
            cols << col;
        }
    for (GridColumn& c : cols) {
        // The state cell shows a mark in place of the stored number. HasViza is tested first, so a
        // row with HasViza set and OperState -1 gets the tick, not the exclamation mark; other
        // states leave the cell blank.
        if (c.field == QStringLiteral("OperState"))
            c.text = [](const RecordRef& r, int) {
                if (valueAsInteger(r.value(QStringLiteral("HasViza"))) != 0)
                    return QStringLiteral("✓");
                return valueAsInteger(r.value(QStringLiteral("OperState"))) == -1 ? QStringLiteral("!") : QString();
            };
    }
    DBGridEh1->setColumns(cols);
    DBGridEh1->setCellStyleHook([this](const CellInfo& info, CellStyle& style) {
        // The data set is closed and reopened on a reread, so the hook checks that it is active
        // before lacksData reads any value from the record.
        if (!info.gridColumn || !info.record.dataSet().isActive() || !lacksData(info.record, info.gridColumn->field))
            return;
        // Starting from the grid's own font keeps its family and size, and only the weight
        // changes.
        QFont font = DBGridEh1->font();
        font.setBold(true);
        style.font = font;
        style.foreground = Qt::red;
    });
}

void TCAPrfLoss_Det::removeMoneyColumns()
{
    // The list is a copy, so removing entries does nothing to the grid until setColumns puts it
    // back.
    QList<GridColumn> cols = DBGridEh1->model()->columns();
    cols.removeIf([](const GridColumn& c) {
        for (const char* f : kMoneyAndOffsets)
            if (c.field == QLatin1String(f))
                return true;
        return false;
    });
    DBGridEh1->setColumns(cols);
}

// Fits the prepared extra-data columns to one business from its dictionary, then applies the saved
// layout. The layout comes last because it has to work on the columns as they are after this
// change.
void TCAPrfLoss_Det::loadExtDataColumns(int business)
{
    m_cdsExtDataDict.close();
    m_cdsExtDataDict.setParamIfExists(u"@id_business", business);
    m_cdsExtDataDict.open();
    QList<GridColumn> cols = DBGridEh1->model()->columns();
    for (int r = 0; r < m_cdsExtDataDict.recordCount(); ++r) {
        const RecordRef rec = m_cdsExtDataDict.recordAt(r);
        const qint64 type = rec.asInteger(u"Type");
        // Composes the field name from type and number: type 1 with NumPrm 3 gives "Dig3", type 2
        // with NumPrm 3 gives "Str3". A dictionary row whose name matches no grid column, such as
        // number 16, changes nothing.
        const QString name = (type == 1          ? QStringLiteral("Dig")
                                     : type == 2 ? QStringLiteral("Str")
                                                 : QStringLiteral("Date"))
            + QString::number(rec.asInteger(u"NumPrm"));
        for (GridColumn& c : cols)
            if (c.field.compare(name, Qt::CaseInsensitive) == 0) {
                c.visible = rec.asBoolean(u"Visible");
                if (c.visible)
                    c.title = QStringLiteral("Бюджет|") + rec.asString(u"ParName");
            }
    }
    m_cdsExtDataDict.close();
    DBGridEh1->setColumns(cols);
    LoadGridLayout(DBGridEh1, layoutKey());
}

void TCAPrfLoss_Det::LoadDetail(const TPL_DetailData& data)
{
    // The dictionary is read once per business, so a reread with only a new period keeps the
    // columns as the user arranged them.
    if (data.id_business != m_extBusiness) {
        m_extBusiness = data.id_business;
        loadExtDataColumns(data.id_business);
    }
    m_data = data;
    // The selector is touched only when it shows another business or none, so a reread started
    // from it does not set it again.
    const QVariant shown = fBsnSelector1->GetBsnID();
    if (isNullish(shown) || valueAsInteger(shown) != data.id_business)
        fBsnSelector1->SetBsnID(data.id_business);
    from.put(data.DateFrom);
    to.put(data.Date);
    WaitCursor wait;
    const QVariant bsn = fBsnSelector1->GetBsnID();
    // A read needs a positive business or a given operation. With neither, the method leaves
    // before closing cdsPrfLoss, so lines already shown remain.
    if ((isNullish(bsn) || valueAsInteger(bsn) <= 0) && isNullish(data.id_Oper))
        return;
    cdsPrfLoss.close();
    cdsPrfLoss.setParam(u"@NeedOperData", true);
    cdsPrfLoss.setParam(u"@id_business", data.id_business);
    cdsPrfLoss.setParam(u"@Date", data.Date);
    cdsPrfLoss.setParam(u"@DateFrom", data.DateFrom);
    cdsPrfLoss.setParam(u"@id_Oper", data.id_Oper);
    cdsPrfLoss.setParam(u"@id_Goods", data.id_Goods);
    cdsPrfLoss.setParam(u"@id_ContrAgent", data.id_ContrAgent);
    // The eight switches go to the provider as they stand in the record, either ticked in the
    // kinds dialog or set by the caller that skipped it.
    cdsPrfLoss.setParam(u"@WareProff", data.WareProff);
    cdsPrfLoss.setParam(u"@WareLoss", data.WareLoss);
    cdsPrfLoss.setParam(u"@FinProff", data.FinProff);
    cdsPrfLoss.setParam(u"@FinLoss", data.FinLoss);
    cdsPrfLoss.setParam(u"@OffProff", data.OffProff);
    cdsPrfLoss.setParam(u"@OffLoss", data.OffLoss);
    cdsPrfLoss.setParam(u"@CurProff", data.CurProff);
    cdsPrfLoss.setParam(u"@CurLoss", data.CurLoss);
    cdsPrfLoss.open();
    // Called directly so that a result without rows disables the actions too, whether or not the
    // cursor has moved.
    updateActions();
}

void TCAPrfLoss_Det::Button1Click()
{
    // Starting from the kept record preserves the operation, goods, counterparty and kinds of the
    // first read.
    TPL_DetailData d = m_data;
    const QVariant bsn = fBsnSelector1->GetBsnID();
    // An empty selector becomes -1, which LoadDetail accepts for reading only when the record
    // carries an id_Oper.
    d.id_business = isNullish(bsn) ? -1 : int(valueAsInteger(bsn));
    d.Date = to.get(true);
    d.DateFrom = from.get(false);
    LoadDetail(d);
}

void TCAPrfLoss_Det::updateActions()
{
    const bool rows = cdsPrfLoss.isActive() && !cdsPrfLoss.isEmpty();
    aCopy->setEnabled(rows);
    aOpen->setEnabled(rows);
    aExcel->setEnabled(rows);
    // A row with a CheckDate cannot be deleted. The rows test comes first, so the current record
    // is never asked of a closed or empty set.
    aDelete->setEnabled(rows && isNullish(cdsPrfLoss.currentRecord().value(QStringLiteral("CheckDate"))));
}

void TCAPrfLoss_Det::openRow(bool copy, bool deleting)
{
    // Row activation in the grid calls this directly, without regard to the enabled state of the
    // actions, so the check is repeated here.
    if (!cdsPrfLoss.isActive() || cdsPrfLoss.isEmpty())
        return;
    const RecordRef r = cdsPrfLoss.currentRecord();
    const int kind = int(valueAsInteger(r.value(QStringLiteral("OperVid"))));
    TOperParamz p;
    InitOperParamz(p);
    p.id_Oper = int(valueAsInteger(r.value(QStringLiteral("id_Oper"))));
    p.is_Mirr = valueAsInteger(r.value(QStringLiteral("is_Mirr"))) != 0;
    // Kind 201 is set apart twice: it raises IsRez here and is shown by ShowOperWare below, while
    // other kinds are dispatched by number through ShowOperByVid.
    p.IsRez = kind == 201;
    p.IsCopy = copy;
    p.IsDelete = deleting && isNullish(r.value(QStringLiteral("CheckDate")));
    // A plain opening of a row with a CheckDate is read-only; a copy made from the same row is
    // not.
    p.ReadOnly = !copy && !deleting && !isNullish(r.value(QStringLiteral("CheckDate")));
    if (kind == 201)
        ShowOperWare(this, p);
    else
        ShowOperByVid(kind, this, p);
}

void ShowCAPrfLoss_Det(const QString& title, TPL_DetailData data, bool skipKinds)
{
    // The record came by value, so the ticks chosen in the dialog do not reach the caller's own
    // record.
    if (!skipKinds && !AskPrfLossKinds(data))
        return;
    auto* w = new TCAPrfLoss_Det;
    try {
        // Done before LoadDetail, so that the saved layout is applied to the reduced set of
        // columns.
        if (skipKinds)
            w->removeMoneyColumns();
        w->setWindowTitle(title);
        // The window is shown and painted before the read, so that it is already on screen while
        // the query runs.
        w->show();
        w->repaint();
        w->LoadDetail(data);
    } catch (const std::exception& e) {
        delete w;
        throw UserError(QString::fromUtf8(e.what()));
    }
}

} // namespace qrt::client
