#include "SocketIo.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

using namespace qrt::socketio;

TEST(ShortSpin, CatchesWhatComesWithinItsBoundAndGivesUpAfterIt)
{
    // A wide bound for the catch: a busy machine may park the thread between looks.
    ShortSpin wide(1'000'000);
    int looks = 0;
    EXPECT_TRUE(wide.wait([&] { return ++looks == 3; }));
    EXPECT_EQ(looks, 3);

    ShortSpin spin(2000);
    QElapsedTimer t;
    t.start();
    EXPECT_FALSE(spin.wait([] { return false; }));
    EXPECT_GE(t.nsecsElapsed(), 2'000'000);
    EXPECT_LT(t.nsecsElapsed(), 500'000'000);
}

// Waits that keep coming to nothing stop: the caller sleeps at once, and
// one wait in many tries again.
TEST(ShortSpin, RestsAfterMissesInARowAndTriesAgainLater)
{
    ShortSpin spin(50);
    int looks = 0;
    auto never = [&] {
        ++looks;
        return false;
    };
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(spin.wait(never));
    const int afterMisses = looks;
    int tried = 0;
    for (int i = 0; i < 200; ++i) {
        const int before = looks;
        EXPECT_FALSE(spin.wait(never));
        tried += looks > before ? 1 : 0;
    }
    EXPECT_GT(afterMisses, 0);
    EXPECT_GE(tried, 1);
    EXPECT_LE(tried, 4);

    // A hit ends the rest for good.
    ShortSpin hit(50);
    for (int i = 0; i < 3; ++i)
        hit.wait(never);
    for (int i = 0; i < 200 && !hit.wait([] { return true; }); ++i) { }
    looks = 0;
    EXPECT_FALSE(hit.wait(never));
    EXPECT_GT(looks, 0);
}
