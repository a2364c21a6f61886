/*
 * A document window keeps its header in cdsDoc and its goods lines in cdsDocWare; the m_bound list
 * ties controls to header fields, with showFields filling the controls and readFields taking them
 * back. The add methods build the window first, then LoadDoc opens or seeds the records, while
 * m_loaded and m_recalc hold back VAT spreading and line calculation. OK runs CheckInput and
 * closes the window, and closeEvent calls SaveDoc, which writes header and lines in one server
 * transaction. Printing fills a workbook from the current records, saved or not.
 */
#include "DocEditor.h"

#include "ActionGuard.h"
#include "ChangeLog.h"
#include "DataGrid.h"
#include "DetailPage.h"
#include "DialogService.h"
#include "DocLineCalc.h"
#include "DocServices.h"
#include "GridLayout.h"
#include "InputDialogs.h"
#include "OperDataSets.h"
#include "QrtValue.h"
#include "RegistrySettings.h"
#include "ServerAccess.h"
#include "ServerTrans.h"
#include "UserError.h"
#include "WindowCatalogue.h"
#include "WindowMessages.h"
#include "XlsxDesktop.h"
#include "uDocOrg.h"
#include "uFrmInputBoxDigit_Def.h"
#include "uSelectorDocOrg.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScopeGuard>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>

namespace qrt::client {

namespace {

// Sets a provider parameter, declaring it when the provider's list lacks it.
void SetDocParam(ClientDataSet& ds, const QString& name, const QVariant& value)
{
    if (ds.setParamIfExists(name, value))
        return;
    ProviderParam param;
    param.name = name;
    param.value = value;
    ds.params().append(param);
}

// Joins an edit or insert already under way instead of starting another, so callers can use it
// without knowing the dataset's state.
void EnsureEdit(ClientDataSet& ds)
{
    if (ds.state() != DataSetState::Edit && ds.state() != DataSetState::Insert)
        ds.edit();
}

// A code as the user knows it: the lists carry it as a number, which drops
// its leading zeros.
QString CodeText(const QVariant& value, int digits)
{
    // Zero digits marks an INN, whose length is not fixed, so its own function pads it.
    if (digits == 0)
        return DocINNText(value);
    const QString text = valueAsString(value).trimmed();
    const bool number = !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) { return c.isDigit(); });
    // With 9 digits, 7701001 becomes "007701001". A text with other characters in it, or one
    // already longer than the width, comes back as it is.
    return number ? text.rightJustified(digits, QLatin1Char('0')) : text;
}

// Header fields differ between kinds of document; a field this one lacks is passed over instead of
// failing.
void SetIfField(ClientDataSet& ds, const QString& field, const QVariant& value)
{
    if (ds.hasField(field))
        ds.setValue(field, value);
}

} // namespace

TDocEditor::TDocEditor(const DocEditorTraits& traits, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , m_traits(traits)
{
    setObjectName(traits.className);
    // Closing deletes the window, so a caller must not use its pointer after an accepted close.
    setAttribute(Qt::WA_DeleteOnClose);
    cdsDoc.setObjectName(QStringLiteral("cdsDoc"));
    cdsDocWare.setObjectName(QStringLiteral("cdsDocWare"));
    cdsDocCurGetList.setObjectName(QStringLiteral("cdsDocCurGetList"));
    // Creates the form and the button row that the field and grid methods build on, so it has to
    // run before them.
    makeFrame();
}

void TDocEditor::makeFrame()
{
    auto* layout = new QVBoxLayout(this);
    m_form = new QFormLayout;
    layout->addLayout(m_form);

    auto* buttons = new QHBoxLayout;
    btnPrint = new QPushButton(QStringLiteral("Распечатать"), this);
    btnPrint->setObjectName(QStringLiteral("btnPrint"));
    pmPrint = new QMenu(btnPrint);
    aOpenBook = pmPrint->addAction(QStringLiteral("Открыть..."));
    aPrintBook = pmPrint->addAction(QStringLiteral("Распечатать..."));
    btnPrint->setMenu(pmPrint);
    // The handlers run inside ActionGuard because Qt does not support an exception leaving a slot.
    connect(aOpenBook, &QAction::triggered, this, [this] { ActionGuard::run([this] { PrintDoc(false); }); });
    connect(aPrintBook, &QAction::triggered, this, [this] { ActionGuard::run([this] { PrintDoc(true); }); });
    btnOk = new QPushButton(QStringLiteral("OK"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Отмена"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addWidget(btnPrint);
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons, 0);
    connect(btnOk, &QPushButton::clicked, this, [this] { ActionGuard::run([this] { okClick(); }); });
    connect(btnCancel, &QPushButton::clicked, this, [this] {
        // With the flag down, closeEvent skips saving and only stores the window's position and
        // grid layout.
        m_okResult = false;
        close();
    });
}

// Adds the edit as a form row and enters it in m_bound, which is what makes showFields and
// readFields carry its value. A maxLength of 0 leaves Qt's own limit in force.
QLineEdit* TDocEditor::addTextField(QFormLayout* form, const QString& label, const QString& field, int maxLength)
{
    auto* edit = new QLineEdit(this);
    edit->setObjectName(QStringLiteral("ed") + field);
    if (maxLength > 0)
        edit->setMaxLength(maxLength);
    form->addRow(label, edit);
    m_bound.append({field, edit, false});
    return edit;
}

QLineEdit* TDocEditor::addCodeField(QFormLayout* form, const QString& label, const QString& field, int digits)
{
    // Zero digits stands for an INN, which takes up to 12; another number is both the longest
    // input and the width CodeText pads to.
    QLineEdit* edit = addTextField(form, label, field, digits == 0 ? 12 : digits);
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
    // The last entry is the one addTextField has just appended, so nothing may be bound between
    // the two calls.
    m_bound.last().code = digits;
    return edit;
}

// Binds an edit that the caller has already placed in a layout, such as one sharing its row with a
// button.
void TDocEditor::bindLine(QLineEdit* edit, const QString& field, int maxLength)
{
    edit->setObjectName(QStringLiteral("ed") + field);
    edit->setMaxLength(maxLength);
    m_bound.append({field, edit, false});
}

QDateEdit* TDocEditor::addDateField(QFormLayout* form, const QString& label, const QString& field, bool optional)
{
    auto* edit = new QDateEdit(this);
    edit->setObjectName(QStringLiteral("de") + field);
    edit->setCalendarPopup(true);
    edit->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    if (optional) {
        // The earliest date stands for an empty one.
        edit->setMinimumDate(QDate(1900, 1, 1));
        // The text has to be a blank, not empty: Qt would show the minimum date for an empty text,
        // and readFields knows an optional date by this text being set.
        edit->setSpecialValueText(QStringLiteral(" "));
    }
    form->addRow(label, edit);
    m_bound.append({field, edit, true});
    return edit;
}

QPlainTextEdit* TDocEditor::addMemoField(QFormLayout* form, const QString& label, const QString& field)
{
    auto* edit = new QPlainTextEdit(this);
    edit->setObjectName(QStringLiteral("ed") + field);
    form->addRow(label, edit);
    m_bound.append({.field = field, .control = edit, .date = false, .memo = true});
    return edit;
}

QLineEdit* TDocEditor::addOrgField(QFormLayout* form, const QString& label, const QString& field)
{
    QLineEdit* edit = addButtonField(form, label, field, 255, &btnOrg);
    // addButtonField has stored the new button in btnOrg, so it can be named and connected only
    // after that call.
    btnOrg->setObjectName(QStringLiteral("btnOrg"));
    connect(btnOrg, &QPushButton::clicked, this, [this] { ActionGuard::run([this] { pickOrg(); }); });
    return edit;
}

// Hands the new button back through the pointer; naming and connecting it is left to the caller.
QLineEdit* TDocEditor::addButtonField(
    QFormLayout* form, const QString& label, const QString& field, int maxLength, QPushButton** button)
{
    auto* row = new QHBoxLayout;
    auto* edit = new QLineEdit(this);
    *button = new QPushButton(QStringLiteral("..."), this);
    row->addWidget(edit, 1);
    row->addWidget(*button);
    form->addRow(label, row);
    bindLine(edit, field, maxLength);
    return edit;
}

QLineEdit* TDocEditor::addMoneyField(QFormLayout* form, const QString& label, const QString& field, bool readOnly)
{
    QLineEdit* edit = addTextField(form, label, field, 0);
    edit->setReadOnly(readOnly);
    // Allows a leading minus, blanks between digits and up to two decimals after a point or a
    // comma, as in "-1 234,5". A lone minus also passes, so readFields still checks the number.
    edit->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("-?[0-9 ]*([.,][0-9]{0,2})?")), edit));
    m_bound.last().money = true;
    return edit;
}

