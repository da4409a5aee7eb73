/*
 * Emits, moves and draws short-lived squares, textured or plain, from one node set up by a plist
 * or by code. Loading fills in base values and variances; addParticle() varies them at random and
 * stores changes per second, so that update() only has to add them up. While the node is on stage,
 * update() emits first, then ages and moves the particles; draw() turns the survivors into quads.
 * Offsets stay in node space, and the position type matters only for the recorded birth origin and
 * the final mapping to world space. Random draws come in a fixed order, so a shared seed can
 * repeat a run.
 */
#include "nodes/particle_system.h"

#include "base/dictionary.h"
#include "base/log.h"
#include "base/value.h"
#include "nodes/sprite_frame.h"
#include "nodes/sprite_frame_cache.h"
#include "platform/file_utils.h"
#include "platform/plist.h"
#include "render/texture2d.h"
#include "render/texture_cache.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace kit {
namespace {

// A number from the plist: <real>, <integer>, <string> or <true/>; def when missing or not finite.
float number(const Dictionary* d, const char* key, float def = 0.f) {
    const Ref* o = d->objectForKey(key);
    double v = def;
    // A cast of null yields null, so a missing key falls through the whole chain and leaves v at
    // def. Text that is no number gives 0 from strtod, not def.
    if (auto* x = dynamic_cast<const Double*>(o))
        v = x->getValue();
    else if (auto* i = dynamic_cast<const Integer*>(o))
        v = double(i->getValue());
    else if (auto* s = dynamic_cast<const String*>(o))
        v = std::strtod(s->getCString(), nullptr);
    else if (auto* b = dynamic_cast<const Bool*>(o))
        v = b->getValue() ? 1.0 : 0.0;
    // strtod accepts "nan" and "inf", and NaN would pass the size test, hence isfinite. The 1e9
    // bound keeps the later casts to unsigned in range: "1e12" yields def.
    if (!std::isfinite(v) || std::fabs(v) > 1e9) return def;
    return float(v);
}

// Reads four keys made from the prefix, such as startColorRed to startColorAlpha. A missing
// channel is 0, so a colour without its alpha key starts out fully transparent.
Color4F color(const Dictionary* d, const char* prefix) {
    const std::string p(prefix);
    return {number(d, (p + "Red").c_str()), number(d, (p + "Green").c_str()),
            number(d, (p + "Blue").c_str()), number(d, (p + "Alpha").c_str())};
}

float clamp01(float v) { return v < 0.f ? 0.f : (v > 1.f ? 1.f : v); }

// Factors a file may name; anything else falls back to the default blend.
bool isBlendFactor(uint32_t f) {
    // GL_SRC_ALPHA_SATURATE and the constant-colour factors are not in the list, so they count as
    // unknown too.
    switch (f) {
        case GL_ZERO: case GL_ONE: case GL_SRC_COLOR: case GL_ONE_MINUS_SRC_COLOR:
        case GL_SRC_ALPHA: case GL_ONE_MINUS_SRC_ALPHA: case GL_DST_ALPHA:
        case GL_ONE_MINUS_DST_ALPHA: case GL_DST_COLOR: case GL_ONE_MINUS_DST_COLOR:
            return true;
        default:
            return false;
    }
}

struct SharedSeed {
    // Kept apart from the seed so that 0 remains a usable seed.
    bool set = false;
    uint32_t seed = 0;
    uint32_t emitters = 0;  // made since the seed was set
};

// A function-local static is built on first use, so an emitter constructed during static
// initialisation still finds it ready.
SharedSeed& sharedSeed() {
    static SharedSeed shared;
    return shared;
}

uint32_t initialSeed() {
    // Repeatable runs share the game's seed; otherwise every emitter differs.
    SharedSeed& shared = sharedSeed();
    // Unsigned arithmetic wraps, which is harmless here. The count gives each emitter its own
    // stream: with seed 1 the first gets 2654435762 and the second 2654435763. Creating an extra
    // emitter earlier in a run therefore shifts the seeds of those after it.
    if (shared.set) return shared.seed * 2654435761u + (++shared.emitters);
    std::random_device rd;
    return rd();
}

}  // namespace

// Restarts the emitter count as well, so creating the same emitters in the same order gives them
// the same seeds again. Emitters that already exist keep their generators.
void ParticleSystem::setSharedSeed(uint32_t seed) {
    sharedSeed() = SharedSeed{true, seed, 0};
}

void ParticleSystem::clearSharedSeed() {
    sharedSeed() = SharedSeed{};
}

// The seed is taken here, before any init, so an emitter whose loading fails still uses up a
// number of the shared sequence.
ParticleSystem::ParticleSystem() : rng_(initialSeed()) {}

