#pragma once

// The goods category card: name, short name and parent category of one
// category of a business. The dialog "Категория" hosts it for EditWareCtg.

#include "CardFrame.h"

class QCheckBox;
class QLineEdit;
class QToolButton;

namespace qrt::client {

class TfWareCtgProp : public TCardFrame {
    Q_OBJECT

public:
    explicit TfWareCtgProp(QWidget* parent = nullptr);

    // Opens the category (-1: a new one of the business under the parent;
    // -13 counts as no parent).
    void LoadWareCtgProp(const QVariant& ctgId, int business, const QVariant& parent);
    int business() const { return m_business; }
    // "...": picks the parent among the business's categories; "Отцепить"
    // makes the category a top-level one.
    void ChooseParent();

    QLineEdit* DBEdit5 = nullptr; // parent, read-only
    QToolButton* BitBtn1 = nullptr;
    QLineEdit* DBEdit1 = nullptr; // name
    QLineEdit* DBEdit2 = nullptr; // short name
    QCheckBox* cbDisabled = nullptr;

protected:
    bool checkInput() override;
    void initNew() override;
    QVariant writeToServer() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool refuse(QWidget* control, const QString& caption, const QString& text);

    int m_business = -1;
    QVariant m_parent;
};

// The text shown when a category name holds "/".
QString CategorySlashMessage();

} // namespace qrt::client
