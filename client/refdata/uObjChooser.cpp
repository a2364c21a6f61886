/*
 * Lets the user pick one object of a given kind from a flat list. kKindLists maps the kind to its
 * provider, key field and business parameter; load() opens m_cds from that row, and takeChoice()
 * copies the current record out. ChooseObjectOfKind() runs them in that order and writes to the
 * caller's record only after OK.
 */
#include "uObjChooser.h"

#include "RefServer.h"

#include "DataGrid.h"
#include "ListFrame.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace qrt::client {

namespace {

// Where the objects of a kind are listed.
struct KindList {
    int kind;
    const char* provider;
    // The column whose value is located on loading and returned as ObjID.
    const char* keyField;
    // Kept per kind because the providers spell this parameter differently.
    const char* businessParam;
    const char* prompt;
};

// Every provider here must also deliver a "Name" column, which the grid shows and takeChoice()
// reads.
const KindList kKindLists[] = {
    {ObjAccount, "dsGetAccs", "id_Acc", "@ID_Business", "Выберите счет"},
    {ObjWarehouse, "dsGetWH", "id_Warehouse", "@ID_Business", "Выберите склад"},
    {ObjManufact, "dsManufacts", "id_Manufact", "@ID_Business", "Выберите производство"},
    {ObjReprInCA, "dsPepr", "id_Repr", "@id_Bsn", "Выберите представителя контрагента"},
    {ObjGoods, "dsGoods", "id_Goods", "@id_business", "Выберите товар"},
};

// The pointer leads into the static table and stays valid; it is null for a kind without a row.
const KindList* kindList(int kind)
{
    for (const KindList& k : kKindLists)
        if (k.kind == kind)
            return &k;
    return nullptr;
}

} // namespace

TObjChooser::TObjChooser(QWidget* owner)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("ObjChooser"));
    setWindowTitle(QStringLiteral("Объекты системы"));
    lbPrompt = new QLabel(this);
    m_grid = new DataGrid(this);
    m_grid->setReadOnly(true);
    m_grid->setMultiSelect(false);
    m_grid->setColumns({ListColumn(QStringLiteral("Name"), QStringLiteral("Наименование"), 300)});
    m_grid->setDataSet(&m_cds);
    auto* buttons = new QDialogButtonBox(this);
    btnOk = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    auto* cancel = buttons->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole);
    btnOk->setDefault(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lbPrompt);
    layout->addWidget(m_grid, 1);
    layout->addWidget(buttons);
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_grid, &DataGrid::rowActivated, this, [this] {
        if (btnOk->isEnabled())
            accept();
    });
    connect(&m_cds, &ClientDataSet::dataSetChanged, this, [this] { btnOk->setEnabled(!m_cds.isEmpty()); });
}

bool TObjChooser::load(int kind, const QVariant& business, const QVariant& id)
{
    const KindList* list = kindList(kind);
    // Leaves before anything is changed, so an unlisted kind keeps the previous list intact.
    if (!list)
        return false;
    m_kind = kind;
    m_business = business;
    m_keyField = QString::fromLatin1(list->keyField);
    lbPrompt->setText(QString::fromUtf8(list->prompt));
    // Closed before provider and parameter are switched, then reopened, so the rows belong to the
    // new kind and business.
    m_cds.close();
    m_cds.setSource(ServerProviders());
    m_cds.setProviderName(QString::fromLatin1(list->provider));
    m_cds.setParam(QString::fromLatin1(list->businessParam), business);
    m_cds.open();
    // The result of the search is not used: an id missing from the list is no error, and the user
    // simply chooses another row.
    if (!isNullish(id))
        m_cds.locate(m_keyField, id);
    // Set here too, so that the button does not depend on a change signal having come from open().
    btnOk->setEnabled(!m_cds.isEmpty());
    return true;
}

bool TObjChooser::takeChoice(TSelectedObj& sel) const
{
    if (!m_cds.isActive() || m_cds.isEmpty())
        return false;
    sel.ObjID = m_cds.value(m_keyField);
    sel.ObjName = m_cds.asString(u"Name");
    sel.ObjType = quint8(m_kind);
    sel.id_business = m_business;
    return true;
}

bool ChooseObjectOfKind(QWidget* owner, TSelectedObj& sel, int kind, const QVariant& business)
{
    TObjChooser chooser(owner);
    // An unlisted kind ends here without the dialog being shown. The record's present ObjID serves
    // as the row to start on.
    if (!chooser.load(kind, business, sel.ObjID) || chooser.run() != QDialog::Accepted)
        return false;
    return chooser.takeChoice(sel);
}

} // namespace qrt::client
