#pragma once

// The window "Буфер операций" (TOperBuff): the operations journal over the
// temporary buffer or a stored buffer chosen with "...", and the buffer file
// (",5,17,230", one line) it writes and reads.

#include <QList>
#include <QString>
#include <QWidget>

#include <memory>

class QAction;
class QLineEdit;
class QToolBar;

namespace qrt::client {

class ClientDataSet;
struct EmbeddedJournal;

// The buffer file's line of the rows: a comma and the id of each operation,
// in the rows' order, each once.
QString BufferFileLine(const ClientDataSet& rows);
// The operation ids of a buffer file's line; anything but commas, blanks and
// decimal ids is refused ("Неверный список операций буфера: ...").
QList<int> ParseBufferFileLine(const QString& line);

class TOperBuff : public QWidget {
    Q_OBJECT

public:
    explicit TOperBuff(QWidget* parent = nullptr);
    ~TOperBuff() override;

    // The buffer shown: -13 the temporary one.
    int bufferCode() const { return m_code; }
    // Shows the buffer of the code (the stored one is read again).
    void showBuffer(int code, const QString& name);
    // The rows of the buffer shown.
    ClientDataSet* shownRows() const;
    // "Выгрузить операции" / "Загрузить операции" without the file dialogs.
    void saveToFile(const QString& path);
    void loadFromFile(const QString& path);

    QLineEdit* edBuff = nullptr;
    QAction* aSave = nullptr;
    QAction* aLoad = nullptr;
    QWidget* fArc1 = nullptr;

private:
    void chooseBuffer();
    bool clearBeforeLoad();
    void updateActions();

    int m_code;
    std::unique_ptr<EmbeddedJournal> m_journal;
};

// Opens "Буфер операций" or brings the open one forward.
void ShowOperBuff();

} // namespace qrt::client
