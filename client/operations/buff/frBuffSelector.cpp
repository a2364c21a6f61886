/*
 * Shows the buffers as rows told apart by id_Buff: a Null id marks the local row and is reported
 * as kLocalBuffer. Adding and renaming call the server, read the list again and return to the
 * buffer by its code. Deleting calls the server and then drops the row locally without a re-read.
 */
#include "frBuffSelector.h"

#include "InputDialogs.h"
#include "OperBuffers.h"
#include "QrtValue.h"
#include "ServerAccess.h"
#include "uDM.h"

namespace qrt::client {

TfBuffSelector::TfBuffSelector(QWidget* parent)
    : TListFrame(parent, FilterStrip::LeftOut)
{
    setObjectName(QStringLiteral("TfBuffSelector"));
    setProvider(QStringLiteral("dsBuffList"), QStringLiteral("id_Buff"));
    setColumns({ListColumn(QStringLiteral("Name"), QStringLiteral("Наименование"), 250),
        ListColumn(QStringLiteral("DateCreate"), QStringLiteral("Создан"), 110)});
    // Used as the condition of renaming and deleting, which the local row must not get because the
    // server has no such buffer.
    const auto stored = [this] { return onStoredBuffer(); };
    addListAction(QStringLiteral("aAdd"), QStringLiteral("Добавить"), [this] { addBuffer(); });
    addListAction(
        QStringLiteral("aEdit"), QStringLiteral("Редактировать"), [this] { renameBuffer(); }, stored);
    addListAction(
        QStringLiteral("aDel"), QStringLiteral("Удалить"), [this] { deleteBuffer(); }, stored);
    addListAction(QStringLiteral("aRefresh"), QStringLiteral("Обновить"), [this] {
        // Read before LoadList, which leaves the cursor on the first row.
        const int code = currentCode();
        LoadList();
        positionOn(code);
    });
}

void TfBuffSelector::LoadList()
{
    ClientDataSet& ds = *dataSet();
    ds.close();
    ds.setParam(u"@id_User", DM().userId());
    ds.open();
    ds.first();
    // id_Buff is left unset in this row; currentCode relies on that Null to recognise it.
    ds.insert();
    ds.setValue(u"Name", QStringLiteral("Временный буфер"));
    ds.post();
    ds.mergeChangeLog(); // the temporary buffer's row is never sent
    ds.first();
    updateActions();
}

void TfBuffSelector::positionOn(int code)
{
    ClientDataSet& ds = *dataSet();
    // The local code is not searched for, since its row holds Null and not -13; that row is simply
    // the first.
    if (code == TOperBuffers::kLocalBuffer || !ds.locate(QStringLiteral("id_Buff"), code))
        ds.first();
    updateActions();
}

int TfBuffSelector::currentCode() const
{
    const QVariant id = currentValue(u"id_Buff");
    return isNullish(id) ? TOperBuffers::kLocalBuffer : id.toInt();
}

QString TfBuffSelector::currentName() const
{
    return currentValue(u"Name").toString();
}

bool TfBuffSelector::onStoredBuffer() const
{
    return currentCode() != TOperBuffers::kLocalBuffer;
}

void TfBuffSelector::addBuffer()
{
    QVariant name = QStringLiteral("Название буфера");
    if (!InputString(this, QStringLiteral("Новый буфер"), QStringLiteral("Название"), name, 255))
        return;
    // The server answers with the new buffer's id, which finds the row after the re-read.
    const int id = CallServer(QStringLiteral("OP_BuffAdd"), {name}).toInt();
    LoadList();
    positionOn(id);
}

void TfBuffSelector::renameBuffer()
{
    const int id = currentCode();
    QVariant name = currentName();
    if (!InputString(this, QStringLiteral("Буфер"), QStringLiteral("Название"), name, 255))
        return;
    CallServer(QStringLiteral("OP_BuffEdit"), {id, name});
    LoadList();
    positionOn(id);
}

void TfBuffSelector::deleteBuffer()
{
    CallServer(QStringLiteral("OP_BuffDel"), {currentCode()});
    ClientDataSet& ds = *dataSet();
    ds.deleteRecord();
    // The server has already deleted the buffer, so the local deletion must not stay behind as a
    // pending change.
    ds.mergeChangeLog();
    updateActions();
}

} // namespace qrt::client
