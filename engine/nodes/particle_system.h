#pragma once
// A gravity-mode particle emitter read from a property list (see render-needs for the keys).
// It advances in its own per-frame update while on the stage and draws one quad per particle,
// all in one draw call.

#include "nodes/node.h"

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace kit {

class Dictionary;
class Texture2D;

class ParticleSystem : public Node {
public:
    /// Where particles live once emitted.
    enum class PositionType {
        Free,     ///< in the world: moving the emitter leaves emitted particles where they are
        Relative, ///< like Free, but follow the emitter's parent
        Grouped,  ///< in the emitter's space: they move with it
    };
    /// The emitter never stops by itself.
    static constexpr float kDurationInfinity = -1.f;
    /// A finish size of this value means "same as the start size".
    static constexpr float kStartSizeEqualToEndSize = -1.f;
    /// Files asking for more particles than this are clamped (a corrupt file must not eat memory).
    static constexpr unsigned kMaxParticles = 10000;

    /// An emitter from a plist file (resolved through FileUtils); null when it cannot be read.
    static ParticleSystem* create(const std::string& plistFile);
    /// An emitter with room for n particles and no settings (all zero, infinite duration).
    static ParticleSystem* createWithTotalParticles(unsigned n);

    bool initWithFile(const std::string& plistFile);
    /// Reads the settings; textureFileName is looked up as a sprite frame, then as an image
    /// through the search paths, then beside the plist (dir).
    bool initWithDictionary(const Dictionary* dict, const std::string& dir = "");
    bool initWithTotalParticles(unsigned n);

    // --- life cycle ---------------------------------------------------------------------------
    /// Clears every particle and starts emitting from the beginning.
    void resetSystem();
    /// Stops emitting; particles alive finish their lives.
    void stopSystem();
    /// Whether the emitter still emits.
    bool isActive() const { return active_; }
    /// Whether every particle slot is in use.
    bool isFull() const { return particles_.size() >= totalParticles_; }
    /// The particles alive.
    unsigned getParticleCount() const { return unsigned(particles_.size()); }
    /// Where particle i is, relative to the node's origin at its birth (points; i < count).
    Vec2 getParticlePosition(size_t i) const { return i < particles_.size() ? particles_[i].pos : Vec2(); }
    /// The colour of particle i now (0..1, not premultiplied).
    Color4F getParticleColor(size_t i) const { return i < particles_.size() ? particles_[i].color : Color4F(); }
    /// The size of particle i now (points).
    float getParticleSize(size_t i) const { return i < particles_.size() ? particles_[i].size : 0.f; }
    /// Removes the node from its parent once it stopped and its last particle died.
    void setAutoRemoveOnFinish(bool v) { autoRemoveOnFinish_ = v; }
    bool isAutoRemoveOnFinish() const { return autoRemoveOnFinish_; }
    /// Seeds this emitter's random source (repeatable pictures in tests).
    void setRandomSeed(uint32_t seed) { rng_.seed(seed); }
    /// Emitters made from now on draw from seeds derived from seed, one after another, so a seeded
    /// run repeats its particles; the game's seed setter calls this.
    static void setSharedSeed(uint32_t seed);
    /// Emitters made from now on draw from the system's random source (the default).
    static void clearSharedSeed();

    // --- settings -----------------------------------------------------------------------------
    /// The emitter's origin relative to the node (points).
    void setSourcePosition(const Vec2& p) { sourcePosition_ = p; }
    const Vec2& getSourcePosition() const { return sourcePosition_; }
    /// Random spread of the origin on each axis (points, +/-).
    void setPosVar(const Vec2& v) { posVar_ = v; }
    const Vec2& getPosVar() const { return posVar_; }
    void setStartColor(const Color4F& c) { startColor_ = c; }
    const Color4F& getStartColor() const { return startColor_; }
    void setStartColorVar(const Color4F& c) { startColorVar_ = c; }
    const Color4F& getStartColorVar() const { return startColorVar_; }
    void setEndColor(const Color4F& c) { endColor_ = c; }
    const Color4F& getEndColor() const { return endColor_; }
    void setEndColorVar(const Color4F& c) { endColorVar_ = c; }
    const Color4F& getEndColorVar() const { return endColorVar_; }
    /// Acceleration of every particle (points per second squared).
    void setGravity(const Vec2& g) { gravity_ = g; }
    const Vec2& getGravity() const { return gravity_; }
    /// Seconds of emission; kDurationInfinity for ever.
    void setDuration(float seconds) { duration_ = seconds; }
    float getDuration() const { return duration_; }
    /// Particles per second.
    void setEmissionRate(float perSecond) { emissionRate_ = perSecond; }
    float getEmissionRate() const { return emissionRate_; }
    /// Room for particles (at most kMaxParticles).
    void setTotalParticles(unsigned n);
    unsigned getTotalParticles() const { return totalParticles_; }
    /// Life of a particle (seconds) and its spread.
    void setLife(float s) { life_ = s; }
    float getLife() const { return life_; }
    void setLifeVar(float s) { lifeVar_ = s; }
    float getLifeVar() const { return lifeVar_; }
    /// Direction of emission (degrees, counter-clockwise from +x) and its spread.
    void setAngle(float deg) { angle_ = deg; }
    float getAngle() const { return angle_; }
    void setAngleVar(float deg) { angleVar_ = deg; }
    float getAngleVar() const { return angleVar_; }
    /// Speed of emission (points per second) and its spread.
    void setSpeed(float s) { speed_ = s; }
    float getSpeed() const { return speed_; }
    void setSpeedVar(float s) { speedVar_ = s; }
    float getSpeedVar() const { return speedVar_; }
    /// Acceleration away from the source and around it (points per second squared).
    void setRadialAccel(float a) { radialAccel_ = a; }
    void setTangentialAccel(float a) { tangentialAccel_ = a; }
    /// Sizes (points) with their spreads; finish kStartSizeEqualToEndSize keeps the start size.
    void setStartSize(float s) { startSize_ = s; }
    float getStartSize() const { return startSize_; }
    void setStartSizeVar(float s) { startSizeVar_ = s; }
    void setEndSize(float s) { endSize_ = s; }
    float getEndSize() const { return endSize_; }
    void setEndSizeVar(float s) { endSizeVar_ = s; }
    /// Spin (degrees clockwise) at birth and at death, with spreads.
    void setStartSpin(float d) { startSpin_ = d; }
    void setStartSpinVar(float d) { startSpinVar_ = d; }
    void setEndSpin(float d) { endSpin_ = d; }
    void setEndSpinVar(float d) { endSpinVar_ = d; }
    void setPositionType(PositionType t) { positionType_ = t; }
    PositionType getPositionType() const { return positionType_; }
    void setBlendFunc(const BlendFunc& b) { blend_ = b; }
    const BlendFunc& getBlendFunc() const { return blend_; }
    /// The picture of every particle and its rectangle in the texture (pixels, y down).
    void setTextureWithRect(Texture2D* texture, const Rect& rectInPixels);
    void setTexture(Texture2D* texture);
    Texture2D* getTexture() const { return texture_; }

    // --- node ---------------------------------------------------------------------------------
    void onEnter() override;
    void onExit() override;
    /// Emits, moves and ages the particles.
    void update(float dt) override;
    void draw(Renderer* renderer, const AffineTransform& nodeToWorld) override;

    ~ParticleSystem() override;

protected:
    ParticleSystem();

private:
    struct Particle {
        Vec2 pos;          // relative to the emission origin, points
        Vec2 startWorld;   // the node's origin in world space at birth (Free / Relative)
        Color4F color, deltaColor;
        float size = 0.f, deltaSize = 0.f;
        float rotation = 0.f, deltaRotation = 0.f;
        float timeToLive = 0.f;
        Vec2 dir;
        float radialAccel = 0.f, tangentialAccel = 0.f;
    };
    void addParticle();
    float random11();  // uniform in [-1, 1]
    Color4F variedColor(const Color4F& base, const Color4F& var);  // base + var * random11() per channel
    bool loadTexture(const std::string& name, const std::string& dir);

    std::vector<Particle> particles_;
    unsigned totalParticles_ = 0;
    bool active_ = true;
    bool autoRemoveOnFinish_ = false;
    float elapsed_ = 0.f;
    float emitCounter_ = 0.f;

    Vec2 sourcePosition_, posVar_, gravity_;
    Color4F startColor_{0, 0, 0, 0}, startColorVar_{0, 0, 0, 0}, endColor_{0, 0, 0, 0},
        endColorVar_{0, 0, 0, 0};
    float duration_ = kDurationInfinity, emissionRate_ = 0.f;
    float life_ = 0.f, lifeVar_ = 0.f, angle_ = 0.f, angleVar_ = 0.f, speed_ = 0.f, speedVar_ = 0.f;
    float radialAccel_ = 0.f, radialAccelVar_ = 0.f, tangentialAccel_ = 0.f, tangentialAccelVar_ = 0.f;
    float startSize_ = 0.f, startSizeVar_ = 0.f, endSize_ = 0.f, endSizeVar_ = 0.f;
    float startSpin_ = 0.f, startSpinVar_ = 0.f, endSpin_ = 0.f, endSpinVar_ = 0.f;
    PositionType positionType_ = PositionType::Free;
    BlendFunc blend_ = BlendFunc::ALPHA_PREMULTIPLIED;
    Texture2D* texture_ = nullptr;
    Rect textureRect_;  // pixels, y down
    std::mt19937 rng_;
    std::vector<Quad> quads_;
};

}  // namespace kit