ParticleSystem::~ParticleSystem() { safeRelease(texture_); }

ParticleSystem* ParticleSystem::create(const std::string& plistFile) {
    auto* p = new ParticleSystem();
    return autoreleasedOrNull(p, p->initWithFile(plistFile));
}

ParticleSystem* ParticleSystem::createWithTotalParticles(unsigned n) {
    auto* p = new ParticleSystem();
    return autoreleasedOrNull(p, p->initWithTotalParticles(n));
}

// Leaves the emission values alone, so code that starts here sets them itself. A total of 0 is
// accepted and gives an emitter that never emits, as update() finds it full.
bool ParticleSystem::initWithTotalParticles(unsigned n) {
    if (!Node::init()) return false;
    setTotalParticles(n);
    active_ = true;
    anchorPoint_ = Vec2(0.5f, 0.5f);
    return true;
}

bool ParticleSystem::initWithFile(const std::string& plistFile) {
    const std::string full = FileUtils::getInstance()->fullPathForFilename(plistFile);
    Dictionary* dict = full.empty() ? nullptr : plist::readDictionaryFromFile(full);
    if (!dict) {
        log("ParticleSystem: cannot read %s", plistFile.c_str());
        return false;
    }
    // The slash stays on the directory because loadTexture() simply appends the name:
    // "fx/fire.plist" gives "fx/". Without a slash the directory is empty and that lookup is
    // skipped.
    const size_t slash = full.find_last_of('/');
    return initWithDictionary(dict, slash == std::string::npos ? "" : full.substr(0, slash + 1));
}

bool ParticleSystem::initWithDictionary(const Dictionary* d, const std::string& dir) {
    if (!d) return false;
    const float maxParticles = number(d, "maxParticles");
    // The limit is applied while the value is still a float, before the cast. This call must
    // precede the emission rate below, which divides the clamped total.
    if (!initWithTotalParticles(maxParticles > 0.f ? unsigned(std::min(maxParticles, float(kMaxParticles))) : 0u))
        return false;
    if (maxParticles > float(kMaxParticles))
        log("ParticleSystem: maxParticles %.0f clamped to %u", double(maxParticles), kMaxParticles);
    if (number(d, "emitterType") != 0.f)
        log("ParticleSystem: only the gravity emitter is supported; drawing it as one");

    // A missing or negative duration means endless emission; 0 stops the emitter in the first
    // update that emits.
    duration_ = number(d, "duration", kDurationInfinity);
    if (duration_ < 0.f) duration_ = kDurationInfinity;
    life_ = std::max(0.f, number(d, "particleLifespan"));
    lifeVar_ = number(d, "particleLifespanVariance");
    const float rate = number(d, "emissionRate", -1.f);
    // Without a rate in the file, emission is set to keep the pool about full: 200 particles
    // living 2 seconds give 100 per second. A lifespan of 0 gives rate 0 rather than a division by
    // zero.
    emissionRate_ = rate >= 0.f ? rate : (life_ > 0.f ? float(totalParticles_) / life_ : 0.f);
    angle_ = number(d, "angle");
    angleVar_ = number(d, "angleVariance");
    speed_ = number(d, "speed");
    speedVar_ = number(d, "speedVariance");
    gravity_ = Vec2(number(d, "gravityx"), number(d, "gravityy"));
    radialAccel_ = number(d, "radialAcceleration");
    radialAccelVar_ = number(d, "radialAccelVariance");
    tangentialAccel_ = number(d, "tangentialAcceleration");
    tangentialAccelVar_ = number(d, "tangentialAccelVariance");
    sourcePosition_ = Vec2(number(d, "sourcePositionx"), number(d, "sourcePositiony"));
    posVar_ = Vec2(number(d, "sourcePositionVariancex"), number(d, "sourcePositionVariancey"));
    startSize_ = number(d, "startParticleSize");
    startSizeVar_ = number(d, "startParticleSizeVariance");
    // A missing end size means the particle keeps its start size, unlike the other missing values,
    // which become 0.
    endSize_ = number(d, "finishParticleSize", kStartSizeEqualToEndSize);
    endSizeVar_ = number(d, "finishParticleSizeVariance");
    startColor_ = color(d, "startColor");
    startColorVar_ = color(d, "startColorVariance");
    endColor_ = color(d, "finishColor");
    endColorVar_ = color(d, "finishColorVariance");
    startSpin_ = number(d, "rotationStart");
    startSpinVar_ = number(d, "rotationStartVariance");
    endSpin_ = number(d, "rotationEnd");
    endSpinVar_ = number(d, "rotationEndVariance");

    // The two factors are taken together or not at all; -1 marks a missing key, and one bad factor
    // leaves the default pair in place.
    const float src = number(d, "blendFuncSource", -1.f), dst = number(d, "blendFuncDestination", -1.f);
    if (src >= 0.f && dst >= 0.f && isBlendFactor(uint32_t(src)) && isBlendFactor(uint32_t(dst)))
        blend_ = BlendFunc{uint32_t(src), uint32_t(dst)};

    // A missing picture does not fail the load, since draw() can do without a texture.
    if (auto* name = d->objectForKeyAs<String>("textureFileName"); name && name->length() > 0) {
        if (!loadTexture(name->getString(), dir))
            log("ParticleSystem: texture %s not found; particles draw as squares", name->getCString());
    }
    return true;
}

