#pragma once

// Packed document records: fixed byte layouts that carry a document header
// or an archived operation from the client to the server as one byte array.
//
// Encodings, little-endian, no padding:
//   int32     4 bytes, signed.
//   text[n]   n + 1 bytes: a length byte (0..n), then Windows-1251 characters;
//             the packer zero-fills the rest, the unpacker ignores it.
//   variant   16 bytes: 2-byte kind, 6 reserved bytes, 8-byte value. Kinds:
//             0 empty, 1 null, 2 int16, 3 int32, 4 float, 5 double,
//             6 currency (int64 / 10 000), 7 date (days since 1899-12-30),
//             11 boolean (0 / -1), 17 byte. Any other kind is refused.
//
// Packing gives N + 1 bytes (the record and one zero byte); unpacking takes
// N or N + 1 bytes. Both directions refuse bad input with PackedRecordError
// and never leave a half-filled record.
//
// Values follow QrtValue.h. Variant fields unpack as: Empty, Null, qint16
// (kinds 2 and 17), qint32, double (kinds 4 and 5), Decimal with scale 4,
// QDateTime (Qt::UTC, naive wall time), bool. int32 fields cannot hold
// Null: callers that need one write 0 and read 0 back as they see fit.

#include "QrtValue.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>

#include <array>
#include <stdexcept>

