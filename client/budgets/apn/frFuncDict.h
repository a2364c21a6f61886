#pragma once

// The functional distributions of a business (the twin of TfFormalDict).

#include "frFormalDict.h"

namespace qrt::client {

class TfFuncDict : public TfDistribDict {
    Q_OBJECT

public:
    explicit TfFuncDict(QWidget* parent = nullptr, bool withSelector = false);
};

} // namespace qrt::client
