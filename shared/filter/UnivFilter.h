#pragma once

// The universal search filter in memory: the model of relations and
// properties a search may test, and the conditions of one search task.
//
// A task owns everything created in it; objects, properties and conditions
// are made through the task and keep non-owning references to each other.
// The model is passed in (rows of "dsGetObj" and "dsGetUnivPropList"),
// never read here.

#include "DataPacket.h"
#include "FltCondKinds.h"
#include "RpcError.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <optional>
#include <vector>

namespace qrt::filter {

// A refusal or misuse in the filter code: the Russian text the user sees.
// A server answers it as a Server error.
class FilterError : public RpcError {
public:
    explicit FilterError(const QString& message);
};

// The kind of a FieldType text: trimmed, without letter case.
int FieldKindOf(const QString& fieldType);

// Looks up an object's display name by the object kind's id_Obj and the
// object's id; nullopt when the server does not know it.
class IFltObjNames {
public:
    virtual ~IFltObjNames() = default;
    virtual std::optional<QString> ObjName(int idObj, int id) = 0;
};

class TTaskMasterClass;
class TObjData;
class TPropData;
class TFilterData;

class TNamedClass {
public:
    QString Name;
};

class TUFClass : public TNamedClass {
public:
    explicit TUFClass(TTaskMasterClass* task)
        : m_task(task)
    {
    }
    TTaskMasterClass* Task() const { return m_task; }

private:
    TTaskMasterClass* m_task;
};

// The common base of objects (relations) and properties.
class TUFDBObj : public TUFClass {
public:
    QVariant ID_Rel; // objects only; Null for properties
    bool InUse = false;
    int ID = 0; // id_Obj or id_Prop
    int Kind = KindObject;

    bool IsObject() const { return m_isObject; }
    // The object itself, or a property's object (nullptr when it has none).
    const TObjData* Obj() const;

    QVariant GetRelID() const;
    QVariant GetRelParent() const;
    QString GetTableName() const;
    QString GetRelField() const;
    QString GetKeyField() const;
    bool GetIsDetail() const;
    bool GetIsExtParam() const;
    QVariant GetObjID() const;
    QVariant GetPropID() const; // Null for an object
    QString GetFieldName() const; // empty for an object
    bool GetInUse() const { return InUse; }
    QString GetFullName() const;
    void SetIsExtParam(bool value);

protected:
    TUFDBObj(TTaskMasterClass* task, bool isObject);

private:
    bool m_isObject;
};

class TPropGrp : public TNamedClass {
public:
    QList<TPropData*> Props; // not owned
    TObjData* Owner = nullptr;

    void AddProp(TPropData* prop);
};

// One relation of the model.
class TObjData : public TUFDBObj {
public:
    explicit TObjData(TTaskMasterClass* task);

    QVariant id_RelParent; // Null for the root relation
    QVariant RelField; // the parent's column referring to this table
    QVariant NameField; // the column holding an object's display name
    bool isDetail = false;
    QString TableName;
    QString KeyField;
    QList<TPropData*> Props; // owned by the task
    std::vector<std::unique_ptr<TPropGrp>> Groups;
    int MinLen = 0;
    QVariant ExtID;
    bool isExtParam = false;

    int GetMinLen() const { return MinLen; }
    QVariant GetNameField() const { return NameField; }
    TPropGrp* FindGroup(const QString& name) const;
    TPropGrp* AddGroup(const QString& name);

    void SetRelID(const QVariant& v) { ID_Rel = v; }
    void SetRelParent(const QVariant& v) { id_RelParent = v; }
    void SetTableName(const QString& v) { TableName = v; }
    void SetRelField(const QString& v) { RelField = v; }
    void SetKeyField(const QString& v) { KeyField = v; }
    void SetNameField(const QVariant& v) { NameField = v; }
    void SetIsDetail(bool v) { isDetail = v; }
};

// One property (column) of a relation.
class TPropData : public TUFDBObj {
public:
    explicit TPropData(TTaskMasterClass* task);

    QString FieldName;
    TObjData* Owner = nullptr;
    TPropGrp* Group = nullptr;
    bool NeedAlias = false;
    bool Shown = false;

