/*
 * Edits the conditions of one filter: the member tree offers what can be tested, the grid lists
 * the conditions, and the group box holds the editors of the current one. The frame works on its
 * own task, m_task, into which Init copies the conditions it is given. m_cur is the shared state:
 * cur() turns it into a condition, and the editors write straight into that condition's parameters
 * and text. Selecting goes through SelectCond and a new condition kind through typeChanged, and
 * both rebuild the editors. Init has to run before conditions can be added or loaded.
 */
#include "frUFFrame.h"

#include "ActionGuard.h"
#include "DialogService.h"
#include "FltServer.h"
#include "InputDialogs.h"
#include "RegistrySettings.h"
#include "SearchRequest.h"
#include "frUFTree.h"
#include "uInputBoxObj.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QMenu>
#include <QSplitter>
#include <QStyle>
#include <QTableWidget>
#include <QTimeEdit>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace qrt::client {

using namespace filter;

namespace {
const QString kFrameKey = QStringLiteral("\\SOFTWARE\\QJ\\Vxlr\\TUFFrame");

bool sameId(const QVariant& a, const QVariant& b)
{
    // Two Nulls are equal and a Null differs from any value. Without this test a Null would be
    // read as 0 and match the id 0.
    if (a.isNull() || b.isNull())
        return a.isNull() && b.isNull();
    return a.toInt() == b.toInt();
}

// A number of days as a condition keeps it.
QString daysText(double days)
{
    // The decimal point of the system is put in, so half a day is written 0,5 where the comma is
    // used.
    return QString::number(days, 'g', 15).replace(QLatin1Char('.'), QLocale::system().decimalPoint());
}

// A number as a list item shows it: at most two decimals.
QString numberItemText(double v)
{
    // The fixed two decimals make the trimming work: 12.50 becomes 12.5, and 100.00 stops at the
    // point and becomes 100, not 1.
    QString text = QString::number(RoundHundredths(v), 'f', 2);
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text;
}

const TObjData* relationOf(const TUFDBObj* m)
{
    return m ? m->Obj() : nullptr;
}
} // namespace

