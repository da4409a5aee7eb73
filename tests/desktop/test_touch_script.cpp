// The touch script reader: what good scripts turn into, and the message for each bad line.
#include "touch_script.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <thread>

namespace {

using Kind = skyhop::ScriptEvent::Kind;

TEST(TouchScript, GoodScriptInFrameOrder) {
    const std::string text =
        "# a whole script\n"
        "\n"
        "   30 tap            # first kick\n"
        "31 down 40.5 100\r\n"
        "45 up\n"
        "45 back\n"
        "50 tap 0 0\n"
        "50 answer yes\n"
        "60 answer no\n";
    skyhop::TouchScript script;
    std::vector<std::string> errors;
    ASSERT_TRUE(skyhop::parseTouchScript(text, "s.txt", &script, &errors)) << (errors.empty() ? "" : errors[0]);
    const struct {
        unsigned frame;
        Kind kind;
        int line;
    } expected[] = {
        {30, Kind::Down, 3},  {31, Kind::Up, 3},   {31, Kind::Down, 4},     {45, Kind::Up, 5},
        {45, Kind::Back, 6},  {50, Kind::Down, 7}, {50, Kind::AnswerYes, 8}, {51, Kind::Up, 7},
        {60, Kind::AnswerNo, 9},
    };
    // Stops the test on a wrong count, because the loop below indexes script.events by the size of
    // the expected table.
    ASSERT_EQ(script.events.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(script.events[i].frame, expected[i].frame);
        EXPECT_EQ(script.events[i].kind, expected[i].kind);
        EXPECT_EQ(script.events[i].line, expected[i].line);
    }
    // A tap without coordinates touches the middle of the jump area.
    EXPECT_FLOAT_EQ(script.events[0].x, skyhop::kScriptDefaultX);
    EXPECT_FLOAT_EQ(script.events[0].y, skyhop::kScriptDefaultY);
    // Event 2 is the Down of "31 down 40.5 100\r\n". A y of exactly 100 also shows that the
    // carriage return is not read as part of the number.
    EXPECT_FLOAT_EQ(script.events[2].x, 40.5f);
    EXPECT_FLOAT_EQ(script.events[2].y, 100.f);
}

// A press expands to Down at frame 5 and Up at frame 6, both carrying the picture's name. The
// plain tap at frame 6 is accepted because that Up comes first, and it must not inherit the name.
TEST(TouchScript, APressIsATapOnTheButtonOfAPicture) {
    skyhop::TouchScript script;
    std::vector<std::string> errors;
    ASSERT_TRUE(skyhop::parseTouchScript("5 press cmm_btn_start_u.png\n6 tap\n", "s", &script, &errors));
    ASSERT_EQ(script.events.size(), 4u);
    EXPECT_EQ(script.events[0].kind, Kind::Down);
    EXPECT_EQ(script.events[0].picture, "cmm_btn_start_u.png");
    EXPECT_EQ(script.events[1].kind, Kind::Up);
    EXPECT_EQ(script.events[1].frame, 6u);
    EXPECT_EQ(script.events[1].picture, "cmm_btn_start_u.png");
    EXPECT_EQ(script.events[2].picture, "") << "a plain tap after the press's finger lifted";
}

TEST(TouchScript, EmptyAndCommentOnlyScriptsHaveNoEvents) {
    for (const char* text : {"", "\n\n", "# nothing\n   # at all"}) {
        skyhop::TouchScript script;
        // Leftover events make the check below prove that a successful parse replaces the old
        // contents; with a fresh script, a parser that only appends would pass too.
        script.events.resize(3);
        std::vector<std::string> errors;
        ASSERT_TRUE(skyhop::parseTouchScript(text, "s", &script, &errors));
        EXPECT_TRUE(script.events.empty());
    }
}

TEST(TouchScript, BadLinesAreNamedWithTheirLine) {
    const struct {
        const char* text;
        const char* message;  // the whole message for the script's one bad line
    } table[] = {
        {"tap\n", "s:1: \"tap\" is not a frame number (1 to 100000000, or FRAME+TICK)"},
        {"0 tap\n", "s:1: \"0\" is not a frame number (1 to 100000000, or FRAME+TICK)"},
        {"-3 tap\n", "s:1: \"-3\" is not a frame number (1 to 100000000, or FRAME+TICK)"},
        {"1.5 tap\n", "s:1: \"1.5\" is not a frame number (1 to 100000000, or FRAME+TICK)"},
        {"10\n", "s:1: an action is missing after the frame number"},
        {"10 jump\n", "s:1: unknown action \"jump\" (down, up, move, cancel, tap, press, back, enter, answer, close, background, foreground, leaderboard, quit, end)"},
        {"10 TAP\n", "s:1: unknown action \"TAP\" (down, up, move, cancel, tap, press, back, enter, answer, close, background, foreground, leaderboard, quit, end)"},
        {"10 press\n", "s:1: press takes the name of a button's picture"},
        {"10 press a.png b.png\n", "s:1: press takes the name of a button's picture"},
        {"10 down\n11 press a.png\n", "s:2: the finger is already down"},
        {"10 press a.png\n10 tap\n", "s:2: the finger is already down"},
        {"20 tap\n10 tap\n", "s:2: frame 10 is before frame 20 of an earlier line"},
        {"10 down 5\n", "s:1: down takes no coordinates or two (x y), not 1"},
        {"10 tap 1 2 3\n", "s:1: tap takes no coordinates or two (x y), not 3"},
        {"10 down a b\n", "s:1: coordinates must be numbers, not \"a b\""},
        {"10 down 321 5\n", "s:1: (321, 5) is off the screen (x 0 to 320, y from 0 up)"},
        {"10 down 5 -1\n", "s:1: (5, -1) is off the screen (x 0 to 320, y from 0 up)"},
        {"10 down inf 5\n", "s:1: coordinates must be numbers, not \"inf 5\""},
        {"10 up\n", "s:1: the finger is not down"},
        {"10 down\n11 down\n", "s:2: the finger is already down"},
        {"10 tap\n10 down\n", "s:2: the finger is already down"},
        {"10 tap\n10 up\n", "s:2: the tap's finger goes up by itself"},
        {"10 down\n11 up 4\n", "s:2: up takes no coordinates or two (x y), not 1"},
        {"10+x tap\n", "s:1: \"10+x\" is not a frame number (1 to 100000000, or FRAME+TICK)"},
        {"10+5 close\n10+2 close\n", "s:2: frame 10+2 is before frame 10+5 of an earlier line"},
        {"10 move 5 5\n", "s:1: the finger is not down"},
        {"10 tap\n10 move 5 5\n", "s:2: a tap's finger does not move"},
        {"10 down\n11 move 5\n", "s:2: move takes two coordinates (x y)"},
        {"10 cancel\n", "s:1: the finger is not down"},
        {"10 close now\n", "s:1: close takes no arguments"},
        {"10 tap\noptions --seed 1\n", "s:2: the options line comes once, before the first action"},
        {"10 back now\n", "s:1: back takes no arguments"},
        {"10 answer\n", "s:1: answer takes yes or no"},
        {"10 answer ok\n", "s:1: answer takes yes or no"},
    };
    for (const auto& c : table) {
        SCOPED_TRACE(c.text);
        skyhop::TouchScript script;
        std::vector<std::string> errors;
        EXPECT_FALSE(skyhop::parseTouchScript(c.text, "s", &script, &errors));
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0], c.message);
        EXPECT_TRUE(script.events.empty());
    }
}

