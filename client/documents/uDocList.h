#pragma once

// The documents window "Документы": the printed documents of one operation
// (of all kinds, no dates), or of a business over a period, narrowed by the
// kind chosen at the left and by number or organisation; rows open their
// editor, read-only for printing, and several are deleted at once, the ones
// the server keeps named to the user.

#include "ListFrame.h"

#include <QVariant>

class QAction;
class QDateEdit;
class QListWidget;
class QSplitter;

namespace qrt::client {

class TDocList : public TListFrame {
    Q_OBJECT

public:
    explicit TDocList(QWidget* parent = nullptr);
    ~TDocList() override;

    QListWidget* lbKinds = nullptr;
    QWidget* pnDates = nullptr;
    QDateEdit* dtFrom = nullptr;
    QDateEdit* dtTo = nullptr;
    QAction* aEdit = nullptr;
    QAction* aPrint = nullptr;
    QAction* aDelete = nullptr;
    QAction* aRefresh = nullptr;

    // The operation (Null: none) and the business (Null: none, and no date
    // panel nor business selector); then every kind is listed.
    void Init(const QVariant& operId, const QVariant& business);
    // Reads the documents of the chosen kind.
    void LoadList();
    // Reads them again standing on the same document.
    void Refresh();
    // The kind chosen at the left; 0 for "Все документы".
    int selectedKind() const;
    void selectKind(int type);
    QVariant operId() const { return m_oper; }
    QVariant business() const { return m_business; }

protected:
    void businessChosen(const QVariant& business) override;

private:
    bool hasRows();
    void openCurrent(bool readOnly);
    void deleteDocuments();
    void showCount();

    QVariant m_oper;
    QVariant m_business;
    QSplitter* m_splitter = nullptr;
};

// Opens the documents window (right 26), or brings the open one forward
// leaving it as it is; a failure closes the new window and raises
// "Ошибка при открытии списка документов " with the reason.
void ShowDocList(const QVariant& operId, const QVariant& business);

} // namespace qrt::client