bool ParticleSystem::loadTexture(const std::string& name, const std::string& dir) {
    // A frame of a loaded sheet first (no log when there is none), then an image file.
    auto* frames = SpriteFrameCache::getInstance();
    if (frames->hasSpriteFrame(name)) {
        SpriteFrame* f = frames->getSpriteFrameByName(name);
        // A cached frame without a texture is not an error; the search goes on to the image files.
        if (f && f->getTexture()) {
            setTextureWithRect(f->getTexture(), f->getRectInPixels());
            return true;
        }
    }
    // Then the search paths ("hd/" first), then beside the plist.
    FileUtils* files = FileUtils::getInstance();
    std::string path = files->fullPathForFilename(name);
    // The caller has checked that the name is not empty, so name[0] exists. An absolute name is
    // not joined to the directory.
    if (path.empty() && !dir.empty() && name[0] != '/' && files->isFileExist(dir + name)) path = dir + name;
    if (path.empty()) return false;
    Texture2D* t = TextureCache::getInstance()->addImage(path);
    if (!t) return false;
    setTexture(t);
    return true;
}

// Shrinking drops the particles at the end of the array at once. Reserving up front spares
// push_back a reallocation during emission. The emission rate is not recomputed, so a new total
// changes how many can live, not how fast they appear.
void ParticleSystem::setTotalParticles(unsigned n) {
    totalParticles_ = std::min(n, kMaxParticles);
    if (particles_.size() > totalParticles_) particles_.resize(totalParticles_);
    particles_.reserve(totalParticles_);
}

void ParticleSystem::setTexture(Texture2D* texture) {
    // Selects the whole picture; a null texture gets an empty rectangle, and draw() then uses
    // plain squares.
    setTextureWithRect(texture, texture ? Rect(0, 0, float(texture->getPixelsWide()),
                                               float(texture->getPixelsHigh()))
                                        : Rect());
}

void ParticleSystem::setTextureWithRect(Texture2D* texture, const Rect& rectInPixels) {
    // The emitter holds its own reference to the texture, which the destructor gives back.
    safeAssign(texture_, texture);
    textureRect_ = rectInPixels;
}

// Drops the living particles and starts the emission time again. The random generator is not
// reseeded, so the next run differs from the last.
void ParticleSystem::resetSystem() {
    active_ = true;
    elapsed_ = 0.f;
    emitCounter_ = 0.f;
    particles_.clear();
}

// Ends emission only: living particles keep moving in update() until their time is up. The cleared
// counter keeps a later start from inheriting part of an interval.
void ParticleSystem::stopSystem() {
    active_ = false;
    elapsed_ = duration_;
    emitCounter_ = 0.f;
}

// Scheduling on every entry lets an emitter that left the stage go on when it returns; its
// particles stay frozen in between.
void ParticleSystem::onEnter() {
    Node::onEnter();
    scheduleUpdate();
}

void ParticleSystem::onExit() {
    unscheduleUpdate();
    Node::onExit();
}

// The distribution is built for each call and keeps nothing, so rng_ holds all the random state.
float ParticleSystem::random11() {
    return std::uniform_real_distribution<float>(-1.f, 1.f)(rng_);
}

// Alpha is drawn first and red last, and all four draws happen even when a variance is 0. Changing
// the order or skipping one would shift every later value of a seeded run.
Color4F ParticleSystem::variedColor(const Color4F& base, const Color4F& var) {
    const float a = random11();
    const float b = random11();
    const float g = random11();
    const float r = random11();
    return Color4F(clamp01(base.r + var.r * r), clamp01(base.g + var.g * g), clamp01(base.b + var.b * b),
                   clamp01(base.a + var.a * a));
}