TUFFrame::TUFFrame(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("UFFrame"));
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_split = new QSplitter(Qt::Horizontal, this);
    outer->addWidget(m_split);
    UFTree1 = new TUFTree(m_split);
    auto* right = new QWidget(m_split);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);

    gbCond = new QGroupBox(QStringLiteral("Условие фильтра"), right);
    auto* condLayout = new QGridLayout(gbCond);
    condLayout->addWidget(new QLabel(QStringLiteral("Вид условия"), gbCond), 0, 0, 1, 2);
    TypeCondBox = new QComboBox(gbCond);
    TypeCondBox->setObjectName(QStringLiteral("TypeCondBox"));
    condLayout->addWidget(TypeCondBox, 1, 0, 1, 2);
    lbValue1 = new QLabel(gbCond);
    lbValue2 = new QLabel(gbCond);
    condLayout->addWidget(lbValue1, 2, 0);
    condLayout->addWidget(lbValue2, 2, 1);
    m_editors = new QWidget(gbCond);
    auto* editorsLayout = new QHBoxLayout(m_editors);
    editorsLayout->setContentsMargins(0, 0, 0, 0);
    condLayout->addWidget(m_editors, 3, 0, 1, 2);
    condLayout->setRowStretch(3, 1);
    rightLayout->addWidget(gbCond, 1);

    auto* gbList = new QGroupBox(QStringLiteral("Список фильтров"), right);
    auto* listLayout = new QVBoxLayout(gbList);
    auto* bar = new QToolBar(gbList);
    // This action has the frame as its parent and no place on the bar, since it is shown by the
    // button of the member tree.
    aAdd = new QAction(QStringLiteral("Добавить"), this);
    aAdd->setIcon(style()->standardIcon(QStyle::SP_ArrowRight));
    aDel = bar->addAction(style()->standardIcon(QStyle::SP_TrashIcon), QStringLiteral("Удалить"));
    aClear = bar->addAction(style()->standardIcon(QStyle::SP_DialogResetButton), QStringLiteral("Очистить"));
    aClear->setToolTip(QStringLiteral("Удалить все"));
    aUp = bar->addAction(style()->standardIcon(QStyle::SP_ArrowUp), QString());
    aDown = bar->addAction(style()->standardIcon(QStyle::SP_ArrowDown), QString());
    listLayout->addWidget(bar);
    CondGrid = new QTableWidget(0, 1, gbList);
    CondGrid->setObjectName(QStringLiteral("CondGrid"));
    CondGrid->horizontalHeader()->hide();
    CondGrid->verticalHeader()->hide();
    CondGrid->horizontalHeader()->setStretchLastSection(true);
    CondGrid->setWordWrap(true);
    CondGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    CondGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    CondGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    listLayout->addWidget(CondGrid);
    rightLayout->addWidget(gbList, 1);
    m_split->setStretchFactor(1, 1);

    UFTree1->addButton->setDefaultAction(aAdd);
    const auto guarded = [](auto fn) { return [fn] { ActionGuard::run(fn); }; };
    connect(aAdd, &QAction::triggered, this, guarded([this] { addFromTree(); }));
    connect(aDel, &QAction::triggered, this, guarded([this] { deleteCond(); }));
    connect(aClear, &QAction::triggered, this, guarded([this] { clearConds(); }));
    connect(aUp, &QAction::triggered, this, guarded([this] { moveCond(-1); }));
    connect(aDown, &QAction::triggered, this, guarded([this] { moveCond(1); }));
    connect(UFTree1, &TUFTree::memberChanged, this, &TUFFrame::updateActions);
    connect(UFTree1, &TUFTree::memberActivated, this, guarded([this] { addFromTree(); }));
    // A click on the current row is ignored, so its editors are not torn down and rebuilt.
    connect(CondGrid, &QTableWidget::cellClicked, this, [this](int row) {
        if (m_task && m_task->CondCount() > 0 && row != m_cur)
            SelectCond(row);
    });
    // m_building marks changes made by the code itself. While it is set the box can be refilled
    // without typeChanged altering the condition.
    connect(TypeCondBox, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_building)
            ActionGuard::run([this] { typeChanged(); });
    });

    const QVariant width = LoadRegValue(kFrameKey, QStringLiteral("panLeftWidth"));
    // The right pane is given at least 200 pixels, even when the stored width exceeds that of the
    // frame.
    if (!width.isNull())
        m_split->setSizes({width.toInt(), qMax(200, this->width() - width.toInt())});
    // There is no task yet, so this clears the labels and disables the condition group until a
    // condition is selected.
    SelectCond(-1);
}

TUFFrame::~TUFFrame()
{
    SaveRegValue(m_split->sizes().value(0), kFrameKey, QStringLiteral("panLeftWidth"));
    freeEditors();
}

void TUFFrame::Init(FltServer& server, int modelId, const FilterValuePicker& picker, const TTaskMasterClass& source,
    const QVariant& business, const QVariant& userId)
{
    UFTree1->Init(server, modelId, business, userId);
    m_server = &server;
    m_modelId = modelId;
    m_task = std::make_unique<TTaskMasterClass>(&server);
    m_business = business;
    m_userId = userId;
    // The model is loaded into m_task before LoadConds copies any conditions, as their members
    // belong to it.
    server.loadModel(modelId, *m_task);
    // m_business already holds this value, so without the force flag the call would return before
    // loading the external names.
    SetBusiness(business, true);
    LoadConds(source);
    m_picker = picker;
}

void TUFFrame::SetBusiness(const QVariant& business, bool force)
{
    // An unforced call ignores Null and the current business. A forced one goes through even with
    // Null.
    if (!force && (business.isNull() || sameId(business, m_business)))
        return;
    m_business = business;
    m_server->loadExtNames(business, *m_task);
    UFTree1->SetBusiness(business, true);
}

