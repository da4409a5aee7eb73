// The base scene and the base layer every screen stands on: the per-frame replay of host
// callbacks and the exit question with its answers.

#include "runflow_scene_fixture.h"

#include "Scenes/BaseScene.h"
#include "Scenes/PLXBaseLayer.h"
#include "Utils/LocalizedString.h"

#include "nodes/scene.h"

namespace {

using runflow_test::SceneTest;

// Drives a bare base screen against the recording host. A test queues a dialog answer or presses
// the back key, steps frames by hand, and reads the host calls and log lines that result.
class BaseTest : public SceneTest {
protected:
    /// A base scene holding one base layer, running.
    PLXBaseLayer* runBaseScreen() {
        BaseScene* base = BaseScene::create();
        PLXBaseLayer* layer = PLXBaseLayer::create();
        base->addChild(layer);
        kit::Director* director = kit::Director::getInstance();
        // A test may already have a plain scene running. It is then replaced, and only a director
        // without a scene gets runWithScene.
        if (director->getRunningScene())
            director->replaceScene(base);
        else
            director->runWithScene(base);
        frames(2);  // a replaced scene takes over at the end of a frame
        return layer;
    }
    size_t exits() const { return os()->callsNamed("runExit").size(); }
};

TEST_F(BaseTest, ABaseSceneLogsItsBuildAndReplaysHostCallbacksEveryFrame) {
    kit::ScopedLogCapture log;
    BaseScene* base = BaseScene::create();
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(log.lines(), std::vector<std::string>{"BaseScene: init"});
    kit::Director::getInstance()->runWithScene(base);
    // Drops whatever the build and the start recorded, so three frames must account for exactly
    // three invokeCallback calls.
    os()->clearCalls();
    frames(3);
    EXPECT_EQ(os()->callsNamed("invokeCallback").size(), 3u);
}

TEST_F(BaseTest, WithoutABaseSceneRunningReservedCallbacksWait) {
    kit::Director::getInstance()->runWithScene(kit::Scene::create());
    // Reserving only queues the answer. The running scene has to replay it, and a plain kit::Scene
    // does not, so the count is still 1 after five frames.
    os()->reserveResultDialog(kDialogTagExit, true);
    frames(5);
    EXPECT_EQ(os()->pendingCount(), 1u);
    EXPECT_EQ(exits(), 0u);
    // A screen of the game takes over: its first frame replays the answer.
    runBaseScreen();
    EXPECT_EQ(os()->pendingCount(), 0u);
    EXPECT_EQ(exits(), 1u);
}

TEST_F(BaseTest, TheBackKeyAsksWhetherToLeave) {
    runBaseScreen();
    os()->clearCalls();
    kit::ScopedLogCapture log;
    EXPECT_TRUE(kit::Director::getInstance()->getOpenGLView()->handleBackKey());
    EXPECT_TRUE(log.contains("keyBackClicked()"));
    const auto dialogs = os()->callsNamed("showDialog");
    ASSERT_EQ(dialogs.size(), 1u);
    // The arguments are title, message, yes, no and the dialog's tag as decimal text. The same tag
    // comes back with the answer and ties it to this question.
    EXPECT_EQ(dialogs[0].args,
              (std::vector<std::string>{LocalizedString("STR_EXIT_TITLE", nullptr), LocalizedString("STR_EXIT_MSG", nullptr),
                                        LocalizedString("STR_EXIT_YES", nullptr), LocalizedString("STR_EXIT_NO", nullptr),
                                        "10001"}));
}

TEST_F(BaseTest, OnlyAYesToTheExitQuestionLeavesAndEveryAnswerIsLogged) {
    struct Case {
        long tag;
        bool ok;
        const char* line;
        size_t exits;
    };
    runBaseScreen();
    // Leaving needs both the exit tag and a yes. The first three cases each miss at least one of
    // these, and the last has both.
    for (Case c : {Case{kDialogTagExit, false, "BaseLayer: onResultDialog(10001, false)", 0},
                   Case{kDialogTagVideoContinue, true, "BaseLayer: onResultDialog(101, true)", 0},
                   Case{kDialogTagNone, false, "BaseLayer: onResultDialog(0, false)", 0},
                   Case{kDialogTagExit, true, "BaseLayer: onResultDialog(10001, true)", 1}}) {
        SCOPED_TRACE(c.line);
        os()->clearCalls();
        kit::ScopedLogCapture log;
        os()->reserveResultDialog(c.tag, c.ok);
        frame();
        std::vector<std::string> answers;
        // Other code may log during the frame, so only lines that start with the layer's prefix
        // are compared; rfind with position 0 is a starts-with test.
        for (const std::string& line : log.lines())
            if (line.rfind("BaseLayer: ", 0) == 0) answers.push_back(line);
        EXPECT_EQ(answers, std::vector<std::string>{c.line});
        EXPECT_EQ(exits(), c.exits);
    }
}

TEST_F(BaseTest, ALayerOffTheStageNoLongerAnswers) {
    PLXBaseLayer* layer = runBaseScreen();
    // The parent's reference goes with removeFromParent. This one keeps the layer alive until
    // addChild has taken a new one, after which it is released.
    layer->retain();
    layer->removeFromParent();
    os()->reserveResultDialog(kDialogTagExit, true);
    kit::ScopedLogCapture log;
    frame();
    EXPECT_EQ(exits(), 0u);
    EXPECT_FALSE(log.contains("BaseLayer: onResultDialog"));
    // Back on the stage it listens again.
    kit::Director::getInstance()->getRunningScene()->addChild(layer);
    layer->release();
    os()->reserveResultDialog(kDialogTagExit, true);
    frame();
    // Exactly one exit: the answer replayed while the layer was away is not delivered to it later.
    EXPECT_EQ(exits(), 1u);
}

}  // namespace
