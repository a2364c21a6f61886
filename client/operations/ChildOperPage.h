#pragma once

// A tab of an operation editor that lists the operations made from the
// operation: its button reads them, over ten years either side of today,
// into the operations journal, which is made inside the tab on first use.

#include "ClientDataSet.h"

#include <QStringList>
#include <QWidget>

#include <functional>

class QPushButton;

namespace qrt::client {

class TChildOperPage : public QWidget {
    Q_OBJECT

public:
    // kindFlags: the journal's kind switches set on for this list
    // ("@OperWare"; "@OperFin" and "@OperOffset").
    TChildOperPage(QWidget* parent, const char* buttonName, const QString& caption, QStringList kindFlags);

    // The operation whose children are listed, asked at every press.
    void setParentOper(std::function<int()> parent) { m_parent = std::move(parent); }
    // Called with an operation id after the journal re-read or deleted its rows.
    void setOnOperChanged(std::function<void(int)> fn) { m_onOperChanged = std::move(fn); }

    // Reads the children again (the button's action).
    void ShowOperations();

    QPushButton* button = nullptr;
    QWidget* fArc1 = nullptr; // the journal, made at the first press
    ClientDataSet cdsOpers;

private:
    QStringList m_kindFlags;
    std::function<int()> m_parent;
    std::function<void(int)> m_onOperChanged;
};

} // namespace qrt::client
