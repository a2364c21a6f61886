/*
 * Runs the modal choice of one catalogue object and words its prompt and status line. SelectSysObj
 * does the work and the two variants after it just fill in its arguments: it loads the frame, sets
 * the prompt, runs the dialog and copies the chosen object into the caller's selection. The frame
 * holds the current object; the dialog mirrors it in the status line and the OK button through
 * updateState, called on node changes, by a timer and on a double click. The frame has to be
 * initialised before its list is asked for a control to focus.
 */
#include "uUnivSelector.h"

#include "ServerAccess.h"
#include "frEForm.h"

#include "CatalogueList.h"
#include "RegistrySettings.h"
#include "WindowHost.h"
#include "uDM.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace qrt::client {

namespace {

const QString kKey = QStringLiteral("\\SOFTWARE\\QJ\\Vxlr_QRT\\UnivSelector");

// The order here is the order of the words in the prompt. ReprInCA also stands for Repr there, so
// the pair yields one word.
const std::pair<ObjKind, const char*> kPromptWords[] = {{ObjKind::Account, "счет"}, {ObjKind::Warehouse, "склад"},
    {ObjKind::Manufact, "производство"}, {ObjKind::ContrAgent, "контрагента"},
    {ObjKind::ReprInCA, "представителя контрагента"}, {ObjKind::Goods, "товар"}};

// Keyed by the int kinds the frame reports. Unlike the prompt, the status has separate words for
// Repr.
const std::pair<int, const char*> kStatusWords[] = {{ObjAccount, "Выбран счет"}, {ObjWarehouse, "Выбран склад"},
    {ObjManufact, "Выбрано производство"}, {ObjContrAgent, "Выбран контрагент"},
    {ObjReprInCA, "Выбран представитель контрагента"}, {ObjGoods, "Выбран товар"}, {ObjRepr, "Выбран представитель"}};

} // namespace

QString SysObjPrompt(ObjKinds kinds)
{
    QStringList words;
    // A representative from the representatives list is asked for in the
    // same words as one chosen in the counterparty navigator.
    for (const auto& [kind, word] : kPromptWords)
        if (kinds.has(kind) || (kind == ObjKind::ReprInCA && kinds.has(ObjKind::Repr)))
            words << QString::fromUtf8(word);
    QString text = QStringLiteral("Выберите ");
    for (int i = 0; i < words.size(); ++i) {
        // With three words, i = 1 adds ", " and i = 2 adds " или "; with two words " или " alone
        // is used.
        if (i > 0)
            text += i == words.size() - 1 ? QStringLiteral(" или ") : QStringLiteral(", ");
        text += words[i];
    }
    return text;
}

QString SysObjStatus(int kind, const QString& name)
{
    // A kind without an entry falls through to the same text as no object at all.
    for (const auto& [k, words] : kStatusWords)
        if (k == kind)
            return QString::fromUtf8(words) + u' ' + name;
    return QStringLiteral("Ничего не выбрано");
}

TUnivSelector::TUnivSelector(QWidget* owner)
    : TPickerDialog(QStringLiteral("Объекты системы"), owner)
{
    setObjectName(QStringLiteral("UnivSelector"));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    lbStatus = new QLabel(QStringLiteral("Ничего не выбрано"), this);
    lbPrompt = new QLabel(this);
    m_frame = new TfEForm(this);
    setChoosable(false);
    body()->addWidget(lbStatus);
    body()->addWidget(lbPrompt);
    setChooser(m_frame);
    resize(900, 600);
    // A new node may bring another list with other grids, so the double-click filters are hung
    // again before the state is rewritten.
    connect(m_frame, &TfEForm::nodeChanged, this, [this] {
        const QString name = m_frame->currentBusinessName();
        setWindowTitle(QStringLiteral("Объекты бизнеса") + (name.isEmpty() ? QString() : QStringLiteral(": ") + name));
        watchPickGrids();
        updateState();
    });
    // Polls five times a second, so the status follows the frame's current object even when no
    // nodeChanged arrives. The dialog owns the timer, which ends with it.
    auto* idle = new QTimer(this);
    connect(idle, &QTimer::timeout, this, &TUnivSelector::updateState);
    idle->start(200);
}

