#pragma once

// "Импорт складских остатков": opening stock by warehouse from a workbook.

#include "uBalanceImport.h"

namespace qrt::client {

class TWHImport : public TBalanceImport {
    Q_OBJECT

public:
    explicit TWHImport(QWidget* parent = nullptr);

protected:
    bool isLastRow() const override;
    void resolveRow(int rowNo) override;
    int writeRow() override;

private:
    QHash<QString, int> m_warehouses;
    QHash<QString, int> m_measures;
};

void ShowWHImport();

} // namespace qrt::client