void TUFFrame::LoadConds(const TTaskMasterClass& source)
{
    m_task->ClearConds();
    // Copying ends at the first condition that CopyCond turns down, and the ones after it are not
    // taken over.
    for (int i = 0; i < source.CondCount(); ++i)
        if (!CopyCond(*m_task, *source.GetCond(i)))
            break;
    refreshGrid();
    SelectCond(m_task->CondCount() > 0 ? 0 : -1);
}

void TUFFrame::CheckComplete()
{
    const int i = m_task->FirstIncompleteCond();
    if (i < 0)
        return;
    // The unfinished condition is selected before the exception is thrown, so the user sees which
    // one is meant.
    SelectCond(i);
    throw UserError(QStringLiteral("Не задано условие фильтра"));
}

// Looks the condition up anew on each call and gives null without a task or when the index is out
// of range, so callers have to test the result.
TFilterData* TUFFrame::cur() const
{
    return m_task && m_cur >= 0 && m_cur < m_task->CondCount() ? m_task->GetCond(m_cur) : nullptr;
}

QList<int> TUFFrame::offeredCodes() const
{
    QList<int> codes;
    for (int i = 0; i < TypeCondBox->count(); ++i)
        codes << TypeCondBox->itemData(i).toInt();
    return codes;
}

void TUFFrame::SelectCond(int index)
{
    m_cur = index;
    // m_cur already points to the new condition. If clear were allowed to signal, typeChanged
    // would see an empty box and reset that condition to CondNone.
    m_building = true;
    TypeCondBox->clear();
    m_building = false;
    if (TFilterData* c = cur()) {
        CondGrid->setCurrentCell(index, 0);
        ActionGuard::run([&] {
            const TUFDBObj* m = c->GetMember();
            const TObjData* rel = relationOf(m);
            m_building = true;
            // The kinds offered depend on the member's kind and on whether its relation is a
            // detail or an external parameter.
            for (const auto& [caption, code] : CondKindNames(m->Kind, rel && rel->isDetail, rel && rel->isExtParam))
                TypeCondBox->addItem(caption, code);
            TypeCondBox->setMaxVisibleItems(qMax(1, TypeCondBox->count()));
            TypeCondBox->setCurrentIndex(TypeCondBox->findData(c->CondCode));
            m_building = false;
            // The box was set with its signal ignored, so the editors have to be built here
            // explicitly.
            BuildValueEditors(c->CondCode);
            RefreshCondText(*c, false, m_task->Names());
        });
        // Set again after the guarded block, in case it ends early with the flag still on;
        // typeChanged would then no longer be called.
        m_building = false;
    } else {
        m_cur = -1;
        lbValue1->clear();
        lbValue2->clear();
        freeEditors();
    }
    const bool enabled = m_cur >= 0 && TypeCondBox->count() > 0;
    // This comes after the editors are built and takes in nested widgets, so new editors get the
    // same state as the rest of the group.
    for (QWidget* w : gbCond->findChildren<QWidget*>())
        w->setEnabled(enabled);
    updateActions();
}

void TUFFrame::SetCondCode(int code)
{
    // Takes the same path as a choice by the user: the index change signals typeChanged. A code
    // that is not offered gives -1, which sets the condition to CondNone, and the code already
    // chosen changes nothing.
    TypeCondBox->setCurrentIndex(TypeCondBox->findData(code));
}

void TUFFrame::typeChanged()
{
    TFilterData* c = cur();
    if (!c)
        return;
    c->CondCode = TypeCondBox->currentIndex() < 0 ? CondNone : TypeCondBox->currentData().toInt();
    // These kinds start with empty parameters. The others keep what was entered, so a value
    // survives a switch from one comparison to another.
    if (c->CondCode == CondNone || c->CondCode == CondYes || c->CondCode == CondNo || c->CondCode == CondEmpty
        || c->CondCode == CondNotEmpty || c->CondCode == CondContains) {
        c->Par1.clear();
        c->Par2.clear();
    }
    c->Names.clear();
    RefreshCondText(*c, true, m_task->Names());
    refreshRow(m_cur);
    BuildValueEditors(c->CondCode);
    updateActions();
}