TUnivSelector::~TUnivSelector()
{
    // An exception leaving a destructor would end the program, so a failed save of the position is
    // dropped.
    try {
        SaveFormPos(this, kKey);
    } catch (...) {
    }
}

void TUnivSelector::showEvent(QShowEvent* event)
{
    LoadFormPos(this, kKey);
    QDialog::showEvent(event);
}

void TUnivSelector::updateState()
{
    const bool has = m_frame->hasCurrentObject();
    const QString status
        = has ? SysObjStatus(m_frame->currentKind(), m_frame->currentName()) : QStringLiteral("Ничего не выбрано");
    // The timer comes here every 200 ms; the label is touched when its text differs.
    if (lbStatus->text() != status)
        lbStatus->setText(status);
    setChoosable(has);
}

bool TUnivSelector::acceptChoice()
{
    // Asks the frame afresh instead of relying on the OK button, whose state can be up to 200 ms
    // old.
    return m_frame->hasCurrentObject();
}

void TUnivSelector::watchPickGrids()
{
    CatalogueList* list = m_frame->currentList();
    if (!list)
        return;
    for (QWidget* grid : list->pickGrids()) {
        // Node changes can bring the same grid here repeatedly; after this pair it holds the
        // dialog's filter once.
        grid->removeEventFilter(this);
        grid->installEventFilter(this);
        // Mouse events of a scroll area are delivered to its viewport, so a filter on the grid
        // alone would miss double clicks on rows.
        if (auto* area = qobject_cast<QAbstractScrollArea*>(grid)) {
            area->viewport()->removeEventFilter(this);
            area->viewport()->installEventFilter(this);
        }
    }
}

bool TUnivSelector::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonDblClick && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        // The click may have just changed the current object, so OK is brought up to date before
        // it is tested. If OK stays disabled, the event goes on to the grid as usual.
        updateState();
        if (okButton()->isEnabled()) {
            choose();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

bool SelectSysObj(QWidget* owner, const QVariant& business, const QVariant& right, TSelectedObj& sel,
    const QVariant& extra, ObjKinds kinds, int flag, const QVariant& goodsPreset)
{
    Q_UNUSED(extra);
    Q_UNUSED(flag);
    // Comes first because the frame and the prompt below both use the kinds it leaves.
    ApplyHideMask(kinds);
    QWidget* parent = owner ? owner->window() : WindowHost::mainWindow();
    TUnivSelector picker(parent);
    // -1 is the one value that opens by right. A Null business converts to 0 and so takes the
    // business branch.
    if (business.toInt() != -1) {
        if (isNullish(goodsPreset))
            picker.frame()->InitInBsn(sel, business, kinds);
        else
            picker.frame()->InitInBsnWithPreset(sel, business, goodsPreset, kinds);
    } else {
        picker.frame()->InitByRight(sel, right, kinds);
    }
    picker.lbPrompt->setText(SysObjPrompt(kinds));
    picker.updateState();
    CatalogueList* list = picker.frame()->currentList();
    if (QWidget* focus = list ? list->focusControl() : nullptr)
        focus->setFocus();
    else
        picker.okButton()->setFocus();
    // OK alone is not enough: without a current object the answer is false and takeCurrent is not
    // reached.
    if (ExecModal(picker) != QDialog::Accepted || !picker.frame()->hasCurrentObject())
        return false;
    picker.frame()->takeCurrent(sel);
    return true;
}

bool SelectSysObjInBsn(
    QWidget* owner, int business, TSelectedObj& sel, const QVariant& extra, ObjKinds kinds, int flag, int positionId)
{
    Q_UNUSED(extra);
    // Position -1 becomes Null, which opens the business without a preset; 57 would be passed on
    // as the goods preset.
    return SelectSysObj(owner, business, QVariant(), sel, 0, kinds, flag, positionId == -1 ? QVariant() : positionId);
}

bool SelectSysObjByRight(
    QWidget* owner, const QVariant& right, TSelectedObj& sel, const QVariant& extra, ObjKinds kinds, int flag)
{
    Q_UNUSED(extra);
    // The business -1 is what sends SelectSysObj down its by-right branch.
    return SelectSysObj(owner, -1, right, sel, 0, kinds, flag, QVariant());
}

} // namespace qrt::client
