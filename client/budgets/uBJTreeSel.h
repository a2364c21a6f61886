#pragma once

// The budget section and item selector "Выбор группы": one budget as a tree,
// "OK" hands back the current section or plain item, "Отцепить" no item.

#include <QDialog>
#include <QVariant>

class QPushButton;

namespace qrt::client {

class TfBJTree;

// Modes of the selector: choose a section, choose an item.
inline constexpr int kBJChooseSection = 0;
inline constexpr int kBJChooseItem = 10;

class TBJTreeSel : public QDialog {
    Q_OBJECT

public:
    explicit TBJTreeSel(QWidget* parent, bool itemMode);

    // "OK": in item mode only a plain item is taken ("Не выбрана статья").
    void OkClick();
    // "Отцепить": closes with the answer "no item".
    void DetachClick();
    bool detached() const { return m_detached; }

    TfBJTree* fBJTree1 = nullptr;
    QPushButton* sbDetach = nullptr;

private:
    bool m_itemMode;
    bool m_detached = false;
};

// Shows the budget in the selector; true on "OK" (position: the item's id in
// item mode, the section's id or -2 in section mode; name: the row's name) and
// on "Отцепить" (position Null, name empty); false on "Отмена", leaving both.
bool SelectBJTreeItem(
    QVariant& position, QString& name, int budget, const QVariant& side, int business, bool offerDetach, int mode);

} // namespace qrt::client
