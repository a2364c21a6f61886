/*
 * Pins the project version text and requires a positive protocol version.
 */
#include "QrtVersion.h"

#include <gtest/gtest.h>

TEST(Version, ProtocolVersionIsPositive)
{
    EXPECT_GT(qrt::kProtocolVersion, 0);
    EXPECT_STREQ(qrt::projectVersion(), "0.1");
}
