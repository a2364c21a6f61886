#pragma once

// The object value picker "Выбор объекта" (TFrmInputBoxObj): the objects of
// one kind from the filter server's "dsObj", narrowed by name on the client
// or searched by name on the server for large kinds; and SelectObjValue.

#include "ClientDataSet.h"
#include "PickerDialog.h"

#include <QVariant>

class QLabel;
class QLineEdit;
class QToolButton;

namespace qrt::client {

class FltServer;

class TFrmInputBoxObj : public TPickerDialog {
    Q_OBJECT
public:
    // minLen above 0: the list is searched on the server by at least that many letters.
    TFrmInputBoxObj(FltServer& server, int minLen, const QVariant& business, QWidget* owner);

    // Opens the kind's list (minimum 0) or the one object id (minimum above 0 and an id).
    void start(int idObj, int id);
    // The server search by the edit's text; "Введите не менее N букв" when it is too short.
    void search();

    ClientDataSet cdsObj;
    QLabel* Label1 = nullptr;
    QLineEdit* FilterEdit = nullptr;
    QToolButton* SpeedButton1 = nullptr;
    QLabel* lbCount = nullptr;
    DataGrid* RxDBGrid1 = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applyClientFilter();
    void updateCount();

    int m_minLen;
    QVariant m_business;
};

// True on OK with the chosen object's id and name; both unchanged otherwise.
bool SelectObjValue(const QString& caption, int idObj, int& id, QWidget* owner, const QVariant& business, int minLen,
    FltServer& server, QString& name);

} // namespace qrt::client
