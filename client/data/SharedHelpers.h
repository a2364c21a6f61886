#pragma once

// Small routines and object classes shared by the windows of every subsystem.

#include <QDateTime>
#include <QList>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <QVariant>

class QAbstractItemView;
class QComboBox;
class QFont;
class QObject;
class QWidget;

namespace qrt::client {

// An object with an id (Null after construction) and a name.
class TDBObj {
public:
    TDBObj();
    TDBObj(QVariant id, QString name);
    virtual ~TDBObj() = default;

    QVariant ID;
    QString Name;
};

// A business of the user's business list.
class TBsnObj : public TDBObj {
public:
    using TDBObj::TDBObj;
};

// A tree node with the id of its parent: a goods category with its
// business, its direct goods and sub-category counts and its flags.
class TDBObjectParented : public TDBObj {
public:
    using TDBObj::TDBObj;
    QVariant ParentID;
    QVariant Business;
    int Cnt = 0;
    bool Disabled = false;
    int CldCnt = 0;
    bool Marked = false;
};

// An entry of the paired available/chosen lists of the administration windows.
struct TLBItem {
    int ID = 0;
    QString Name;
};

// Dates.
QDateTime DayBound(const QDateTime& dt, bool endOfDay);
QDateTime WeekStart(const QDateTime& dt);
QString DayOfWeekName(const QDate& date);
// Formats with the date masks of formatDateTime ("dd mmmm yyyy") and turns
// the month name into the genitive; empty for a date at or before 30.12.1899.
QString FormatDateGenitive(const QString& format, const QDateTime& dt);

// Numbers.
double TextToFloatAny(const QString& text);
double FloatFromClipboard();
double VarAsFloat(const QVariant& v);

// Messages, clipboard and lists.
void SetStatusText(const QString& text, int panel);
// The window that receives status texts (the main window records itself).
void SetStatusReceiver(QObject* receiver);
void CopyWideTextToClipboard(const QString& text);
void SortStringList(QStringList& list, bool caseSensitive = false);
void AddRecentItem(QComboBox* combo, const QString& text);
// Prints the lines after the printer setup dialog; false when cancelled.
bool PrintStringList(const QStringList& lines, const QFont* font, const QString& title);

// Windows and controls.
QWidget* GetOwnerForm(QObject* component);
void DisableControlTree(QWidget* control);
void EnableControlTree(QWidget* control);
void LockRedraw(QWidget* control);
void UnlockRedraw(QWidget* control);
// Column and row of the grid cell under a point of the grid's viewport; -1 when none.
void GridEhMouseCell(const QAbstractItemView* grid, QPoint point, int& column, int& row);

} // namespace qrt::client
