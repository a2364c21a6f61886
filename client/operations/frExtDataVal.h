#pragma once

// The extra data values of an operation: one row per parameter its business
// defines (numbers, texts, dates, 15 of each), entered or cleared by the user
// and handed to the save routine as the 45 values of the header call.

#include "ClientDataSet.h"

#include <QWidget>

#include <array>

class QAction;
class QToolBar;

namespace qrt::client {

class DataGrid;

// The 45 extra values in the order of the header call.
struct TExtValues {
    std::array<QVariant, 15> Dig;
    std::array<QVariant, 15> Str;
    std::array<QVariant, 15> Date;
};

class TfExtDataVal : public QWidget {
    Q_OBJECT

public:
    explicit TfExtDataVal(QWidget* parent = nullptr);
    ~TfExtDataVal() override;

    // Loads the rows of the operation (a new one, Null: the business's
    // parameters, empty); the same business again keeps the entries.
    void Open(const QVariant& id_Oper, const QVariant& id_business);
    // Copies the entered values into their outputs; outputs without a row
    // stay as they are, and of two rows of one parameter the later wins.
    void GetValues(TExtValues& values);

    // "Редактировать": asks the value of the current row's type.
    void aEditExecute();
    // "Очистить": the current row's values become Null.
    void Action1Execute();
    // "Вставить": the clipboard's number or text into the current row.
    void aPostExecute();
    // Hides the tool bar and the actions "Редактировать" and "Очистить".
    void setEditable(bool editable);

    ClientDataSet cdsExtData;
    DataGrid* RxDBGrid1 = nullptr;
    QToolBar* ToolBar1 = nullptr;
    QAction* aEdit = nullptr;
    QAction* Action1 = nullptr;
    QAction* aPost = nullptr;

private:
    void updateActions();
    void setRowValue(int type, const QVariant& value);
    QString layoutKey() const;

    QVariant m_oper;
    QVariant m_business;
    QString m_layoutKey;
};

} // namespace qrt::client
