/*
 * Lets the user collect objects from a catalogue list into an ordered list, then hands them to a
 * callback. The collected id and name pairs in m_chosen are the real state; refill() redraws
 * lbChosen from them after a change, so a row number in the widget is also an index into m_chosen.
 * A caller constructs the picker, loads the left side with open(business) and then calls run().
 * The left list may be absent, and the methods that use it check for that.
 */
#include "TwoListPicker.h"

#include "ActionGuard.h"
#include "CatalogueList.h"
#include "DialogService.h"
#include "ExecModal.h"
#include "PrgForm.h"
#include "RegistrySettings.h"
#include "WindowCatalogue.h"

#include <QDialogButtonBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

namespace qrt::client {

namespace {

const QString kPickerKey = QStringLiteral("\\SOFTWARE\\QJ\\Vxlr_QRT\\");

QPushButton* pickerArrow(QWidget* parent, const QString& text, const QString& name)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter could then press
    // an arrow.
    b->setAutoDefault(false);
    return b;
}

} // namespace

TTwoListPicker::TTwoListPicker(const QString& name, const QString& caption, ObjKind kind, const QString& progress)
    : QDialog(nullptr)
    , m_name(name)
    , m_progress(progress)
{
    setObjectName(name);
    setWindowTitle(caption);
    resize(800, 500);
    auto* splitter = new QSplitter(this);
    auto* left = new QWidget(splitter);
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    // The factory is empty for a kind with no registered list. m_list then stays null, a label
    // takes its place and the two adding buttons stay disabled.
    if (const CatalogueListFactory make = Catalogue().catalogueList(kind)) {
        m_list = make(left);
        leftLayout->addWidget(m_list->widget(), 1);
        // Only the widgets named by pickGrids() are watched, so a double click elsewhere in the
        // left list adds nothing.
        for (QWidget* grid : m_list->pickGrids())
            grid->installEventFilter(this);
    } else {
        leftLayout->addWidget(new QLabel(QStringLiteral("Список объектов недоступен"), left));
    }
    auto* middle = new QWidget(splitter);
    auto* buttons = new QVBoxLayout(middle);
    btAdd = pickerArrow(middle, QStringLiteral(">"), QStringLiteral("btAdd"));
    btAddAll = pickerArrow(middle, QStringLiteral(">>"), QStringLiteral("btAddAll"));
    btRemove = pickerArrow(middle, QStringLiteral("<"), QStringLiteral("btRemove"));
    btRemoveAll = pickerArrow(middle, QStringLiteral("<<"), QStringLiteral("btRemoveAll"));
    buttons->addStretch(1);
    for (QPushButton* b : {btAdd, btAddAll, btRemove, btRemoveAll})
        buttons->addWidget(b);
    buttons->addStretch(1);
    lbChosen = new QListWidget(splitter);
    lbChosen->setObjectName(QStringLiteral("lbChosen"));
    splitter->addWidget(left);
    splitter->addWidget(middle);
    splitter->addWidget(lbChosen);
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(2, 2);

    auto* box = new QDialogButtonBox(this);
    box->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole);
    btOk = box->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    btOk->setObjectName(QStringLiteral("btOk"));
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(splitter, 1);
    layout->addWidget(box);

    // Adding calls into the catalogue list and runs inside the guard; removing touches only the
    // picker's own list and is connected directly.
    connect(btAdd, &QPushButton::clicked, this, [this] { ActionGuard::run([this] { addCurrent(); }); });
    connect(btAddAll, &QPushButton::clicked, this, [this] { ActionGuard::run([this] { addAll(); }); });
    connect(btRemove, &QPushButton::clicked, this, [this] { removeCurrent(); });
    connect(btRemoveAll, &QPushButton::clicked, this, [this] { removeAll(); });
    connect(lbChosen, &QListWidget::itemDoubleClicked, this, [this] { removeCurrent(); });
    // Loading comes after resize(), which would otherwise override the loaded position. The
    // destructor saves under the same key, so the two must change together.
    LoadFormPos(this, kPickerKey + m_name);
    updateButtons();
}

TTwoListPicker::~TTwoListPicker()
{
    SaveFormPos(this, kPickerKey + m_name);
}

bool TTwoListPicker::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonDblClick)
        ActionGuard::run([this] { addCurrent(); });
    // The double click is passed on after the addition, not swallowed here.
    return QDialog::eventFilter(watched, event);
}

void TTwoListPicker::open(int business)
{
    if (m_list)
        m_list->loadList(business, QVariant(), QVariant());
    // The adding buttons depend on what the left list holds, so they are set again after loading.
    updateButtons();
}

void TTwoListPicker::refill()
{
    // Clearing the widget also drops its current row.
    lbChosen->clear();
    for (const auto& [id, name] : std::as_const(m_chosen))
        lbChosen->addItem(name);
    updateButtons();
}

void TTwoListPicker::addChosen(const QVariant& id, const QString& name)
{
    // Only ids are compared, and the first entry wins: adding (5, "A") and then (5, "B") leaves
    // "A", while equal names with different ids are both kept.
    for (const auto& c : std::as_const(m_chosen))
        if (c.first == id)
            return;
    m_chosen.append({id, name});
    refill();
}

void TTwoListPicker::addCurrent()
{
    if (!m_list)
        return;
    QVariant repr;
    QString reprName;
    QVariant caName;
    QVariant caId;
    // When currentRepr() succeeds, only caId and caName are used and a single entry is added; repr
    // and reprName are dropped.
    if (m_list->currentRepr(repr, reprName, caName, caId)) {
        addChosen(caId, caName.toString());
        return;
    }
    // This call may return several pairs; the ones already chosen are skipped one by one.
    for (const auto& [id, name] : m_list->objects(true))
        addChosen(id, name);
}

void TTwoListPicker::addAll()
{
    if (!m_list)
        return;
    // Each new object redraws the whole right list, so painting is held back until the last one is
    // in.
    setUpdatesEnabled(false);
    for (const auto& [id, name] : m_list->objects(false))
        addChosen(id, name);
    setUpdatesEnabled(true);
}

void TTwoListPicker::removeCurrent()
{
    const int row = lbChosen->currentRow();
    // The row is -1 when nothing is current, and removeAt() needs a valid index.
    if (row < 0 || row >= m_chosen.size())
        return;
    m_chosen.removeAt(row);
    refill();
}

void TTwoListPicker::removeAll()
{
    m_chosen.clear();
    refill();
}

void TTwoListPicker::updateButtons()
{
    const bool any = !m_chosen.isEmpty();
    // Objects already chosen still count here, so ">" and ">>" stay enabled even when pressing
    // them would add nothing new.
    const bool left = m_list && !m_list->objects(false).isEmpty();
    btAdd->setEnabled(left);
    btAddAll->setEnabled(left);
    btRemove->setEnabled(any);
    btRemoveAll->setEnabled(any);
    btOk->setEnabled(any);
}

bool TTwoListPicker::run(const Callback& callback)
{
    // On a cancel the callback is not called, and m_chosen stays as the user left it.
    if (ExecModal(*this) != QDialog::Accepted)
        return false;
    // A local object, so its destructor also runs when the callback throws.
    ProgressScope progress(nullptr, m_progress);
    const int count = int(m_chosen.size());
    for (int i = 0; i < count; ++i) {
        // Progress is reported before the callback and counts from one: with three objects it
        // shows 1, 2 and 3 of 3.
        ShowProgress(nullptr, i + 1, count, m_progress);
        callback(m_chosen.at(i).first, m_chosen.at(i).second);
    }
    return true;
}

} // namespace qrt::client
