#pragma once
// Shared fixture of the engine tests: a clean Director with a headless null view of a
// 640 x 1136 pixel frame, design width 320 points, content scale 2.

#include "base/autorelease_pool.h"
#include "core/director.h"

#include <gtest/gtest.h>

namespace kit_test {

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    /// Runs n frames of the Director (1/60 s each, headless).
    void frames(int n);
    kit::Director* director() const { return kit::Director::getInstance(); }
};

}  // namespace kit_test
