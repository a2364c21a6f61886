/*
 * Ties the rule list to its dataset: the constructor sets up columns and actions, SetBusiness
 * hands the query its business and opens it, and the row actions work on the dataset's current
 * record. A choice in the optional selector ends in SetBusiness too. Adding, editing and copying
 * all go through editRule, whose callback re-reads the list at the saved rule. Cursor moves and
 * re-reads are passed on as ruleChanged.
 */
#include "frAPList.h"

#include "QrtValue.h"
#include "Rights.h"
#include "uAPCond.h"

#include <QAction>
#include <QPointer>

namespace qrt::client {

TfAPList::TfAPList(QWidget* parent, bool withSelector, bool inPicker)
    : TListFrame(parent)
{
    setObjectName(QStringLiteral("TfAPList"));
    setProvider(QStringLiteral("dsAPList"), QStringLiteral("id_AP_Obj"));
    setColumns({ListColumn(QStringLiteral("Name"), QStringLiteral("Название"), 200),
        ListColumn(QStringLiteral("OperVidName"), QStringLiteral("Вид"), 90),
        ListColumn(QStringLiteral("OperType"), QStringLiteral("Приход/Расход"), 130),
        ListColumn(QStringLiteral("DateCreateAP"), QStringLiteral("Дата созданеия"), 120),
        ListColumn(QStringLiteral("CreatorFIO"), QStringLiteral("Создал"), 150)});
    if (withSelector)
        addBusinessSelector(Right::RefData);
    addNameFilter(QStringLiteral("Name"));
    const auto hasRows = [this] { return dataSet()->isActive() && !dataSet()->isEmpty(); };
    // Adding needs no row, only a business of 0 or more, so the initial -1 keeps it disabled.
    aAdd = addListAction(
        QStringLiteral("aAdd"), QStringLiteral("Добавить"), [this] { editRule(-1, false); },
        [this] { return !isNullish(m_business) && m_business.toInt() >= 0; });
    aEdit = addListAction(
        QStringLiteral("aEdit"), QStringLiteral("Редактировать"),
        [this] { editRule(int(dataSet()->asInteger(u"id_AP_Obj")), false); }, hasRows, !inPicker);
    aCopy = addListAction(
        QStringLiteral("aCopy"), QStringLiteral("Копировать"),
        [this] { editRule(int(dataSet()->asInteger(u"id_AP_Obj")), true); }, hasRows);
    aDel = addListAction(
        QStringLiteral("aDel"), QStringLiteral("Удалить"),
        [this] {
            const QString many = QStringLiteral("Удалить %1 условий?");
            deleteRows(QStringLiteral("AP_ObjDel"), QStringLiteral("Удалить условие?"), NumeralTexts{many, many, many});
        },
        hasRows);
    aRefresh = addListAction(QStringLiteral("aRefresh"), QStringLiteral("Обновить"), [this] { refreshKeepPos(); });
    // A closed or empty dataset is reported as 0, so a listener is also told when no rule is left.
    const auto tell = [this] {
        emit ruleChanged(dataSet()->isActive() && !dataSet()->isEmpty() ? int(dataSet()->asInteger(u"id_AP_Obj")) : 0);
    };
    connect(dataSet(), &ClientDataSet::cursorMoved, this, tell);
    connect(dataSet(), &ClientDataSet::dataSetChanged, this, tell);
}

void TfAPList::SetBusiness(const QVariant& business)
{
    // Null is stored as -1, which both disables adding and goes to the query as its parameter.
    m_business = isNullish(business) ? QVariant(-1) : business;
    dataSet()->close();
    dataSet()->setParamIfExists(u"@id_business", m_business);
    openOn(QVariant());
    updateActions();
}

void TfAPList::businessChosen(const QVariant& business)
{
    SetBusiness(business);
}

void TfAPList::editRule(int ruleId, bool copy)
{
    // The editor may report a save after this list is gone; the QPointer is null by then and the
    // callback does nothing.
    QPointer<TfAPList> self(this);
    EditAPCond(
        [self](int saved) {
            if (self)
                self->refreshKeepPos(saved);
        },
        ruleId, m_business.toInt(), copy);
}

} // namespace qrt::client