QComboBox* TDocEditor::addDetailField(QFormLayout* form, const QString& label, const QString& field, int detailType)
{
    auto* combo = new QComboBox(this);
    combo->setObjectName(QStringLiteral("cb") + field);
    combo->setEditable(true);
    combo->lineEdit()->setMaxLength(255);
    form->addRow(label, combo);
    m_bound.append({field, combo, false});
    // detailType has to be above zero: showFields, readFields and reloadDetailFields recognise
    // these combos by that. The list is filled later, because it depends on the document and its
    // organisation.
    m_bound.last().detailType = detailType;
    return combo;
}

void TDocEditor::pickOrg()
{
    TDocOrgData chosen;
    chosen.id = cdsDoc.value(u"id_Doc_Org");
    if (!SelectDocOrg(cdsDoc.value(u"id_business"), chosen))
        return;
    // The choice is copied into the record used for the default organisation, so both reach the
    // header through fromOrg.
    TDM::DefOrg org;
    org.id_Doc_Org = chosen.id;
    org.OrgName = chosen.OrgName;
    org.Address = chosen.Address;
    org.INN = chosen.INN;
    org.KPP = chosen.KPP;
    org.Chif = chosen.Chif;
    org.Buh = chosen.Buh;
    org.OKPO = chosen.OKPO;
    org.OKPD = chosen.OKPD;
    takeOrg(org);
}

// The steps depend on their order. readFields saves what the user has typed and opens the edit,
// fromOrg writes over it, and the post comes before the VAT and detail lists are read again, since
// those are asked for by the new id_Doc_Org. showFields comes last to show the result.
void TDocEditor::takeOrg(const TDM::DefOrg& org)
{
    readFields();
    fromOrg(org);
    cdsDoc.post();
    if (vatCombo())
        reloadVatRates();
    reloadDetailFields();
    showFields();
}

QComboBox* TDocEditor::addVatField(QFormLayout* form, const QString& label)
{
    auto* combo = new QComboBox(this);
    combo->setObjectName(QStringLiteral("cbVAT"));
    combo->setEditable(true);
    form->addRow(label, combo);
    // A rate typed by hand or picked from the list goes into the header and on to the lines at
    // each change. Before m_loaded is set, the change comes from filling the combo and is ignored.
    connect(combo, &QComboBox::currentTextChanged, this, [this] {
        if (!m_loaded)
            return;
        readFields();
        cdsDoc.post();
        spreadVat();
    });
    return combo;
}

// The combo is not in m_bound: locateDocCur fills it in the order of cdsDocCurGetList, and
// readFields finds the currency by position, so the items must not be sorted or filtered.
QComboBox* TDocEditor::addCurrencyField(QFormLayout* form, const QString& label)
{
    cbDocCur = new QComboBox(this);
    cbDocCur->setObjectName(QStringLiteral("cbDocCur"));
    form->addRow(label, cbDocCur);
    return cbDocCur;
}

// The parts share the row's width equally; the caller fills the returned forms from left to right.
QList<QFormLayout*> TDocEditor::addFormRow(QFormLayout* form, int count)
{
    auto* row = new QHBoxLayout;
    QList<QFormLayout*> forms;
    for (int i = 0; i < count; ++i) {
        auto* part = new QFormLayout;
        row->addLayout(part, 1);
        forms.append(part);
    }
    form->addRow(row);
    return forms;
}

void TDocEditor::requireFields(const QStringList& fields)
{
    m_required = fields;
}

void TDocEditor::logFields(const QList<std::pair<QString, QString>>& fieldCaptions)
{
    m_logged = fieldCaptions;
}

// Gives null for a field without a bound control, which CheckInput takes as nothing to check.
const TDocEditor::Bound* TDocEditor::boundOf(const QString& field) const
{
    for (const Bound& b : m_bound)
        if (b.field == field)
            return &b;
    return nullptr;
}

