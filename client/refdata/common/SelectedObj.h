#pragma once

// The object a picker positions on and returns: its business, id, name and
// kind, and for goods and representatives what the lists showed with it.

#include <QString>
#include <QVariant>

namespace qrt::client {

// Kinds of the system's objects as the pickers number them.
enum SysObjKind : int {
    ObjNone = 0,
    ObjAccount = 2,
    ObjWarehouse = 3,
    ObjManufact = 4,
    ObjContrAgent = 5,
    ObjReprInCA = 7, // a representative chosen in the counterparty navigator
    ObjGoods = 8,
    ObjRepr = 9, // a representative chosen in the representatives list
};

// The bit of a kind in a set of kinds.
constexpr quint16 ObjKindBit(int kind)
{
    return quint16(1u << kind);
}

struct TSelectedObj {
    QVariant id_business;
    QString BsnName;
    QVariant ObjID;
    qint32 id_Ctg_Goods = 0;
    QString ObjName;
    quint8 ObjType = ObjNone;
    QVariant CAName;
    QVariant id_ContrAgent;
};

} // namespace qrt::client
