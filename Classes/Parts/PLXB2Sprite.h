#pragma once
// A sprite that stands for one Box2D body: the play field copies the body's position and angle
// into it every frame, and finds the game object behind a body through its user data.

#include "nodes/sprite.h"

#include <box2d/box2d.h>

class PLXB2Sprite : public kit::Sprite {
public:
    /// An empty sprite (no picture); null if initialisation fails.
    static PLXB2Sprite* create();
    /// A sprite showing frame; null for a null frame.
    static PLXB2Sprite* createWithSpriteFrame(kit::SpriteFrame* frame);
    /// A sprite showing the cached frame name; null (and an assertion message) if it is missing.
    static PLXB2Sprite* createWithSpriteFrameName(const char* name);

    /// Takes the next running identifier; returns it.
    static long addIdentifierCnt();
    /// Restarts identifiers at 1 (a new play field).
    static void clearIdentifierCnt();

    /// The body's sprite from its user data, or null.
    static PLXB2Sprite* fromBody(const b2Body* body);
    /// The user-data value that points at sprite.
    static uintptr_t toUserData(PLXB2Sprite* sprite);

    ~PLXB2Sprite() override;

    /// The running number given at construction.
    virtual long getIdentifier() const { return identifier; }
    /// Pauses the sprite's timers and actions.
    virtual void pauseSprites();
    /// Resumes the sprite's timers and actions.
    virtual void resumeSprites();

    /// The body this sprite stands for (not owned); null until bound.
    b2Body* body = nullptr;
    /// The running number given at construction.
    long identifier = 0;

protected:
    PLXB2Sprite();

    /// The factories of this class and its subclasses: build, initialise, autorelease; null when
    /// initialisation fails.
    template <typename T>
    static T* createOf() {
        auto* sprite = new T();
        return kit::autoreleasedOrNull(sprite, sprite->init());
    }
    template <typename T>
    static T* createOfFrame(kit::SpriteFrame* frame) {
        if (!frame) return nullptr;
        auto* sprite = new T();
        return kit::autoreleasedOrNull(sprite, sprite->initWithSpriteFrame(frame));
    }
    template <typename T>
    static T* createOfFrameName(const char* name) {
        kit::SpriteFrame* frame = findFrame(name);
        return frame ? createOfFrame<T>(frame) : nullptr;
    }
    /// The cached frame called name; null, with an assertion message, when it is missing.
    static kit::SpriteFrame* findFrame(const char* name);

private:
    static long _identifierCnt;
};
