#pragma once

// The rights the client asks for (CheckRight, HasRight), named after what
// they guard; a right is a function id the server grants per business.

namespace qrt::client::Right {

// No right asked: an action open to every user, a business list of every
// business of the user.
inline constexpr int None = -1;

inline constexpr int WarehouseOperations = 1;
inline constexpr int MoneyOperations = 2;
// With 1, 2 or 25: lets the catalogue show counterparties and representatives.
inline constexpr int ViewCounterparties = 3;
inline constexpr int OffsetOperations = 4;
// Reports and control lists; with 2 the catalogue's accounts, with 1 or 25 its warehouses.
inline constexpr int Reports = 6;
// Viewing operations: the archive, its journal and the reservations window.
inline constexpr int ViewOperations = 7;
inline constexpr int Currencies = 9;
// Changes of reference data: cards, groups, deletes, moves between groups.
inline constexpr int RefData = 10;
inline constexpr int OpeningBalances = 11;
// Closing a period of the business balance.
inline constexpr int BalanceClosing = 12;
// The balance, its closing archive and the cost reports.
inline constexpr int BalanceReports = 15;
inline constexpr int Revaluation = 21;
inline constexpr int Reservations = 25;
// The documents and their reference data ("НСИ").
inline constexpr int Documents = 26;
inline constexpr int Budgets = 110;
inline constexpr int OrderCosting = 1001;
inline constexpr int CostingComparison = 1002;
// The account cards (one account, several, by currencies).
inline constexpr int AccountCard = 2001;
// The settlement cards and report of a counterparty.
inline constexpr int SettlementCard = 2002;
// The shipment reports: profitability, average stock, shipments, materials used.
inline constexpr int ShipmentReports = 2003;
inline constexpr int MonthlyNonRawCosts = 2004;
inline constexpr int CustomerReport = 2005;
inline constexpr int CounterpartyResults = 2006;
inline constexpr int GoodsResults = 2007;
// The generation of automatic operations and its parameters.
inline constexpr int OperationGeneration = 2009;
// The goods movement of one warehouse and the average stock.
inline constexpr int WarehouseMovement = 2010;
inline constexpr int AccrualRun = 5000;

} // namespace qrt::client::Right
