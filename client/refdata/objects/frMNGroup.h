#pragma once

// The production-unit groups of a business.

#include "frObjGroup.h"

namespace qrt::client {

class TfMNGroup : public TfObjGroup {
    Q_OBJECT

public:
    explicit TfMNGroup(QWidget* parent = nullptr);
};

} // namespace qrt::client
