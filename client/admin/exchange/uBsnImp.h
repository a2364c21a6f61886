#pragma once

// "Импорт данных в бизнес": copies the reference data of a source business
// into a target one through the members the catalogue windows use:
// accounts, warehouses and production units with or without their groups,
// counterparties with their representatives, the goods catalogue with its
// units of measure. Disabled items (and what hangs below them) are skipped;
// nothing in the source changes; no balance is copied.

#include <QElapsedTimer>
#include <QVariant>
#include <QWidget>

#include <functional>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace qrt::client {

class ClientDataSet;

class TBsnImp : public QWidget {
    Q_OBJECT

public:
    explicit TBsnImp(QWidget* parent = nullptr);

    void setTarget(const QVariant& id, const QString& name);
    void setSource(const QVariant& id, const QString& name);
    // "Импортировать".
    void importClick();
    // The copy time as the final message shows it: minutes (at least two
    // digits) and seconds.
    static QString elapsedText(qint64 msecs);

    QLineEdit* edTarget = nullptr;
    QToolButton* btTarget = nullptr;
    QLineEdit* edSource = nullptr;
    QToolButton* btSource = nullptr;
    QCheckBox* cbAcc = nullptr;
    QCheckBox* cbAccGroups = nullptr;
    QCheckBox* cbWH = nullptr;
    QCheckBox* cbWHGroups = nullptr;
    QCheckBox* cbMN = nullptr;
    QCheckBox* cbMNGroups = nullptr;
    QCheckBox* cbCA = nullptr;
    QCheckBox* cbCAGroups = nullptr;
    QCheckBox* cbGoods = nullptr;
    QPushButton* btImport = nullptr;
    QPushButton* btClose = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // A kind whose items may stand in groups.
    struct GroupedKind {
        QString text; // heads the progress window
        QString groupsProvider;
        QString groupIdField;
        std::function<void(ClientDataSet& groups)> groupsParams;
        QString itemsProvider;
        std::function<void(ClientDataSet& items, const QVariant& group)> itemsParams;
        std::function<int(const QString& name, bool showInRoot)> addGroup;
        std::function<void(const ClientDataSet& item, const QVariant& group)> addItem;
    };

    void pickTarget();
    void pickSource();
    void updateChoices();
    void copyGrouped(const GroupedKind& kind, bool withGroups);
    void copyItems(const GroupedKind& kind, const QVariant& sourceGroup, const QVariant& newGroup);
    GroupedKind accounts() const;
    GroupedKind warehouses() const;
    GroupedKind manufacts() const;
    GroupedKind counterparties() const;
    void copyRepresentatives(const QVariant& sourceCA, int newCA) const;
    void copyGoodsCatalogue();

    QVariant m_target;
    QVariant m_source;
    QString m_targetName;
    QString m_sourceName;
};

// Both ids are reserved: every caller passes Null.
void ShowBsnImp(const QVariant& targetId = QVariant(), const QVariant& sourceId = QVariant());

} // namespace qrt::client