// Does not check for room; update() does so before each call.
void ParticleSystem::addParticle() {
    Particle p;
    // A large variance can push the life below zero, so it is cut to 0: life 1, variance 2 and a
    // draw of -0.9 give -0.8. Such a particle is removed in the same update and is never drawn.
    p.timeToLive = std::max(0.f, life_ + lifeVar_ * random11());
    // Each draw is a statement of its own: the arguments of one call are evaluated in no set order
    // (x86-64's compilers take the last first, ARM's the first), and the same seed must give the
    // same particles on every ABI. The order is the one the pictures were made with: last first.
    const float posY = random11();
    const float posX = random11();
    p.pos = Vec2(sourcePosition_.x + posVar_.x * posX, sourcePosition_.y + posVar_.y * posY);
    if (positionType_ != PositionType::Grouped) {
        // The node's origin in world space (Relative: in the parent's space) at birth.
        p.startWorld = positionType_ == PositionType::Free ? nodeToWorldTransform().apply(Vec2())
                                                           : nodeToParentTransform().apply(Vec2());
    }
    const Color4F s = variedColor(startColor_, startColorVar_);
    const Color4F e = variedColor(endColor_, endColorVar_);
    p.color = s;
    // Turns differences into rates per second: size 10 to 30 over 2 seconds is 20 * 0.5 = 10. A
    // zero life gets zero rates instead of a division by zero.
    const float inv = p.timeToLive > 0.f ? 1.f / p.timeToLive : 0.f;
    p.deltaColor = Color4F((e.r - s.r) * inv, (e.g - s.g) * inv, (e.b - s.b) * inv, (e.a - s.a) * inv);
    const float startSize = std::max(0.f, startSize_ + startSizeVar_ * random11());
    p.size = startSize;
    // This case makes no random draw for the end size, so switching it on or off moves the seeded
    // sequence for everything after it.
    if (endSize_ == kStartSizeEqualToEndSize) {
        p.deltaSize = 0.f;
    } else {
        const float endSize = std::max(0.f, endSize_ + endSizeVar_ * random11());
        p.deltaSize = (endSize - startSize) * inv;
    }
    const float startA = startSpin_ + startSpinVar_ * random11();
    const float endA = endSpin_ + endSpinVar_ * random11();
    p.rotation = startA;
    p.deltaRotation = (endA - startA) * inv;
    const float a = degreesToRadians(angle_ + angleVar_ * random11());
    const float speed = speed_ + speedVar_ * random11();
    // The angle runs counter-clockwise from the x axis, unlike the clockwise spin: 90 degrees at
    // speed 60 gives about (0, 60).
    p.dir = Vec2(std::cos(a), std::sin(a)) * speed;
    p.radialAccel = radialAccel_ + radialAccelVar_ * random11();
    p.tangentialAccel = tangentialAccel_ + tangentialAccelVar_ * random11();
    particles_.push_back(p);
}

void ParticleSystem::update(float dt) {
    if (dt < 0.f) dt = 0.f;
    if (active_ && emissionRate_ > 0.f) {
        const float rate = 1.f / emissionRate_;
        // Time is not saved up while the pool is full; otherwise freed places would be filled in
        // one burst.
        if (particles_.size() < totalParticles_) emitCounter_ += dt;
        // The remainder carries over to the next frame. At 100 per second the interval is 0.01: a
        // frame of 0.016 emits one and keeps 0.006, and the next reaches 0.022, emits two and
        // keeps 0.002.
        while (particles_.size() < totalParticles_ && emitCounter_ > rate) {
            addParticle();
            emitCounter_ -= rate;
        }
        elapsed_ += dt;
        if (duration_ != kDurationInfinity && duration_ < elapsed_) stopSystem();
    }
    for (size_t i = 0; i < particles_.size();) {
        Particle& p = particles_[i];
        p.timeToLive -= dt;
        if (p.timeToLive <= 0.f) {
            // The last particle fills the gap, which makes removal cheap but changes the drawing
            // order. The index stays put because the particle moved in has not been updated yet.
            particles_[i] = particles_.back();
            particles_.pop_back();
            continue;
        }
        // Gravity mode: radial and tangential acceleration about the emission origin.
        Vec2 radial;
        // A particle exactly at the node's origin has no outward direction, so it gets neither
        // radial nor tangential pull, and a zero vector is never normalised.
        if (p.pos.x != 0.f || p.pos.y != 0.f) radial = p.pos.normalized();
        // Must come before radial is scaled, as it needs the unit direction. It is turned a
        // quarter counter-clockwise: (1, 0) becomes (0, 1).
        const Vec2 tangential = Vec2(-radial.y, radial.x) * p.tangentialAccel;
        radial *= p.radialAccel;
        p.dir += (radial + tangential + gravity_) * dt;
        p.pos += p.dir * dt;
        p.color.r += p.deltaColor.r * dt;
        p.color.g += p.deltaColor.g * dt;
        p.color.b += p.deltaColor.b * dt;
        p.color.a += p.deltaColor.a * dt;
        p.size = std::max(0.f, p.size + p.deltaSize * dt);
        p.rotation += p.deltaRotation * dt;
        ++i;
    }
    if (!active_ && particles_.empty() && autoRemoveOnFinish_) {
        unscheduleUpdate();
        // The parent may hold the last reference, so this can destroy the emitter; nothing after
        // it may touch a member.
        if (parent_) removeFromParentAndCleanup(true);
    }
}

