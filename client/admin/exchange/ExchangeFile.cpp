#include "ExchangeFile.h"

#include "PacketCodec.h"
#include "RpcError.h"
#include "UserError.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace qrt::client {

namespace {

const QString kKind = QStringLiteral("kind");
const QString kVersion = QStringLiteral("version");
const QString kDigest = QStringLiteral("sha256");

QString fileName(const QString& path)
{
    return QFileInfo(path).fileName();
}

// A field's type in the catalogue's notation ("S20", "I").
QString typeName(FieldDef field)
{
    field.name = QStringLiteral("x");
    return field.notation().mid(2);
}

// The extension a chosen name gets when it has none.
QString withExtension(const QString& path, const QString& extension)
{
    if (path.isEmpty() || extension.isEmpty() || !QFileInfo(path).suffix().isEmpty())
        return path;
    return path + u'.' + extension;
}

} // namespace

QString ExchangeDigest(const DataPacket& packet)
{
    DataPacket bare;
    bare.fields = packet.fields;
    bare.rows = packet.rows;
    return QString::fromLatin1(QCryptographicHash::hash(PacketCodec::encode(bare), QCryptographicHash::Sha256).toHex());
}

void SaveExchangeFile(const QString& path, const QString& kind, DataPacket packet)
{
    try {
        packet.properties.insert(kKind, kind);
        packet.properties.insert(kVersion, kExchangeFileVersion);
        packet.properties.insert(kDigest, ExchangeDigest(packet));
        PacketCodec::saveFile(path, packet);
    } catch (const CodecError& e) {
        throw UserError(e.message());
    }
}

DataPacket LoadExchangeFile(const QString& path, const QString& kind, const QList<ExchangeColumn>& required)
{
    DataPacket packet;
    try {
        packet = PacketCodec::loadFile(path);
    } catch (const CodecError& e) {
        throw UserError(e.message());
    }
    const QString name = fileName(path);
    if (packet.properties.value(kKind).toString() != kind)
        throw UserError(QStringLiteral("Файл «%1» не является файлом .%2").arg(name, kind));
    if (packet.properties.value(kVersion).toInt() != kExchangeFileVersion)
        throw UserError(QStringLiteral("Версия файла «%1» не поддерживается").arg(name));
    if (packet.properties.value(kDigest).toString() != ExchangeDigest(packet))
        throw UserError(QStringLiteral("Файл «%1» поврежден: контрольная сумма не совпадает").arg(name));
    for (const ExchangeColumn& c : required) {
        const int i = packet.fieldIndex(c.name);
        if (i < 0)
            throw UserError(QStringLiteral("В файле «%1» нет столбца %2").arg(name, c.name));
        if (!c.types.contains(packet.fields[i].type))
            throw UserError(
                QStringLiteral("Столбец %2 файла «%1» имеет тип %3 вместо %4")
                    .arg(name, c.name, typeName(packet.fields[i]), typeName(FieldDef{{}, c.types.first()})));
    }
    return packet;
}

QString ExchangeFileDialogs::save(
    QWidget* owner, const QString& proposed, const QString& filter, const QString& extension)
{
    if (saveHook)
        return withExtension(saveHook(owner, proposed, filter), extension);
    return withExtension(
        QFileDialog::getSaveFileName(owner, QString(), QDir::home().filePath(proposed), filter), extension);
}

QStringList ExchangeFileDialogs::open(
    QWidget* owner, const QString& title, const QString& filter, const QString& extension, bool many)
{
    QStringList files;
    if (openHook)
        files = openHook(owner, title, filter, many);
    else if (many)
        files = QFileDialog::getOpenFileNames(owner, title, QDir::homePath(), filter);
    else if (const QString f = QFileDialog::getOpenFileName(owner, title, QDir::homePath(), filter); !f.isEmpty())
        files << f;
    for (QString& f : files)
        if (!QFileInfo::exists(f))
            f = withExtension(f, extension);
    return files;
}

} // namespace qrt::client
