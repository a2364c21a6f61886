/*
 * Lists the operation templates of one rule and starts the dialogs that change them. SetRule must
 * come first: it stores the rule and business that editTemplate and the sort dialog later use,
 * then reopens the dataset for that rule. A save in the template editor comes back through a
 * callback that re-reads the list at the saved template.
 */
#include "frAPListOper.h"

#include "uAPOper.h"
#include "uAPSort.h"

#include <QAction>
#include <QPointer>

namespace qrt::client {

TfAPListOper::TfAPListOper(QWidget* parent)
    : TListFrame(parent)
{
    setObjectName(QStringLiteral("TfAPListOper"));
    setProvider(QStringLiteral("dsAPOIList"), QStringLiteral("id_ObjItem"));
    setColumns({ListColumn(QStringLiteral("OpName"), QStringLiteral("Название"), 300)});
    addNameFilter(QStringLiteral("OpName"));
    const auto hasRows = [this] { return dataSet()->isActive() && !dataSet()->isEmpty(); };
    // m_rule starts at 0, so adding stays disabled until SetRule has given a real rule.
    aAdd = addListAction(
        QStringLiteral("aAdd"), QStringLiteral("Добавить"), [this] { editTemplate(-1, false); },
        [this] { return m_rule > 0; });
    aEdit = addListAction(
        QStringLiteral("aEdit"), QStringLiteral("Редактировать"),
        [this] { editTemplate(int(dataSet()->asInteger(u"id_ObjItem")), false); }, hasRows, true);
    aCopy = addListAction(
        QStringLiteral("aCopy"), QStringLiteral("Копировать"),
        [this] { editTemplate(int(dataSet()->asInteger(u"id_ObjItem")), true); }, hasRows);
    aDel = addListAction(
        QStringLiteral("aDel"), QStringLiteral("Удалить"),
        [this] {
            const QString many = QStringLiteral("Удалить %1 условий?");
            deleteRows(
                QStringLiteral("AP_ObjItemDel"), QStringLiteral("Удалить условие?"), NumeralTexts{many, many, many});
        },
        hasRows);
    aSort = addListAction(
        QStringLiteral("aSort"), QStringLiteral("Сортировать"),
        [this] {
            // The list is re-read only when the sort dialog reports true; otherwise the rows shown
            // stay as they are.
            if (SortAPOpers(m_rule))
                refreshKeepPos();
        },
        hasRows);
    aRefresh = addListAction(QStringLiteral("aRefresh"), QStringLiteral("Обновить"), [this] { refreshKeepPos(); });
}

void TfAPListOper::SetRule(int ruleId, const QVariant& business)
{
    m_rule = ruleId;
    m_business = business;
    dataSet()->close();
    dataSet()->setParamIfExists(u"@id_AP_Obj", ruleId);
    openOn(QVariant());
    // Adding depends on m_rule and the row actions on the reopened dataset, so their state is
    // recomputed last.
    updateActions();
}

void TfAPListOper::editTemplate(int templateId, bool copy)
{
    // The callback may outlive this widget; the QPointer then reads as null and the saved id is
    // dropped.
    QPointer<TfAPListOper> self(this);
    OpenAPOper(
        [self](int saved) {
            if (self)
                self->refreshKeepPos(saved);
        },
        templateId, m_rule, copy, m_business.toInt());
}

} // namespace qrt::client
