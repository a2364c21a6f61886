/*
 * Lists the rate sources and ties each toolbar action to a server call or the setup wizard. After
 * a successful change the list is refreshed through refreshKeepPos; a cancelled or refused one
 * leaves it as it is.
 */
#include "frURLList.h"

#include "ServerAccess.h"
#include "uURLWizard.h"

#include "DialogService.h"
#include "uDM.h"

namespace qrt::client {

TfURLList::TfURLList(QWidget* parent)
    : TListFrame(parent)
{
    setProvider(QStringLiteral("dsURLList"), QStringLiteral("Id_URL"));
    setColumns({ListColumn(QStringLiteral("Name"), QStringLiteral("Наименование"), 150),
        ListColumn(QStringLiteral("URL"), QStringLiteral("URL"), 400),
        ListColumn(QStringLiteral("UseTable"), QStringLiteral("Номер т-цы"), 80)});
    // Evaluated on demand against the open data set, because editing and deleting read Id_URL from
    // its current row.
    const auto hasRows = [this] { return dataSet()->isActive() && !dataSet()->isEmpty(); };
    // An id of -1 stands for a source that doesn't exist yet.
    aNew = addListAction(QStringLiteral("aNew"), QStringLiteral("Новый"), [this] { editSource(-1); });
    aEdit = addListAction(
        QStringLiteral("aEdit"), QStringLiteral("Редактировать"), [this] { editSource(dataSet()->value(u"Id_URL")); },
        hasRows, true);
    aDel = addListAction(
        QStringLiteral("aDel"), QStringLiteral("Удалить"), [this] { deleteSource(); }, hasRows);
    Refresh = addListAction(QStringLiteral("Refresh"), QStringLiteral("Обновить"), [this] { refreshKeepPos(); });
}

void TfURLList::LoadURLList()
{
    openOn(QVariant());
}

void TfURLList::editSource(const QVariant& id)
{
    // The wizard works on this local variable, and the same variable then tells the refresh which
    // source to position on.
    QVariant source = id;
    if (EditRateSource(source))
        refreshKeepPos(source);
}

void TfURLList::deleteSource()
{
    DialogRequest question;
    question.icon = QMessageBox::Question;
    question.caption = QStringLiteral("Внимание");
    question.text = QStringLiteral("Удалить данное значение?");
    question.buttons = QMessageBox::Ok | QMessageBox::Cancel;
    question.defaultButton = QMessageBox::Ok;
    if (DialogService::ask(question, this) != QMessageBox::Ok)
        return;
    // Only a result above 0 counts as deleted; zero or a negative number shows the error.
    if (CallServer(QStringLiteral("Crn_URLDel"), {dataSet()->value(u"Id_URL")}).toInt() > 0)
        refreshKeepPos();
    else
        DialogService::error(QStringLiteral("Ошибка"), QStringLiteral("Изменения не сохранены"), this);
}

} // namespace qrt::client