void TDocEditor::addGoodsGrid(const QList<GridColumn>& columns)
{
    auto* box = static_cast<QVBoxLayout*>(layout());
    tbWare = new QToolBar(this);
    aAddWare = tbWare->addAction(QStringLiteral("Добавить товар"));
    aAddWare->setObjectName(QStringLiteral("aAddWare"));
    aDelWare = tbWare->addAction(QStringLiteral("Убрать товар"));
    aDelWare->setObjectName(QStringLiteral("aDelWare"));
    aClearWare = tbWare->addAction(QStringLiteral("Очистить"));
    aClearWare->setObjectName(QStringLiteral("aClearWare"));
    aCalcAmount = tbWare->addAction(QStringLiteral("Рассчитать..."));
    aCalcAmount->setObjectName(QStringLiteral("aCalcAmount"));
    // Stays off until updateCalcAction finds an editable numeric column under the cursor.
    aCalcAmount->setEnabled(false);
    connect(aCalcAmount, &QAction::triggered, this, [this] { ActionGuard::run([this] { calcAmount(); }); });
    connect(aAddWare, &QAction::triggered, this, [this] { ActionGuard::run([this] { addWare(); }); });
    connect(aDelWare, &QAction::triggered, this, [this] { ActionGuard::run([this] { delWare(); }); });
    connect(aClearWare, &QAction::triggered, this, [this] { ActionGuard::run([this] { clearWare(); }); });
    DBGridEh1 = new DataGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setMultiSelect(true);
    DBGridEh1->setColumns(withVatTotals(columns));
    DBGridEh1->setFooterVisible(true);
    DBGridEh1->view()->installEventFilter(this);
    // The saved layout is applied after the columns are set, since it needs them to be there.
    LoadGridEhLayout(DBGridEh1, m_traits.gridKey);
    // The header form is item 0 of the window's layout, so the toolbar and the grid go between it
    // and the button row.
    box->insertWidget(1, tbWare);
    box->insertWidget(2, DBGridEh1, 1);

    auto& ev = cdsDocWare.events();
    ev.beforePost = [this](ClientDataSet& ds) {
        // m_recalc has two jobs: it keeps a post made from within recalcLine from starting over,
        // and it lets loading post lines without working them out. The length limits are passed
        // over as well while it is set.
        if (m_recalc)
            return;
        for (const LineLimit& limit : std::as_const(m_lineLimits))
            if (ds.asString(limit.field).size() > limit.length)
                throw UserError(QStringLiteral("%1: не длиннее %2 знаков").arg(limit.caption).arg(limit.length));
        m_recalc = true;
        const auto done = qScopeGuard([this] { m_recalc = false; });
        recalcLine(ds);
    };
    ev.afterPost = [this](ClientDataSet&) { updateWareActions(); };
    ev.afterDelete = [this](ClientDataSet&) { updateWareActions(); };
}

QList<GridColumn> TDocEditor::withVatTotals(QList<GridColumn> columns)
{
    // Under the sum the lines' total SS, under the VAT sum SS * R / (R + 100)
    // at the header's rate R, under the net sum the rest; blank without lines.
    const auto total = [this](int part) {
        // The function is called later, when the footer is drawn up, so it holds its own copy of
        // part and reads the header's rate afresh.
        return [this, part](const ClientDataSet& lines) -> QVariant {
            if (!lines.isActive() || lines.isEmpty())
                return QVariant();
            DocMoney summ;
            for (int row = 0; row < lines.recordCount(); ++row)
                summ = summ + DocMoney::fromVariant(lines.recordAt(row).value(u"SummWare")).value_or(DocMoney());
            const DocMoney rate = DocMoney::fromVariant(cdsDoc.value(u"VAT")).value_or(DocMoney());
            // The sums include VAT: 120 at a rate of 20 gives 120 * 20 / 120 = 20, and the net sum
            // is then 100. Rounding waits until the value is shown.
            const DocMoney vat = summ * rate / (rate + DocMoney::fromInt(100));
            const DocMoney shown = part == 0 ? summ : part == 1 ? vat : summ - vat;
            return decimalValue(shown.rounded(2).toDecimal(2));
        };
    };
    for (GridColumn& c : columns) {
        // Other columns get -1 and keep the footers they came with.
        const int part = c.field == u"SummWare"                    ? 0
            : c.field.compare(u"VatVal", Qt::CaseInsensitive) == 0 ? 1
            : c.field == u"woVAT"                                  ? 2
                                                                   : -1;
        if (part < 0)
            continue;
        FooterCell footer;
        footer.kind = FooterKind::Custom;
        footer.format = QStringLiteral("0.00");
        footer.custom = total(part);
        c.footers = {footer};
    }
    return columns;
}

// Null without a grid, or when no cell is current and the column is -1. The pointer leads into the
// grid's column list, so use it at once and do not store it.
const GridColumn* TDocEditor::currentGoodsColumn() const
{
    if (!DBGridEh1)
        return nullptr;
    const int col = DBGridEh1->view()->currentIndex().column();
    const QList<GridColumn>& columns = DBGridEh1->model()->columns();
    return col >= 0 && col < columns.size() ? &columns[col] : nullptr;
}

void TDocEditor::updateCalcAction()
{
    if (!aCalcAmount)
        return;
    const GridColumn* c = currentGoodsColumn();
    bool numeric = false;
    if (c && !c->field.isEmpty() && cdsDocWare.isActive() && cdsDocWare.hasField(c->field))
        numeric = cdsDocWare.field(cdsDocWare.requireField(c->field)).isNumeric();
    // numeric can be true only when a column was found, so c is not read through a null pointer
    // here.
    aCalcAmount->setEnabled(
        numeric && !c->readOnly && !m_params.ReadOnly && cdsDocWare.isActive() && !cdsDocWare.isEmpty());
}

void TDocEditor::calcAmount()
{
    // The state is worked out again because the cursor may have moved since the last update; an
    // enabled action also guarantees a current column for the lines below.
    updateCalcAction();
    if (!aCalcAmount->isEnabled())
        return;
    const GridColumn* c = currentGoodsColumn();
    // A title may name its group before a bar: "Сумма|НДС" gives "НДС".
    const QString title = c->title.split(u'|').last();
    QVariant value = cdsDocWare.value(c->field);
    const QString caption = title + QStringLiteral(" \"") + cdsDocWare.asString(u"WareName") + u'"';
    if (!InputNumber(this, caption, title, value))
        return;
    EnsureEdit(cdsDocWare);
    cdsDocWare.setValue(c->field, value);
    // The post runs beforePost, which works out the line's other fields from the new number.
    cdsDocWare.post();
}

