// The delays of the login throttle: free attempts, then doubling to a cap;
// counts per login (any letter case) and per address, cleared by a success.

#include "LoginThrottle.h"

#include <gtest/gtest.h>

using qrt::server::LoginThrottle;
using std::chrono::milliseconds;

TEST(LoginThrottle, DelayGrowsAfterTheFreeFailuresUpToTheCap)
{
    const std::pair<int, int> schedule[] = {{0, 0}, {3, 0}, {4, 250}, {5, 500}, {6, 1000}, {9, 8000}, {60, 8000}};
    for (const auto& [failures, ms] : schedule)
        EXPECT_EQ(LoginThrottle::delayAfter(failures), milliseconds(ms)) << failures;
}

TEST(LoginThrottle, CountsPerLoginAndPerAddress)
{
    LoginThrottle t;
    for (int i = 0; i < 4; ++i)
        t.failed("Ivanov", "10.0.0.1");
    int failures = 0;
    EXPECT_EQ(t.delayFor("IVANOV", "10.0.0.2", &failures), milliseconds(250)); // the login's count
    EXPECT_EQ(failures, 4);
    EXPECT_EQ(t.delayFor("petrov", "10.0.0.1"), milliseconds(250)); // the address's count
    EXPECT_EQ(t.delayFor("petrov", "10.0.0.2"), milliseconds(0));
    t.succeeded("ivanov", "10.0.0.1");
    EXPECT_EQ(t.delayFor("Ivanov", "10.0.0.1"), milliseconds(0));
}