// ---- value editors -----------------------------------------------------------

void TUFFrame::freeEditors()
{
    // Only direct children are deleted, since each takes its own children along. A recursive
    // search would also return widgets already freed with their panel.
    for (QWidget* w : m_editors->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        delete w;
    // The widgets are gone, so the pointers are reset; ValueChanged and the list methods test them
    // to see which editor exists.
    edValue1 = edValue2 = nullptr;
    deValue1 = deValue2 = nullptr;
    cbTime1 = cbTime2 = nullptr;
    teValue1 = teValue2 = nullptr;
    lbList = nullptr;
}

void TUFFrame::BuildValueEditors(int code)
{
    freeEditors();
    TFilterData* c = cur();
    if (code == CondNone || !c) {
        lbValue1->clear();
        lbValue2->clear();
        return;
    }
    lbValue1->setText(FirstValueLabel(code));
    lbValue2->setText(SecondValueLabel(code));
    // The labels decide which editors appear: an empty label means that the condition kind has no
    // such value.
    if (!lbValue1->text().isEmpty()) {
        if (CondIsList(code))
            buildList();
        else
            makeValueEditor(1, c->Par1);
    }
    if (!lbValue2->text().isEmpty())
        makeValueEditor(2, c->Par2);
    else
        c->Par2.clear();
    for (QWidget* w : m_editors->findChildren<QWidget*>())
        w->setEnabled(true);
}

QWidget* TUFFrame::makeValueEditor(int which, const QString& par)
{
    TFilterData* c = cur();
    const TUFDBObj* m = c->GetMember();
    // A reference into the condition itself, so assigning to it changes the stored parameter.
    QString& value = which == 1 ? c->Par1 : c->Par2;
    auto* layout = static_cast<QHBoxLayout*>(m_editors->layout());
    QFont font = m_editors->font();
    font.setPointSize(8);
    // An object is kept as an id but shown by name, so the box is read-only and the value changes
    // only through the picker.
    if (m->IsObject()) {
        auto* edit = new QLineEdit(m_editors);
        edit->setReadOnly(true);
        edit->setFont(font);
        QString name = c->GetFirstValue();
        bool ok = false;
        const int id = par.trimmed().toInt(&ok);
        // The server is asked for the name only when the condition has none and the parameter is a
        // number.
        if (name.isEmpty() && ok)
            name = m_server->GetObjName(m->ID, id);
        edit->setText(name);
        auto* button = new QToolButton(m_editors);
        button->setText(QStringLiteral("..."));
        connect(button, &QToolButton::clicked, this, [this] { ActionGuard::run([this] { PickSingleObject(); }); });
        layout->addWidget(edit, 1);
        layout->addWidget(button);
        edValue1 = edit;
        return edit;
    }
    if (m->Kind == KindDate) {
        const bool empty = par.trimmed().isEmpty();
        // An empty parameter offers today with no time.
        const QDateTime at = empty ? QDateTime(QDate::currentDate(), QTime()) : DaysToDateTime(ParseNumberText(par));
        auto* date = new QDateEdit(at.date(), m_editors);
        date->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
        date->setCalendarPopup(true);
        date->setFont(font);
        auto* tick = new QCheckBox(m_editors);
        auto* time = new QTimeEdit(at.time(), m_editors);
        time->setDisplayFormat(QStringLiteral("HH:mm:ss"));
        time->setFont(font);
        // The box is ticked only when the stored value has a time of day, so a plain date opens
        // without one.
        tick->setChecked(!empty && HasTimeOfDay(ParseNumberText(par)));
        layout->addWidget(date, 1);
        layout->addWidget(tick);
        layout->addWidget(time);
        (which == 1 ? deValue1 : deValue2) = date;
        (which == 1 ? cbTime1 : cbTime2) = tick;
        (which == 1 ? teValue1 : teValue2) = time;
        // Connected after the widgets have their values, so filling them does not count as a
        // change by the user.
        connect(date, &QDateEdit::dateChanged, this, [this, which] { ValueChanged(which); });
        connect(time, &QTimeEdit::timeChanged, this, [this, which] { ValueChanged(which); });
        connect(tick, &QCheckBox::toggled, this, [this, which] { ValueChanged(which); });
        // The date on display is written to the condition at once; otherwise the user would see
        // today while the parameter stayed empty. The editor pointers are already set, as
        // ValueChanged reads them.
        if (empty)
            ValueChanged(which);
        return date;
    }
    QLineEdit* edit = nullptr;
    if (m->Kind == KindInt || m->Kind == KindFloat) {
        auto* number = new TCalcEdit(m_editors);
        number->setAlignment(Qt::AlignRight);
        number->setNumber(ParseNumberText(par));
        // As with dates, an empty parameter gets a value straight away, here 0.
        if (par.trimmed().isEmpty()) {
            value = QStringLiteral("0");
            RefreshCondText(*c, true, m_task->Names());
        }
        edit = number;
    } else {
        edit = new QLineEdit(par, m_editors);
        edit->setMaxLength(kMaxValueLength);
    }
    edit->setFont(font);
    layout->addWidget(edit, 1);
    (which == 1 ? edValue1 : edValue2) = edit;
    connect(edit, &QLineEdit::textEdited, this, [this, which] { ValueChanged(which); });
    return edit;
}

void TUFFrame::ValueChanged(int which)
{
    TFilterData* c = cur();
    if (!c)
        return;
    QString& value = which == 1 ? c->Par1 : c->Par2;
    QDateEdit* date = which == 1 ? deValue1 : deValue2;
    if (date) {
        QCheckBox* tick = which == 1 ? cbTime1 : cbTime2;
        QTimeEdit* time = which == 1 ? teValue1 : teValue2;
        // Without the tick the time box is ignored and the value falls on midnight.
        const QDateTime at(date->date(), tick->isChecked() ? time->time() : QTime(0, 0));
        value = daysText(DateTimeToDays(at));
    } else if (QLineEdit* edit = which == 1 ? edValue1 : edValue2; edit && !c->GetMember()->IsObject()) {
        // Objects do not get here: their box holds a name, and writing it would destroy the id in
        // the parameter.
        value = edit->text();
    }
    RefreshCondText(*c, true, m_task->Names());
    refreshRow(m_cur);
}

// ---- lists -------------------------------------------------------------------

void TUFFrame::buildList()
{
    TFilterData* c = cur();
    const TUFDBObj* m = c->GetMember();
    auto* panel = new QWidget(m_editors);
    auto* layout = new QHBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    lbList = new QListWidget(panel);
    lbList->setObjectName(QStringLiteral("lbList"));
    layout->addWidget(lbList, 1);
    auto* buttons = new QVBoxLayout;
    layout->addLayout(buttons);
    static_cast<QHBoxLayout*>(m_editors->layout())->addWidget(panel, 1);

    // Each row has two forms: its text is for display, and the user role holds what goes back into
    // the parameter. Blank parts are skipped, so an empty parameter gives an empty list.
    for (const QString& item : SplitListValue(c->Par1)) {
        if (item.trimmed().isEmpty())
            continue;
        auto* row = new QListWidgetItem(lbList);
        if (m->IsObject()) {
            const int id = item.trimmed().toInt();
            row->setText(m_server->GetObjName(m->ID, id).trimmed());
            row->setData(Qt::UserRole, id);
        } else if (m->Kind == KindDate) {
            row->setText(DateTimeText(ParseNumberText(item)));
            row->setData(Qt::UserRole, item.trimmed());
        } else {
            row->setText(item.trimmed());
            row->setData(Qt::UserRole, item.trimmed());
        }
    }

    auto* menu = new QMenu(lbList);
    QAction* edit = menu->addAction(QStringLiteral("Редактировать"));
    edit->setShortcut(Qt::Key_Return);
    QAction* add = menu->addAction(QStringLiteral("Добавить"));
    add->setShortcut(Qt::Key_Insert);
    QAction* del = menu->addAction(QStringLiteral("Удалить"));
    del->setShortcut(Qt::Key_Delete);
    // The shortcuts work only because the actions are added to the list itself. The widget context
    // below limits them to its focus, so Delete or Return in another control does not reach them.
    lbList->addActions({edit, add, del});
    for (QAction* a : {edit, add, del})
        a->setShortcutContext(Qt::WidgetShortcut);
    lbList->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(lbList, &QListWidget::customContextMenuRequested, this,
        [this, menu](const QPoint& at) { menu->popup(lbList->viewport()->mapToGlobal(at)); });
    const auto updateItems = [this, edit, del] {
        const bool selected = lbList->currentRow() >= 0;
        edit->setEnabled(selected);
        del->setEnabled(selected);
    };
    connect(lbList, &QListWidget::currentRowChanged, this, updateItems);
    // Called once by hand, because a freshly built list has no current row and has sent no signal
    // yet.
    updateItems();
    connect(
        edit, &QAction::triggered, this, [this] { ActionGuard::run([this] { EditListItem(lbList->currentRow()); }); });
    connect(add, &QAction::triggered, this, [this] { ActionGuard::run([this] { EditListItem(-1); }); });
    connect(del, &QAction::triggered, this, [this] { DeleteListItem(); });
    connect(lbList, &QListWidget::itemDoubleClicked, this,
        [this] { ActionGuard::run([this] { EditListItem(lbList->currentRow()); }); });
    for (auto [caption, action] : {std::pair{QStringLiteral("Добавить"), add},
             std::pair{QStringLiteral("Редактировать"), edit}, std::pair{QStringLiteral("Удалить"), del}}) {
        auto* button = new QToolButton(panel);
        // The buttons share the actions of the menu, so they are enabled and disabled together
        // with it.
        button->setDefaultAction(action);
        button->setToolTip(caption);
        buttons->addWidget(button);
    }
    buttons->addStretch(1);
}

// Edits the row given, or adds one when item is negative. The new row is created only after the
// dialog is accepted, so cancelling leaves the list and the condition unchanged.
void TUFFrame::EditListItem(int item)
{
    TFilterData* c = cur();
    if (!c || !lbList)
        return;
    const TUFDBObj* m = c->GetMember();
    QListWidgetItem* row = item >= 0 ? lbList->item(item) : nullptr;
    QString text;
    QVariant data;
    if (m->IsObject()) {
        int id = row ? row->data(Qt::UserRole).toInt() : -1;
        if (!PickObject(*m->Obj(), text, id))
            return;
        data = id;
    } else {
        const QString caption = m->GetFullName();
        QVariant value = row ? QVariant(row->text()) : QVariant();
        if (m->Kind == KindStr) {
            if (!InputString(this, caption, caption, value, kMaxValueLength))
                return;
            text = value.toString();
            data = text;
        } else if (m->Kind == KindDate) {
            // The date is read from the stored number of days, not from the formatted text, and
            // its time of day is dropped.
            if (row)
                value = DaysToDateTime(ParseNumberText(row->data(Qt::UserRole).toString())).date();
            if (!InputDate(this, caption, caption, value))
                return;
            const double days = DateTimeToDays(value.toDateTime());
            text = DateTimeText(days);
            data = daysText(days);
        } else {
            if (row)
                value = ParseNumberText(row->text());
            if (!InputNumber(this, caption, caption, value))
                return;
            text = numberItemText(value.toDouble());
            data = text;
        }
    }
    if (!row)
        row = new QListWidgetItem(lbList);
    row->setText(text.trimmed());
    row->setData(Qt::UserRole, data);
    lbList->setCurrentItem(row);
    ListChanged();
}

void TUFFrame::DeleteListItem()
{
    if (!lbList || lbList->currentRow() < 0)
        return;
    // takeItem hands the item over to the caller, so it has to be deleted here.
    delete lbList->takeItem(lbList->currentRow());
    ListChanged();
}

// Rebuilds the parameter from all rows, so it always matches the list. Objects with the ids 3 and
// 8 give "3;8", while the condition's text gets their names joined in the same way.
void TUFFrame::ListChanged()
{
    TFilterData* c = cur();
    QStringList values;
    QStringList texts;
    for (int i = 0; i < lbList->count(); ++i) {
        values << lbList->item(i)->data(Qt::UserRole).toString();
        texts << lbList->item(i)->text();
    }
    c->Par1 = values.join(QLatin1Char(';'));
    setText(*c, texts.join(QLatin1Char(';')));
}

// Composes the condition's text from the member's name, the caption of its kind and the values as
// shown, which spares looking up object names again.
void TUFFrame::setText(TFilterData& c, const QString& valueText)
{
    const TUFDBObj* m = c.GetMember();
    c.Text = m->GetFullName() + QLatin1Char(' ') + CondCaption(m->Kind, c.CondCode) + QLatin1Char(' ') + valueText;
    refreshRow(m_cur);
}

// ---- objects -----------------------------------------------------------------

void TUFFrame::PickSingleObject()
{
    TFilterData* c = cur();
    if (!c || !c->GetMember()->IsObject())
        return;
    bool ok = false;
    int id = c->Par1.trimmed().toInt(&ok);
    // A parameter that is not a number means that nothing is chosen yet, and the picker then
    // starts from -1.
    if (!ok)
        id = -1;
    QString name;
    if (!PickObject(*c->GetMember()->Obj(), name, id))
        return;
    c->Par1 = QString::number(id);
    c->Names = {name};
    if (edValue1)
        edValue1->setText(name);
    setText(*c, name);
}

bool TUFFrame::PickObject(const TObjData& rel, QString& name, int& id)
{
    // Null and numbers below 1 both mean that no business is chosen. Relations with an external id
    // cannot be picked then, while the others still can.
    const int business = m_business.isNull() ? -1 : m_business.toInt();
    if (business < 1 && !rel.ExtID.isNull()) {
        DialogService::ask(
            {QMessageBox::Critical, QStringLiteral("Сначала выберите бизнес"), QStringLiteral("Не выбран бизнес")},
            this);
        setFocus();
        return false;
    }
    // The outside picker clears this flag when it takes the request over, and its answer then
    // counts even if nothing was picked. If the flag stays set, the built-in selection follows.
    bool notHandled = true;
    bool picked = false;
    if (m_picker && !rel.ExtID.isNull())
        m_picker(this, id, name, notHandled, picked, rel.ExtID, business < 1 ? QVariant() : QVariant(business));
    if (!notHandled)
        return picked;
    return SelectObjValue(
        rel.Name, rel.ID, id, this, business < 1 ? QVariant() : QVariant(business), rel.MinLen, *m_server, name);
}

// ---- the list of conditions ----------------------------------------------------

// An external parameter may be tested once: by any condition of this task.
bool TUFFrame::extParamInUse(const TUFDBObj* member) const
{
    for (int i = 0; i < m_task->CondCount(); ++i) {
        const TUFDBObj* m = m_task->GetCond(i)->GetMember();
        if (m && m->IsObject() && sameId(m->GetRelID(), member->GetRelID()))
            return true;
    }
    return false;
}

bool TUFFrame::canAdd() const
{
    const TUFDBObj* m = UFTree1->selectedMember();
    if (!m || !m_task)
        return false;
    // A plain property can be added any number of times. An object must not be a detail, and an
    // external parameter must not be in use already.
    return !m->IsObject() || (!m->GetIsDetail() && !(m->GetIsExtParam() && extParamInUse(m)));
}

void TUFFrame::addFromTree()
{
    const TUFDBObj* m = UFTree1->selectedMember();
    // Activating a member in the tree leads here even when the add action is disabled, so the
    // check is made again and the user is told the reason.
    if (m && m->IsObject() && m->GetIsExtParam() && extParamInUse(m)) {
        DialogService::ask({QMessageBox::Warning, QString(),
                               QStringLiteral("Параметр \"%1\" можно выбрать только один раз").arg(m->Name)},
            this);
        return;
    }
    if (canAdd())
        AddCond();
}

void TUFFrame::AddCond()
{
    const TUFDBObj* m = UFTree1->selectedMember();
    if (!m)
        return;
    // The tree's member is looked up by its ids in m_task, so that the condition points to an
    // object of its own task. If there is none, nothing is added.
    TUFDBObj* own = m->IsObject() ? static_cast<TUFDBObj*>(m_task->FindObj(m->GetObjID(), m->GetRelID()))
                                  : static_cast<TUFDBObj*>(m_task->FindProp(m->GetPropID(), m->GetRelID()));
    if (!own)
        return;
    TFilterData* c = m_task->NewCond();
    c->SetMember(own);
    c->CondCode = CondNone;
    // The grid gets its new row before SelectCond makes that row current.
    refreshGrid();
    SelectCond(m_task->CondCount() - 1);
}

void TUFFrame::deleteCond()
{
    if (!cur()
        || DialogService::ask(
               {QMessageBox::Question, QStringLiteral("Подтвердите удаление"), QStringLiteral("Удалить условие?"),
                   QMessageBox::Yes | QMessageBox::No, QMessageBox::No},
               this)
            != QMessageBox::Yes)
        return;
    const int row = m_cur;
    m_task->DeleteCond(row);
    refreshGrid();
    // The selection stays on the same row, or moves to the new last one: after deleting row 2 of
    // three, row 1 is selected. An empty list gives -1.
    SelectCond(m_task->CondCount() == 0 ? -1 : qMin(row, m_task->CondCount() - 1));
}

void TUFFrame::clearConds()
{
    if (DialogService::ask(
            {QMessageBox::Question, QStringLiteral("Подтвердите удаление"), QStringLiteral("Очистить список условий?"),
                QMessageBox::Yes | QMessageBox::No, QMessageBox::No},
            this)
        != QMessageBox::Yes)
        return;
    m_task->ClearConds();
    refreshGrid();
    SelectCond(-1);
}

void TUFFrame::moveCond(int by)
{
    const int other = m_cur + by;
    // The first condition cannot go up nor the last one down, and nothing moves without a current
    // condition.
    if (!cur() || other < 0 || other >= m_task->CondCount())
        return;
    m_task->ExchangeConds(m_cur, other);
    refreshRow(m_cur);
    refreshRow(other);
    SelectCond(m_cur);
}

void TUFFrame::refreshGrid()
{
    CondGrid->setRowCount(m_task ? m_task->CondCount() : 0);
    for (int i = 0; i < CondGrid->rowCount(); ++i)
        refreshRow(i);
}

void TUFFrame::refreshRow(int row)
{
    // The grid may have fewer rows than the task while a condition is being added, so both counts
    // are checked.
    if (!m_task || row < 0 || row >= m_task->CondCount() || row >= CondGrid->rowCount())
        return;
    auto* item = CondGrid->item(row, 0);
    if (!item) {
        item = new QTableWidgetItem;
        CondGrid->setItem(row, 0, item);
    }
    item->setText(m_task->GetCond(row)->GetText());
    CondGrid->resizeRowToContents(row);
    // The row was just fitted to its wrapped text, so the 5 extra pixels do not add up over
    // repeated refreshes.
    CondGrid->setRowHeight(row, CondGrid->rowHeight(row) + 5);
}

void TUFFrame::updateActions()
{
    const int count = m_task ? m_task->CondCount() : 0;
    // This depends on the member chosen in the tree and on the conditions present, so it is worked
    // out again when either changes.
    aAdd->setEnabled(canAdd());
    aDel->setEnabled(count > 0);
    aClear->setEnabled(count > 0);
    aUp->setEnabled(m_cur > 0);
    aDown->setEnabled(m_cur >= 0 && m_cur < count - 1);
}

} // namespace qrt::client
