#pragma once

// The dialog "Комментарий": the type (undetermined, positive, negative) and
// the text of one comment, EditComment, and the comment grid of the
// counterparty and representative windows.

#include <QDialog>

class QPlainTextEdit;
class QRadioButton;

namespace qrt::client {

class DataGrid;

class TComment : public QDialog {
    Q_OBJECT

public:
    explicit TComment(QWidget* owner = nullptr);

    QRadioButton* rbNone = nullptr; // "Не определен", 0
    QRadioButton* rbGood = nullptr; // "Положительный", 1
    QRadioButton* rbBad = nullptr; // "Отрицательный", -1
    QPlainTextEdit* mmComment = nullptr;

    void setComment(int type, const QString& text, int maxLength);
    int commentType() const;
    QString commentText() const;

private:
    void okClick();
    int m_maxLength = 255;
};

// True on OK with the type and the text; maxLength limits the text.
bool EditComment(int& type, QString& text, int maxLength);

// The comment grid of the counterparty and representative windows: "№№"
// and "Комментарий", negative comments red, positive ones green, wrapped
// rows grown to their text.
void SetupCommentGrid(DataGrid* grid);

} // namespace qrt::client
