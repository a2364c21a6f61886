#pragma once

// The files operations travel in between businesses and installations: a
// data packet with its kind ("ads" operations, "adr" answers, "aex" archived
// operations), a format version and a SHA-256 of its fields and rows among
// the packet's properties. A file is refused before any of it is used when it
// is cut short, of another kind or version, altered (the digest differs), or
// lacks a column the reader needs or has it of another type. The digest shows
// damage, not forgery: the values stay untrusted.

#include "DataPacket.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

namespace qrt::client {

constexpr int kExchangeFileVersion = 1;

// A column a reader needs: its name (compared without letter case) and the
// types it accepts.
struct ExchangeColumn {
    QString name;
    QList<FieldType> types;
};

// The digest of a packet's fields and rows, as hex.
QString ExchangeDigest(const DataPacket& packet);
// Writes the packet as a file of the kind (UserError when it cannot).
void SaveExchangeFile(const QString& path, const QString& kind, DataPacket packet);
// The same from a packet already encoded (as a provider delivers it).
void SaveExchangeBytes(const QString& path, const QString& kind, QByteArray encoded);
// Reads a file of the kind with the columns the reader needs; UserError
// naming the file and the fault otherwise.
DataPacket LoadExchangeFile(const QString& path, const QString& kind, const QList<ExchangeColumn>& required);

// The file dialogs of the exchange windows; tests answer them through the hooks.
struct ExchangeFileDialogs {
    // A file to save (empty when cancelled): proposed name in the folder, filter, default extension.
    static inline std::function<QString(QWidget*, const QString& proposed, const QString& filter)> saveHook;
    static inline std::function<QStringList(QWidget*, const QString& title, const QString& filter, bool many)> openHook;

    static QString save(QWidget* owner, const QString& proposed, const QString& filter, const QString& extension);
    static QStringList open(
        QWidget* owner, const QString& title, const QString& filter, const QString& extension, bool many);
};

} // namespace qrt::client
