#pragma once

// The windows "Счета", "Склады" and "Производство" over the list frames, for
// every business of the user; each is open at most once.

#include <QVariant>

namespace qrt::client {

void ShowAccounts(const QVariant& business = -13);
void ShowWareHouses(const QVariant& business = -13);
void ShowManufacts(const QVariant& business = -13);

} // namespace qrt::client
