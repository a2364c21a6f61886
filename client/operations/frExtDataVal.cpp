/*
 * Shows an operation's additional parameters in a grid and lets the user change their values. A
 * row's Type says which of three fields holds its value, and display, editing, pasting and
 * collecting all branch on it. Open loads the rows, the actions change them in the client data set
 * through setRowValue, and GetValues copies them into the caller's arrays. A hidden toolbar
 * doubles as the sign that the values may not be edited.
 */
#include "frExtDataVal.h"

#include "ActionGuard.h"
#include "DataGrid.h"
#include "GridLayout.h"
#include "InputDialogs.h"
#include "QrtValue.h"
#include "RegistrySettings.h"
#include "ServerAccess.h"
#include "SharedHelpers.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

namespace qrt::client {

namespace {

enum ExtType { Number = 1, Text = 2, Date = 3 };

// The single mapping from Type to field name. An unknown type gives nullptr, which has to be
// tested before the name is used.
const char* valueField(qint64 type)
{
    switch (type) {
    case Number:
        return "DigVal";
    case Text:
        return "StrVal";
    case Date:
        return "DateVal";
    default:
        return nullptr;
    }
}

// Formats the value by the data type of the field it really sits in. An unknown type, an absent
// field and a null value all give an empty cell.
QString valueText(const RecordRef& row)
{
    const char* field = valueField(row.asInteger(u"Type"));
    if (!field)
        return {};
    const ClientDataSet& ds = row.dataSet();
    const int index = ds.fieldIndex(QString::fromLatin1(field));
    if (index < 0 || isNullish(row.value(index)))
        return {};
    return formatValue(row.value(index), ds.field(index).def.type);
}

QAction* makeAction(QWidget* owner, const char* name, const QString& caption, std::function<void()> run)
{
    auto* a = new QAction(caption, owner);
    a->setObjectName(QString::fromLatin1(name));
    // Running through ActionGuard gives every action made here the same handling; the owner as
    // context drops the connection when the frame is destroyed.
    QObject::connect(a, &QAction::triggered, owner, [run = std::move(run)] { ActionGuard::run(run); });
    return a;
}

} // namespace

TfExtDataVal::TfExtDataVal(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("fExtDataVal1"));
    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    aEdit = makeAction(this, "aEdit", QStringLiteral("Редактировать"), [this] { aEditExecute(); });
    Action1 = makeAction(this, "Action1", QStringLiteral("Очистить"), [this] { Action1Execute(); });
    aPost = makeAction(this, "aPost", QStringLiteral("Вставить"), [this] { aPostExecute(); });
    aPost->setIconText(QStringLiteral("<<--"));
    ToolBar1->addAction(aEdit);
    ToolBar1->addAction(Action1);
    ToolBar1->addAction(aPost);