    void SetFieldName(const QString& v) { FieldName = v; }
};

// One condition of a task.
class TFilterData : public TUFClass {
public:
    explicit TFilterData(TTaskMasterClass* task);
    ~TFilterData();
    TFilterData(const TFilterData&) = delete;
    TFilterData& operator=(const TFilterData&) = delete;

    QString Par2;
    QString Text; // the cached display text
    QStringList Names; // the looked-up object names
    int CondCode = 0;
    QString Par1;

    void SetMember(TUFDBObj* member);
    TUFDBObj* GetMember() const { return m_member; }
    QString GetPar2() const; // Par2 for codes 9 and 10, else empty
    QString GetText(); // builds the text when the cache is empty
    QString GetFirstValue() const;

private:
    TUFDBObj* m_member = nullptr;
};

// One search task: a complete copy of the model and its conditions (AND).
class TTaskMasterClass {
public:
    explicit TTaskMasterClass(IFltObjNames* names = nullptr);
    ~TTaskMasterClass();
    TTaskMasterClass(const TTaskMasterClass&) = delete;
    TTaskMasterClass& operator=(const TTaskMasterClass&) = delete;

    IFltObjNames* Names() const { return m_names; }

    TObjData* NewObj();
    // A property appended to obj's properties.
    TPropData* NewProp(TObjData* obj);
    TFilterData* NewCond();
    void DeleteCond(int index);

    TObjData* GetObj(int i) const { return m_objs[size_t(i)].get(); }
    int ObjCount() const { return int(m_objs.size()); }
    TPropData* GetProp(int i) const { return m_props[size_t(i)].get(); }
    int PropCount() const { return int(m_props.size()); }
    TFilterData* GetCond(int i) const { return m_conds[size_t(i)].get(); }
    int CondCount() const { return int(m_conds.size()); }

    void ClearObjs();
    void ClearConds();
    TObjData* GetRootObj() const;
    TObjData* FindObj(const QVariant& idObj, const QVariant& relId) const;
    TPropData* FindProp(const QVariant& idProp, const QVariant& relId) const;
    // The relation with that ID_Rel (relation ids are unique in a model).
    TObjData* FindRel(int relId) const;
    int FirstIncompleteCond() const;
    void ExchangeConds(int i, int j);

private:
    IFltObjNames* m_names;
    std::vector<std::unique_ptr<TObjData>> m_objs;
    std::vector<std::unique_ptr<TPropData>> m_props;
    std::vector<std::unique_ptr<TFilterData>> m_conds;
};

// Whether a condition of that code has the values it needs.
bool CondComplete(int code, const QString& par1, const QString& par2);

// Adds a condition on the property (idProp not Null) or the relation;
// false, and nothing added, when the model lacks the member.
bool AddCond(TTaskMasterClass& task, const QVariant& idProp, const QVariant& idObj, const QString& par2,
    const QString& par1, int code, const QVariant& relId);
// The same from a row of fields id_Prop, id_Obj, Par2, Par1, CondCode, id_Rel.
bool AddCondFromRow(TTaskMasterClass& task, const DataPacket& rows, int row);
bool CopyCond(TTaskMasterClass& task, const TFilterData& cond);

// Fills a task from the rows of "dsGetObj" and "dsGetUnivPropList" (fields
// looked up without letter case); the task's objects are freed first.
void LoadFilterModel(TTaskMasterClass& task, const DataPacket& objRows, const DataPacket& propRows);
// Names or hides the extra-data properties from the rows of
// "dsOperExtDataNamez" (Type, NumPrm, Visible, ParName).
void LoadExtDataNames(TTaskMasterClass& task, const DataPacket& extRows);

// The condition's values as shown (dates as DateTimeText).
std::pair<QString, QString> CondValueTexts(const TFilterData& cond);
// The display text of a condition; names of chosen objects are looked up
// through names (none: the ids stay as they are).
QString CondText(TFilterData& cond, IFltObjNames* names);
void RefreshCondText(TFilterData& cond, bool force, IFltObjNames* names);
// The texts of all conditions of a task, CR LF between them.
QString CondGroupText(TTaskMasterClass& task);

} // namespace qrt::filter
