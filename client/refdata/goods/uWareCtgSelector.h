#pragma once

// The picker "Выбор категории": one category of a business, chosen in the
// category tree, or "Отцепить" to detach the current one; and SelectWareCtg.

#include <QDialog>
#include <QVariant>

#include <functional>

class QPushButton;

namespace qrt::client {

class TDBObj;
class TfWareCtgTree;

class TWareCtgSelector : public QDialog {
    Q_OBJECT

public:
    enum { Detached = 2 }; // result of "Отцепить"

    explicit TWareCtgSelector(QWidget* owner = nullptr);

    // Loads the business's tree standing on the current category.
    void Load(int business, const QVariant& current, bool noGoods, bool leavesOnly, const QVariant& marked,
        bool doubleClickChooses);
    // Whether the node may be chosen: a real category other than the current
    // one, not marked, without goods (no goods) and without sub-categories
    // (leaves only) when asked.
    bool canChoose(const TDBObj* object) const;

    TfWareCtgTree* fWareCtgTree1 = nullptr;
    QPushButton* btnDetach = nullptr;
    QPushButton* btnCancel = nullptr;
    QPushButton* btnOk = nullptr;

    int run();
    // Tests answer the modal picker: the hook gets the loaded picker and
    // returns its result in place of exec(); nullptr restores exec().
    static void setExecHook(std::function<int(TWareCtgSelector&)> hook);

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
