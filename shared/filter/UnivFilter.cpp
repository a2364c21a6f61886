/*
 * Builds the search model in memory from packet rows, ties conditions to its members and turns the
 * conditions into display text. LoadFilterModel fills a task with objects, properties and groups;
 * LoadExtDataNames may then name or hide the properties that need an alias. AddCond finds a member
 * by its id and relation id and SetMember marks it in use; CondText later reads that member for
 * the caption and values. Conditions do not own their members but write to them when destroyed, so
 * they must be cleared before the objects.
 */
#include "UnivFilter.h"

#include "FltCondKinds.h"
#include "QrtValue.h"

#include <algorithm>

namespace qrt::filter {

FilterError::FilterError(const QString& message)
    : RpcError(RpcError::Kind::Server, message)
{
}

int FieldKindOf(const QString& fieldType)
{
    const QString t = fieldType.trimmed().toUpper();
    if (t == QLatin1String("BIT"))
        return KindBit;
    if (t == QLatin1String("STR"))
        return KindStr;
    if (t == QLatin1String("INT"))
        return KindInt;
    if (t == QLatin1String("FLOAT"))
        return KindFloat;
    if (t == QLatin1String("DATE"))
        return KindDate;
    return KindOther;
}

// ---- members ---------------------------------------------------------------

TUFDBObj::TUFDBObj(TTaskMasterClass* task, bool isObject)
    : TUFClass(task)
    , ID_Rel(nullValue())
    , m_isObject(isObject)
{
}

// The casts rely on m_isObject, which the constructors fix: TObjData passes true, TPropData false.
// Another class derived from this base would have to keep to that pairing.
const TObjData* TUFDBObj::Obj() const
{
    if (m_isObject)
        return static_cast<const TObjData*>(this);
    return static_cast<const TPropData*>(this)->Owner;
}

// Goes through Obj(), so a property answers with its owner's relation id, not with its own ID_Rel,
// which stays Null.
QVariant TUFDBObj::GetRelID() const
{
    const TObjData* o = Obj();
    return o ? o->ID_Rel : nullValue();
}

QVariant TUFDBObj::GetRelParent() const
{
    const TObjData* o = Obj();
    return o ? o->id_RelParent : nullValue();
}

QString TUFDBObj::GetTableName() const
{
    const TObjData* o = Obj();
    return o ? o->TableName : QString();
}

QString TUFDBObj::GetRelField() const
{
    const TObjData* o = Obj();
    return o && !isNullish(o->RelField) ? o->RelField.toString() : QString();
}

QString TUFDBObj::GetKeyField() const
{
    const TObjData* o = Obj();
    return o ? o->KeyField : QString();
}

bool TUFDBObj::GetIsDetail() const
{
    const TObjData* o = Obj();
    return o && o->isDetail;
}

bool TUFDBObj::GetIsExtParam() const
{
    const TObjData* o = Obj();
    return o && o->isExtParam;
}

QVariant TUFDBObj::GetObjID() const
{
    const TObjData* o = Obj();
    return o ? QVariant(o->ID) : nullValue();
}

QVariant TUFDBObj::GetPropID() const
{
    return m_isObject ? nullValue() : QVariant(ID);
}

QString TUFDBObj::GetFieldName() const
{
    return m_isObject ? QString() : static_cast<const TPropData*>(this)->FieldName;
}

// The root relation's name is left out: property "Name" in group "Main" of a child relation
// "Client" gives "Client.Main/Name", but under the root only "Main/Name".
QString TUFDBObj::GetFullName() const
{
    if (m_isObject)
        return Name;
    const auto* prop = static_cast<const TPropData*>(this);
    QString text;
    if (prop->Owner && !isNullish(prop->Owner->id_RelParent))
        text += prop->Owner->Name + QLatin1Char('.');
    if (prop->Group)
        text += prop->Group->Name + QLatin1Char('/');
    return text + Name;
}

// On a property this changes the owning object, so the flag changes for all properties of that
// relation at once.
void TUFDBObj::SetIsExtParam(bool value)
{
    auto* o = const_cast<TObjData*>(Obj());
    if (!o)
        throw FilterError(QStringLiteral("Неверное обращение к объекту"));
    o->isExtParam = value;
}

void TPropGrp::AddProp(TPropData* prop)
{
    Props.append(prop);
    prop->Group = this;
}

TObjData::TObjData(TTaskMasterClass* task)
    : TUFDBObj(task, true)
    , id_RelParent(nullValue())
    , RelField(nullValue())
    , NameField(nullValue())
    , ExtID(nullValue())
{
}

TPropGrp* TObjData::FindGroup(const QString& name) const
{
    for (const auto& g : Groups)
        if (g->Name == name)
            return g.get();
    return nullptr;
}

TPropGrp* TObjData::AddGroup(const QString& name)
{
    auto group = std::make_unique<TPropGrp>();
    group->Name = name;
    group->Owner = this;
    Groups.push_back(std::move(group));
    return Groups.back().get();
}

TPropData::TPropData(TTaskMasterClass* task)
    : TUFDBObj(task, false)
{
    // The base class starts with KindObject, which does not fit a property whose field type is not
    // yet known.
    Kind = KindOther;
}

// ---- conditions ------------------------------------------------------------

TFilterData::TFilterData(TTaskMasterClass* task)
    : TUFClass(task)
{
}

TFilterData::~TFilterData()
{
    if (m_member)
        m_member->InUse = false;
}

void TFilterData::SetMember(TUFDBObj* member)
{
    // The old member is released before the new one is marked, so setting the same member again
    // leaves it in use.
    if (m_member)
        m_member->InUse = false;
    m_member = member;
    if (m_member)
        m_member->InUse = true;
}

QString TFilterData::GetPar2() const
{
    return CondNeedsPar2(CondCode) ? Par2 : QString();
}

// Changing the code or a value does not empty the cache; RefreshCondText with force rebuilds it.
// In a task without a name lookup the cache is returned as it is, even when empty.
QString TFilterData::GetText()
{
    if (Text.isEmpty() && Task() && Task()->Names())
        RefreshCondText(*this, true, Task()->Names());
    return Text;
}

QString TFilterData::GetFirstValue() const
{
    return Names.isEmpty() ? QString() : Names.first();
}

// ---- the task --------------------------------------------------------------

TTaskMasterClass::TTaskMasterClass(IFltObjNames* names)
    : m_names(names)
{
}

TTaskMasterClass::~TTaskMasterClass()
{
    // The conditions' destructors write InUse on their members, so they must run while the objects
    // and properties still exist.
    ClearConds();
    ClearObjs();
}

TObjData* TTaskMasterClass::NewObj()
{
    m_objs.push_back(std::make_unique<TObjData>(this));
    return m_objs.back().get();
}

TPropData* TTaskMasterClass::NewProp(TObjData* obj)
{
    m_props.push_back(std::make_unique<TPropData>(this));
    TPropData* prop = m_props.back().get();
    prop->Owner = obj;
    obj->Props.append(prop);
    return prop;
}

TFilterData* TTaskMasterClass::NewCond()
{
    m_conds.push_back(std::make_unique<TFilterData>(this));
    return m_conds.back().get();
}

void TTaskMasterClass::DeleteCond(int index)
{
    m_conds.erase(m_conds.begin() + index);
}

// Ends every pointer to the task's objects, properties and groups, including the members its
// conditions hold; call ClearConds first.
void TTaskMasterClass::ClearObjs()
{
    m_props.clear();
    m_objs.clear();
}

void TTaskMasterClass::ClearConds()
{
    m_conds.clear();
}

TObjData* TTaskMasterClass::GetRootObj() const
{
    for (const auto& o : m_objs)
        if (isNullish(o->id_RelParent))
            return o.get();
    return nullptr;
}

namespace {

// Ids compare as numbers whatever integer kind carries them.
bool sameId(const QVariant& a, const QVariant& b)
{
    // Two Nulls match, so an object without a relation id can be found by Null; a Null never
    // matches a number.
    if (isNullish(a) || isNullish(b))
        return isNullish(a) && isNullish(b);
    bool okA = false, okB = false;
    const qint64 x = a.toLongLong(&okA), y = b.toLongLong(&okB);
    return okA && okB && x == y;
}

} // namespace

TObjData* TTaskMasterClass::FindObj(const QVariant& idObj, const QVariant& relId) const
{
    for (const auto& o : m_objs)
        if (sameId(QVariant(o->ID), idObj) && sameId(o->ID_Rel, relId))
            return o.get();
    return nullptr;
}

// Compares the owner's relation as well, because LoadFilterModel makes a copy of a property for
// each relation of its object, and these copies share one property id.
TPropData* TTaskMasterClass::FindProp(const QVariant& idProp, const QVariant& relId) const
{
    for (const auto& p : m_props)
        if (sameId(QVariant(p->ID), idProp) && p->Owner && sameId(p->Owner->ID_Rel, relId))
            return p.get();
    return nullptr;
}

TObjData* TTaskMasterClass::FindRel(int relId) const
{
    for (const auto& o : m_objs)
        if (sameId(o->ID_Rel, QVariant(relId)))
            return o.get();
    return nullptr;
}

// Tests only that the values are present, not that they can be read as numbers, dates or ids.
bool CondComplete(int code, const QString& par1, const QString& par2)
{
    if (code == CondNone)
        return false;
    if (CondNeedsPar1(code) && par1.isEmpty())
        return false;
    return !CondNeedsPar2(code) || !par2.isEmpty();
}

int TTaskMasterClass::FirstIncompleteCond() const
{
    for (int i = 0; i < CondCount(); ++i) {
        const TFilterData* c = GetCond(i);
        if (!CondComplete(c->CondCode, c->Par1, c->Par2))
            return i;
    }
    return -1;
}

// Swaps only the owning pointers, so a TFilterData pointer held elsewhere stays valid. Both
// indexes must be in range.
void TTaskMasterClass::ExchangeConds(int i, int j)
{
    std::swap(m_conds[size_t(i)], m_conds[size_t(j)]);
}

// A non-Null idProp decides alone and idObj is then ignored; relId must match in both cases. The
// member is found before NewCond runs, so a failed lookup leaves no half-made condition. Missing
// values are accepted here and reported by FirstIncompleteCond.
bool AddCond(TTaskMasterClass& task, const QVariant& idProp, const QVariant& idObj, const QString& par2,
    const QString& par1, int code, const QVariant& relId)
{
    TUFDBObj* member = nullptr;
    if (!isNullish(idProp))
        member = task.FindProp(idProp, relId);
    else
        member = task.FindObj(idObj, relId);
    if (!member)
        return false;
    TFilterData* cond = task.NewCond();
    cond->SetMember(member);
    cond->CondCode = code;
    cond->Par1 = par1;
    cond->Par2 = par2;
    return true;
}

namespace {

// A row's value by field name, Null when the packet has no such field.
QVariant field(const DataPacket& rows, int row, const char* name)
{
    const int i = rows.fieldIndex(QString::fromLatin1(name));
    return i < 0 ? nullValue() : rows.rows[row][i];
}

QString fieldText(const DataPacket& rows, int row, const char* name)
{
    const QVariant v = field(rows, row, name);
    return isNullish(v) ? QString() : v.toString();
}

// Null, or the value as it came (a text for a column name).
QVariant fieldOrNull(const DataPacket& rows, int row, const char* name)
{
    const QVariant v = field(rows, row, name);
    return isNullish(v) ? nullValue() : v;
}

} // namespace

bool AddCondFromRow(TTaskMasterClass& task, const DataPacket& rows, int row)
{
    return AddCond(task, field(rows, row, "id_Prop"), field(rows, row, "id_Obj"), fieldText(rows, row, "Par2"),
        fieldText(rows, row, "Par1"), field(rows, row, "CondCode").toInt(), field(rows, row, "id_Rel"));
}

// Passes ids instead of the member pointer, so the copy refers to the target task's own model.
// GetPar2 drops a second value that the code does not use. The display text is not copied; it is
// built anew when needed.
bool CopyCond(TTaskMasterClass& task, const TFilterData& cond)
{
    const TUFDBObj* m = cond.GetMember();
    if (!m)
        return false;
    return AddCond(task, m->GetPropID(), m->GetObjID(), cond.GetPar2(), cond.Par1, cond.CondCode, m->GetRelID());
}

// Objects come first because each property row is attached by its id_Obj; a row that matches no
// object is dropped. No condition may still point into the old model.
void LoadFilterModel(TTaskMasterClass& task, const DataPacket& objRows, const DataPacket& propRows)
{
    task.ClearObjs();
    for (int r = 0; r < objRows.rows.size(); ++r) {
        TObjData* o = task.NewObj();
        o->ID = field(objRows, r, "id_Obj").toInt();
        o->ID_Rel = fieldOrNull(objRows, r, "ID_Rel");
        o->id_RelParent = fieldOrNull(objRows, r, "id_RelParent");
        o->Name = fieldText(objRows, r, "RelName");
        o->isDetail = field(objRows, r, "isDetail").toBool();
        o->TableName = fieldText(objRows, r, "TableName");
        o->RelField = fieldText(objRows, r, "RelField");
        o->KeyField = fieldText(objRows, r, "KeyField");
        o->MinLen = field(objRows, r, "MinLen").toInt();
        o->ExtID = fieldOrNull(objRows, r, "ExtID");
        o->isExtParam = field(objRows, r, "isExtParam").toBool();
        o->NameField = fieldOrNull(objRows, r, "NameField");
    }
    const int objCount = task.ObjCount();
    for (int r = 0; r < propRows.rows.size(); ++r) {
        const int idObj = field(propRows, r, "id_Obj").toInt();
        // The loop does not stop at a match: an object id found in several relations gets its own
        // property in each. With relations 2 and 6 both on object 2, one row makes two properties.
        for (int i = 0; i < objCount; ++i) {
            TObjData* o = task.GetObj(i);
            if (o->ID != idObj)
                continue;
            TPropData* p = task.NewProp(o);
            p->ID = field(propRows, r, "id_Prop").toInt();
            p->FieldName = fieldText(propRows, r, "FieldName");
            p->NeedAlias = field(propRows, r, "NeedAlias").toBool();
            p->Kind = FieldKindOf(fieldText(propRows, r, "FieldType"));
            const QString descr = fieldText(propRows, r, "FieldDescr");
            // Only the first bar separates group from name: "Main|Phone" gives group "Main" and
            // name "Phone", while "A|B|C" gives "A" and "B|C".
            const qsizetype bar = descr.indexOf(QLatin1Char('|'));
            if (bar < 0) {
                p->Name = descr;
                continue;
            }
            const QString groupName = descr.left(bar);
            p->Name = descr.mid(bar + 1);
            TPropGrp* g = o->FindGroup(groupName);
            if (!g)
                g = o->AddGroup(groupName);
            g->AddProp(p);
        }
    }
}

void LoadExtDataNames(TTaskMasterClass& task, const DataPacket& extRows)
{
    static const char* const prefixes[] = {"DIG", "STR", "DATE"};
    // A property without a row for this business is not offered.
    for (int i = 0; i < task.PropCount(); ++i)
        if (task.GetProp(i)->NeedAlias)
            task.GetProp(i)->Shown = false;
    for (int r = 0; r < extRows.rows.size(); ++r) {
        const int type = field(extRows, r, "Type").toInt();
        // Types 1 to 3 select a prefix; a row of another type changes no property.
        if (type < 1 || type > 3)
            continue;
        // Type 2 with NumPrm 7 gives "STR7", to be compared with the upper-cased field name.
        const QString column = QLatin1String(prefixes[type - 1]) + QString::number(field(extRows, r, "NumPrm").toInt());
        const QVariant parName = field(extRows, r, "ParName");
        const bool visible = field(extRows, r, "Visible").toBool() && !isNullish(parName);
        for (int i = 0; i < task.PropCount(); ++i) {
            TPropData* p = task.GetProp(i);
            if (!p->NeedAlias || p->FieldName.toUpper() != column)
                continue;
            // The loop goes on after a match, so the copies of the property in other relations are
            // set alike. A hidden property keeps its earlier name.
            p->Shown = visible;
            if (visible)
                p->Name = parName.toString();
        }
    }
}

namespace {

// Dates are stored as number texts, so each is parsed before it is formatted; a list is converted
// item by item.
QString dateValueText(const QString& value, int code)
{
    if (!CondIsList(code))
        return DateTimeText(ParseNumberText(value));
    QStringList items = SplitListValue(value);
    for (QString& item : items)
        item = DateTimeText(ParseNumberText(item));
    return items.join(QStringLiteral("; "));
}

// Blanks around the id are accepted, but an empty item is refused, so "5;" throws at its second
// item.
int objectIdOf(const QString& item)
{
    bool ok = false;
    const int id = item.trimmed().toInt(&ok);
    if (!ok)
        throw FilterError(QStringLiteral("«%1» не является целым числом").arg(item));
    return id;
}

} // namespace

// GetPar2 keeps an unused second value out of the result. Values of kinds other than dates are
// returned as entered.
std::pair<QString, QString> CondValueTexts(const TFilterData& cond)
{
    const TUFDBObj* m = cond.GetMember();
    if (!m)
        return {};
    QString first = cond.Par1, second = cond.GetPar2();
    if (m->Kind == KindDate) {
        if (!first.isEmpty())
            first = dateValueText(first, cond.CondCode);
        if (!second.isEmpty())
            second = DateTimeText(ParseNumberText(second));
    }
    return {first, second};
}

namespace {

// Appends a part after one blank; a part that starts with ":" follows the
// member's name directly.
void appendPart(QString& text, const QString& part)
{
    if (part.isEmpty())
        return;
    if (!text.isEmpty() && !text.endsWith(QLatin1Char(' ')) && !part.startsWith(QLatin1Char(':')))
        text += QLatin1Char(' ');
    text += part;
}

} // namespace

// Joins the member's full name, the code's caption and the values. An id test on an object also
// rewrites cond.Names and throws FilterError for an item that is no integer.
QString CondText(TFilterData& cond, IFltObjNames* names)
{
    const TUFDBObj* m = cond.GetMember();
    if (!m)
        return {};
    auto [first, second] = CondValueTexts(cond);
    if (m->IsObject())
        first = cond.Par1;
    QString text = m->GetFullName();
    const int code = cond.CondCode;
    if (code != CondNone)
        appendPart(text, CondCaption(m->Kind, code));
    // Only with these codes is Par1 read as object ids; otherwise an object's value is shown as
    // entered.
    const bool idTest = code == CondEqual || code == CondNotEqual || CondIsList(code);
    if (!first.isEmpty() && idTest && m->IsObject()) {
        cond.Names.clear();
        QStringList found;
        for (const QString& item : cond.Par1.split(QLatin1Char(';'))) {
            const int id = objectIdOf(item);
            // With a lookup, an unknown object leaves an empty item in the list; without one, the
            // id itself is shown.
            found.append(names ? names->ObjName(m->ID, id).value_or(QString()) : QString::number(id));
            cond.Names.append(found.join(QStringLiteral("; ")));
        }
        appendPart(text, found.join(QStringLiteral("; ")));
        return text.trimmed();
    }
    appendPart(text, first);
    if (!second.isEmpty())
        text += QStringLiteral(" и ") + second;
    return text.trimmed();
}

void RefreshCondText(TFilterData& cond, bool force, IFltObjNames* names)
{
    if (force || cond.Text.isEmpty())
        cond.Text = CondText(cond, names);
}

// Builds only the texts that are still empty. Unlike GetText, it does so even in a task without a
// name lookup, where the ids then appear as numbers.
QString CondGroupText(TTaskMasterClass& task)
{
    QStringList lines;
    for (int i = 0; i < task.CondCount(); ++i) {
        TFilterData* c = task.GetCond(i);
        RefreshCondText(*c, false, task.Names());
        lines.append(c->Text);
    }
    return lines.join(QStringLiteral("\r\n"));
}

} // namespace qrt::filter
