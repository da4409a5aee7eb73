#pragma once
// A headless play field for tests: the real assets, a null view of 640 x 1136 pixels (320 x 568
// points), fixed 1/60 s frames through the Director, a seeded random source and recorded audio.

#include "Data/PLXCommonInfoEntity.h"
#include "Managers/PLXGameManager.h"
#include "Parts/PLXBlockB2Sprite.h"
#include "Parts/PLXHumanSprite.h"
#include "Scenes/PLXGameMainLayer.h"
#include "Scenes/PLXGameScene.h"
#include "Utils/Utils.h"
#include "game_fixture.h"

#include "audio/audio_engine.h"
#include "audio/recording_audio_backend.h"
#include "base/autorelease_pool.h"
#include "base/log.h"
#include "core/director.h"
#include "physics/shape_cache.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace playfield_test {

constexpr float kDt = 1.f / 60.f;

class FieldTest : public ::testing::Test {
protected:
    void SetUp() override {
        kit::setLogToStderr(false);
        test_support::loadGameAssets();
        test_support::useGameScreen();
        auto backend = std::make_unique<kit::RecordingAudioBackend>();
        audio = backend.get();
        kit::AudioEngine::getInstance()->useBackend(std::move(backend));
        Utils::setRandomSeed(20240601u);
        manager()->commonEt->isSound = true;
    }

    void TearDown() override {
        kit::Director::getInstance()->purge();
        scene = nullptr;
        field = nullptr;
        manager()->activeMode = kGameModeNormal;
        Utils::setSystemRandom();
        kit::setLogToStderr(true);
    }

    static PLXGameManager* manager() { return PLXGameManager::sharedInstance(); }

    /// Builds and runs a play scene in mode; playable frames later (state kGameStatePlaying).
    void startScene(GameMode mode, bool waitUntilPlayable = true) {
        manager()->activeMode = mode;
        scene = PLXGameScene::create();
        ASSERT_NE(scene, nullptr);
        field = scene->getMainLayer();
        ASSERT_NE(field, nullptr);
        kit::Director::getInstance()->runWithScene(scene);
        if (waitUntilPlayable) {
            for (int i = 0; i < 60 && scene->gameState != kGameStatePlaying; ++i) frame();
            ASSERT_EQ(scene->gameState, kGameStatePlaying);
        }
    }

    /// One frame through the Director (actions, timers, the field's update, the frame pool).
    void frame() { kit::Director::getInstance()->mainLoop(); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) frame();
    }

    /// The first touch: starts the field and asks for a kick.
    void touch() {
        if (!field->getIsStart()) field->startGame();
        field->setJump();
    }

    b2Body* playerBody() const { return field->player ? field->player->body : nullptr; }

    int effectCount(const std::string& file) const {
        int n = 0;
        for (const auto& call : audio->calls()) {
            if (call.name == "playEffect" && call.file.find(file) != std::string::npos) ++n;
        }
        return n;
    }

    /// Places the player's body (points) at rest.
    void placePlayer(float x, float y) {
        b2Body* body = playerBody();
        body->SetTransform(b2Vec2(x / 32.f, y / 32.f), 0.f);
        body->SetLinearVelocity(b2Vec2(0.f, 0.f));
        body->SetAwake(true);
    }

    /// The x (points) of a wall's face at height y (points), found by a ray from mid-shaft.
    float wallFace(bool left, float y) const {
        const float from = 160.f, to = left ? -1.f : 321.f;
        b2RayCastInput in;
        in.p1 = b2Vec2(from / 32.f, y / 32.f);
        in.p2 = b2Vec2(to / 32.f, y / 32.f);
        in.maxFraction = 1.f;
        float best = 1.f;
        for (PLXB2Sprite* wall : left ? field->leftWalls : field->rightWalls) {
            for (b2Fixture* f = wall->body->GetFixtureList(); f; f = f->GetNext()) {
                b2RayCastOutput out;
                if (f->RayCast(&out, in, 0) && out.fraction < best) best = out.fraction;
            }
        }
        return from + (to - from) * best;
    }
    /// The player's x touching a wall at height y (overlapping it by one point).
    float againstWall(bool left, float y) const {
        return left ? wallFace(true, y) + 15.f : wallFace(false, y) - 15.f;
    }

    /// Removes every obstacle (and drive disc) so the player can be placed anywhere.
    void clearObstacles() { field->releaseStage(1e9f, false); }

    PLXGameScene* scene = nullptr;
    PLXGameMainLayer* field = nullptr;
    kit::RecordingAudioBackend* audio = nullptr;
};

}  // namespace playfield_test