namespace qrt {

// A record that cannot be packed or unpacked; message() is for the user.
class PackedRecordError : public std::runtime_error {
public:
    explicit PackedRecordError(const QString& message);
    QString message() const { return m_message; }

private:
    QString m_message;
};

// One field of a record by name, as the save procedure's parameter gets it:
// int32 fields as qint32, texts as QString, variants as they are.
struct PackedField {
    QString name;
    QVariant value;
};

// Header of the VAT invoice.
struct V_AF {
    static constexpr int Size = 3054;
    qint32 id_DocCur = 0;
    qint32 id_Oper = 0;
    QVariant Doc_Date;
    QString Doc_Num; // 50
    QVariant id_UserCreator;
    QString OrgName; // 255 each unless noted
    QString Address;
    QVariant INN;
    QVariant KPP;
    QString Sender_Name;
    QString Sender_Address2;
    QString RC_Name;
    QString RC_Address2;
    QVariant ExtDocDate;
    QString ExtDocNum; // 50
    QString Bayer_Name;
    QString Bayer_Address;
    QVariant Bayer_INN;
    QVariant Bayer_KPP;
    QString PBUL;
    QString Chif;
    QString Buh;
    QVariant VAT;
};

// Header of the waybill.
struct V_WBill {
    static constexpr int Size = 5850;
    qint32 id_DocCur = 0;
    qint32 id_Oper = 0;
    QVariant Doc_Date;
    QString Doc_Num; // 50
    QVariant id_UserCreator;
    QString OrgName; // 255 each unless noted
    QString Address;
    QString Bank;
    QVariant BIK;
    QString CorAcc;
    QString Acc;
    QString OKPO; // 20
    QString OKPO2; // 20
    QString OKPO3; // 20
    QString RC_Name;
    QString RC_Address;
    QString RC_Bank;
    QVariant RC_BIK;
    QString RC_Acc;
    QString RC_CorAcc;
    QString Payer_Name;
    QString Payer_Address;
    QString Payer_Bank;
    QVariant Payer_BIK;
    QString Payer_Acc;
    QString Payer_CorAcc;
    QString Buh;
    QString Checker_post;
    QString Checker_Name;
    QString Puter_post;
    QString Puter_Name;
    QString Geter_Post;
    QString Geter_FIO;
    QVariant VAT;
};

// Header of the delivery note; id_Oper is a variant here.
struct V_Inv {
    static constexpr int Size = 7599;
    qint32 id_DocCur = 0;
    QString Acc; // 255 each unless noted
    QString Address;
    QString Bank;
    QString Base;
    QVariant Base_Date;
    QString Base_Num; // 20
    QVariant BIK;
    QString Buh;
    QVariant CBL_Date;
    QString CBL_Num; // 20
    QString Chif_FIO;
    QString Chif_Post;
    QString CorAcc;
    QString Dept;
    QVariant Doc_Date;
    QString Doc_Num; // 50
    QVariant ExtDoc_Count;
    QString Geter_FIO;
    QString Geter_Post;
    QVariant id_Oper;
    QVariant id_UserCreator;
    QString OKPD; // 20
    QString OKPO; // 20
    QString OKPO2; // 20
    QString OKPO3; // 20
    QString OKPO4; // 20
    QString OrgName;
    QString Payer_Acc;
    QString Payer_Address;
    QString Payer_Bank;
    QVariant Payer_BIK;
    QString Payer_CorAcc;
    QString Payer_Name;
    QVariant Puter_Date;
    QString Puter_Name;
    QString Puter_post;
    QString RC_Acc;
    QString RC_Address;
    QString RC_Bank;
    QVariant RC_BIK;
    QString RC_CorAcc;
    QVariant RC_Date;
    QString RC_FIO;
    QString RC_Name;
    QString RC_Post;
    QVariant War_Date;
    QString War_Name;
    QString War_Num; // 20
    QString War_Owner;
    QVariant VAT;
};

// Header of the universal transfer document.
struct V_UPD {
    static constexpr int Size = 2286;
    qint32 id_DocCur = 0;
    qint32 id_Oper = 0;
    QVariant Doc_Date;
    QString Doc_Num; // 50
    QVariant id_UserCreator;
    QString OrgName; // 255 each unless noted
    QString Address;
    QVariant INN;
    QVariant KPP;
    QString Sender_Name;
    QString Sender_Address2;
    QVariant ExtDocDate;
    QString ExtDocNum; // 50
    QString Bayer_Name;
    QString Bayer_Address;
    QVariant Bayer_INN;
    QVariant Bayer_KPP;
    QString Chif;
    QString Buh;
    QVariant VAT;
};

// An archived operation. Dig[i], Date[i] and Str[i] are the fields
// Dig<i+1>, Date<i+1> and Str<i+1> (texts of up to 100 characters).
struct V_Arc_OP_Oper {
    static constexpr int Size = 2603;
    QVariant id_OperParent;
    QVariant id_Arc;
    QVariant id_Oper;
    QVariant DateCreate;
    QVariant RealDataCreate;
    QVariant id_LC_Oper;
    QVariant OperVid;
    QVariant id_Replicator;
    QVariant id_UserCreator;
    QVariant id_business;
    QVariant DateLocal;
    QVariant Correct;
    QVariant OperTypeIn;
    QVariant Id_CurrencyOper;
    QVariant PriceFinOper;
    QVariant RateOper;
    QVariant Id_CurrencySys;
    QVariant SummSysFin;
    QVariant RateSys;
    QVariant id_Acc;
    QVariant id_Warehouse;
    QVariant id_Manufact;
    QVariant id_Repr;
    QVariant id_ContrAgent_ex;
    QVariant id_Acc_Ext;
    QVariant id_Warehouse_Ext;
    QVariant id_Manufact_Ext;
    QVariant id_FormalDistrib;
    QVariant id_FuncDistrib;
    QVariant id_UserChecker;
    QVariant CheckDate;
    QVariant Koeff;
    QVariant Id_CurrencyInv;
    QVariant RateInv;
    QVariant OrdNum;
    QVariant RateMain;
    std::array<QVariant, 15> Dig;
    std::array<QVariant, 15> Date;
    QVariant VatIn;
    QVariant AutoGen;
    std::array<QString, 15> Str;
};

// One goods line of an archived operation.
struct V_Arc_OP_Oper_Ware {
    static constexpr int Size = 80;
    qint32 id_OperWare = 0;
    qint32 id_Oper = 0;
    qint32 id_Measure = 0;
    qint32 id_Goods = 0;
    QVariant AmountOper;
    QVariant PriceOper;
    QVariant PriceInv;
    QVariant SummSys;
};

// Client side: the record's bytes followed by one zero byte (Size + 1).
// Throws PackedRecordError for a value the layout cannot carry.
QByteArray PackAF(const V_AF& rec);
QByteArray PackWBill(const V_WBill& rec);
QByteArray PackInv(const V_Inv& rec);
QByteArray PackUPD(const V_UPD& rec);
QByteArray PackArcOper(const V_Arc_OP_Oper& rec);
QByteArray PackArcOperWare(const V_Arc_OP_Oper_Ware& rec);

// Server side: data must hold a QByteArray of Size or Size + 1 bytes.
// Throws PackedRecordError and leaves rec unchanged on any fault.
void UnpackAF(const QVariant& data, V_AF& rec);
void UnpackWBill(const QVariant& data, V_WBill& rec);
void UnpackInv(const QVariant& data, V_Inv& rec);
void UnpackUPD(const QVariant& data, V_UPD& rec);
void UnpackArcOper(const QVariant& data, V_Arc_OP_Oper& rec);
void UnpackArcOperWare(const QVariant& data, V_Arc_OP_Oper_Ware& rec);

// The fields in layout order, named as the save procedures' parameters.
QList<PackedField> packedFields(const V_AF& rec);
QList<PackedField> packedFields(const V_WBill& rec);
QList<PackedField> packedFields(const V_Inv& rec);
QList<PackedField> packedFields(const V_UPD& rec);
QList<PackedField> packedFields(const V_Arc_OP_Oper& rec);
QList<PackedField> packedFields(const V_Arc_OP_Oper_Ware& rec);

// Date variants: days since 1899-12-30, the fraction the time of day
// (for days before the epoch the fraction still counts forwards:
// -1.25 is 1899-12-29 06:00). Exact to the millisecond in 0100..9999.
// Both throw PackedRecordError outside that range or for NaN.
double toPackedDate(const QDateTime& value);
QDateTime fromPackedDate(double days);

// Tax and bank codes (INN, KPP, BIK and their counterparts) are kept as text
// but travel as currency variants, which drops leading zeros.
// Digits -> Decimal (scale 4); blank -> Null; anything else is refused.
QVariant packedCode(const QString& digits);
// Back to digits, left-padded with zeros to width; Empty or Null -> "".
QString unpackedCode(const QVariant& value, int width);
// INN: 10 digits when the number has at most 10, otherwise 12.
QString unpackedINN(const QVariant& value);

} // namespace qrt