    RxDBGrid1 = new DataGrid(this);
    RxDBGrid1->setObjectName(QStringLiteral("RxDBGrid1"));
    RxDBGrid1->setReadOnly(true);
    GridColumn name;
    name.field = QStringLiteral("ParName");
    name.title = QStringLiteral("Параметр");
    name.width = 160;
    GridColumn value;
    value.field = QStringLiteral("DigVal");
    value.title = QStringLiteral("Значение");
    value.width = 140;
    value.alignment = Qt::AlignRight | Qt::AlignVCenter;
    // The column is bound to DigVal, but the text comes from the field that matches the row's
    // type, so texts and dates appear in it as well.
    value.text = [](const RecordRef& row, int) { return valueText(row); };
    RxDBGrid1->setColumns({name, value});
    RxDBGrid1->setDataSet(&cdsExtData);
    RxDBGrid1->view()->setContextMenuPolicy(Qt::ActionsContextMenu);
    RxDBGrid1->view()->addAction(aEdit);
    RxDBGrid1->view()->addAction(aPost);
    connect(RxDBGrid1, &DataGrid::rowActivated, this, [this](int) {
        // Row activation doesn't pass through an action, so it needs its own guard and its own
        // test for the read-only state.
        if (!ToolBar1->isHidden())
            ActionGuard::run([this] { aEditExecute(); });
    });
    connect(RxDBGrid1, &DataGrid::currentRowChanged, this, [this](int) { updateActions(); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(ToolBar1);
    layout->addWidget(RxDBGrid1, 1);
    updateActions();
}

// Uses the key kept by Open, so the host window needn't be asked for its name while it may itself
// be closing down. A frame that never got a key saves nothing.
TfExtDataVal::~TfExtDataVal()
{
    if (!m_layoutKey.isEmpty())
        SaveGridLayout(RxDBGrid1, m_layoutKey);
}

QString TfExtDataVal::layoutKey() const
{
    const QWidget* form = window();
    // Without a host form there is no name to build a key from, and the layout is neither loaded
    // nor saved.
    if (!form || form == this)
        return {};
    return QString::fromLatin1(kRegRoot) + form->objectName() + u'\\' + QStringLiteral("TfExtDataVal");
}

void TfExtDataVal::Open(const QVariant& id_Oper, const QVariant& id_business)
{
    // The key depends on the window the frame sits in at this moment, so it is worked out here and
    // not in the constructor. If it is still empty, the next call tries again.
    if (m_layoutKey.isEmpty()) {
        m_layoutKey = layoutKey();
        if (!m_layoutKey.isEmpty())
            LoadGridLayout(RxDBGrid1, m_layoutKey);
    }
    // The same non-null business keeps the loaded rows together with values already typed. If
    // either business is null, the rows are loaded anew.
    if (!isNullish(id_business) && !isNullish(m_business) && id_business == m_business)
        return;
    m_oper = id_Oper;
    m_business = id_business;
    cdsExtData.close();
    cdsExtData.setSource(ServerProviders());
    cdsExtData.setProviderName(QStringLiteral("dsExtData_v2"));
    cdsExtData.setParam(u"@id_Oper", id_Oper);
    // The business is sent only when there is no operation id. Operation 12 of business 3 sends 12
    // and null; a new operation of business 3 sends null and 3.
    cdsExtData.setParam(u"@id_business", isNullish(id_Oper) ? id_business : QVariant());
    cdsExtData.open();
    updateActions();
}

// Spreads the rows over three arrays by type, using the parameter number as the position. Number 4
// of type Text lands in Str[3]. Slots without a matching row aren't touched, so the caller's
// earlier contents stay there.
void TfExtDataVal::GetValues(TExtValues& values)
{
    if (!cdsExtData.isActive())
        return;
    cdsExtData.forEachRow([&](const RecordRef& row) {
        const qint64 number = row.asInteger(u"NumPrm");
        // Numbers run from 1 to 15 and become indexes 0 to 14; a row outside that range is
        // skipped.
        if (number < 1 || number > 15)
            return;
        const int i = int(number) - 1;
        switch (row.asInteger(u"Type")) {
        case Number:
            values.Dig[i] = row.value(u"DigVal");
            break;
        case Text:
            values.Str[i] = row.value(u"StrVal");
            break;
        case Date:
            values.Date[i] = row.value(u"DateVal");
            break;
        default:
            break;
        }
    });
    cdsExtData.first();
}

// Writes one field and nulls the other two, so a row never holds values of two types after a
// change. Type 0 matches none of them and clears all three.
void TfExtDataVal::setRowValue(int type, const QVariant& value)
{
    cdsExtData.edit();
    for (int t : {Number, Text, Date})
        cdsExtData.setValue(QString::fromLatin1(valueField(t)), t == type ? value : QVariant());
    cdsExtData.post();
}

void TfExtDataVal::aEditExecute()
{
    // isHidden reports an explicit hide, so a toolbar whose window just isn't shown yet doesn't
    // count as read-only.
    if (cdsExtData.isEmpty() || ToolBar1->isHidden())
        return;
    const QString caption = QStringLiteral("Значение параметра ") + cdsExtData.asString(u"ParName");
    const QString prompt = QStringLiteral("Значение");
    const int type = int(cdsExtData.asInteger(u"Type"));
    const char* field = valueField(type);
    if (!field)
        return;
    QVariant value = cdsExtData.value(QString::fromLatin1(field));
    bool ok = false;
    if (type == Number)
        ok = InputNumber(this, caption, prompt, value);
    else if (type == Text)
        ok = InputString(this, caption, prompt, value, 100);
    else
        ok = InputDate(this, caption, prompt, value);
    // A cancelled input leaves the row as it was, since the dialogs work on a copy of the value.
    if (ok)
        setRowValue(type, value);
}

void TfExtDataVal::Action1Execute()
{
    if (cdsExtData.isEmpty())
        return;
    setRowValue(0, QVariant());
}

// Pastes by the row's type. A clipboard number of 0 counts as no number and changes nothing, a
// text is taken whole, and a date row accepts no paste.
void TfExtDataVal::aPostExecute()
{
    if (cdsExtData.isEmpty())
        return;
    const int type = int(cdsExtData.asInteger(u"Type"));
    if (type == Number) {
        const double number = FloatFromClipboard();
        if (number != 0)
            setRowValue(Number, number);
    } else if (type == Text) {
        setRowValue(Text, QApplication::clipboard()->text());
    }
}

void TfExtDataVal::setEditable(bool editable)
{
    ToolBar1->setVisible(editable);
    // The edit action also sits in the grid's context menu, so hiding the toolbar alone would
    // leave it there.
    aEdit->setVisible(editable);
    Action1->setVisible(editable);
}

void TfExtDataVal::updateActions()
{
    // Run at construction, after loading and on each change of row, so the buttons follow an empty
    // or closed data set.
    const bool rows = cdsExtData.isActive() && !cdsExtData.isEmpty();
    aEdit->setEnabled(rows);
    aPost->setEnabled(rows);
}

} // namespace qrt::client
