#pragma once

// The window "Условия для генерирования операций": the posting rules of a
// business above, the templates of the current rule below.

#include <QWidget>

class QGroupBox;
class QSplitter;

namespace qrt::client {

class TfAPList;
class TfAPListOper;

class TAPList : public QWidget {
    Q_OBJECT

public:
    TAPList();
    ~TAPList() override;

    TfAPList* rules = nullptr;
    TfAPListOper* templates = nullptr;
    QGroupBox* gbRules = nullptr;
    QSplitter* splitter = nullptr;

    // Reads the remembered business and height and opens the rule list.
    void load();

private:
    QString m_key;
};

// Opens the single window (or brings it forward).
void ShowAPList();

} // namespace qrt::client
