#pragma once

// "Архивация данных": old operations of a business moved into the archive,
// the archive cleared, written to archive files of 400 operations at most and
// loaded back (right 10).

#include "ListFrame.h"

#include <QStringList>

namespace qrt::client {

// Operations per archive file.
constexpr int kArchiveChunk = 400;

// Writes the archive of a business to the chosen file, or, above 400
// operations, to files of 400 beside it named after it with the range of
// numbers ("Архив 1_401.aex"); answers the files written.
QStringList ExportArchive(QWidget* owner, int business, const QString& chosen);

class TfArcOper : public TListFrame {
    Q_OBJECT

public:
    explicit TfArcOper(QWidget* parent = nullptr);

    void archive();
    void clearArchive();
    void exportArchive();
    void Refresh();

    QAction* aAdd = nullptr;
    QAction* aDel = nullptr;
    QAction* aSave = nullptr;
    QAction* aShowArcImp = nullptr;
    QAction* aRefresh = nullptr;
    QAction* aSelAll = nullptr;
    QAction* aExcelExp = nullptr;

protected:
    void businessChosen(const QVariant& business) override;
};

void ShowArcOper();

} // namespace qrt::client
