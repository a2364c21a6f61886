#pragma once

// "Импорт архива операций": archive export files (".aex") loaded back into the
// database's archive, operation by operation as packed records.

#include "ExchangeFile.h"

#include <QDialog>
#include <QStringList>

class QAction;
class QListWidget;

namespace qrt::client {

// The archive file's kind and the columns the import reads.
inline const QString kArchiveFileKind = QStringLiteral("aex");
const QList<ExchangeColumn>& ArchiveFileRequired();

// Loads one archived operation from a row of an archive file; answers the
// server's answer.
int ImportArcOper(const DataPacket& file, const QVariantList& row);
// Loads the row's goods line; an answer not above 0 raises "Ошибка при импорте операций".
void ImportArcOperWare(const DataPacket& file, const QVariantList& row);
// Loads the files in order and stops at the first error, raising "При импорте
// архива операций произошла ошибка " followed by its message.
void ImportArchiveFiles(const QStringList& files, QWidget* progressOwner = nullptr);

class TArcImp : public QDialog {
    Q_OBJECT

public:
    explicit TArcImp(QWidget* owner = nullptr);

    QStringList files() const;
    void addFiles(const QStringList& files);
    void removeCurrent();

    QListWidget* lbFiles = nullptr;
    QAction* aOpen = nullptr;
    QAction* aDelete = nullptr;

private:
    void updateActions();
};

// Shows the window modally and, on "OK", imports the listed files.
void ShowArcImp(QWidget* owner = nullptr);

} // namespace qrt::client
