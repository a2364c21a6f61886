/*
 * Writes and reads exchange files, which are encoded data packets closed by a map of three
 * properties: kind, digest and version. Saving encodes the packet with empty properties, hashes
 * those bytes and then puts the real map in place of the empty one. Loading reverses this: it
 * decodes, checks kind and version, restores the hashed bytes to compare the digest, and last
 * checks the columns. Both directions build the closing map with the same function, so its bytes
 * must stay identical for existing files to load. Failures of the codec and of the file system
 * reach the caller as UserError.
 */
#include "ExchangeFile.h"

#include "PacketCodec.h"
#include "RpcError.h"
#include "UserError.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <unistd.h>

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
    // The field is a copy, so renaming it is harmless to the caller. A one-letter name gives a
    // notation such as "x S20", and dropping two characters leaves "S20".
    field.name = QStringLiteral("x");
    return field.notation().mid(2);
}

// The extension a chosen name gets when it has none.
QString withExtension(const QString& path, const QString& extension)
{
    // An existing suffix is kept whatever it is: with "ads", "report" becomes "report.ads" but
    // "report.v2" stays. An empty path means a cancelled dialog and must stay empty.
    if (path.isEmpty() || extension.isEmpty() || !QFileInfo(path).suffix().isEmpty())
        return path;
    return path + u'.' + extension;
}

// The file's properties as they close its packet: kind, digest, version.
QByteArray propertiesMap(const QString& kind, const QString& digest)
{
    QByteArray out;
    cbor::Writer w(out);
    // The count must match the key and value pairs below. Their order is part of the format, since
    // loading compares these bytes with the end of the file.
    w.startMap(3);
    w.append(kKind);
    w.append(kind);
    w.append(kDigest);
    w.append(digest);
    w.append(kVersion);
    w.append(qint64(kExchangeFileVersion));
    return out;
}

QString sha256(const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// An encoded packet ends with its properties; an empty map is one byte.
constexpr char kEmptyMap = char(0xa0);

// Writes an encoded packet without properties as a file of the kind: the
// digest covers those bytes, then the properties take the empty map's place.
void writeExchangeBytes(const QString& path, const QString& kind, QByteArray encoded)
{
    // The last byte is about to be replaced, so it must be the empty map; anything else is refused
    // before the disk is touched.
    if (encoded.isEmpty() || encoded.back() != kEmptyMap)
        throw UserError(QStringLiteral("Не удалось записать файл %1: неожиданный вид пакета данных").arg(path));
    // Taken before the chop, so the digest includes the empty map's byte; loading has to add that
    // byte back before hashing.
    const QString digest = sha256(encoded);
    encoded.chop(1);
    encoded += propertiesMap(kind, digest);
    // Written beside it and renamed into place: the file is whole or absent.
    // The old file goes first, so that the rename replaces nothing (a rename
    // over a file makes the file system write the new one out at once).
    const QString part = path + QStringLiteral(".part");
    QFile file(part);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(encoded) != encoded.size()
        || !file.flush()) {
        // The error text is saved before the removal, which could replace it.
        const QString error = file.errorString();
        file.remove();
        throw UserError(QStringLiteral("Не удалось записать файл %1: %2").arg(path, error));
    }
    file.close();
    // The system calls below take raw bytes, so the name is converted to the file system's
    // encoding.
    const QByteArray target = QFile::encodeName(path);
    // ENOENT only means there was no old file to remove; any other unlink error stops the save
    // before the rename.
    if ((::unlink(target.constData()) != 0 && errno != ENOENT)
        || std::rename(QFile::encodeName(part).constData(), target.constData()) != 0) {
        // errno is turned into text at once, because removing the part file may change it.
        const QString error = QString::fromLocal8Bit(std::strerror(errno));
        QFile::remove(part);
        throw UserError(QStringLiteral("Не удалось записать файл %1: %2").arg(path, error));
    }
}

} // namespace

