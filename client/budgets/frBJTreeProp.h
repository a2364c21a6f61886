#pragma once

// The frame of a budget section: its parent ("Родительская категория" with
// "..." to choose it) and its name, over "dsBJTProp" edited locally.

#include <QVariant>
#include <QWidget>

class QLineEdit;
class QToolButton;

namespace qrt::client {

class TfBJTreeProp : public QWidget {
    Q_OBJECT

public:
    explicit TfBJTreeProp(QWidget* parent = nullptr);

    // Reads the section; a new one (-1) takes the budget, parent and side.
    void open(int section, int budget, const QVariant& parentId, bool side, int business);
    // "...": the section selector on the budget's sections of the same side.
    void chooseParent();
    // Checks the name (empty, taken), asks to confirm a changed name of an
    // existing section, and saves; false after the message when it failed or
    // the user declined.
    bool save();

    QString caption() const;
    QLineEdit* edParent = nullptr;
    QToolButton* btParent = nullptr;
    QLineEdit* edName = nullptr;

    int section = -1;
    int budget = -1;
    int business = -1;
    QVariant pid;
    bool isDeb = true;
    QString storedName;
};

} // namespace qrt::client
