#pragma once

// The window "Нормативно-справочная информация": the document organisations
// of the business chosen in its selector (all the user's businesses).

#include "ListWindow.h"

namespace qrt::client {

class TfDocOrg;

class TDocDict : public TListWindow {
    Q_OBJECT

public:
    TDocDict();

    TfDocOrg* fDocOrg;
};

// Opens the window (right 26), or brings the open one forward.
void ShowDocDict();

} // namespace qrt::client
