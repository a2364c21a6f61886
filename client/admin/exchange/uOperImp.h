#pragma once

// "Импорт операций": an ".ads" file recreated in a chosen business inside one
// server transaction, objects matched by name on the server, the budget
// columns mapped to the business's extra parameters by their titles.

#include "DataPacket.h"

#include <QList>
#include <QMap>
#include <QPair>
#include <QVariant>
#include <QWidget>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace qrt::client {

class TfBsnSelector;

// One file being imported.
class OperImport {
public:
    // Reads and checks the file (UserError when it is refused).
    explicit OperImport(const QString& path);

    // A file of a remote system: without ContrAgentName, keyed by id_LC_Oper.
    bool remote() const { return m_remote; }
    // Whether every row names the same business.
    bool oneBusiness(QWidget* progressOwner = nullptr) const;
    // Creates the operations in the business (replicator Null for none) in
    // one server transaction; a refusal rolls all back and raises a message
    // naming the file's operation. Answers (new id, key) of each created one.
    QList<QPair<int, int>> run(int business, const QVariant& replicator, QWidget* progressOwner = nullptr);

private:
    struct Param {
        int type = 0;
        int number = 0;
    };
    QMap<int, Param> markColumns(int business) const;
    QVariantList operArgs(const QVariantList& row, int business, const QVariant& replicator, int key) const;
    QVariant at(const QVariantList& row, const char* field) const;

    DataPacket m_file;
    bool m_remote = false;
    int m_key = -1;
};

class TOperImp : public QWidget {
    Q_OBJECT

public:
    TOperImp();

    void runImport();

    TfBsnSelector* bsn = nullptr;
    QLineEdit* edFile = nullptr;
    QPushButton* btFile = nullptr;
    QComboBox* cbReplicator = nullptr;
    QPushButton* btImport = nullptr;
    QPushButton* btExit = nullptr;
    QPlainTextEdit* mmNumbers = nullptr;

private:
    void chooseFile();
    void loadReplicators();
    void approve(const QList<QPair<int, int>>& created);
    void saveAnswer(const QList<QPair<int, int>>& created);
};

// Opens the window (the business argument is reserved: callers pass Null).
TOperImp* ShowOperImp(QWidget* owner = nullptr, const QVariant& business = QVariant());

} // namespace qrt::client
