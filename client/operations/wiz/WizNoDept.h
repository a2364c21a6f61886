#pragma once

// What the two write-off wizards share (TWizNoDept): the business and
// currency selectors over a source list of the catalogue, the chosen list
// with ">", "<", ">>", "<<", the question before the run, and the run itself:
// every chosen object in one server transaction, so that a refusal of any
// operation (or a balance that changed since it was read) leaves none.

#include "ClientDataSet.h"
#include "ObjKind.h"
#include "WizWindow.h"

#include <QVariantHash>

#include <memory>

class QAction;
class QGroupBox;
class QPushButton;
class QVBoxLayout;

namespace qrt::client {

class CatalogueList;
class DataGrid;
class TfBsnSelector;
class TfCurSelector;

class TWizNoDept : public TWizWindow {
    Q_OBJECT

public:
    ~TWizNoDept() override;

    // Adds an object to the chosen list unless it is listed.
    void AddChosenObj(const QVariant& id, const QString& name);
    void aAddOneExecute();
    void aDelOneExecute();
    void aAddAllExecute();
    void aDelAllExecute();
    // The business chosen with "..." of its selector.
    virtual void businessChosen();

    TfBsnSelector* fBsnSelector1 = nullptr;
    TfCurSelector* fCurSelector1 = nullptr;
    QGroupBox* gbSource = nullptr;
    QGroupBox* gbChosen = nullptr;
    DataGrid* grdCA = nullptr;
    ClientDataSet RxMemoryData1;
    QPushButton* btnAddOne = nullptr;
    QPushButton* btnDelOne = nullptr;
    QPushButton* btnAddAll = nullptr;
    QPushButton* btnDelAll = nullptr;
    CatalogueList* source() const { return m_source.get(); }

protected:
    TWizNoDept(const QString& className, const QString& caption, const QString& chosenTitle, ObjKind sourceKind);

    // The wizard's rows, above the buttons.
    QVBoxLayout* content() const { return m_content; }
    QVariant business() const;
    // The currency chosen in the selector, Null for all.
    QVariant currency() const;
    void loadSource();
    void updateActions();

    // The check before the question ("Введены не все данные" boxes).
    virtual bool checkInput();
    virtual QString question(int count) const = 0;
    // Writes off one chosen object; counts the operations it counts and
    // keeps the id of the last one created.
    virtual void writeOff(const QVariant& id, const QString& name) = 0;
    // Before the first object and after the last.
    virtual void startRun() { }
    virtual void finishRun() { }
    virtual QString progressText() const = 0;
    virtual QString doneText() const = 0;

    // An operation of the business from the named values, approved; 0 or
    // less refuses the run. Written-off operations are then checked to have
    // left their object at zero.
    int createApproved(QVariantHash values, bool writesOff);
    // The balances of an object read from a provider with the currency of the selector.
    void readBalances(ClientDataSet& ds, const QString& provider, const QString& param, const QVariant& id);

    int m_count = 0;
    int m_last = 0;

private:
    // The check and the question behind OK.
    bool confirm();
    // The run in one server transaction, the closing box, the archive told.
    bool generate();
    void run();

    QVBoxLayout* m_content = nullptr;
    std::unique_ptr<CatalogueList> m_source;
};

} // namespace qrt::client
