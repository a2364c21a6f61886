#pragma once

// The counterparty navigator: the group tree on the left, the counterparty
// list at the top right and the representatives of the current
// counterparty below it. "Все представители" and "Контрагент не определен"
// show representatives without the counterparty list.

#include <QVariant>
#include <QWidget>

class QGroupBox;
class QSplitter;

namespace qrt::client {

class TfCAGroupList;
class TfCntrAgentList;
class TfReprList;

class TfCaNavigator : public QWidget {
    Q_OBJECT

public:
    explicit TfCaNavigator(QWidget* parent = nullptr);
    ~TfCaNavigator() override;

    TfCAGroupList* fCAGroupList1 = nullptr;
    TfCntrAgentList* fCntrAgentList1 = nullptr;
    TfReprList* fReprList1 = nullptr;
    QGroupBox* gbRepr = nullptr;

    // Reads the embedded lists' layouts under the host form's name.
    void loadState(const QString& hostName);

    void InitNavigator(const QVariant& caId, const QVariant& business, const QVariant& disabled, const QVariant& isOwn,
        bool readOnly, bool showToolbars, int rightId, bool showAllReprNode);
    void InitForRepr(const QVariant& reprId, bool readOnly, bool showToolbars, int rightId, bool showAllReprNode);

    // Null (and empty) while the counterparty list is hidden.
    QVariant GetCAID() const;
    QString GetCAName() const;
    QVariant GetReprID() const;
    QString GetReprName() const;
    QVariant GetBusinessID() const;
    // A representative is the user's choice: the counterparty list is hidden,
    // or the representative list was the last of the two lists in focus.
    bool IsReprChosen() const;
    bool IsReprPanelVisible() const;
    void SetReprPanelVisible(bool on);
    void LocateCA(const QVariant& id);
    void LocateRepr(const QVariant& id);

    void fCntrAgentList1dsCAgentDataChange();
    void fCAGroupList1OrgTreeViewChange();

signals:
    // The counterparty row changed (after the navigator's own handling).
    void caRowChanged();

private:
    void loadTree(const QVariant& position, const QVariant& business, int rightId);

    QVariant m_business;
    QVariant m_disabled;
    QVariant m_isOwn;
    bool m_readOnly = false;
    bool m_showToolbars = true;
    bool m_showAllRepr = false;
    bool m_reprFocused = false;
    QSplitter* m_hSplit = nullptr;
    QSplitter* m_vSplit = nullptr;
};

} // namespace qrt::client
