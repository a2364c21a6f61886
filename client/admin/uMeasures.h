#pragma once

// Units of measure: the list "Единицы измерения" of a business and the
// measure card, which keeps the hidden values of a unit as loaded.

#include "CardFrame.h"
#include "ListFrame.h"

class QLineEdit;

namespace qrt::client {

class TMeasuresFrame : public TListFrame {
    Q_OBJECT

public:
    explicit TMeasuresFrame(QWidget* parent = nullptr);

    void setReadOnly(bool readOnly);
    // -333 (or Null): no business, an empty list without "Добавить".
    void OpenMeasures(const QVariant& business, const QVariant& stand = QVariant());
    int business() const { return m_business; }

protected:
    void businessChosen(const QVariant& business) override;

private:
    void editMeasure(const QVariant& id);
    void deleteMeasure();
    bool m_readOnly = false;
    int m_business = -333;
};

class TMeasureDetailForm : public TCardFrame {
    Q_OBJECT

public:
    explicit TMeasureDetailForm(QWidget* parent = nullptr);

    // A new unit takes the opener's base unit (-1: none) and business.
    void LoadMeasure(const QVariant& id, int baseMeasure, const QString& baseName, int business);

    QLineEdit* edName = nullptr;
    QLineEdit* edShortName = nullptr;

protected:
    bool checkInput() override;
    void initNew() override;
    QVariant writeToServer() override;

private:
    int m_business = -1;
    int m_baseMeasure = -1;
    QString m_baseName;
};

bool ShowMeasures(const QVariant& business, QVariant& id, QString& name, bool readOnly, bool showToolbar, bool modal);
bool EditMeasureDetails(QVariant& id, bool readOnly, int baseMeasure, const QString& baseName, int business);

} // namespace qrt::client
