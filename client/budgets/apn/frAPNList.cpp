/*
 * Shows accrual rules with the lines of the rule at the cursor under them, and starts the edits
 * and accrual runs on both. SetBusiness opens the rules of one business; from then on the cursor
 * and data signals of the rules lead through currentRule() to showLinesOf(), which reloads the
 * lower list. After a confirmed edit the list concerned is re-read with the edited id. m_linesRule
 * records which rule the lower list was last asked to show, so repeated signals for that rule
 * cause no new query while the list is open.
 */
#include "frAPNList.h"

#include "ActionGuard.h"
#include "DataGrid.h"
#include "QrtValue.h"
#include "Rights.h"
#include "WindowMessages.h"
#include "uAPNItem.h"
#include "uAPNOper.h"
#include "uAPNProp.h"

#include <QAction>
#include <QSplitter>
#include <QVBoxLayout>

namespace qrt::client {

namespace {

// The lines of the current rule: the list the frame fills and acts on.
class AccrualLines : public TListFrame {
public:
    // The using lines below open addListAction and deleteRows to TfAPNList, which builds the line
    // actions itself because they need its current rule and business.
    explicit AccrualLines(QWidget* parent)
        : TListFrame(parent, FilterStrip::LeftOut)
    {
        setObjectName(QStringLiteral("TfAPNItems"));
        setProvider(QStringLiteral("dsAPMItem"), QStringLiteral("id_APN_AccList"));
        setColumns({ListColumn(QStringLiteral("AccName"), QStringLiteral("Счет"), 200),
            ListColumn(QStringLiteral("APrc"), QStringLiteral("Процент"), 80, QStringLiteral("0.00")),
            ListColumn(QStringLiteral("ASumm"), QStringLiteral("Сумма"), 110, QStringLiteral("### ### ##0.00")),
            ListColumn(QStringLiteral("CRNName"), QStringLiteral("Валюта"), 60)});
        // One row at a time: edit and copy take the id of the current row, and the delete question
        // has no place for a count.
        grid()->setMultiSelect(false);
    }

