#pragma once

// The revaluation window (TWizReVal, "Переоценка") around the revaluation
// frame; ShowReValWizard opens it for a warehouse and a goods item and tells
// the opener about the created write-off with message 1037.

#include "WizWindow.h"

namespace qrt::client {

class TfWizReVal;

class TWizReVal : public TWizWindow {
    Q_OBJECT

public:
    explicit TWizReVal(QObject* notify);

    TfWizReVal* fWizReVal1 = nullptr;
};

// Opens a new revaluation window; the warehouse may be Null and the goods 0
// or less for none. An error frees the window and is raised again.
TWizReVal* ShowReValWizard(QObject* notify, const QVariant& warehouse, int goods);

} // namespace qrt::client
