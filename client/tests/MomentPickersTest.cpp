// The moment pickers of the balance windows: an unchecked date is now (Null),
// a date without its time the bound of the day, the end of a day shown as the
// date alone and sent back unchanged; the time follows its date's check box.

#include "MomentPickers.h"
#include "QrtValue.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QTimeEdit>
#include <gtest/gtest.h>

using namespace qrt;
using namespace qrt::client;

TEST(MomentPickers, MomentsShownAndSentBack)
{
    TMomentPickers to(QStringLiteral("Дата"), true, true);
    TMomentPickers from(QStringLiteral("Дата c"), false, true);
    to.setDateChecked(false);
    EXPECT_TRUE(isNullish(to.moment()));
    EXPECT_FALSE(to.time->isEnabled());

    const struct {
        QDateTime shown;
        bool timeChecked;
    } cases[] = {
        {QDateTime(QDate(2026, 1, 31), QTime(23, 59, 59, 999)), false},
        {QDateTime(QDate(2026, 3, 31), QTime(23, 59, 58)), true},
        {QDateTime(QDate(2026, 4, 1), QTime(0, 0)), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown.toString(Qt::ISODateWithMs).toStdString());
        to.setMoment(c.shown);
        EXPECT_TRUE(to.dateChecked());
        EXPECT_EQ(to.timeCheck->isChecked(), c.timeChecked);
        EXPECT_TRUE(to.time->isEnabled());
        // 1 April 00:00 without a time is the end of that day for a to-moment.
        const QDateTime back
            = c.shown.time() == QTime(0, 0) ? QDateTime(QDate(2026, 4, 1), QTime(23, 59, 59, 999)) : c.shown;
        EXPECT_EQ(to.moment().toDateTime(), back);
    }
    from.setMoment(QDateTime(QDate(2026, 2, 1), QTime(0, 0)));
    EXPECT_EQ(from.moment().toDateTime(), QDateTime(QDate(2026, 2, 1), QTime(0, 0)));
    to.setMoment(QVariant());
    EXPECT_TRUE(isNullish(to.moment()));
    EXPECT_FALSE(to.timeCheck->isEnabled());
}
