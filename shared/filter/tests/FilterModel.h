/*
 * Builds in memory the two packets a search model is loaded from, one row per relation and one per
 * property, and hands both to LoadFilterModel. Rows are tied by number: a property row names the
 * id_Obj it belongs to, a relation row names its object, its own id and its parent relation. The
 * Rel values also surface in the SQL the tests expect, where relation 3 has the alias T3, so
 * renumbering a relation changes those texts.
 */
#pragma once

// A small search model for the tests: operations (root) with a
// counterparty, the counterparty's group below it, a second counterparty
// relation, goods lines (a detail relation) and a business external
// parameter.

#include "DataPacket.h"
#include "QrtValue.h"
#include "UnivFilter.h"

namespace qrt::filter::test {

// RelCa and RelCa2 are two relations over the same object 2, so both read ref_ca and share its
// properties; they differ in the operation's column they join by, id_ca against id_ca2.
enum Rel : int { RelOper = 1, RelCa = 2, RelCaGroup = 3, RelWare = 4, RelBsn = 5, RelCa2 = 6 };
enum Prop : int {
    PropComment = 11,
    PropSum = 12,
    PropDate = 13,
    PropQty = 14,
    PropChecked = 15,
    PropOther = 16,
    PropCaName = 21,
    PropCaInn = 22,
    PropGroupName = 31,
    PropWareName = 41,
    PropWareQty = 42,
    PropDig1 = 17,
};

inline DataPacket TestObjRows()
{
    DataPacket p;
    for (const char* f : {"id_Obj", "ID_Rel", "id_RelParent", "RelName", "isDetail", "TableName", "RelField",
             "KeyField", "MinLen", "ExtID", "isExtParam", "NameField"})
        p.fields.append(*FieldDef::fromNotation(QString::fromLatin1(f) + QStringLiteral(" S50")));
    const QVariant null = nullValue();
    const auto row = [&](int obj, int rel, QVariant parent, const char* name, bool detail, const char* table,
                         QVariant relField, const char* key, QVariant nameField, bool ext) {
        // Values meet their fields by position, so this order must follow the field list above.
        // MinLen is 0 and ExtID null in every row.
        p.rows.append({obj, rel, parent, QString::fromUtf8(name), detail, QString::fromLatin1(table), relField,
            QString::fromLatin1(key), 0, null, ext, nameField});
    };
    // The root has neither a parent nor a join column. Its NameField is null too, so a grouping
    // level on the operation itself, without a property, has no column to show and is refused.
    row(1, RelOper, null, "Операция", false, "op_rows", null, "ID_Oper", null, false);
    row(2, RelCa, RelOper, "Контрагент", false, "ref_ca", QStringLiteral("id_ca"), "id", QStringLiteral("name"), false);
    row(3, RelCaGroup, RelCa, "Группа", false, "ref_ca_group", QStringLiteral("id_group"), "id", QStringLiteral("name"),
        false);
    row(4, RelWare, RelOper, "Товар", true, "op_ware", QStringLiteral("ID_Oper"), "ID_Oper", null, false);
    row(5, RelBsn, RelOper, "Бизнес", false, "ref_bsn", QStringLiteral("id_business"), "id_bsn", null, true);
    row(2, RelCa2, RelOper, "Второй контрагент", false, "ref_ca", QStringLiteral("id_ca2"), "id",
        QStringLiteral("name"), false);
    return p;
}

inline DataPacket TestPropRows()
{
    DataPacket p;
    for (const char* f : {"id_Obj", "id_Prop", "FieldName", "NeedAlias", "FieldType", "FieldDescr"})
        p.fields.append(*FieldDef::fromNotation(QString::fromLatin1(f) + QStringLiteral(" S50")));
    const auto row
        = [&](int obj, int prop, const char* field, const char* type, const char* descr, bool alias = false) {
              p.rows.append(
                  {obj, prop, QString::fromLatin1(field), alias, QString::fromLatin1(type), QString::fromUtf8(descr)});
          };
    row(1, PropComment, "op_comment", "STR", "Комментарий");
    // The type has lower case and spaces around it and must still be read as a number. In messages
    // the first bar of a description becomes a slash: this one is shown as «Суммы/Сумма».
    row(1, PropSum, "op_sum", " float ", "Суммы|Сумма");
    row(1, PropDate, "op_date", "DATE", "Дата");
    row(1, PropQty, "qty", "INT", "Суммы|Количество|штук");
    row(1, PropChecked, "checked", "BIT", "Проверена");
    row(1, PropOther, "other", "MONEY", "Прочее");
    row(1, PropDig1, "Dig1", "FLOAT", "Доп. число 1", true);
    row(2, PropCaName, "name", "STR", "Наименование");
    row(2, PropCaInn, "inn", "STR", "ИНН");
    row(3, PropGroupName, "name", "STR", "Наименование");
    row(4, PropWareName, "ware_name", "STR", "Наименование");
    row(4, PropWareQty, "qty", "FLOAT", "Количество");
    return p;
}

inline void LoadTestModel(TTaskMasterClass& task)
{
    LoadFilterModel(task, TestObjRows(), TestPropRows());
}

} // namespace qrt::filter::test
