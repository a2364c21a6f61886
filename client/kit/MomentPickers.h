#pragma once

// A moment chosen by a date and a time, each with its own check box: an
// unchecked date (when it may be unchecked) means "now" (Null); a checked
// date without a checked time means the bound of that day (00:00:00.000 for
// a start, 23:59:59.999 for an end). The time and its label are enabled only
// while the date is checked.

#include <QVariant>
#include <QWidget>

class QCheckBox;
class QDateEdit;
class QLabel;
class QTimeEdit;

namespace qrt::client {

class TMomentPickers : public QWidget {
    Q_OBJECT

public:
    // dateCaption "Дата", endOfDay: the day bound of an unchecked time is the
    // day's end; dateCheckable: the date has a check box.
    TMomentPickers(const QString& dateCaption, bool endOfDay, bool dateCheckable, QWidget* parent = nullptr);

    // Null when the date is unchecked; else the date plus the checked time,
    // or the day's bound.
    QVariant moment() const;
    // Shows a moment: Null unchecks the date; 23:59:59 with milliseconds
    // shows the date alone; any other time checks the time when not 00:00.
    // The same moment as shown changes nothing.
    void setMoment(const QVariant& moment);

    bool dateChecked() const;
    void setDateChecked(bool on);

    QLabel* dateLabel = nullptr;
    QDateEdit* date = nullptr;
    QCheckBox* dateCheck = nullptr;
    QLabel* timeLabel = nullptr;
    QTimeEdit* time = nullptr;
    QCheckBox* timeCheck = nullptr;

signals:
    // The user changed the date or its check box.
    void dateChanged();

private:
    void updateTime();

    bool m_endOfDay;
    bool m_timeWasOn = false;
};

} // namespace qrt::client
