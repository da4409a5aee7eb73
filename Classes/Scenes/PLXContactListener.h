#pragma once
// Hands Box2D's begin-contact callback to the play field, which only sets request flags.

#include <box2d/box2d.h>

class PLXGameMainLayer;

class PLXContactListener : public b2ContactListener {
public:
    explicit PLXContactListener(PLXGameMainLayer* layer = nullptr) : layer(layer) {}
    ~PLXContactListener() override = default;

    /// Classifies a new contact through the play field (if bound).
    void BeginContact(b2Contact* contact) override;
    void EndContact(b2Contact* contact) override {}
    void PreSolve(b2Contact* contact, const b2Manifold* oldManifold) override {}
    void PostSolve(b2Contact* contact, const b2ContactImpulse* impulse) override {}

    /// The play field this listener reports to (not owned).
    PLXGameMainLayer* layer = nullptr;
};
