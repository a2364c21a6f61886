/*
 * Shows a modal picker over one client data set and hands back the chosen row's ID and Name.
 * SelectObjValue builds the dialog, calls start to bind the parameters and perhaps open the list,
 * then runs it modally. With a minimum length of 0 or less the list is loaded at once and narrowed
 * locally while typing; above 0 the rows come from search, or from start when it has an id. Both
 * routes end in applyClientFilter, and updateCount follows the data set's signals.
 */
#include "uInputBoxObj.h"

#include "ActionGuard.h"
#include "DataGrid.h"
#include "FltServer.h"
#include "QrtValue.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace qrt::client {

namespace {
QString minLettersText(int minLen)
{
    return QStringLiteral("Введите не менее %1 букв").arg(minLen);
}
} // namespace

TFrmInputBoxObj::TFrmInputBoxObj(FltServer& server, int minLen, const QVariant& business, QWidget* owner)
    : TPickerDialog(QStringLiteral("Выбор объекта"), owner)
    , m_minLen(minLen)
    , m_business(business)
{
    setObjectName(QStringLiteral("FrmInputBoxObj"));
    resize(420, 420);
    cdsObj.setSource(server.source());
    cdsObj.setProviderName(QStringLiteral("dsObj"));

    auto* top = new QHBoxLayout;
    Label1 = new QLabel(minLen <= 0 ? QStringLiteral("Поиск") : minLettersText(minLen), this);
    FilterEdit = new QLineEdit(this);
    FilterEdit->setObjectName(QStringLiteral("FilterEdit"));
    SpeedButton1 = new QToolButton(this);
    SpeedButton1->setText(QStringLiteral("..."));
    SpeedButton1->setVisible(minLen > 0);
    lbCount = new QLabel(this);
    top->addWidget(Label1);
    top->addWidget(FilterEdit, 1);
    top->addWidget(SpeedButton1);
    top->addWidget(lbCount);
    body()->addLayout(top);
    GridColumn name;
    name.field = QStringLiteral("Name");
    name.title = QStringLiteral("Наименование");
    name.width = 360;
    RxDBGrid1 = addGrid(&cdsObj, {name});
    RxDBGrid1->setTitleButtons(true);
    setChoosable(false);
    FilterEdit->installEventFilter(this);
    FilterEdit->setFocus();

    connect(SpeedButton1, &QToolButton::clicked, this, [this] { ActionGuard::run([this] { search(); }); });
    // Typing filters the rows only in the local mode; in the server mode the text has no effect
    // until search runs.
    if (minLen <= 0)
        connect(FilterEdit, &QLineEdit::textChanged, this, &TFrmInputBoxObj::applyClientFilter);
    connect(&cdsObj, &ClientDataSet::dataSetChanged, this, &TFrmInputBoxObj::updateCount);
    connect(&cdsObj, &ClientDataSet::activeChanged, this, &TFrmInputBoxObj::updateCount);
}

void TFrmInputBoxObj::start(int idObj, int id)
{
    // Parameters left from an earlier opening are blanked first, so a stale @Name cannot narrow
    // the new list; the return value slot is left alone.
    cdsObj.close();
    for (ProviderParam& p : cdsObj.params())
        if (p.direction != ParamDirection::ReturnValue)
            p.value = QVariant();
    cdsObj.setParam(u"@id_Obj", idObj);
    cdsObj.setParam(u"@ID", id == -1 || m_minLen <= 0 ? QVariant() : QVariant(id));
    // With a minimum of 3 and id -1 nothing is opened and the list stays closed until a search;
    // with id 57 that object is requested through @ID.
    if (m_minLen <= 0 || id != -1) {
        openOn(cdsObj, QStringLiteral("ID"), id == -1 ? QVariant() : QVariant(id));
        applyClientFilter();
    }
    updateCount();
}

void TFrmInputBoxObj::search()
{
    WaitCursor wait;
    const QString text = FilterEdit->text().trimmed();
    FilterEdit->setText(text);
    // The length is checked on the trimmed text and before the close: with a minimum of 3, " ab "
    // becomes "ab", size 2, and the throw leaves the present list open.
    if (text.size() < m_minLen)
        throw UserError(minLettersText(m_minLen));
    cdsObj.close();
    cdsObj.setParam(u"@Name", text);
    // An id bound by start must be cleared, or it would go to the server together with the name.
    cdsObj.setParam(u"@ID", QVariant());
    cdsObj.open();
    applyClientFilter();
}

// The business narrowing always holds (objects of that business and of
// none); the name narrowing only while text is typed and the list is local.
void TFrmInputBoxObj::applyClientFilter()
{
    if (!cdsObj.isActive())
        return;
    // A null or negative business switches this narrowing off. With business 3, rows whose id_bsn
    // is 3 or null stay and a row with 5 is dropped.
    const bool byBusiness = !isNullish(m_business) && m_business.toInt() >= 0;
    const QString text = m_minLen <= 0 ? FilterEdit->text().trimmed().toUpper() : QString();
    if (!byBusiness && text.isEmpty()) {
        cdsObj.setFiltered(false);
        return;
    }
    const int business = m_business.toInt();
    cdsObj.setFilter(FilterExpr::predicate([byBusiness, business, text](const RecordRef& row) {
        if (byBusiness) {
            const QVariant bsn = row.value(u"id_bsn");
            if (!isNullish(bsn) && bsn.toInt() != business)
                return false;
        }
        return text.isEmpty() || row.asString(u"Name").toUpper().contains(text);
    }));
    cdsObj.setFiltered(true);
}

void TFrmInputBoxObj::updateCount()
{
    lbCount->setText(cdsObj.isActive() ? QStringLiteral("Всего найдено %1").arg(cdsObj.recordCount()) : QString());
    setChoosable(cdsObj.isActive() && !cdsObj.isEmpty());
}

bool TFrmInputBoxObj::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == FilterEdit && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (SpeedButton1->isVisible() || m_minLen > 0)
                ActionGuard::run([this] { search(); });
            // Enter is consumed even when no search runs, so it does not reach the edit or the
            // dialog's default button.
            return true;
        }
    }
    return TPickerDialog::eventFilter(watched, event);
}

bool SelectObjValue(const QString& caption, int idObj, int& id, QWidget* owner, const QVariant& business, int minLen,
    FltServer& server, QString& name)
{
    TFrmInputBoxObj dialog(server, minLen, business, owner);
    if (!caption.isEmpty())
        dialog.setWindowTitle(caption);
    dialog.start(idObj, id);
    if (ExecModal(dialog) != QDialog::Accepted || !dialog.cdsObj.isActive() || dialog.cdsObj.isEmpty())
        return false;
    // The outputs are written only past the checks above, which keeps the caller's id and name
    // unchanged on cancel or an empty list.
    id = int(dialog.cdsObj.asInteger(u"ID"));
    name = dialog.cdsObj.asString(u"Name");
    return true;
}

} // namespace qrt::client
