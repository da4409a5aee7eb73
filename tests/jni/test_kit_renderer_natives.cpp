// The engine's kit.KitRenderer natives against a fake JNI environment: bad arguments from the
// host (null strings and arrays, arrays of different lengths) are refused with a log line.

#include "fake_jni.h"

#include "base/log.h"
#include "core/director.h"
#include "core/gl_view.h"
#include "android/jni_helper.h"
#include "platform/file_utils.h"

#include <gtest/gtest.h>

extern "C" {
// Calls the KitRenderer natives directly as C functions, with a fake JNIEnv and a null class, and
// checks that bad host arguments leave the engine's state as it was. The prototypes are written by
// hand and C linkage carries no parameter types, so they must be kept equal to the definitions or
// a mismatch links without an error. Results are read from the log capture and from process-wide
// objects, FileUtils and the Director's view, so a test has to lift the fingers it put down.
void Java_kit_KitRenderer_nativeSetContext(JNIEnv*, jclass, jstring, jstring, jstring);
void Java_kit_KitRenderer_nativeTouchesBegin(JNIEnv*, jclass, jint, jfloat, jfloat);
void Java_kit_KitRenderer_nativeTouchesEnd(JNIEnv*, jclass, jint, jfloat, jfloat);
void Java_kit_KitRenderer_nativeTouchesMove(JNIEnv*, jclass, jintArray, jfloatArray, jfloatArray);
void Java_kit_KitRenderer_nativeTouchesCancel(JNIEnv*, jclass, jintArray, jfloatArray, jfloatArray);
jboolean Java_kit_KitRenderer_nativeKeyDown(JNIEnv*, jclass, jint);
void Java_kit_KitRenderer_nativeDropContext(JNIEnv*, jclass);
}

namespace {

class KitRendererNativesTest : public ::testing::Test {
protected:
    void SetUp() override {
        kit::setLogToStderr(false);
        kit::JniHelper::setJavaVM(fake.vm());
    }
    // Checks violations and references after every test, so each test must delete the strings and
    // arrays it created.
    void TearDown() override {
        kit::JniHelper::setJavaVM(nullptr);
        kit::setLogToStderr(true);
        EXPECT_TRUE(fake.violations().empty());
        EXPECT_EQ(0, fake.liveLocalRefs());
    }
    kit::GLView* view() { return kit::Director::getInstance()->getOpenGLView(); }

    FakeJni fake;
    kit::ScopedLogCapture log;
};

TEST_F(KitRendererNativesTest, SetContextWithANullStringChangesNothing) {
    kit::FileUtils* files = kit::FileUtils::getInstance();
    const std::string root = files->getResourceRoot();
    // Puts the null in each of the three positions in turn.
    for (int nullAt = 0; nullAt < 3; ++nullAt) {
        jstring s[3];
        // The other two are real strings with a different path, so a native that applied its
        // arguments before checking them all would change the resource root.
        for (int i = 0; i < 3; ++i) s[i] = i == nullAt ? nullptr : fake.newString(u"/tmp/elsewhere");
        log.clear();
        Java_kit_KitRenderer_nativeSetContext(fake.env(), nullptr, s[0], s[1], s[2]);
        EXPECT_TRUE(log.contains("nativeSetContext: a null argument")) << nullAt;
        EXPECT_EQ(root, files->getResourceRoot()) << nullAt;
        for (jstring x : s) fake.deleteRef(x);
    }
}

TEST_F(KitRendererNativesTest, TouchArraysOfDifferentLengthsOrNullAreRefused) {
    // Two fingers, ids 3 and 4, stay down through all the bad calls; the count of 2 is what a
    // wrongly accepted cancel would change.
    Java_kit_KitRenderer_nativeTouchesBegin(fake.env(), nullptr, 3, 100.f, 900.f);
    Java_kit_KitRenderer_nativeTouchesBegin(fake.env(), nullptr, 4, 200.f, 900.f);
    ASSERT_EQ(2u, view()->getActiveTouchCount());

    struct Case {
        const char* what;
        std::vector<jint> ids;
        std::vector<jfloat> xs, ys;
        // Flags of their own, because an empty vector makes a Java array of length 0, which is not
        // the same as a null array.
        bool nullIds, nullXs;
    };
    // Position i in the three arrays describes one finger. In "fewer xs" finger 4 has a y but no
    // x, so reading by the length of ids would run past the end of xs.
    const std::vector<Case> bad = {
        {"fewer xs", {3, 4}, {1.f}, {1.f, 2.f}, false, false},
        {"more ys", {3}, {1.f}, {1.f, 2.f}, false, false},
        {"null ids", {}, {1.f}, {1.f}, true, false},
        {"null xs", {3}, {}, {1.f}, false, true},
    };
    for (const Case& c : bad) {
        jintArray ids = c.nullIds ? nullptr : fake.newIntArray(c.ids);
        jfloatArray xs = c.nullXs ? nullptr : fake.newFloatArray(c.xs);
        jfloatArray ys = fake.newFloatArray(c.ys);
        log.clear();
        Java_kit_KitRenderer_nativeTouchesCancel(fake.env(), nullptr, ids, xs, ys);
        Java_kit_KitRenderer_nativeTouchesMove(fake.env(), nullptr, ids, xs, ys);
        EXPECT_TRUE(log.contains("the touches are ignored")) << c.what;
        EXPECT_EQ(2u, view()->getActiveTouchCount()) << c.what;
        fake.deleteRef(ids);
        fake.deleteRef(xs);
        fake.deleteRef(ys);
    }

    // Equal lengths go through: both fingers cancelled.
    jintArray ids = fake.newIntArray({3, 4});
    jfloatArray xs = fake.newFloatArray({100.f, 200.f});
    jfloatArray ys = fake.newFloatArray({900.f, 900.f});
    Java_kit_KitRenderer_nativeTouchesMove(fake.env(), nullptr, ids, xs, ys);
    // A move keeps both fingers down; only the cancel that follows ends them.
    EXPECT_EQ(2u, view()->getActiveTouchCount());
    Java_kit_KitRenderer_nativeTouchesCancel(fake.env(), nullptr, ids, xs, ys);
    // Also leaves the shared view without active touches for the tests that run later.
    EXPECT_EQ(0u, view()->getActiveTouchCount());
    fake.deleteRef(ids);
    fake.deleteRef(xs);
    fake.deleteRef(ys);
}

TEST_F(KitRendererNativesTest, OnlyTheBackKeyIsOffered) {
    // No delegate takes the back key here, and other keys are never the game's.
    EXPECT_EQ(JNI_FALSE, Java_kit_KitRenderer_nativeKeyDown(fake.env(), nullptr, 4));
    // A key other than back is answered with JNI_FALSE too, which tells the host that the game
    // didn't use it.
    EXPECT_EQ(JNI_FALSE, Java_kit_KitRenderer_nativeKeyDown(fake.env(), nullptr, 82));
}

// Holds only while nothing in this process has set up a surface through the natives; a test that
// did so earlier would take away the state checked here.
TEST_F(KitRendererNativesTest, DroppingAContextBeforeTheFirstInitIsLogged) {
    Java_kit_KitRenderer_nativeDropContext(fake.env(), nullptr);
    EXPECT_TRUE(log.contains("nativeDropContext: no surface yet"));
}

}  // namespace
