/*
 * Combines a date and a time, each with a check box, into one value that is null, a full moment or
 * a day bound. The check boxes hold the state: moment() reads them and setMoment() writes them,
 * while updateTime() keeps the time controls in step with the date's box. m_timeWasOn records
 * whether the time last counted, which decides if it survives a date change.
 */
#include "MomentPickers.h"

#include "Clock.h"
#include "QrtValue.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimeEdit>

namespace qrt::client {

TMomentPickers::TMomentPickers(const QString& dateCaption, bool endOfDay, bool dateCheckable, QWidget* parent)
    : QWidget(parent)
    , m_endOfDay(endOfDay)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    dateLabel = new QLabel(dateCaption, this);
    dateCheck = new QCheckBox(this);
    dateCheck->setVisible(dateCheckable);
    // Without a visible box the date starts checked, so moment() gives a date from the start.
    dateCheck->setChecked(!dateCheckable);
    date = new QDateEdit(Clock::today(), this);
    date->setCalendarPopup(true);
    date->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    timeLabel = new QLabel(QStringLiteral("Время"), this);
    timeCheck = new QCheckBox(this);
    time = new QTimeEdit(Clock::now().time(), this);
    time->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    row->addWidget(dateLabel);
    row->addWidget(dateCheck);
    row->addWidget(date);
    row->addSpacing(8);
    row->addWidget(timeLabel);
    row->addWidget(timeCheck);
    row->addWidget(time);
    row->addStretch(1);
    connect(dateCheck, &QCheckBox::toggled, this, [this] {
        updateTime();
        emit dateChanged();
    });
    connect(date, &QDateEdit::dateChanged, this, [this] {
        // A new date keeps its time only when the time was checked and enabled.
        timeCheck->setChecked(m_timeWasOn && timeCheck->isChecked());
        emit dateChanged();
    });
    connect(
        timeCheck, &QCheckBox::toggled, this, [this] { m_timeWasOn = timeCheck->isChecked() && time->isEnabled(); });
    updateTime();
}

bool TMomentPickers::dateChecked() const
{
    return dateCheck->isChecked();
}

void TMomentPickers::setDateChecked(bool on)
{
    dateCheck->setChecked(on);
    updateTime();
}

void TMomentPickers::updateTime()
{
    const bool on = dateCheck->isChecked();
    time->setEnabled(on);
    timeCheck->setEnabled(on);
    timeLabel->setEnabled(on);
    // Unchecking the date leaves the time's mark in place but clears this flag, so changing the
    // date meanwhile removes the mark.
    m_timeWasOn = on && timeCheck->isChecked();
}

QVariant TMomentPickers::moment() const
{
    if (!dateCheck->isChecked())
        return nullValue();
    if (timeCheck->isChecked() && time->isEnabled())
        return QDateTime(date->date(), time->time());
    return QDateTime(date->date(), m_endOfDay ? QTime(23, 59, 59, 999) : QTime(0, 0));
}

void TMomentPickers::setMoment(const QVariant& value)
{
    // Returning early when nothing differs also avoids the dateChanged signals that the setters
    // below would cause.
    if (isNullish(value) ? isNullish(moment()) : (!isNullish(moment()) && value.toDateTime() == moment().toDateTime()))
        return;
    if (isNullish(value)) {
        setDateChecked(false);
        return;
    }
    const QDateTime at = value.toDateTime();
    const QTime t = at.time();
    // 23:59:59.999 counts as a day end and shows the date alone, while 23:59:59.000 is an ordinary
    // time and checks the time box.
    const bool dayEnd = t.hour() == 23 && t.minute() == 59 && t.second() == 59 && t.msec() > 0;
    const bool timed = !dayEnd && t != QTime(0, 0);
    dateCheck->setChecked(true);
    date->setDate(at.date());
    time->setTime(timed ? t : QTime(0, 0));
    // Must follow setDate, whose handler can clear this box.
    timeCheck->setChecked(timed);
    updateTime();
}

} // namespace qrt::client
