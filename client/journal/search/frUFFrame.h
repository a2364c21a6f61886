#pragma once

// The condition frame (TUFFrame): the model tree on the left, the kind and
// value editors of the current condition on the right and the AND-list of
// conditions below; it edits a task of its own.

#include "FilterValuePicker.h"
#include "UnivFilter.h"

#include <QVariant>
#include <QWidget>

#include <memory>

class QAction;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QSplitter;
class QTableWidget;
class QTimeEdit;

namespace qrt::client {

class FltServer;
class TUFTree;

class TUFFrame : public QWidget {
    Q_OBJECT
public:
    explicit TUFFrame(QWidget* parent = nullptr);
    ~TUFFrame() override;

    void Init(FltServer& server, int modelId, const FilterValuePicker& picker, const filter::TTaskMasterClass& source,
        const QVariant& business, const QVariant& userId);
    void SetBusiness(const QVariant& business, bool force);
    // Copies the source's conditions in (up to the first whose member the model lacks).
    void LoadConds(const filter::TTaskMasterClass& source);
    // Selects the first incomplete condition and raises "Не задано условие фильтра".
    void CheckComplete();
    void SelectCond(int index);

    // Adds a condition on the tree's selected member (aAdd).
    void AddCond();
    // Picks an object of the relation (the main window's picker, else the
    // object value picker): true with its name and id.
    bool PickObject(const filter::TObjData& rel, QString& name, int& id);

    filter::TTaskMasterClass* task() const { return m_task.get(); }
    int currentIndex() const { return m_cur; }
    // The condition's kind code of each item of TypeCondBox.
    QList<int> offeredCodes() const;
    // Sets the kind of the current condition as the kind box does.
    void SetCondCode(int code);

    TUFTree* UFTree1 = nullptr;
    QGroupBox* gbCond = nullptr;
    QComboBox* TypeCondBox = nullptr;
    QLabel* lbValue1 = nullptr;
    QLabel* lbValue2 = nullptr;
    QTableWidget* CondGrid = nullptr;
    QAction* aAdd = nullptr;
    QAction* aDel = nullptr;
    QAction* aClear = nullptr;
    QAction* aUp = nullptr;
    QAction* aDown = nullptr;

    // The value editors of the current condition (nullptr when not built).
    QLineEdit* edValue1 = nullptr;
    QLineEdit* edValue2 = nullptr;
    QDateEdit* deValue1 = nullptr;
    QDateEdit* deValue2 = nullptr;
    QCheckBox* cbTime1 = nullptr;
    QCheckBox* cbTime2 = nullptr;
    QTimeEdit* teValue1 = nullptr;
    QTimeEdit* teValue2 = nullptr;
    QListWidget* lbList = nullptr;

    // The list of a list condition: add, edit (the selected item) and delete.
    void EditListItem(int item);
    void DeleteListItem();
    void PickSingleObject();

private:
    filter::TFilterData* cur() const;
    bool extParamInUse(const filter::TUFDBObj* member) const;
    bool canAdd() const;
    void addFromTree();
    void deleteCond();
    void clearConds();
    void moveCond(int by);
    void refreshGrid();
    void refreshRow(int row);
    void updateActions();
    void typeChanged();
    void BuildValueEditors(int code);
    void freeEditors();
    QWidget* makeValueEditor(int which, const QString& par);
    void ValueChanged(int which);
    void buildList();
    void ListChanged();
    void setText(filter::TFilterData& c, const QString& valueText);

    FltServer* m_server = nullptr;
    int m_modelId = 0;
    QVariant m_business;
    QVariant m_userId;
    FilterValuePicker m_picker;
    std::unique_ptr<filter::TTaskMasterClass> m_task;
    int m_cur = -1;
    QWidget* m_editors = nullptr;
    QSplitter* m_split = nullptr;
    bool m_building = false;
};

} // namespace qrt::client
