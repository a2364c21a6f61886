#pragma once

// The picker "Выбор категории": one category of a business, chosen in the
// category tree, or "Отцепить" to detach the current one; and SelectWareCtg.

#include "PickerDialog.h"

#include <QVariant>

namespace qrt::client {

class TDBObj;
class TfWareCtgTree;

class TWareCtgSelector : public TPickerDialog {
    Q_OBJECT

public:
    explicit TWareCtgSelector(QWidget* owner = nullptr);

    // Loads the business's tree standing on the current category.
    void Load(int business, const QVariant& current, bool noGoods, bool leavesOnly, const QVariant& marked,
        bool doubleClickChooses);
    // Whether the node may be chosen: a real category other than the current
    // one, not marked, without goods (no goods) and without sub-categories
    // (leaves only) when asked.
    bool canChoose(const TDBObj* object) const;

    TfWareCtgTree* fWareCtgTree1 = nullptr;

private:
    QVariant m_current;
    bool m_noGoods = false;
    bool m_leavesOnly = false;
    bool m_doubleClick = false;
};

// OK gives true with the chosen id and name, "Отцепить" true with Null and
// an empty name, anything else false.
bool SelectWareCtg(int business, QVariant& ctgId, QString& ctgName, bool noGoods, bool leavesOnly,
    const QVariant& marked, bool doubleClickChooses);

} // namespace qrt::client
