#pragma once

// The goods card: names, bar code, unit of measure, category, customs and
// document codes of one goods item and, with the price option, its price.
// The dialog TWareProp hosts it for EditWare.

#include "CardFrame.h"

class QCheckBox;
class QLineEdit;
class QToolButton;

namespace qrt::client {

class TfWareProp : public TCardFrame {
    Q_OBJECT

public:
    explicit TfWareProp(QWidget* parent = nullptr);

    // Opens the item (-1: a new one in the category; -13 counts as none).
    void LoadWareProp(const QVariant& ctgId, const QVariant& goodsId, int business);
    QVariant category() const { return m_ctg; }
    // "Код": the business number, "-1-" and the id with at least five digits.
    void GenerateBarCode();
    void ChooseMeasure();
    void ChooseCategory();

    QLineEdit* edName = nullptr;
    QLineEdit* DBEdit2 = nullptr; // short name
    QLineEdit* edBarCode = nullptr;
    QLineEdit* edUsePrice = nullptr;
    QLineEdit* edCatName = nullptr;
    QToolButton* btnCat = nullptr;
    QLineEdit* DBEdit4 = nullptr; // measure, read-only
    QToolButton* btnMeasure = nullptr;
    QLineEdit* DBEdit1 = nullptr; // customs declaration
    QLineEdit* DBEdit3 = nullptr; // country
    QLineEdit* DBEdit5 = nullptr; // goods, work or service code
    QLineEdit* DBEdit6 = nullptr; // price-list number
    QLineEdit* DBEdit7 = nullptr; // article
    QLineEdit* DBEdit8 = nullptr; // stock card number
    QCheckBox* cbDisabled = nullptr;

protected:
    bool checkInput() override;
    void initNew() override;
    QVariant writeToServer() override;

private:
    struct TextField;
    static const QList<TextField>& textFields();
    QLineEdit* edit(const TextField& f) const;
    bool refuse(QWidget* control, const QString& caption, const QString& text);
    void showCategoryName();

    QVariant m_ctg;
    int m_business = -1;
};

// The generated goods code: business number, "-1-", the id as "00000".
QString GoodsCode(const QString& businessNumber, int goodsId);

} // namespace qrt::client
