/*
 * Lists the document organisations of one business and passes adding and editing to the card,
 * deleting to the server. The business held in m_business steers the rest: SetBusiness stores it,
 * closes the data set and reopens it just for an id above zero, and "Добавить" and refresh test
 * the same number. When the card is accepted, the list is re-read with the id that was handed to
 * it.
 */
#include "frDocOrg.h"

#include "BsnSelector.h"
#include "DataGrid.h"
#include "QrtValue.h"
#include "uDocOrg.h"

#include <QAction>
#include <QLineEdit>
#include <QSignalBlocker>

namespace qrt::client {

TfDocOrg::TfDocOrg(QWidget* parent, DocOrgUse use)
    : TListFrame(parent, FilterStrip::LeftOut)
{
    setProvider(QStringLiteral("dsDocOrg"), QStringLiteral("id_Doc_Org"));
    setColumns({ListColumn(QStringLiteral("OrgName"), QStringLiteral("Название"), 300),
        ListColumn(QStringLiteral("DefOrg"), QStringLiteral("По умолчанию"), 90)});
    const auto rows = [this] { return hasRows(); };
    aAdd = addListAction(
        QStringLiteral("aAdd"), QStringLiteral("Добавить"), [this] { add(); },
        [this] { return m_business.toInt() > 0; });
    aEdit = addListAction(
        QStringLiteral("aEdit"), QStringLiteral("Редактировать"), [this] { editCurrent(); }, rows,
        use == DocOrgUse::Dictionary);
    aDelete = addListAction(
        QStringLiteral("aDelete"), QStringLiteral("Удалить"),
        [this] {
            const QString question = QStringLiteral("Удалить значение?");
            deleteRows(QStringLiteral("Doc_OrgDel"), question, {question, question, question});
        },
        rows);
    aRefresh = addListAction(QStringLiteral("aRefresh"), QStringLiteral("Обновить"), [this] { refresh(); });
    addNameFilter(QStringLiteral("OrgName"), QStringLiteral("Название:"));
    // Every typed key becomes upper case.
    QLineEdit* filter = nameFilterEdit();
    // setText moves the cursor to the end, so the position is taken before and put back after;
    // otherwise typing in the middle of the text would go on at its end. textEdited reports just
    // the user's typing, so the setText here does not call this handler again.
    connect(filter, &QLineEdit::textEdited, this, [filter](const QString& text) {
        const int cursor = filter->cursorPosition();
        filter->setText(text.toUpper());
        filter->setCursorPosition(cursor);
    });
    if (use == DocOrgUse::Dictionary)
        addBusinessSelector();
    updateActions();
}

bool TfDocOrg::hasRows()
{
    return dataSet()->isActive() && !dataSet()->isEmpty();
}

void TfDocOrg::SetBusiness(const QVariant& business)
{
    // A null business is kept as 0, so the tests for an id above zero and the comparison in
    // businessChosen have a number to work on.
    m_business = isNullish(business) ? QVariant(0) : business;
    ClientDataSet* ds = dataSet();
    // Closed before the test, so that going from a business to none leaves no rows of the old one
    // on show.
    ds->close();
    // Without a business the list stays empty.
    if (m_business.toInt() > 0) {
        ds->setParam(u"@id_business", m_business);
        openOn(QVariant());
        applyNameFilter();
    }
    updateActions();
}

void TfDocOrg::businessChosen(const QVariant& business)
{
    const QVariant chosen = isNullish(business) ? QVariant(0) : business;
    // Choosing the business already shown does not close and read the list again.
    if (chosen != m_business)
        SetBusiness(chosen);
}

void TfDocOrg::refresh()
{
    if (m_business.toInt() > 0)
        refreshKeepPos();
}

void TfDocOrg::add()
{
    // -1 takes the place of the row id that editCurrent passes: there is no row yet.
    QVariant id = -1;
    if (EditDocOrg(m_business, id))
        refreshKeepPos(id);
}

void TfDocOrg::editCurrent()
{
    QVariant id = currentValue(u"id_Doc_Org");
    if (EditDocOrg(m_business, id))
        refreshKeepPos(id);
}

} // namespace qrt::client