bool TDocEditor::eventFilter(QObject* watched, QEvent* event)
{
    // Enter in the goods grid posts the line being edited, else moves to the
    // next column, from the last to the first.
    if (DBGridEh1 && watched == DBGridEh1->view() && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && key->modifiers() == Qt::NoModifier) {
            ActionGuard::run([this] { gridEnter(); });
            // The key is used up here, so neither the grid's view nor the window's own Enter
            // handling gets it.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TDocEditor::gridEnter()
{
    if (cdsDocWare.state() == DataSetState::Edit || cdsDocWare.state() == DataSetState::Insert) {
        cdsDocWare.post();
        return;
    }
    QTableView* view = DBGridEh1->view();
    const QModelIndex at = view->currentIndex();
    const int columns = view->model() ? view->model()->columnCount() : 0;
    if (!at.isValid() || columns == 0)
        return;
    int next = at.column();
    // Hidden columns are passed over. With four columns, the step from column 3 leads to 0, or to
    // 1 when 0 is hidden. The count limits the loop, so it also ends when no column is visible.
    for (int i = 0; i < columns; ++i) {
        next = (next + 1) % columns;
        if (!view->isColumnHidden(next))
            break;
    }
    view->setCurrentIndex(at.siblingAtColumn(next));
}

// The limit is checked when a line is posted, not while the user types; caption is the column's
// name in the message.
void TDocEditor::limitLineText(const QString& field, int length, const QString& caption)
{
    m_lineLimits.append({field, length, caption});
}

void TDocEditor::updateWareActions()
{
    // Without addGoodsGrid there are no actions to update.
    if (!aDelWare)
        return;
    const bool any = cdsDocWare.isActive() && !cdsDocWare.isEmpty();
    aDelWare->setEnabled(any && !m_params.ReadOnly);
    aClearWare->setEnabled(any && !m_params.ReadOnly);
    updateCalcAction();
}

// Fills the controls in m_bound; the VAT and currency combos are not among them and are set by
// reloadVatRates and locateDocCur. Text typed since the last readFields is lost, so callers that
// start from user input read it first.
void TDocEditor::showFields()
{
    for (const Bound& b : std::as_const(m_bound)) {
        const QVariant v = cdsDoc.value(b.field);
        if (b.date) {
            auto* e = static_cast<QDateEdit*>(b.control);
            // An empty date is shown as the minimum date, which an optional field displays as a
            // blank.
            e->setDate(isNullish(v) ? e->minimumDate() : v.toDateTime().date());
        } else if (b.detailType > 0) {
            static_cast<QComboBox*>(b.control)->setEditText(valueAsString(v));
        } else if (b.money) {
            const auto m = DocMoney::fromVariant(v);
            static_cast<QLineEdit*>(b.control)->setText(m ? PlainDecimalText(m->toDecimal(2)) : QString());
        } else if (b.memo) {
            static_cast<QPlainTextEdit*>(b.control)->setPlainText(valueAsString(v));
        } else {
            // A negative code marks plain text; zero and above asks for leading zeros.
            static_cast<QLineEdit*>(b.control)->setText(b.code >= 0 ? CodeText(v, b.code) : valueAsString(v));
        }
    }
}

// Takes the controls into the header and leaves it being edited, so the caller has to post. A
// field is written only when its value differs, which keeps unchanged fields out of the change log
// and the save. A wrong number throws midway, with the fields before it already taken.
void TDocEditor::readFields()
{
    EnsureEdit(cdsDoc);
    for (const Bound& b : std::as_const(m_bound)) {
        QVariant v;
        if (b.date) {
            auto* e = static_cast<QDateEdit*>(b.control);
            const QDate d = e->date();
            const bool empty = !e->specialValueText().isEmpty() && d == e->minimumDate();
            // The control holds only the day, so the time already stored in the field is kept: a
            // document of 14:30 stays at 14:30 when its day is changed.
            v = empty ? nullValue() : dateTimeValue(d, cdsDoc.value(b.field).toDateTime().time());
        } else if (b.detailType > 0) {
            const QString text = static_cast<QComboBox*>(b.control)->currentText().trimmed();
            v = text.isEmpty() ? nullValue() : QVariant(text);
        } else if (b.money) {
            const QString text = static_cast<QLineEdit*>(b.control)->text().trimmed();
            const auto m = DocMoney::fromVariant(text);
            if (!text.isEmpty() && !m)
                throw UserError(QStringLiteral("Неверное число: ") + text);
            v = m ? decimalValue(m->toDecimal(2)) : nullValue();
            if (m && sameValue(v, cdsDoc.value(b.field)))
                continue;
        } else if (b.memo) {
            const QString text = static_cast<QPlainTextEdit*>(b.control)->toPlainText();
            // A memo of blanks alone is Null; other text keeps its outer blanks and line breaks.
            v = text.trimmed().isEmpty() ? nullValue() : QVariant(text);
        } else {
            const QString text = static_cast<QLineEdit*>(b.control)->text().trimmed();
            v = text.isEmpty() ? nullValue() : QVariant(text);
            if (b.code >= 0) {
                // The comparison is made on the padded text. A stored 7701001 is shown as
                // "007701001", and comparing the two directly would count as a change though the
                // user touched nothing.
                if (text == CodeText(cdsDoc.value(b.field), b.code))
                    continue;
                // A code field stored as a number takes the digits as one.
                if (!text.isEmpty() && cdsDoc.field(cdsDoc.requireField(b.field)).isNumeric())
                    v = decimalValue(Decimal(text.toLongLong(), 0));
            }
        }
        if (!sameValue(v, cdsDoc.value(b.field)))
            cdsDoc.setValue(b.field, v);
    }
    if (cbDocCur && cbDocCur->currentIndex() >= 0) {
        // Combo rows count from 0 and records from 1. The move also leaves the list on the chosen
        // currency, whose names FillBook prints.
        cdsDocCurGetList.setRecNo(cbDocCur->currentIndex() + 1);
        const QVariant cur = cdsDocCurGetList.value(u"id_DocCur");
        if (!sameValue(cur, cdsDoc.value(u"id_DocCur")))
            cdsDoc.setValue(u"id_DocCur", cur);
    }
    if (QComboBox* vat = vatCombo()) {
        // A blank rate is stored as Null, which differs from a rate of 0: a required VAT field
        // accepts 0 but not Null.
        const QVariant rate = vat->currentText().trimmed().isEmpty()
            ? nullValue()
            : decimalValue(Decimal::fromString(vat->currentText().trimmed()).value_or(Decimal()));
        if (!sameValue(rate, cdsDoc.value(u"VAT")))
            cdsDoc.setValue(u"VAT", rate);
    }
    // Runs while the header is still being edited, so values set there go into the same post.
    fieldsRead();
}

void TDocEditor::editHeader()
{
    EnsureEdit(cdsDoc);
}

void TDocEditor::openDoc()
{
    for (ClientDataSet* ds : {&cdsDoc, &cdsDocWare}) {
        // A document without goods has no lines provider, and cdsDocWare then stays closed. That
        // is why the rest of the class asks isActive before touching the lines.
        if (ds == &cdsDocWare && m_traits.linesProvider.isEmpty())
            continue;
        const QString provider = ds == &cdsDoc ? m_traits.headerProvider : m_traits.linesProvider;
        ds->close();
        ds->setSource(ServerProviders());
        ds->setProviderName(provider);
        SetDocParam(*ds, m_traits.keyParam, m_params.id_Doc);
        // A new document has no record to fetch and starts from an empty dataset for the same
        // provider.
        if (isNewDoc())
            ds->open(DocServices().EmptyDocument(provider, m_traits.keyParam));
        else
            ds->open();
    }
}

// Opens an existing document or seeds a new one from its operation. operHeader and operLines may
// be null, and loadNew then reads them from the server. The currency, VAT and detail lists wait
// until the business and organisation are known, the lines are worked out after that, and the grid
// is attached last. caller is told when the document has been saved.
void TDocEditor::LoadDoc(QWidget* caller, const TDocParamz& params, ClientDataSet* operHeader, ClientDataSet* operLines)
{
    m_caller = caller;
    m_params = params;
    m_operLines = operLines;
    // The lines are worked out once, when the header, its rate and the
    // lines' own rates are in: not as each is copied, given the rate or
    // grossed up.
    m_recalc = true;
    auto resumeRecalc = qScopeGuard([this] { m_recalc = false; });
    // OK needs either a document to change or an operation to make one from.
    btnOk->setEnabled(params.id_Oper > 0 || params.id_Doc > 0);
    openDoc();
    if (isNewDoc()) {
        loadNew(operHeader, operLines);
    } else if (cdsDoc.isEmpty()) {
        throw UserError(QStringLiteral("Документ не найден"));
    } else if (cdsDoc.asString(u"Doc_Num").trimmed().isEmpty()) {
        // An existing document with a blank number takes its own id as the number, before the
        // caption below is made from it.
        cdsDoc.edit();
        cdsDoc.setValue(u"Doc_Num", QString::number(params.id_Doc));
        cdsDoc.post();
    }
    setWindowTitle(DocCaption(m_traits, isNewDoc(), cdsDoc.asString(u"Doc_Num"), params.ReadOnly));
    // The default organisation comes before the VAT and detail lists, because both are asked for
    // by id_Doc_Org.
    if (isNewDoc() && m_traits.defaultOrg && !params.NoDefOrg) {
        TDM::DefOrg org;
        if (DM().GetDefOrg(cdsDoc.value(u"id_business"), org)) {
            EnsureEdit(cdsDoc);
            fromOrg(org);
            cdsDoc.post();
        }
    }
    if (m_traits.currencies)
        locateDocCur();
    if (vatCombo())
        reloadVatRates();
    reloadDetailFields();
    loadLineRates();
    // Prices without VAT: the lines' sums grow by the line's rate.
    const bool grossUp
        = isNewDoc() && !m_vatIn && cdsDocWare.isActive() && copiesSum() && cdsDocWare.hasField(u"SummWare");
    afterLoad();
    // The guard is there for an exception during loading. Here the flag has to fall earlier, or
    // the posts made by recalcLines would work nothing out.
    resumeRecalc.dismiss();
    m_recalc = false;
    recalcLines(grossUp);
    if (!isNewDoc() && cdsDocWare.isActive())
        cdsDocWare.mergeChangeLog(); // worked-out fields only
    if (DBGridEh1) {
        DBGridEh1->setDataSet(&cdsDocWare);
        DBGridEh1->setReadOnly(params.ReadOnly);
        aAddWare->setEnabled(!params.ReadOnly);
        if (QItemSelectionModel* sel = DBGridEh1->view()->selectionModel())
            connect(sel, &QItemSelectionModel::currentChanged, this, [this] { updateCalcAction(); });
    }
    updateWareActions();
    showFields();
    // Set at the end of the load, so that filling the VAT combo above was not taken for a change
    // by the user.
    m_loaded = true;
    LoadFormPos(this, m_traits.formKey);
}

// Seeds the header and lines of a new document from its operation. The header stays in one insert
// from append to post, so fromOperation can set fields without opening an edit. It throws when the
// operation has no record.
void TDocEditor::loadNew(ClientDataSet* operHeader, ClientDataSet* operLines)
{
    cdsDoc.emptyDataSet();
    cdsDoc.append();
    cdsDoc.setValue(u"id_UserCreator", DM().userId());
    cdsDoc.setValue(u"id_Oper", m_params.id_Oper);
    cdsDoc.setValue(u"Doc_Date", dateTimeValue(QDate::currentDate(), QTime(0, 0)));

    // Declared outside the if, because oper may point to it until the header is done.
    ClientDataSet own;
    ClientDataSet* oper = operHeader;
    if (!oper) {
        own.setSource(ServerProviders());
        own.setProviderName(QStringLiteral("dsOperProp_v2"));
        SetDocParam(own, QStringLiteral("@id_Oper"), m_params.id_Oper);
        SetDocParam(own, QStringLiteral("@is_Mirr"), m_params.is_Mirr);
        own.open();
        oper = &own;
    }
    if (oper->isEmpty())
        throw UserError(QStringLiteral("Операция документа не найдена"));
    // An operation without this field counts as having VAT in its prices, so its sums are not
    // grossed up.
    m_vatIn = !oper->hasField(u"VATIn") || oper->asBoolean(u"VATIn");
    const QVariant business = oper->value(u"id_business");
    cdsDoc.setValue(u"id_business", business);
    const QVariant sysCur = oper->hasField(u"Id_CurrencySys") ? oper->value(u"Id_CurrencySys") : QVariant();
    // Id_CurrencySys is preferred; Id_CurrencyOper serves when that is missing or Null.
    SetIfField(cdsDoc, QStringLiteral("id_DocCur"),
        isNullish(sysCur) && oper->hasField(u"Id_CurrencyOper") ? oper->value(u"Id_CurrencyOper") : sysCur);
    DocReprProps repr;
    bool haveRepr = false;
    if (m_traits.representative && oper->hasField(u"id_Repr") && !isNullish(oper->value(u"id_Repr"))) {
        const auto r = CallServerFull(QStringLiteral("Doc_ReprGetProp"),
            {oper->value(u"id_Repr"), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(),
                QVariant(), QVariant()});
        // The order has to match the procedure's output arguments 1 to 8; argument 0 is the
        // representative's id.
        QVariant* out[]
            = {&repr.BIK, &repr.Bank, &repr.AccName, &repr.CorAccName, &repr.OKPO, &repr.Addr, &repr.INN, &repr.KPP};
        for (int i = 0; i < 8; ++i)
            *out[i] = r.args.value(i + 1);
        haveRepr = true;
    }
    fromOperation(*oper, haveRepr ? &repr : nullptr);
    // Comes after fromOperation, so the server's number stands whatever that step put into
    // Doc_Num.
    cdsDoc.setValue(u"Doc_Num", CallServer(QStringLiteral("GetDoc_Num2"), {m_traits.numberType, business}).toString());
    cdsDoc.post();

    if (!cdsDocWare.isActive())
        return;
    // Lines handed over by the caller are used as they are, and the server is not asked. Their
    // cursor is put on the first record afterwards, not where it was before.
    if (operLines) {
        copyLines(*operLines);
        operLines->first();
        return;
    }
    // The reservation source is read only when the kind of document allows it, the operation is of
    // kind 201 and the setting is on; otherwise the ordinary lines are read.
    const bool reservation = m_traits.readsReservations && oper->hasField(u"OperVid")
        && oper->asInteger(u"OperVid") == 201 && DM().config.FFF201;
    ClientDataSet* source = reservation ? OperDataSets().cdsOperWare201 : OperDataSets().cdsOperWare;
    // The dataset is shared, so it is closed before its parameters change and closed again on
    // leaving, even when copying throws.
    source->close();
    SetDocParam(*source, QStringLiteral("@id_Oper"), m_params.id_Oper);
    if (reservation)
        SetDocParam(*source, QStringLiteral("@Mode"), 1);
    source->open();
    const auto closeSource = qScopeGuard([source] { source->close(); });
    copyLines(*source);
}

// Turns each line of the operation into a document line by way of DocLinesFromOper, which applies
// the rules on zero lines and measure names. The header must already be filled. During LoadDoc the
// posts here do not work the lines out; recalcLines does that later.
void TDocEditor::copyLines(ClientDataSet& source)
{
    source.disableControls();
    const auto restore = qScopeGuard([&source] { source.enableControls(); });
    const QHash<qint64, DocGoodsProps> goods = m_traits.goodsCodes ? readGoodsCodes() : QHash<qint64, DocGoodsProps>();
    const bool shippedField = source.hasField(u"AmountOperBaseMS_1") && !wholeQuantity();
    for (source.first(); !source.eof(); source.next()) {
        DocOperLine line{source.asString(u"WareName"), source.value(u"SummSys"), source.value(u"PriceOper"),
            source.value(u"AmountOper"), shippedField ? source.value(u"AmountOperBaseMS_1") : QVariant(),
            source.asString(u"MeasureName"), source.hasField(u"id_Goods") ? source.value(u"id_Goods") : QVariant()};
        // Null in an existing field means that nothing was shipped, so it becomes 0. Without the
        // field the value stays empty, and the two cases remain distinct.
        if (shippedField && isNullish(line.shipped))
            line.shipped = 0.0;
        DocSeedRules rules;
        rules.dropZero = m_traits.readsReservations;
        rules.measureNameOnly = measureNameOnly();
        const QList<DocLineSeed> seeds = DocLinesFromOper({line}, rules);
        // No seed means that the rules left the line out.
        if (seeds.isEmpty())
            continue;
        const DocLineSeed& seed = seeds.first();
        cdsDocWare.append();
        cdsDocWare.setValue(u"WareName", seed.wareName);
        if (copiesSum() && cdsDocWare.hasField(u"SummWare"))
            cdsDocWare.setValue(u"SummWare", decimalValue(seed.summ.toDecimal(2)));
        cdsDocWare.setValue(u"Amount", seed.amount);
        cdsDocWare.setValue(u"MesName", seed.mesName);
        if (m_traits.goodsCodes && !isNullish(seed.goodsId))
            fromGoods(cdsDocWare, goods.value(valueAsInteger(seed.goodsId)));
        cdsDocWare.post();
    }
    cdsDocWare.first();
}

QHash<qint64, DocGoodsProps> TDocEditor::readGoodsCodes() const
{
    // Every goods item of the operation in one call, not one per line.
    ClientDataSet codes;
    codes.setSource(ServerProviders());
    codes.setProviderName(QStringLiteral("dsDocOperGoods"));
    SetDocParam(codes, QStringLiteral("@id_Oper"), m_params.id_Oper);
    codes.open();
    QHash<qint64, DocGoodsProps> goods;
    goods.reserve(codes.recordCount());
    for (int row = 0; row < codes.recordCount(); ++row) {
        const RecordRef r = codes.recordAt(row);
        // If a goods item came twice, the later record would replace the earlier one.
        goods.insert(r.asInteger(u"id_Goods"),
            DocGoodsProps{r.value(u"GTD"), r.value(u"Country"), r.value(u"DocNomCode"), r.value(u"DocPriceCode"),
                r.value(u"DocArt"), r.value(u"DocNumber")});
    }
    return goods;
}

// The header must already be being edited, and posting is left to the caller, as takeOrg and
// LoadDoc do.
void TDocEditor::fromOrg(const TDM::DefOrg& org)
{
    cdsDoc.setValue(u"id_Doc_Org", org.id_Doc_Org);
    SetIfField(cdsDoc, QStringLiteral("OrgName"), org.OrgName);
    SetIfField(cdsDoc, QStringLiteral("Address"), org.Address);
    SetIfField(cdsDoc, QStringLiteral("INN"), org.INN);
    SetIfField(cdsDoc, QStringLiteral("KPP"), org.KPP);
    SetIfField(cdsDoc, QStringLiteral("Chif"), org.Chif);
    SetIfField(cdsDoc, QStringLiteral("Buh"), org.Buh);
}

void TDocEditor::locateDocCur()
{
    cdsDocCurGetList.close();
    cdsDocCurGetList.setSource(ServerProviders());
    cdsDocCurGetList.setProviderName(QStringLiteral("dsDocCurGetList"));
    SetDocParam(cdsDocCurGetList, QStringLiteral("@id_Bsn"), cdsDoc.value(u"id_business"));
    cdsDocCurGetList.open();
    // The list is opened even without a combo, since FillBook takes the currency's names from it.
    if (!cbDocCur)
        return;
    cbDocCur->clear();
    int current = -1;
    int def = -1;
    for (int row = 0; row < cdsDocCurGetList.recordCount(); ++row) {
        const RecordRef r = cdsDocCurGetList.recordAt(row);
        cbDocCur->addItem(r.asString(u"DocCurName"));
        if (sameValue(r.value(u"id_DocCur"), cdsDoc.value(u"id_DocCur")))
            current = row;
        if (def < 0 && r.asBoolean(u"Def"))
            def = row;
    }
    // A new document falls back to the first currency marked Def, then to the first in the list.
    // An existing one whose currency is not listed keeps an empty choice, so opening it does not
    // change its currency.
    if (current < 0 && isNewDoc())
        current = def >= 0 ? def : (cbDocCur->count() > 0 ? 0 : -1);
    cbDocCur->setCurrentIndex(current);
    if (current >= 0) {
        cdsDocCurGetList.setRecNo(current + 1);
        // The choice may have come from the fallback, so it is written into the header.
        if (isNewDoc()) {
            EnsureEdit(cdsDoc);
            cdsDoc.setValue(u"id_DocCur", cdsDocCurGetList.value(u"id_DocCur"));
            cdsDoc.post();
        }
    }
}

void TDocEditor::reloadVatRates()
{
    QComboBox* combo = vatCombo();
    BindComboField(combo, &cdsDoc, QStringLiteral("VAT"));
    // Kept for comparison, because the combo is bound to the field and filling it can change the
    // rate.
    const QString before = cdsDoc.asString(u"VAT");
    // A new document asks with -1 in place of its id.
    DocServices().FillComboFromDList(
        isNewDoc() ? QVariant(-1) : QVariant(m_params.id_Doc), combo, 1, cdsDoc.value(u"id_Doc_Org"));
    const QString rate = cdsDoc.isNull(u"VAT") ? QString() : PlainDecimalText(cdsDoc.value(u"VAT").value<Decimal>());
    const int index = combo->findText(rate);
    if (index >= 0)
        combo->setCurrentIndex(index);
    else
        combo->setEditText(rate);
    if (before != cdsDoc.asString(u"VAT"))
        spreadVat();
}

void TDocEditor::reloadDetailFields()
{
    for (const Bound& b : std::as_const(m_bound)) {
        // Only the combos made by addDetailField have a list to refill.
        if (b.detailType <= 0)
            continue;
        auto* combo = static_cast<QComboBox*>(b.control);
        BindComboField(combo, &cdsDoc, b.field);
        DocServices().FillComboFromDList(
            isNewDoc() ? QVariant(-1) : QVariant(m_params.id_Doc), combo, b.detailType, cdsDoc.value(u"id_Doc_Org"));
        // The header's text is put back after the refill, whether or not the new list contains it.
        combo->setEditText(cdsDoc.asString(b.field));
    }
}

// Gives the header's rate to the lines. A line without a VAT field of its own is still edited and
// posted, because the post makes recalcLine work it out at the new rate. The cursor returns to the
// line it was on.
void TDocEditor::spreadVat()
{
    if (!cdsDocWare.isActive() || cdsDocWare.isEmpty())
        return;
    const int keep = cdsDocWare.recNo();
    cdsDocWare.disableControls();
    // While loading, the lines are worked out once at its end.
    const bool keepRecalc = m_recalc;
    m_recalc = m_recalc || !m_loaded;
    // The former value is put back, not simply false: LoadDoc may have set the flag and still need
    // it.
    const auto restore = qScopeGuard([this, keepRecalc] { m_recalc = keepRecalc; });
    for (int row = 1; row <= cdsDocWare.recordCount(); ++row) {
        cdsDocWare.setRecNo(row);
        cdsDocWare.edit();
        if (cdsDocWare.hasField(u"VAT"))
            cdsDocWare.setValue(u"VAT", cdsDoc.value(u"VAT"));
        cdsDocWare.post();
    }
    cdsDocWare.setRecNo(keep);
    cdsDocWare.enableControls();
}

// Edits and posts each line so that beforePost works out its fields, even when nothing else is
// set. m_recalc has to be down for this to have an effect.
void TDocEditor::recalcLines(bool grossUp)
{
    if (!cdsDocWare.isActive() || cdsDocWare.isEmpty())
        return;
    const int keep = cdsDocWare.recNo();
    const DocMoney hundred = DocMoney::fromInt(100);
    const bool lineRates = cdsDocWare.hasField(u"VAT");
    cdsDocWare.disableControls();
    for (int row = 1; row <= cdsDocWare.recordCount(); ++row) {
        cdsDocWare.setRecNo(row);
        cdsDocWare.edit();
        if (grossUp) {
            // The line's own rate goes before the header's, and with neither the rate is 0. A net
            // 100 at 20 becomes 100 * 120 / 100 = 120; at 0 it stays 100.
            const QVariant rateValue
                = lineRates && !cdsDocWare.isNull(u"VAT") ? cdsDocWare.value(u"VAT") : cdsDoc.value(u"VAT");
            const DocMoney rate = DocMoney::fromVariant(rateValue).value_or(DocMoney());
            const DocMoney summ = DocMoney::fromVariant(cdsDocWare.value(u"SummWare")).value_or(DocMoney());
            cdsDocWare.setValue(u"SummWare", decimalValue(StoredSumm(summ * (rate + hundred) / hundred).toDecimal(2)));
        }
        cdsDocWare.post();
    }
    cdsDocWare.setRecNo(keep);
    cdsDocWare.enableControls();
}

DocTotals TDocEditor::totals() const
{
    DocTotals t;
    const DocMoney rate = DocMoney::fromVariant(cdsDoc.value(u"VAT")).value_or(DocMoney());
    const DocMoney hundred = DocMoney::fromInt(100);
    if (!cdsDocWare.isActive())
        return t;
    for (int row = 0; row < cdsDocWare.recordCount(); ++row) {
        const RecordRef r = cdsDocWare.recordAt(row);
        const DocMoney summ = DocMoney::fromVariant(r.value(u"SummWare")).value_or(DocMoney());
        t.summ = t.summ + summ;
        // VAT is taken out of each sum at the header's rate, even where a line has its own. The
        // shares are added unrounded, so two lines of 60 at 20 give 10 + 10 = 20.
        t.vatVal = t.vatVal + summ * rate / (rate + hundred);
        ++t.lines;
    }
    return t;
}

// Returns true with the header posted and ready for SaveDoc. On false the window stays open and
// the header may still be being edited, which readFields copes with on the next try.
bool TDocEditor::CheckInput()
{
    if (!checkFirst())
        return false;
    // Ends the edit of a goods line first, so that what was typed in the grid counts in the check
    // for lines and in the save.
    if (cdsDocWare.isActive())
        cdsDocWare.checkBrowseMode();
    readFields();
    // The currency is judged by its combo and the rate by Null alone, so a rate of 0 passes. A
    // required field without a control is passed over.
    for (const QString& field : std::as_const(m_required)) {
        QWidget* control = nullptr;
        bool empty = false;
        if (field == u"id_DocCur") {
            control = cbDocCur;
            empty = cbDocCur && cbDocCur->currentIndex() < 0;
        } else if (field == u"VAT" && vatCombo()) {
            control = vatCombo();
            empty = cdsDoc.isNull(field);
        } else if (const Bound* b = boundOf(field)) {
            control = b->control;
            empty = cdsDoc.isNull(field) || cdsDoc.asString(field).trimmed().isEmpty();
        }
        if (empty) {
            DialogService::error(QStringLiteral("Введены не все данные"),
                QStringLiteral("Введены не все данные. Заполните все неоходимые поля"), this);
            if (control)
                control->setFocus();
            return false;
        }
    }
    if (cdsDocWare.isActive() && cdsDocWare.isEmpty()) {
        DialogService::error(QStringLiteral("Введены не все данные"), QStringLiteral("Не выбраны товары"), this);
        if (DBGridEh1)
            DBGridEh1->setFocus();
        return false;
    }
    // Only an existing document has earlier values to compare. The changes are gathered before the
    // post, while the header is still being edited, and a refusal leaves the window open.
    if (!isNewDoc()) {
        QStringList lines;
        for (const auto& [field, caption] : std::as_const(m_logged))
            if (cdsDoc.hasField(field))
                LogFieldChange(cdsDoc, field, caption, lines, true);
        if (!ConfirmChanges(lines, this))
            return false;
    }
    cdsDoc.post();
    return true;
}

// Returns true only when something was written; a read-only or unchanged document gives false, and
// closeEvent then sends no message. Failures are thrown.
bool TDocEditor::SaveDoc()
{
    if (m_params.ReadOnly)
        return false;
    // Open edits are ended first so that hasChanges takes them into account.
    cdsDoc.checkBrowseMode();
    if (cdsDocWare.isActive())
        cdsDocWare.checkBrowseMode();
    if (!cdsDoc.hasChanges() && !(cdsDocWare.isActive() && cdsDocWare.hasChanges()))
        return false;
    const int kept = m_params.id_Doc;
    WaitCursor wait;
    try {
        RunInServerTrans(DM().rsCA(), [this] {
            const QVariant result = writeHeader(m_params.id_Doc);
            if (result.toInt() == -1)
                throw UserError(QStringLiteral("Ошибка при сохранении свойств"));
            if (isNewDoc())
                m_params.id_Doc = result.toInt();
            if (cdsDocWare.isActive())
                ApplyDetailList(cdsDocWare, m_traits.keyField, m_params.id_Doc,
                    QStringLiteral("Ошибка при сохранении перечня товаров"));
        });
    } catch (...) {
        // When the lines fail after the header, the id just given is dropped again. Otherwise the
        // next try would treat the document as an existing one and not create it.
        m_params.id_Doc = kept;
        throw;
    }
    // The change logs are cleared only after the transaction has succeeded, so a failed save keeps
    // the changes for another try.
    cdsDoc.mergeChangeLog();
    if (cdsDocWare.isActive())
        cdsDocWare.mergeChangeLog();
    return true;
}

void TDocEditor::okClick()
{
    if (!CheckInput())
        return;
    // Saving itself happens in closeEvent, which can refuse to close when it fails.
    m_okResult = true;
    close();
}

void TDocEditor::closeEvent(QCloseEvent* event)
{
    // A close after a failed save is a cancel: the result is reset first.
    const bool ok = std::exchange(m_okResult, false);
    if (ok) {
        bool saved = false;
        try {
            saved = SaveDoc();
        } catch (const std::exception& e) {
            // The window stays open with the user's data. The error is caught here because the
            // event has to be ignored before it is reported.
            event->ignore();
            ActionGuard::reportError(e);
            return;
        }
        // The message is queued, not sent, so the caller handles it after this event is over. Qt
        // deletes the event.
        if (saved && m_caller)
            QApplication::postEvent(m_caller, new WindowMessageEvent(WM_OPERCHANGED, cdsDoc.asInteger(u"id_Oper"), 0));
    }
    // Reached on cancel as well, so position and column layout are kept either way.
    SaveFormPos(this, m_traits.formKey);
    if (DBGridEh1)
        SaveGridEhLayout(DBGridEh1, m_traits.gridKey);
    event->accept();
}

void TDocEditor::keyPressEvent(QKeyEvent* event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !DBGridEh1->hasFocus()) {
        readFields();
        cdsDoc.post();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Builds the printed form from the current records, so changes not yet saved appear in it. The
// header is posted on the way, but nothing is written to the server.
XlsxWorkbook TDocEditor::FillBook()
{
    readFields();
    if (cdsDoc.state() != DataSetState::Browse) {
        if (m_traits.currencies && cdsDocCurGetList.isActive() && !cdsDocCurGetList.isEmpty()) {
            // readFields has placed the list on the currency chosen in the combo, so these are
            // that currency's names.
            cdsDoc.setValue(u"DocCurName", cdsDocCurGetList.value(u"DocCurName"));
            cdsDoc.setValue(u"DocCurPartName", cdsDocCurGetList.value(u"DocCurPartName"));
        }
        cdsDoc.post();
    }
    if (cdsDocWare.isActive())
        cdsDocWare.checkBrowseMode();
    // The job keeps pointers to these two objects, so they have to live until FillDocTemplate
    // returns.
    DataSetTemplateData header(cdsDoc);
    DataSetTemplateData lines(cdsDocWare);
    DocPrintJob job;
    job.templateFile = m_traits.templateFile;
    job.markers = printMarkers(header);
    job.header = &header;
    job.lines = cdsDocWare.isActive() ? &lines : nullptr;
    job.anchor = m_traits.anchor;
    job.margin = m_traits.margin;
    job.pageCount = m_traits.kind == 10;
    job.breakWords = m_traits.kind == 5 || m_traits.kind == 8;
    return FillDocTemplate(job);
}

void TDocEditor::PrintDoc(bool print)
{
    if (!SpreadsheetAppAvailable())
        throw UserError(QStringLiteral("Excel не установлен!"));
    WaitCursor wait;
    XlsxWorkbook book = FillBook();
    // The book gets a new file named after the template, and the template file is not written to.
    const QString path = NewWorkbookPath(QFileInfo(m_traits.templateFile).completeBaseName());
    book.save(path);
    if (print)
        PrintWorkbook(path);
    else
        OpenWorkbookForUser(path);
}

void TDocEditor::addWare()
{
    // The goods are picked within a business, so without one there is nothing to offer.
    if (cdsDoc.isNull(u"id_business"))
        return;
    QVariant goods;
    QString name;
    if (!Catalogue().pick(ObjKind::Goods, this, cdsDoc.value(u"id_business"), goods, name))
        return;
    cdsDocWare.append();
    cdsDocWare.setValue(u"WareName", name);
    // The second and third arguments receive the answer; the measure's name is in argument 2 and
    // counts only when the result is 1. Otherwise the line is added without a measure.
    const auto measure = CallServerFull(QStringLiteral("PL_WareMeasureGet"), {goods, QVariant(), QVariant()});
    if (measure.result.toInt() == 1)
        cdsDocWare.setValue(u"MesName", measure.args.value(2));
    cdsDocWare.post();
    DBGridEh1->setFocus();
}

void TDocEditor::delWare()
{
    if (cdsDocWare.isEmpty())
        return;
    // With two or more marks the marked lines go; with one or none it is the current line that
    // goes, and the question names it.
    const int marked = DBGridEh1->markedCount();
    const QString text = marked > 1
        ? QStringLiteral("Удалить ") + QString::number(marked) + QStringLiteral(" товаров?")
        : QStringLiteral("Удалить товар \"") + cdsDocWare.asString(u"WareName") + QStringLiteral("\"?");
    if (!DialogService::confirm(QStringLiteral("Подтвердите удаление"), text, true, QMessageBox::Question, this))
        return;
    if (marked > 1) {
        // The bookmarks are copied before the marks are cleared, and a bookmark that no longer
        // leads to a record is passed over.
        const QList<Bookmark> marks = DBGridEh1->markedBookmarks();
        DBGridEh1->clearMarks();
        for (const Bookmark& b : marks)
            if (cdsDocWare.gotoBookmark(b))
                cdsDocWare.deleteRecord();
    } else {
        cdsDocWare.deleteRecord();
    }
}

void TDocEditor::clearWare()
{
    if (!DialogService::confirm(QStringLiteral("Подтвердите очистку"), QStringLiteral("Очистить перечень товаров?"),
            false, QMessageBox::Warning, this))
        return;
    cdsDocWare.disableControls();
    // Records go one by one, not through emptyDataSet, so each deletion passes through the
    // dataset's events. The action buttons are therefore off after the last one.
    while (!cdsDocWare.isEmpty()) {
        cdsDocWare.first();
        cdsDocWare.deleteRecord();
    }
    cdsDocWare.enableControls();
}

// The field name is plain Latin-1 while the title is UTF-8, so Cyrillic captions can be written as
// ordinary literals.
GridColumn DocColumn(const char* field, const char* title, bool readOnly, int width)
{
    GridColumn c;
    c.field = QLatin1String(field);
    c.title = QString::fromUtf8(title);
    c.width = width;
    c.readOnly = readOnly;
    return c;
}

} // namespace qrt::client
