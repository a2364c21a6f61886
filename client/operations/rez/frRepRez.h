#pragma once

// The reservation list (TfRepRez): one row per goods line of a reservation
// from "dsGoodsRez" with the reserved, shipped and remaining quantities, a
// fully shipped line grey and struck out, and the actions on the current
// row's reservation (edit, copy, ship, delete in the warehouse editor).

#include "ListFrame.h"
#include "OperRecords.h"

#include <functional>

namespace qrt::client {

class TfRepRez : public TListFrame {
    Q_OBJECT

public:
    explicit TfRepRez(QWidget* parent = nullptr);

    // Reads the reservations of the filter.
    void RefreshRez(const TParamz201& p);
    // Titles the shipped column ("Кол-во|Выписано" by default).
    void setSendedTitle(const QString& title);
    // What "Обновить" and the editors' change messages run; the frame's own
    // re-read keeping the operation when unset.
    std::function<void()> FOnRefresh;
    // "Обновить": FOnRefresh or the frame's own re-read.
    void refresh();

protected:
    bool event(QEvent* e) override;

private:
    void openReservation(bool TOperParamz::*flag1, bool TOperParamz::*flag2);
    void rereadKeepingOperation();
    QList<GridColumn> m_columns;
};

} // namespace qrt::client
