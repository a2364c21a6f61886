#pragma once

// The rights the client asks for (CheckRight, HasRight), named after what
// they guard; a right is a function id the server grants per business.

namespace qrt::client::Right {

inline constexpr int WarehouseOperations = 1;
inline constexpr int MoneyOperations = 2;
// With 1, 2 or 25: lets the catalogue show counterparties and representatives.
inline constexpr int ViewCounterparties = 3;
// Reports and control lists; with 2 the catalogue's accounts, with 1 or 25 its warehouses.
inline constexpr int Reports = 6;
inline constexpr int Currencies = 9;
// Changes of reference data: cards, groups, deletes, moves between groups.
inline constexpr int RefData = 10;
inline constexpr int OpeningBalances = 11;
inline constexpr int Reservations = 25;
inline constexpr int OrderCosting = 1001;
inline constexpr int CostingComparison = 1002;
inline constexpr int AccrualRun = 5000;

} // namespace qrt::client::Right
