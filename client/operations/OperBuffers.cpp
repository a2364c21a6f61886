/*
 * Copies operations from any window's data set into one of two buffers, each holding an id_Oper at
 * most once. AddToBuffer picks the path by code: the local buffer takes its columns from the first
 * source it meets and stays in memory, while a stored one is opened for its id and written back
 * after each added or deleted row. cdsOPBuff serves all stored buffers in turn, its @id_Buff
 * parameter telling which one is loaded.
 */
#include "OperBuffers.h"

#include "DataSetHelpers.h"
#include "uDM.h"

namespace qrt::client {

namespace {

// Appends a copy of the source's current row into the buffer (columns matched by name).
void copyCurrentRow(ClientDataSet& source, ClientDataSet& buffer, bool skipReadOnly)
{
    buffer.append();
    try {
        for (int i = 0; i < buffer.fieldCount(); ++i) {
            const FieldInfo& f = buffer.field(i);
            if (f.kind != FieldKind::Data || (skipReadOnly && (f.readOnly || f.def.has(FieldReadOnly))))
                continue;
            // A buffer column the source lacks is left unset, so sources with different columns
            // can feed the same buffer.
            const int s = source.fieldIndex(f.name());
            if (s >= 0)
                buffer.setValue(i, source.value(s));
        }
        buffer.post();
    } catch (...) {
        // Drops the half-filled row, so a failed copy leaves no pending insert in the buffer.
        buffer.cancel();
        throw;
    }
}

} // namespace

TOperBuffers::TOperBuffers(QObject* dataModule)
    : QObject(dataModule)
{
    cdsLCBuff = new ClientDataSet(this);
    cdsLCBuff->setObjectName(QStringLiteral("cdsLCBuff"));
    cdsOPBuff = DM().newDataSet(this, "cdsOPBuff", "dsOPBuff");
    cdsBufImp = DM().newDataSet(this, "cdsBufImp", "dsBufImp");
}

TOperBuffers& OperBuffers()
{
    return DataModuleChild<TOperBuffers>();
}

// Code -13 goes to memory; code 5, for example, loads and saves stored buffer 5.
void TOperBuffers::AddToBuffer(ClientDataSet& source, int bufferCode)
{
    if (bufferCode == kLocalBuffer)
        AddToLCBuffer(source);
    else
        AddToOperBuffer(source, bufferCode);
}

void TOperBuffers::AddToLCBuffer(ClientDataSet& source)
{
    ControlsOff off(*cdsLCBuff);
    if (!cdsLCBuff->isActive()) {
        QList<FieldDef> defs;
        for (const FieldInfo& f : source.fields())
            if (f.kind == FieldKind::Data) {
                FieldDef d = f.def;
                // The copy must accept values in every column, so the read-only flag is dropped
                // and an auto-increment column becomes a plain integer that keeps the source's
                // number.
                d.flags &= ~unsigned(FieldReadOnly);
                if (d.type == FieldType::AutoInc)
                    d.type = FieldType::Integer;
                defs << d;
            }
        cdsLCBuff->createDataSet(defs);
    }
    const QVariant id = source.value(u"id_Oper");
    if (cdsLCBuff->findRow({QStringLiteral("id_Oper")}, {id}) >= 0)
        return;
    copyCurrentRow(source, *cdsLCBuff, false);
}

void TOperBuffers::AddToOperBuffer(ClientDataSet& source, int bufferId)
{
    ControlsOff off(*cdsOPBuff);
    // Reopens only when another buffer is loaded: adding to 5 twice reads it once, adding to 6
    // then closes 5 and reads 6.
    if (!cdsOPBuff->isActive() || cdsOPBuff->paramValue(u"@id_Buff").toInt() != bufferId) {
        cdsOPBuff->close();
        cdsOPBuff->setParam(u"@id_Buff", bufferId);
        cdsOPBuff->open();
    }
    if (cdsOPBuff->findRow({QStringLiteral("id_Oper")}, {source.value(u"id_Oper")}) >= 0)
        return;
    copyCurrentRow(source, *cdsOPBuff, true);
    saveOperBuffer(bufferId);
}

void TOperBuffers::saveOperBuffer(int bufferId)
{
    QString error;
    if (!ApplyDetailCDS(*cdsOPBuff, QStringLiteral("id_Buff"), bufferId, false, &error))
        throw UserError(error.isEmpty() ? QStringLiteral("Ошибка при сохранении буфера")
                                        : QStringLiteral("Ошибка при сохранении буфера:\n") + error);
}

void TOperBuffers::DeleteFromBuffer(ClientDataSet& buffer)
{
    if (!buffer.isActive() || buffer.isEmpty())
        return;
    buffer.deleteRecord();
    // Compared by address: only a row deleted from cdsOPBuff is followed by a save, under the id
    // it was opened with.
    if (&buffer == cdsOPBuff)
        saveOperBuffer(cdsOPBuff->paramValue(u"@id_Buff").toInt());
}

} // namespace qrt::client
