/*
 * Combines a business and period header, a list of users with operation counts, and a journal that
 * is narrowed to the user chosen in that list. FillUserList groups the journal's rows into
 * cdsUser, and moving through that list sets the journal's host filter through userRowChanged.
 * m_keyField names the grouped field, and m_narrowing holds the filter back while the list is
 * being rebuilt.
 */
#include "frRptFrame.h"

#include "ActionGuard.h"
#include "BsnSelector.h"
#include "Clock.h"
#include "DataGrid.h"
#include "DataSetFilter.h"
#include "DialogService.h"
#include "ListFrame.h"
#include "QrtValue.h"
#include "RegistrySettings.h"
#include "frArc.h"
#include "uDM.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

namespace qrt::client {

namespace {

constexpr int kDefaultUserListHeight = 96;
// Marks the row of all operations in cdsUser; FillUserList writes it, ShowAllUsers looks for it,
// and userRowChanged takes it to mean no filter.
const QString kAllUsers = QStringLiteral("-1");

QDateEdit* dateEdit(QWidget* parent)
{
    auto* edit = new QDateEdit(Clock::today(), parent);
    edit->setCalendarPopup(true);
    edit->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    return edit;
}

// The journal rows of one user list row: the key's value, or no value for an
// empty key.
FilterExpr userRows(const QString& keyField, const QString& key)
{
    if (key.isEmpty())
        return FilterExpr::where(keyField, FilterOp::IsNull);
    // Compares as text because id_User in the list is a string, whatever type the journal's key
    // field has.
    return FilterExpr::predicate(
        [keyField, key](const RecordRef& row) { return valueAsString(row.value(keyField)) == key; });
}

} // namespace

TfRptFrame::TfRptFrame(QWidget* parent, const QString& ownerClass)
    : QWidget(parent)
    , m_ownerClass(ownerClass)
{
    setObjectName(QStringLiteral("fRptFrame1"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    auto* top = new QWidget(this);
    auto* row = new QHBoxLayout(top);
    row->setContentsMargins(4, 4, 4, 4);
    fBsnSelector1 = new TfBsnSelector(top);
    dtFrom = dateEdit(top);
    dtTo = dateEdit(top);
    SpeedButton1 = new QPushButton(QStringLiteral("Перечитать"), top);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    row->addWidget(fBsnSelector1, 1);
    row->addWidget(new QLabel(QStringLiteral("Дата с"), top));
    row->addWidget(dtFrom);
    row->addWidget(new QLabel(QStringLiteral("Дата по"), top));
    row->addWidget(dtTo);
    row->addWidget(SpeedButton1);
    layout->addWidget(top);

    cdsUser.createDataSet({{QStringLiteral("id_User"), FieldType::String, 255},
        {QStringLiteral("FIO"), FieldType::String, 255}, {QStringLiteral("Cnt"), FieldType::Integer}});
    Splitter1 = new QSplitter(Qt::Vertical, this);
    RxDBGrid1 = new DataGrid(Splitter1);
    RxDBGrid1->setObjectName(QStringLiteral("RxDBGrid1"));
    RxDBGrid1->setDataSet(&cdsUser);
    RxDBGrid1->setReadOnly(true);
    RxDBGrid1->setTitleButtons(true);
    RxDBGrid1->setColumns({ListColumn(QStringLiteral("FIO"), QStringLiteral("Сотрудник"), 250),
        ListColumn(QStringLiteral("Cnt"), QStringLiteral("Всего операций"), 100)});
    fArc1 = new TfArc(Splitter1, ownerClass);
    Splitter1->addWidget(RxDBGrid1);
    Splitter1->addWidget(fArc1);
    Splitter1->setStretchFactor(1, 1);
    layout->addWidget(Splitter1, 1);
    connect(&cdsUser, &ClientDataSet::cursorMoved, this, [this] { userRowChanged(); });

    int height = kDefaultUserListHeight;
    // Without an owner class there is no key of its own to store under, so the default height
    // applies and the destructor saves nothing.
    if (!m_ownerClass.isEmpty())
        if (const QVariant stored = LoadRegValue(heightKey(), QStringLiteral("RxDBGrid1Height")); !isNullish(stored))
            height = stored.toInt();
    Splitter1->setSizes({height, 400});

    if (TDM* dm = TDM::instance())
        cdsArcOld.setSource(&dm->caSource());
    cdsArcOld.setProviderName(QStringLiteral("dsArcOld"));
    cdsArcOld.setLogChanges(false);
    fArc1->setDataSet(&cdsArcOld);
    fArc1->SetReportMode();
}

TfRptFrame::~TfRptFrame()
{
    if (m_ownerClass.isEmpty())
        return;
    // An exception leaving a destructor would end the program, so a failure to save the height is
    // swallowed.
    try {
        SaveRegValue(RxDBGrid1->height(), heightKey(), QStringLiteral("RxDBGrid1Height"));
    } catch (...) {
    }
}

QString TfRptFrame::heightKey() const
{
    return QString::fromLatin1(kRegRoot) + m_ownerClass + QStringLiteral("\\TfRptFrame");
}

int TfRptFrame::businessId() const
{
    bool ok = false;
    const int id = fBsnSelector1->GetBsnID().toInt(&ok);
    // A selection that does not convert to a number becomes -1, which SpeedButton1Click treats
    // like no business.
    return ok ? id : -1;
}

bool TfRptFrame::SpeedButton1Click()
{
    // Only checks the choice and reports the outcome; no data is read here, and true tells the
    // caller it may go on.
    if (businessId() > 0)
        return true;
    fBsnSelector1->edName->setFocus();
    DialogService::warning(QStringLiteral("Не выбран бизнес!"), QStringLiteral("Сначала необходимо выбрать бизнес!"));
    return false;
}

void TfRptFrame::FillUserList(ClientDataSet* dataSet, const QString& keyField, const QString& nameField)
{
    ClientDataSet* ds = dataSet ? dataSet : fArc1->dataSet();
    cdsUser.emptyDataSet();
    // Adding and posting rows moves the list's cursor, and with narrowing on, each move would
    // refilter the journal that is being counted.
    m_narrowing = false;
    const bool filtered = ds->isActive() && ds->isFiltered();
    if (ds->isActive()) {
        ds->disableControls();
        // The filter of the previously chosen user must be off, or just that user's rows would be
        // counted.
        ds->setFiltered(false);
    }
    // Runs on every exit, also after an exception, and in this order: the journal's filter state
    // comes back first, then narrowing is allowed, then the first list row is applied. The direct
    // call to userRowChanged applies it even if first() did not move the cursor.
    const auto restore = qScopeGuard([&] {
        if (ds->isActive()) {
            ds->setFiltered(filtered);
            ds->enableControls();
        }
        m_narrowing = true;
        cdsUser.first();
        userRowChanged();
    });
    const int count = ds->isActive() ? ds->recordCount() : 0;
    m_keyField = keyField;
    for (int row = 0; row < count; ++row)
        countUserRow(ds->recordAt(row), keyField, nameField);
    // Added after the users, so it stands last. Journal rows of users A, A and B give A 2, B 1 and
    // a total of 3; an empty journal leaves just this row with 0.
    cdsUser.appendRecord({kAllUsers, QStringLiteral("Все операции"), count});
}

void TfRptFrame::countUserRow(const RecordRef& row, const QString& keyField, const QString& nameField)
{
    const QString key = valueAsString(row.value(keyField));
    // Both branches leave the row open for changes, an existing one in edit and a new one in
    // append, so the count and post below serve both. Rows with an empty key share one list row.
    if (cdsUser.locate(QStringLiteral("id_User"), key)) {
        cdsUser.edit();
    } else {
        const QString name = valueAsString(row.value(nameField));
        cdsUser.append();
        cdsUser.setValue(u"id_User", key);
        cdsUser.setValue(u"FIO", name.isEmpty() ? QStringLiteral("не задано") : name);
    }
    cdsUser.setValue(u"Cnt", cdsUser.asInteger(u"Cnt") + 1);
    cdsUser.post();
}

void TfRptFrame::ShowAllUsers()
{
    cdsUser.locate(QStringLiteral("id_User"), kAllUsers);
    // Called directly because the cursor may already stand on that row, in which case locate need
    // not signal a move.
    userRowChanged();
}

void TfRptFrame::userRowChanged()
{
    // Skips moves made during a rebuild and those before the first FillUserList, when no key field
    // is known yet.
    if (!m_narrowing || m_keyField.isEmpty())
        return;
    const QString key = cdsUser.isEmpty() ? kAllUsers : cdsUser.asString(u"id_User");
    fArc1->setHostFilter(key == kAllUsers ? FilterExpr() : userRows(m_keyField, key));
}

void TfRptFrame::refreshJournal()
{
    ClientDataSet* ds = fArc1->dataSet();
    const bool onRow = ds->isActive() && !ds->isEmpty();
    // Passes the current operation and its is_Mirr flag along with the request; -1 and false stand
    // for no current row, and the fields are not read in that case.
    fArc1->ApplyOperFilter(onRow ? int(ds->asInteger(u"id_Oper")) : -1, onRow && ds->asBoolean(u"is_Mirr"));
}

} // namespace qrt::client
