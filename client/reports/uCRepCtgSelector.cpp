/*
 * Lets the user pick a parent section on a tree, or none. One predicate, stored in the tree,
 * decides which nodes qualify; canChoose applies it to the selected node at each selection change
 * to switch the choice on or off. SelectCRepCtg runs the dialog and copies the result out.
 */
#include "uCRepCtgSelector.h"

#include "QrtValue.h"
#include "frCRepTree.h"

#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>

namespace qrt::client {

TCRepCtgSelector::TCRepCtgSelector(int reportId, const QVariant& currentId, const QVariant& excludedId)
    : TPickerDialog(QStringLiteral("Выбор категории"), nullptr)
    , m_current(currentId)
{
    setObjectName(QStringLiteral("CRepCtgSelector"));
    resize(420, 480);
    btnDetach = addClearButton(QStringLiteral("Отцепить"));
    btnDetach->setFlat(true);
    fCRepTree1 = new TfCRepTree(this);
    setChooser(fCRepTree1);
    // With no current parent the last test is skipped, so each section that is not excluded
    // qualifies.
    fCRepTree1->choosable = [this](const TCRepNode& n) {
        return IsSectionId(n.id) && !n.Excluded
            && (isNullish(m_current) || valueAsInteger(n.id) != valueAsInteger(m_current));
    };
    connect(fCRepTree1, &TfCRepTree::selectionChanged, this, [this] { setChoosable(canChoose()); });
    setChoosable(false);
    fCRepTree1->setExcludedId(excludedId);
    fCRepTree1->LoadSectionTree(currentId, reportId);
    // A 420 by 480 dialog on a 1920 by 1080 area goes to 959 - 209 = 750, 539 - 239 = 300.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

bool TCRepCtgSelector::canChoose() const
{
    const TCRepNode node = fCRepTree1->selectedNode();
    return fCRepTree1->choosable(node);
}

bool SelectCRepCtg(int reportId, QVariant& sectionId, QString& name, const QVariant& excludedId)
{
    TCRepCtgSelector dialog(reportId, sectionId, excludedId);
    const int result = ExecModal(dialog);
    // "Отцепить" is tested first because its result is not Accepted and would otherwise count as a
    // cancel.
    if (result == TPickerDialog::Cleared) {
        sectionId = QVariant();
        name.clear();
        return true;
    }
    if (result != QDialog::Accepted)
        return false;
    sectionId = dialog.fCRepTree1->selectedId();
    name = dialog.fCRepTree1->selectedName();
    return true;
}

} // namespace qrt::client
