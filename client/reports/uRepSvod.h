#pragma once

// "Сравнение ежемесячных результатов": a business's result of a year month by
// month, its figures as the balance counts them.

#include "uRepLoss.h"

namespace qrt::client {

class TRepSvod : public TRepYearWindow {
    Q_OBJECT

public:
    TRepSvod();
    ~TRepSvod() override;

    void Reload() override;

protected:
    int detailRepNum() const override { return 0; }
    int monthOfColumn(int column) const override { return column; }
    QString monthTitle(const QString& title) const override { return title; }
};

void ShowRepSvod();

} // namespace qrt::client
