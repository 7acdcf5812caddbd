/*
 * Checks that EncodePoint turns the point (150, 150) into the string "fxpoint150:150".
 */
#include <gtest/gtest.h>
#include "core/fx_core.h"
TEST(Smoke, Point) { EXPECT_EQ(EncodePoint({150, 150}).AsString(), "fxpoint150:150"); }
