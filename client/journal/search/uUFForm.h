#pragma once

// The universal filter editor (TUFForm): a filter's name and business, its
// general conditions, up to ten additional condition groups, the grouping
// levels and aggregates; saved on the filter server, written to and read
// from ".fds" files, and run; and ShowUFForm that opens it.

#include "ClientDataSet.h"
#include "FilterValuePicker.h"
#include "FltServer.h"
#include "UnivFilter.h"

#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <memory>
#include <vector>

class QAction;
class QLineEdit;
class QObject;
class QPushButton;
class QTableWidget;
class QTabWidget;
class QToolButton;

namespace qrt {
class RpcConnection;
}

namespace qrt::client {

class TfBsnSelector;
class TfFltTree;
struct SearchTasks;

// Opens a new filter editor on the filter server connection: loads the model
// (1: operations) and the filter (-1: a new one) and shows the window without
// waiting. copy: the loaded filter is saved as a new one. notify (may be
// nullptr) receives WM_FILTERSAVED (filter id, 0) after every save. A
// failure frees the window and throws UserError with its message.
void ShowUFForm(RpcConnection& connection, int modelId, const QVariant& userId, QObject* notify, int filterId,
    const FilterValuePicker& picker, bool copy = false);

class TUFForm : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxGroups = 10;

    explicit TUFForm(RpcConnection& connection);
    ~TUFForm() override;

    // Reads the model into the scratch and main tasks.
    void Init(int modelId, const QVariant& userId, QObject* notify, const FilterValuePicker& picker);
    // Reads the filter (-1: a new one); "Ошибка при чтении фильтра " and the reason on failure.
    void LoadFilter(int filterId);
    // Saves on the filter server in one transaction; false (and the reason
    // shown) when refused, the editor as it was.
    bool SaveFilter();
    void MakeCopy() { m_filterId = -1; }

    // The file ".fds": write the business and conditions, read them back.
    void SaveToFile(const QString& path);
    void LoadFromFile(const QString& path);

    // The general conditions and the groups, edited in the condition window.
    void EditMainConds();
    void ClearMainConds();
    void EditCondGroup(bool isNew, bool isCopy);
    void DeleteCondGroup();
    // Grouping levels and aggregates.
    void AddGrp();
    void AddGrpMember(const QVariant& relId, const QVariant& objId, const QVariant& propId);
    void DeleteGrp();
    void MoveGrp(int by);
    void AddAgg();
    void AddAggMember(const QVariant& relId, const QVariant& propId);
    void DeleteAgg();
    void SetAggCode(int row, int aggCode);

    // "Найти": the list of the operations found, or the summary tree.
    void Find();
    void RunSearch(bool nodeFlag);
    void RunGroupedSearch();

    void ApplyBusiness(const QVariant& business, bool force, filter::TTaskMasterClass& task);
    void ChangeBusiness(const QVariant& business);
    // Whether closing may go on: asks "Сохранить фильтр?" while there are changes.
    bool CanClose();

    bool modified() const { return m_modified; }
    int filterId() const { return m_filterId; }
    QString storedName() const { return m_name; }
    QVariant business() const;
    filter::TTaskMasterClass& mainTask() const { return *m_main; }
    int groupCount() const { return int(m_groups.size()); }
    filter::TTaskMasterClass& groupTask(int i) const { return *m_groups[size_t(i)].task; }
    QString groupText(int i) const { return m_groups[size_t(i)].text; }
    int currentGroup() const;
    void setCurrentGroup(int i);
    FltServer& server() { return m_server; }

    // A grouping level or an aggregate as the editor keeps it.
    struct Level {
        QVariant relId, objId, propId;
        QString text;
        int kind = 0;
        int aggCode = 0;
    };
    const QList<Level>& levels() const { return m_levels; }
    const QList<Level>& aggs() const { return m_aggs; }

    QLineEdit* edName = nullptr;
    TfBsnSelector* fBsnSelector1 = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* btnCancel = nullptr;
    QTabWidget* PageControl1 = nullptr;
    QWidget* tsFlrPg = nullptr;
    QWidget* tsDataPg = nullptr;
    QToolButton* SpeedButton2 = nullptr;
    QTableWidget* StringGrid1 = nullptr;
    QTableWidget* DBGrid1 = nullptr;
    QTableWidget* DBGrid2 = nullptr;
    QTableWidget* DrawGrid1 = nullptr;
    TfFltTree* fFltTree1 = nullptr;
    ClientDataSet cdsData;
    ClientDataSet cdsGetDataTree;

    QAction* aLoad = nullptr;
    QAction* aSave = nullptr;
    QAction* aEditMain = nullptr;
    QAction* aClearMain = nullptr;
    QAction* aAddGrp = nullptr;
    QAction* aDelGrp = nullptr;
    QAction* aUpGrp = nullptr;
    QAction* aDownGrp = nullptr;
    QAction* aAddAgg = nullptr;
    QAction* aDelAgg = nullptr;
    QAction* aNew = nullptr;
    QAction* aEdit = nullptr;
    QAction* aCopy = nullptr;
    QAction* aDel = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    struct Group {
        QString text;
        std::unique_ptr<filter::TTaskMasterClass> task;
    };

    SearchTasks searchTasks() const;
    void buildControls();
    QWidget* buildConditionsPage();
    void buildResultPage();
    void wire();
    std::unique_ptr<filter::TTaskMasterClass> newTask();
    void requireBusiness() const;
    void readConditions();
    void readLevels();
    void writeFilter();
    void fillLevel(Level& level) const;
    void refreshMain();
    void refreshGroups();
    void refreshLevels();
    void refreshAggs();
    void updateGroupActions();
    void updateLevelActions();
    void setModified() { m_modified = true; }
    void reportSkipped(const QStringList& skipped);
    bool confirmDelete(const QString& text);
    // Removes the current row of a level or aggregate grid after the question.
    bool removeCurrent(QList<Level>& rows, const QTableWidget* grid);
    void saveToFileAsked();
    void loadFromFileAsked();

    FltServer m_server;
    int m_modelId = 1;
    QVariant m_userId;
    int m_filterId = -1;
    QString m_name;
    QPointer<QObject> m_notify;
    FilterValuePicker m_picker;
    bool m_modified = false;
    std::unique_ptr<filter::TTaskMasterClass> m_main;
    std::unique_ptr<filter::TTaskMasterClass> m_scratch;
    std::vector<Group> m_groups;
    QList<Level> m_levels;
    QList<Level> m_aggs;
};

} // namespace qrt::client
