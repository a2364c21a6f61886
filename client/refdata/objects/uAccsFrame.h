#pragma once

// The money accounts of a business beside the account group tree, with the
// account cards and the extended account movement.

#include "GroupedObjList.h"

namespace qrt::client {

class TfAccGroup;

class TAccsFrame : public TGroupedObjList {
    Q_OBJECT

public:
    explicit TAccsFrame(QWidget* parent = nullptr);

    // Positions on the account (its business and group from the server),
    // else loads the business with "Без группы" selected.
    void InitAccs(const QVariant& accountId, const QVariant& business, bool readOnly, bool toolBarVisible);

    TfAccGroup* fAccGroup1 = nullptr;
    QAction* aA2 = nullptr;
    QAction* aAccCard = nullptr;
    QAction* aAccRep = nullptr;

protected:
    void loadGroupTree(const QVariant& group, bool readOnly, bool toolBarVisible) override;
    bool editObject(QVariant& id, bool isNew) override;
    void checkAdd() override;

private:
    void showAccountReport(const QString& report, bool withBusiness);
};

} // namespace qrt::client
