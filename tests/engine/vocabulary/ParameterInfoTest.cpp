#include "engine/ParameterInfo.h"

#include <gtest/gtest.h>

TEST(ParameterKind, NumericValuesAreStable)
{
    // Kinds are stored as 32-bit numbers; their values must never shift.
    EXPECT_EQ(0, static_cast<int32_t>(ParameterKind::Continuous));
    EXPECT_EQ(1, static_cast<int32_t>(ParameterKind::Switch));
    EXPECT_EQ(2, static_cast<int32_t>(ParameterKind::List));
    EXPECT_EQ(3, static_cast<int32_t>(ParameterKind::Cents));
    EXPECT_EQ(4, static_cast<int32_t>(ParameterKind::Integer));
}
