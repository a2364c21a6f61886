#pragma once

// The main window's value picker for search conditions on objects: the
// system-object, group and category pickers by the condition's object-kind code.

#include <QString>
#include <QVariant>

class QWidget;

namespace qrt::client {

// notHandled is cleared for the codes served; picked tells whether an object
// was chosen, with its id and name. An empty business counts as -13.
void PickFilterValue(QWidget* owner, int& id, QString& name, bool& notHandled, bool& picked, const QVariant& kindCode,
    const QVariant& business);

} // namespace qrt::client
