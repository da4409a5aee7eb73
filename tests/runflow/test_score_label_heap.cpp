// The score label redraws every 0.03 s while counting and the head-up display redraws it every
// frame: once its parts exist and every picture name has been looked up, a redraw must not touch
// the heap. This program counts every operator new of the process.

#include "result_fixture.h"

#include "Parts/ScoreLabelSprite.h"

#include "heap_counter.h"

namespace {

class ScoreLabelHeapTest : public result_test::RunflowTest {
protected:
    // Allocations made by f.
    template <typename F>
    static long allocationsOf(F&& f) {
        heap_counter::start();
        f();
        return heap_counter::stop();
    }

    ScoreLabelSprite* makeWarmLabel(const char* format, const char* unit) {
        kit::Scene* scene = stage();
        ScoreLabelSprite* label = ScoreLabelSprite::create();
        scene->addChild(label);
        label->setAnchorPoint(kit::Vec2(1.f, 0.f));
        label->setIsStroke(true);
        label->setUnitString(unit, kScoreLabelUnitRight);
        label->setFormatString(format);
        // Warm-up: every digit in every place, the widest text, the dashes.
        for (int d = 0; d <= 9; ++d) label->setValue(11111.111 * d, false, 0.f);
        label->setValue(-1.0, false, 0.f);
        label->setValueDef();
        return label;
    }
};

TEST_F(ScoreLabelHeapTest, RedrawsOfTheHeadUpDisplayDoNotAllocate) {
    // The counter sees this program's allocations (a cold label makes its parts).
    EXPECT_GT(allocationsOf([&] { ScoreLabelSprite::create()->setValue(123.0, false, 0.f); }), 0);
    ScoreLabelSprite* label = makeWarmLabel("%.2f", "m");
    const long n = allocationsOf([&] {
        for (int i = 1; i <= 600; ++i) label->setValue(i * 0.37, false, 0.f);  // ten seconds of frames
    });
    EXPECT_EQ(n, 0);
}

TEST_F(ScoreLabelHeapTest, CountUpTicksDoNotAllocate) {
    ScoreLabelSprite* label = makeWarmLabel("%.3f", "sec");
    label->setValue(0.0, false, 0.f);
    label->setValue(98765.4, true, 0.f);  // starts the timer (not a redraw)
    label->onUpdateValue(0.03f);           // arms: first redraw with enlarged digits
    const long n = allocationsOf([&] {
        for (int i = 0; i < 40 && label->isScheduledCountUp(); ++i) label->onUpdateValue(0.03f / 4.f);
    });
    EXPECT_TRUE(label->isScheduledCountUp()) << "the ticks above must all be counting ones";
    EXPECT_EQ(n, 0);
}

TEST_F(ScoreLabelHeapTest, TheHeadUpDisplaysCountUpCycleDoesNotAllocate) {
    // The display sets a new height with a count-up every 0.03 s: each one registers the timer,
    // redraws, ends a tick later and lets the digits shrink back.
    ScoreLabelSprite* label = makeWarmLabel("%.2f", "m");
    double height = 10.0;
    auto cycle = [&] {
        height += 0.21;
        label->setValue(height, true, 0.f);
        label->onUpdateValue(0.03f);  // redraw only
        label->onUpdateValue(0.03f);  // too small a step: ends, the digits shrink back
        frame();                      // the shrink runs a frame
    };
    for (int i = 0; i < 30; ++i) cycle();  // warm-up of the timer and action lists
    ASSERT_FALSE(label->isScheduledCountUp());
    long n = 0;
    for (int i = 0; i < 100; ++i) {
        height += 0.21;
        n += allocationsOf([&] {
            label->setValue(height, true, 0.f);
            label->onUpdateValue(0.03f);
            label->onUpdateValue(0.03f);
        });
        frame();
    }
    EXPECT_EQ(n, 0);
}

}  // namespace
