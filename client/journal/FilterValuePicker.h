#pragma once

// The value picker the search windows call back for a condition on objects,
// and the main window's picker that the shell installs.

#include <QString>
#include <QVariant>

#include <functional>

class QWidget;

namespace qrt::client {

// owner; in/out id; out name; a second out flag; out picked flag; the
// condition's object-kind code; business (Null: none chosen).
using FilterValuePicker = std::function<void(QWidget* owner, int& id, QString& name, bool& second, bool& picked,
    const QVariant& kindCode, const QVariant& business)>;

// The main window's picker (empty until the shell installs it).
void SetMainFilterValuePicker(FilterValuePicker picker);
const FilterValuePicker& MainFilterValuePicker();

} // namespace qrt::client