    using TListFrame::addListAction;
    using TListFrame::deleteRows;
};

} // namespace

TfAPNList::TfAPNList(QWidget* parent, bool withSelector)
    : TListFrame(parent)
{
    setObjectName(QStringLiteral("TfAPNList"));
    setProvider(QStringLiteral("dsAPN"), QStringLiteral("id_APN_Obj"));
    setColumns({ListColumn(QStringLiteral("NAme"), QStringLiteral("Название"), 250),
        ListColumn(QStringLiteral("DayNum"), QStringLiteral("Число"), 60),
        ListColumn(
            QStringLiteral("WDate"), QStringLiteral("Начислено последний раз"), 150, QStringLiteral("dd-mm-yyyy"))});
    if (withSelector)
        addBusinessSelector(Right::RefData);
    addNameFilter(QStringLiteral("NAme"));
    // Also governs adding a line, since a new line needs a rule to belong to.
    const auto hasRules = [this] { return dataSet()->isActive() && !dataSet()->isEmpty(); };
    // Business 0 can get new rules but no run of all of them: adding asks for 0 or more,
    // aAccrueAll for more than 0.
    aAdd = addListAction(
        QStringLiteral("aAdd"), QStringLiteral("Добавить"), [this] { editRule(-1, false); },
        [this] { return !isNullish(m_business) && m_business.toInt() >= 0; });
    aEdit = addListAction(
        QStringLiteral("aEdit"), QStringLiteral("Редактировать"), [this] { editRule(currentRule(), false); }, hasRules,
        true);
    aCopy = addListAction(
        QStringLiteral("aCopy"), QStringLiteral("Копировать"), [this] { editRule(currentRule(), true); }, hasRules);
    aDel = addListAction(
        QStringLiteral("aDel"), QStringLiteral("Удалить"),
        [this] {
            const QString many = QStringLiteral("Удалить %1 начислений?");
            deleteRows(
                QStringLiteral("APN_ObjDel"), QStringLiteral("Удалить начисление?"), NumeralTexts{many, many, many});
        },
        hasRules);
    aRefresh = addListAction(QStringLiteral("aRefresh"), QStringLiteral("Обновить"), [this] { refreshKeepPos(); });
    aAccrue = addListAction(
        QStringLiteral("aAccrue"), QStringLiteral("Начислить"), [this] { runAccrual(currentRule()); }, hasRules);
    aAccrueAll = addListAction(
        QStringLiteral("aAccrueAll"), QStringLiteral("Начислить все"), [this] { runAccrual(-1); },
        [this] { return !isNullish(m_business) && m_business.toInt() > 0; });

    auto* lines = new AccrualLines(this);
    m_lines = lines;
    const auto hasLines = [lines] { return lines->dataSet()->isActive() && !lines->dataSet()->isEmpty(); };
    aLineAdd = lines->addListAction(
        QStringLiteral("aLineAdd"), QStringLiteral("Добавить"), [this] { editLine(-1, false); }, hasRules);
    aLineEdit = lines->addListAction(
        QStringLiteral("aLineEdit"), QStringLiteral("Редактировать"),
        [this, lines] { editLine(int(lines->dataSet()->asInteger(u"id_APN_AccList")), false); }, hasLines, true);
    aLineCopy = lines->addListAction(
        QStringLiteral("aLineCopy"), QStringLiteral("Копировать"),
        [this, lines] { editLine(int(lines->dataSet()->asInteger(u"id_APN_AccList")), true); }, hasLines);
    aLineDel = lines->addListAction(
        QStringLiteral("aLineDel"), QStringLiteral("Удалить"),
        [lines] {
            const QString text = QStringLiteral("Удалить элемент");
            lines->deleteRows(QStringLiteral("APN_AccListDel"), text, NumeralTexts{text, text, text});
        },
        hasLines);
    aLineRefresh = lines->addListAction(
        QStringLiteral("aLineRefresh"), QStringLiteral("Обновить"), [lines] { lines->refreshKeepPos(); });

    auto* splitter = new QSplitter(Qt::Vertical, this);
    splitter->addWidget(detachList());
    splitter->addWidget(lines);
    layout()->addWidget(splitter);

    const auto follow = [this] {
        const int rule = currentRule();
        // A signal for the rule already shown is skipped. The second test covers a lower list left
        // closed, for instance after a failed opening: m_linesRule already holds the rule then,
        // and only the closed data set tells that a reload is due. With rule 0 a closed list is
        // the right state.
        if (rule != m_linesRule || (rule > 0 && !m_lines->dataSet()->isActive()))
            ActionGuard::run([&] { showLinesOf(rule); });
        updateActions();
    };
    // Connected only after m_lines is set, because follow works on it.
    connect(dataSet(), &ClientDataSet::cursorMoved, this, follow);
    connect(dataSet(), &ClientDataSet::dataSetChanged, this, follow);
}

// A null key gives 0, which showLinesOf() takes as nothing to open.
int TfAPNList::currentRule() const
{
    const QVariant id = currentValue(u"id_APN_Obj");
    return isNullish(id) ? 0 : id.toInt();
}

void TfAPNList::showLinesOf(int rule)
{
    m_linesRule = rule;
    ClientDataSet* ds = m_lines->dataSet();
    // Closed in either case: with rule 0 the previous rule's lines must not stay visible, and
    // otherwise the new parameter takes effect at the next opening.
    ds->close();
    if (rule > 0) {
        ds->setParamIfExists(u"@id_APN_Obj", rule);
        m_lines->openOn(QVariant());
    }
    // Adding a line depends on the rules and not on the lines, so the lower actions are updated
    // even when nothing was opened.
    m_lines->updateActions();
}

void TfAPNList::SetBusiness(const QVariant& business)
{
    // Null becomes -1, which turns off both adding and the run of all rules.
    m_business = isNullish(business) ? QVariant(-1) : business;
    dataSet()->close();
    dataSet()->setParamIfExists(u"@id_business", m_business);
    openOn(QVariant());
    // Bypasses the comparison made in follow, so the lines are re-read even if the current rule's
    // id is the same as before.
    showLinesOf(currentRule());
    updateActions();
}

void TfAPNList::businessChosen(const QVariant& business)
{
    SetBusiness(business);
}

void TfAPNList::editRule(int ruleId, bool copy)
{
    int id = ruleId;
    if (EditAccrualRule(id, m_business.toInt(), copy))
        refreshKeepPos(id);
}

void TfAPNList::editLine(int lineId, bool copy)
{
    int id = lineId;
    if (!EditAccrualLine(id, currentRule(), m_business.toInt(), copy))
        return;
    m_lines->refreshKeepPos(id);
    m_lines->updateActions();
}

void TfAPNList::runAccrual(int ruleId)
{
    // The frame is the editors' owner: their change messages come back here.
    RunAccrualGeneration(this, ruleId, m_business.toInt());
    refreshKeepPos();
}

bool TfAPNList::event(QEvent* e)
{
    // The message ends here with true; other events must still reach the base class, or the frame
    // would lose its ordinary behaviour.
    if (isWindowMessage(e, WM_OPERCHANGED)) {
        ActionGuard::run([this] { refreshKeepPos(); });
        return true;
    }
    return TListFrame::event(e);
}

} // namespace qrt::client
