#pragma once

// What the three balance detail windows share: the light operations journal
// of the operations behind one figure, the business, "Перечитать", the total
// "Итого:" of the rows' WorkSum and "Закрыть"; the record the window was
// loaded with and its place, kept per figure.

#include "JournalBalances.h"

#include <QWidget>

#include <functional>

class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;

namespace qrt::client {

class TfBsnSelector;

class TBlnDetailWindow : public QWidget {
    Q_OBJECT

public:
    TBlnDetailWindow(const QString& name, const QString& caption);
    ~TBlnDetailWindow() override;

    // Loads the window for the record (kept as its copy).
    virtual void Load(const TBlnDetailData& data) = 0;
    // Builds a record from the kept one and the controls, then loads it.
    virtual void Reread() = 0;

    const TBlnDetailData& data() const { return m_data; }
    // "\SOFTWARE\QJ\Vxlr_QRT\" + the window's name and its figure's switches,
    // unless a key of its own is set.
    QString placeKey() const;
    void setPlaceKey(const QString& key) { m_placeKey = key; }
    void restorePlace();

    TfBsnSelector* fBsnSelector1 = nullptr;
    QPushButton* Button1 = nullptr;
    QLineEdit* edSum = nullptr;
    QLabel* lbSum = nullptr;
    QPushButton* btnCancel = nullptr;
    ArcLiteFrame* fArcLite1 = nullptr;

protected:
    // The row of controls above the journal (after the business).
    QHBoxLayout* controlsRow() const { return m_controls; }
    // Keeps the record, loads the extra columns of its business and sets the selector.
    void takeData(const TBlnDetailData& data);
    // The caption of the record's figure, the first switch set; empty for none.
    static QString figureCaption(const TBlnDetailData& data);
    // Adds up the shown rows' WorkSum into edSum in the format.
    void showTotal(const QString& format, bool dropBlanks);
    // Runs a load under the wait cursor, the grid's updates suspended.
    void busyLoad(const std::function<void()>& load);
    QVariant selectedBusiness() const;

private:
    QString m_name;
    QHBoxLayout* m_controls = nullptr;
    TBlnDetailData m_data;
    QString m_placeKey;
    bool m_placed = false;
};

// Shows a new detail window, loads it with the record and restores its
// place; a failed load frees the window and raises the same message.
template <class W, class... Args> W* ShowBlnDetailWindow(const TBlnDetailData& data, Args&&... args)
{
    auto* w = new W(std::forward<Args>(args)...);
    try {
        w->show();
        w->repaint();
        w->Load(data);
        w->restorePlace();
    } catch (...) {
        delete w;
        throw;
    }
    return w;
}

} // namespace qrt::client
