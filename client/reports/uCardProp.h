#pragma once

// "Настройка колонок": a checked list of a report grid's columns; the
// dialog keeps its place.

#include <QDialog>

class QListWidget;

namespace qrt::client {

class TCardProp : public QDialog {
    Q_OBJECT

public:
    explicit TCardProp(QWidget* owner = nullptr);
    ~TCardProp() override;

    void addColumn(const QString& title, bool checked);
    bool isChecked(int entry) const;
    void setChecked(int entry, bool on);

    QListWidget* ListBox1 = nullptr;

protected:
    void showEvent(QShowEvent* e) override;

private:
    bool m_placed = false;
};

} // namespace qrt::client
