/*
 * Lists the additional operation parameters of one business and lets the user edit, filter and
 * reorder them. Choosing a business leads to LoadParams, which resets the filter, reopens the data
 * set and sorts it by the computed label. Edits go to the server first and reach the local row
 * only once it has accepted them. m_business holds the business for both editing and sorting.
 */
#include "frExtData.h"

#include "ServerAccess.h"
#include "uExtDataEditor.h"
#include "uExtDataSort.h"

#include "DataSetFilter.h"
#include "DialogService.h"

#include <QActionGroup>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>

namespace qrt::client {

// The padding makes text order agree with number order up to 99: type 1 with number 5 ends in "
// 5" and with 12 in " 12", and a space sorts before a digit. A type outside 1 to 3 gets no word.
QString ExtDataLabel(int type, int number)
{
    static const char* const kTypes[] = {"Число ", "Строка ", "Дата "};
    const QString word = type >= 1 && type <= 3 ? QString::fromUtf8(kTypes[type - 1]) : QString();
    return word + (number > 9 ? QStringLiteral(" ") : QStringLiteral("  ")) + QString::number(number);
}

TfExtData::TfExtData(QWidget* parent)
    : TListFrame(parent)
{
    setProvider(QStringLiteral("dsExtDataDict"), QStringLiteral("id_Oper_ExtDataNames"));
    dataSet()->setSource(ServerProviders());
    // The label is a computed field of the data set, so it can serve both as a column and as the
    // sort key in LoadParams.
    dataSet()->addInternalCalcField(*FieldDef::fromNotation(u"qqq S255"),
        [](const RecordRef& r) { return ExtDataLabel(int(r.asInteger(u"Type")), int(r.asInteger(u"NumPrm"))); });
    setColumns({ListColumn(QStringLiteral("qqq"), QStringLiteral("Параметр"), 156),
        ListColumn(QStringLiteral("ParName"), QStringLiteral("Название"), 227),
        ListColumn(QStringLiteral("Visible"), QStringLiteral("Видимый"), 78),
        ListColumn(QStringLiteral("NeedSend"), QStringLiteral("Передавать"), 75)});
    addBusinessSelector(10);

    const auto hasRows = [this] { return dataSet()->isActive() && !dataSet()->isEmpty(); };
    aEdit = addListAction(
        QStringLiteral("aEdit"), QStringLiteral("Редактировать"), [this] { editCurrent(); }, hasRows, true);
    auto* filterButton = new QToolButton(this);
    filterButton->setText(QStringLiteral("Фильтр"));
    filterButton->setPopupMode(QToolButton::InstantPopup);
    auto* filterMenu = new QMenu(filterButton);
    // An action group is exclusive by default, so the two checkable items act as a pair of radio
    // buttons.
    auto* group = new QActionGroup(filterMenu);
    miShowAll = filterMenu->addAction(QStringLiteral("Показывать все"), this, [this] { setOnlyVisible(false); });
    miOnlyVisible = filterMenu->addAction(QStringLiteral("Только видимые"), this, [this] { setOnlyVisible(true); });
    for (QAction* a : {miShowAll, miOnlyVisible}) {
        a->setCheckable(true);
        group->addAction(a);
    }
    miShowAll->setChecked(true);
    filterButton->setMenu(filterMenu);
    toolBar()->addWidget(filterButton);
    aReSort = addListAction(
        QStringLiteral("aReSort"), QStringLiteral("Сортировка"), [this] { SortExtDataNames(m_business.toInt()); },
        hasRows);
    popupMenu()->removeAction(aReSort);
}

// Returns to showing all rows before loading. A null business leaves the list closed and empty.
void TfExtData::LoadParams(const QVariant& business)
{
    m_business = business;
    miShowAll->setChecked(true);
    setOnlyVisible(false);
    ClientDataSet* ds = dataSet();
    ds->close();
    if (isNullish(business)) {
        updateActions();
        return;
    }
    ds->setParam(u"@id_business", business);
    ds->setParam(u"@Visible", QVariant());
    ds->disableControls();
    try {
        openOn(QVariant());
        ds->setSort({SortField{QStringLiteral("qqq")}});
    } catch (...) {
        ds->enableControls();
        throw;
    }
    ds->enableControls();
    updateActions();
}

// Filters the rows already loaded, without asking the server. Switching it off keeps the
// expression and just stops applying it.
void TfExtData::setOnlyVisible(bool on)
{
    ClientDataSet* ds = dataSet();
    if (on)
        ds->setFilter(FilterExpr::where(QStringLiteral("Visible"), FilterOp::NotEqual, false));
    ds->setFiltered(on);
    updateActions();
}

void TfExtData::businessChosen(const QVariant& business)
{
    LoadParams(business);
}

void TfExtData::editCurrent()
{
    ClientDataSet* ds = dataSet();
    // The dialog works on copies, so cancelling leaves the row untouched.
    QString name = ds->asString(u"ParName");
    bool visible = ds->asBoolean(u"Visible");
    bool needSend = ds->asBoolean(u"NeedSend");
    if (!EditExtDataName(name, visible, needSend))
        return;
    const QVariant answer = CallServer(QStringLiteral("OP_Oper_ExtDataNamesEdit"),
        {ds->value(u"id_Oper_ExtDataNames"), m_business, ds->value(u"Type"), ds->value(u"NumPrm"), name, visible,
            needSend, QVariant()});
    // Any answer other than 1 is a refusal: the user is told, and the row keeps its old values.
    if (answer.toInt() != 1) {
        DialogService::error(QStringLiteral("Ошибка сохранения"),
            QStringLiteral("Сервер не сохранил параметр \"%1\"").arg(ds->asString(u"ParName")), this);
        return;
    }
    ds->edit();
    ds->setValue(u"ParName", name);
    ds->setValue(u"Visible", visible);
    ds->setValue(u"NeedSend", needSend);
    ds->post();
    // The server already has these values, so the change is merged and does not remain pending.
    ds->mergeChangeLog();
}

} // namespace qrt::client
