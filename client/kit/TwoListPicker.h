#pragma once

// A modal two-list picker: the objects of one kind of a business on the left
// (the catalogue's list of the kind), the chosen ones on the right, the
// buttons ">", ">>", "<", "<<" between them. On "OK" the chosen objects are
// handed, in their order, to the caller's callback under the progress
// window; an error of the callback stops the walk and reaches the caller.

#include "ObjKind.h"

#include <QDialog>
#include <QList>
#include <QVariant>

#include <functional>

class QListWidget;
class QPushButton;

namespace qrt::client {

class CatalogueList;

class TTwoListPicker : public QDialog {
    Q_OBJECT

public:
    using Callback = std::function<void(const QVariant& id, const QString& name)>;

    // name: the window's class name for its position; progress: the text of
    // the progress window while the objects are handed over.
    TTwoListPicker(const QString& name, const QString& caption, ObjKind kind, const QString& progress);
    ~TTwoListPicker() override;

    // Opens the left list for the business.
    using QDialog::open;
    void open(int business);
    // Shows the picker; on "OK" hands every chosen object to the callback.
    bool run(const Callback& callback);

    // Adds an object unless the chosen list holds its id already.
    void addChosen(const QVariant& id, const QString& name);
    QList<std::pair<QVariant, QString>> chosen() const { return m_chosen; }
    void addCurrent(); // ">"
    void addAll(); // ">>"
    void removeCurrent(); // "<"
    void removeAll(); // "<<"
    void updateButtons();

    CatalogueList* list() const { return m_list; }
    QListWidget* lbChosen = nullptr;
    QPushButton* btAdd = nullptr;
    QPushButton* btAddAll = nullptr;
    QPushButton* btRemove = nullptr;
    QPushButton* btRemoveAll = nullptr;
    QPushButton* btOk = nullptr;

protected:
    // A double click on a row of the left lists does ">".
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refill();

    QString m_name;
    QString m_progress;
    CatalogueList* m_list = nullptr;
    QList<std::pair<QVariant, QString>> m_chosen;
};

} // namespace qrt::client