QString ExchangeDigest(const DataPacket& packet)
{
    // Properties are left out, so the digest depends on fields and rows alone and not on the kind,
    // version or digest a loaded packet carries.
    DataPacket bare;
    bare.fields = packet.fields;
    bare.rows = packet.rows;
    return sha256(PacketCodec::encode(bare));
}

void SaveExchangeFile(const QString& path, const QString& kind, DataPacket packet)
{
    // Empty properties make the encoding end in the single byte that writeExchangeBytes replaces.
    // The packet was passed by value, so the caller's copy keeps its own.
    packet.properties.clear();
    try {
        writeExchangeBytes(path, kind, PacketCodec::encode(packet));
    } catch (const CodecError& e) {
        throw UserError(e.message());
    }
}

void SaveExchangeBytes(const QString& path, const QString& kind, QByteArray encoded)
{
    // Bytes that already end in an empty map are written as they came, without decoding. Others
    // are decoded and saved again through SaveExchangeFile, which drops their properties.
    if (!encoded.isEmpty() && encoded.back() == kEmptyMap) {
        writeExchangeBytes(path, kind, std::move(encoded));
        return;
    }
    try {
        SaveExchangeFile(path, kind, PacketCodec::decode(encoded));
    } catch (const CodecError& e) {
        throw UserError(e.message());
    }
}

DataPacket LoadExchangeFile(const QString& path, const QString& kind, const QList<ExchangeColumn>& required)
{
    const QString name = fileName(path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw UserError(QStringLiteral("Не удалось открыть файл %1: %2").arg(path, file.errorString()));
    const QByteArray bytes = file.readAll();
    DataPacket packet;
    try {
        packet = PacketCodec::decode(bytes);
    } catch (const CodecError& e) {
        throw UserError(QStringLiteral("Файл %1 повреждён или имеет неизвестный формат: %2").arg(path, e.message()));
    }
    // Kind and version come before the digest, so a file of another sort gets its own message
    // instead of being reported as damaged. A missing kind reads as an empty string and a missing
    // version as 0, and 0 differs from the supported 1.
    if (packet.properties.value(kKind).toString() != kind)
        throw UserError(QStringLiteral("Файл «%1» не является файлом .%2").arg(name, kind));
    if (packet.properties.value(kVersion).toInt() != kExchangeFileVersion)
        throw UserError(QStringLiteral("Версия файла «%1» не поддерживается").arg(name));
    // Rebuilds the closing map from the expected kind and the digest found in the file, to be
    // matched byte for byte.
    const QByteArray tail = propertiesMap(kind, packet.properties.value(kDigest).toString());
    // The order of the tests matters: endsWith proves that the file is at least as long as the
    // tail, so the cut in the next test stays in range. The remainder plus the empty map's byte is
    // what was hashed on saving.
    if (packet.properties.size() != 3 || !bytes.endsWith(tail)
        || sha256(bytes.chopped(tail.size()) + kEmptyMap) != packet.properties.value(kDigest).toString())
        throw UserError(QStringLiteral("Файл «%1» поврежден: контрольная сумма не совпадает").arg(name));
    // Extra columns are accepted and the column order is free; only the required ones are looked
    // up.
    for (const ExchangeColumn& c : required) {
        const int i = packet.fieldIndex(c.name);
        if (i < 0)
            throw UserError(QStringLiteral("В файле «%1» нет столбца %2").arg(name, c.name));
        // With several accepted types, the message names the first one as the expected type, so
        // the list must not be empty.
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
    // A set hook replaces the dialog, but its answer still gets the default extension.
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
    // A name that exists is taken as it is. Otherwise "day1" becomes "day1.ads" when the extension
    // is "ads"; whether that file exists is left to the loading.
    for (QString& f : files)
        if (!QFileInfo::exists(f))
            f = withExtension(f, extension);
    return files;
}

} // namespace qrt::client
