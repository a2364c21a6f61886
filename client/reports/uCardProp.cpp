/*
 * Shows a list of column titles with check boxes that the caller fills and, after the dialog
 * closes, reads back by position. Entries are numbered from 0 in the order of the addColumn calls.
 * The window's place is loaded at the first show and saved on destruction.
 */
#include "uCardProp.h"

#include "RegistrySettings.h"

#include <QDialogButtonBox>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace qrt::client {

namespace {

QString placeKey()
{
    return QString::fromLatin1(kRegRoot) + QStringLiteral("TCardProp");
}

} // namespace

TCardProp::TCardProp(QWidget* owner)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("CardProp"));
    setWindowTitle(QStringLiteral("Настройка колонок"));
    setMinimumSize(400, 250);
    auto* layout = new QVBoxLayout(this);
    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    layout->addWidget(ListBox1, 1);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setDefault(true);
    buttons->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

TCardProp::~TCardProp()
{
    // A dialog that was never shown has not loaded its place, and saving then would overwrite the
    // stored one with defaults.
    if (m_placed)
        SaveFormPos(this, placeKey());
}

void TCardProp::showEvent(QShowEvent* e)
{
    // Loaded once only, so that hiding and showing the dialog again keeps where the user moved it.
    if (!m_placed) {
        LoadFormPos(this, placeKey());
        m_placed = true;
    }
    QDialog::showEvent(e);
}

void TCardProp::addColumn(const QString& title, bool checked)
{
    auto* item = new QListWidgetItem(title, ListBox1);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

bool TCardProp::isChecked(int entry) const
{
    // item() gives null for a number outside the list, which reads as unchecked; setChecked
    // ignores such a number.
    const QListWidgetItem* item = ListBox1->item(entry);
    return item && item->checkState() == Qt::Checked;
}

void TCardProp::setChecked(int entry, bool on)
{
    if (QListWidgetItem* item = ListBox1->item(entry))
        item->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}

} // namespace qrt::client
