#pragma once

// The goods finder window as other subsystems open it to take goods from it.

#include <QString>
#include <QVariant>

#include <functional>

class QObject;

namespace qrt::client {

// Opens "Поиск товаров" on the business (or brings it forward and hands it
// over); every goods item picked there goes to picked with its id and name,
// and the window stays open for the next one.
void FindGoods(
    QObject* owner, const QVariant& business, std::function<void(const QVariant& goods, const QString& name)> picked);

} // namespace qrt::client