void ParticleSystem::draw(Renderer* renderer, const AffineTransform& nodeToWorld) {
    if (particles_.empty()) return;
    const bool premultiplied = !texture_ || texture_->hasPremultipliedAlpha();
    BlendFunc blend = blend_;
    // The file's blend is written for straight-alpha pictures; ours are premultiplied.
    if (premultiplied && texture_ && blend.src == GL_SRC_ALPHA) blend.src = GL_ONE;
    float u0 = 0.f, v0 = 0.f, u1 = 1.f, v1 = 1.f;
    if (texture_ && texture_->getPixelsWide() > 0 && texture_->getPixelsHigh() > 0) {
        const float w = float(texture_->getPixelsWide()), h = float(texture_->getPixelsHigh());
        // Pixels become fractions of the texture: x from 32 to 64 in a sheet 128 wide gives 0.25
        // to 0.5.
        u0 = textureRect_.getMinX() / w;
        u1 = textureRect_.getMaxX() / w;
        v0 = textureRect_.getMinY() / h;
        v1 = textureRect_.getMaxY() / h;
    }
    // Free particles keep the place they were born at: world = birth origin + the node's
    // current linear transform of the offset. Relative ones go through the parent's transform.
    AffineTransform linear = nodeToWorld;
    linear.tx = linear.ty = 0.f;
    // Undoing the node's own transform leaves the parent's, which is the space where a Relative
    // particle's birth origin was stored.
    AffineTransform parentToWorld = nodeToWorld.concat(nodeToParentTransform().inverted());

    const float op = getDisplayedOpacity() / 255.f;
    quads_.resize(particles_.size());
    for (size_t i = 0; i < particles_.size(); ++i) {
        const Particle& p = particles_[i];
        const float hs = p.size * 0.5f;
        // The matrix below turns counter-clockwise, hence the minus. At 90 degrees c is 0 and s is
        // -1, so the corner (-hs, hs) lands on (hs, hs), a clockwise turn.
        const float r = -degreesToRadians(p.rotation);  // clockwise
        const float c = std::cos(r), s = std::sin(r);
        const Vec2 corners[4] = {{-hs, -hs}, {hs, -hs}, {-hs, hs}, {hs, hs}};
        Vec2 world[4];
        for (int k = 0; k < 4; ++k) {
            const Vec2 local(p.pos.x + corners[k].x * c - corners[k].y * s,
                             p.pos.y + corners[k].x * s + corners[k].y * c);
            switch (positionType_) {
                case PositionType::Grouped: world[k] = nodeToWorld.apply(local); break;
                case PositionType::Free: world[k] = p.startWorld + linear.apply(local); break;
                case PositionType::Relative:
                    world[k] = parentToWorld.apply(p.startWorld) + linear.apply(local);
                    break;
            }
        }
        // The clamps absorb small overshoots from adding rates frame by frame. The node's
        // displayed opacity scales alpha, and through k also the premultiplied colour.
        const float alpha = clamp01(p.color.a) * op;
        const float k = premultiplied ? alpha : 1.f;
        const Color4B col =
            Color4F(clamp01(p.color.r) * k, clamp01(p.color.g) * k, clamp01(p.color.b) * k, alpha).toColor4B();
        Quad& q = quads_[i];
        // The corners were built in the order bottom left, bottom right, top left, top right. The
        // bottom ones take v1, because the rectangle's y grows downwards in the picture.
        q.bl = {world[0], col, u0, v1};
        q.br = {world[1], col, u1, v1};
        q.tl = {world[2], col, u0, v0};
        q.tr = {world[3], col, u1, v0};
    }
    if (texture_)
        renderer->drawQuads(texture_, blend, quads_.data(), quads_.size(), shaderKind_, alphaThreshold_);
    else
        renderer->drawQuads(nullptr, blend_, quads_.data(), quads_.size(), ShaderKind::Color);
}

}  // namespace kit
