#pragma once

// The warehouse groups of a business, with the extended warehouse movement
// of a group.

#include "frObjGroup.h"

namespace qrt::client {

class TfWHGroup : public TfObjGroup {
    Q_OBJECT

public:
    explicit TfWHGroup(QWidget* parent = nullptr);

    QAction* aArc = nullptr;

protected:
    void updateActions() override;
};

} // namespace qrt::client