TEST(TouchScript, EveryBadLineIsReportedAndNothingIsKept) {
    skyhop::TouchScript script;
    // One event from before shows that a failed parse leaves the caller's script untouched, rather
    // than clearing it.
    script.events.resize(1);
    std::vector<std::string> errors;
    EXPECT_FALSE(skyhop::parseTouchScript("5 tap\nx\n7 tap\n8 fly\n9 up\n", "f", &script, &errors));
    ASSERT_EQ(errors.size(), 3u);
    // rfind with position 0 can match only at the start, so a result of 0 means the message begins
    // with this file and line.
    EXPECT_EQ(errors[0].rfind("f:2: ", 0), 0u);
    EXPECT_EQ(errors[1].rfind("f:4: ", 0), 0u);
    EXPECT_EQ(errors[2].rfind("f:5: ", 0), 0u);
    EXPECT_EQ(script.events.size(), 1u);  // left alone
}

TEST(TouchScript, ATapReleasesItsFingerOnTheNextFrame) {
    skyhop::TouchScript script;
    std::vector<std::string> errors;
    // The finger of the tap at 10 is up again at 11, so a new touch may go down then.
    ASSERT_TRUE(skyhop::parseTouchScript("10 tap\n11 down\n12 up\n12 tap\n", "s", &script, &errors));
    // Down 10, Up 11, Down 11, Up 12, Down 12 and the last tap's own Up at 13 make six.
    ASSERT_EQ(script.events.size(), 6u);
    EXPECT_EQ(script.events[1].frame, 11u);
    EXPECT_EQ(script.events[1].kind, Kind::Up);
    EXPECT_EQ(script.events[2].frame, 11u);
    EXPECT_EQ(script.events[2].kind, Kind::Down);
}

