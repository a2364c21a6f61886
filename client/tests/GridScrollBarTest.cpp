/*
 * Compares a scroll bar that reuses its last drawing with a plain QScrollBar given the same style,
 * size and state. Both go through one sequence of ranges and values, and the two images are
 * compared after each step.
 */
#include "GridScrollBar.h"

#include <QImage>
#include <QStyle>
#include <QStyleFactory>

#include <gtest/gtest.h>

#include <memory>

using namespace qrt::client;

// The kept drawing is the scroll bar's own, pixel for pixel, through a
// sequence of ranges and positions (each change drawn anew, a repeat shown
// from what was kept).
TEST(GridScrollBar, ShowsWhatTheScrollBarDraws)
{
    // A fixed style makes the result independent of the platform. setStyle does not take
    // ownership, so the style is declared outside the loop and outlives the bars.
    const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    ASSERT_TRUE(fusion);
    for (const Qt::Orientation orientation : {Qt::Vertical, Qt::Horizontal}) {
        QScrollBar plain(orientation);
        GridScrollBar ours(orientation);
        for (QScrollBar* bar : {&plain, static_cast<QScrollBar*>(&ours)}) {
            bar->setStyle(fusion.get());
            bar->resize(orientation == Qt::Vertical ? QSize(16, 600) : QSize(900, 16));
        }
        struct Case {
            int maximum, page, value;
        };
        // The second case repeats the first to show the kept drawing. Later ones change only the
        // range, only the value, then both, and {0, 40, 0} has nothing to scroll.
        for (const Case c : {Case{19960, 40, 0}, Case{19960, 40, 0}, Case{15000, 40, 0}, Case{15000, 40, 7500},
                 Case{15000, 40, 15000}, Case{100, 40, 30}, Case{0, 40, 0}, Case{19960, 40, 19960}}) {
            SCOPED_TRACE(QStringLiteral("%1 %2 %3 %4")
                             .arg(int(orientation))
                             .arg(c.maximum)
                             .arg(c.page)
                             .arg(c.value)
                             .toStdString());
            for (QScrollBar* bar : {&plain, static_cast<QScrollBar*>(&ours)}) {
                bar->setRange(0, c.maximum);
                bar->setPageStep(c.page);
                bar->setValue(c.value);
            }
            EXPECT_TRUE(ours.grab().toImage() == plain.grab().toImage());
        }
    }
}