TEST(TouchScript, FilesAreReadOrNamed) {
    const std::string path = std::string(SKYHOP_TEST_BINARY_DIR) + "/touch_script_test.txt";
    {
        // The stream lives in its own block so that it is flushed and closed before the script is
        // loaded.
        std::ofstream out(path);
        out << "3 tap\n4 back\n";
    }
    skyhop::TouchScript script;
    std::vector<std::string> errors;
    ASSERT_TRUE(skyhop::loadTouchScript(path, &script, &errors));
    // The tap counts twice, as Down at 3 and Up at 4, and the back at 4 is the third.
    EXPECT_EQ(script.events.size(), 3u);
    {
        std::ofstream out(path);
        out << "3 tap\nbad\n";
    }
    EXPECT_FALSE(skyhop::loadTouchScript(path, &script, &errors));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].rfind(path + ":2: ", 0), 0u);
    // With the file gone, the same path now serves as the unreadable one.
    std::remove(path.c_str());

    EXPECT_FALSE(skyhop::loadTouchScript(path, &script, &errors));
    // Still one error although the vector held one from the load before, so a load replaces old
    // messages instead of adding to them.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], path + ": cannot be read");
}

TEST(TouchScript, AScriptCanComeThroughAPipe) {
    // As from bash's <(...): a file with no size to ask for.
    const std::string path = std::string(SKYHOP_TEST_BINARY_DIR) + "/touch_script_fifo";
    // Clears a pipe left by an interrupted run; mkfifo fails if the path already exists.
    std::remove(path.c_str());
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    // Opening a pipe for writing blocks until someone opens it for reading, so the writer needs
    // its own thread. On this one it would wait forever for the load that comes after it.
    std::thread writer([&] { std::ofstream(path) << "# piped\n7 tap\n9 back\n"; });
    skyhop::TouchScript script;
    std::vector<std::string> errors;
    const bool ok = skyhop::loadTouchScript(path, &script, &errors);
    // Joined before any ASSERT on the result: a failing ASSERT returns from the test, and
    // destroying a thread that is still joinable ends the whole process.
    writer.join();
    std::remove(path.c_str());
    ASSERT_TRUE(ok) << (errors.empty() ? "" : errors[0]);
    ASSERT_EQ(script.events.size(), 3u);
    EXPECT_EQ(script.events[2].kind, Kind::Back);
}

}  // namespace

TEST(TouchScript, RecordedLinesReadBackAsTheSameEvents) {
    // What a recording writes: options first, ticks of a stopped loop, points of ups and moves.
    const char* text =
        "options --seed 7 --size 320x568\n"
        "3 down 10.5 20.25\n"
        "3 move 11 21\n"
        "4 up 12 22\n"
        "5 down 160 60\n"
        "5 up\n"
        "9+1 background\n"
        "9+40 foreground\n"
        "9+41 close\n"
        "10 enter\n"
        "10 answer no\n"
        "11 down 1 2\n"
        "12 cancel\n"
        "13 leaderboard\n"
        "20 end\n";
    skyhop::TouchScript script;
    std::vector<std::string> errors;
    ASSERT_TRUE(skyhop::parseTouchScript(text, "s", &script, &errors)) << (errors.empty() ? "" : errors[0]);
    EXPECT_EQ(script.options, (std::vector<std::string>{"--seed", "7", "--size", "320x568"}));
    std::string again = "options --seed 7 --size 320x568\n";
    for (const skyhop::ScriptEvent& ev : script.events) again += skyhop::formatScriptEvent(ev) + "\n";
    EXPECT_EQ(again, text);
    ASSERT_EQ(script.events.size(), 14u);
    EXPECT_EQ(script.events[6].frame, 9u);
    EXPECT_EQ(script.events[6].tick, 40u);
    EXPECT_TRUE(script.events[2].hasPoint);
    EXPECT_FALSE(script.events[4].hasPoint);
    // A coordinate is written as short as reads back to the same number.
    skyhop::ScriptEvent ev;
    ev.frame = 1;
    ev.x = 1.f / 3.f;
    ev.y = 568.f - 0.1f;
    const std::string line = skyhop::formatScriptEvent(ev);
    ASSERT_TRUE(skyhop::parseTouchScript(line, "s", &script, &errors)) << line;
    EXPECT_EQ(script.events[0].x, ev.x);
    EXPECT_EQ(script.events[0].y, ev.y);
}
