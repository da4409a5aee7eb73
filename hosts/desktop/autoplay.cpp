#include "autoplay.h"

#include "Parts/PLXBlockB2Sprite.h"
#include "Parts/PLXHumanSprite.h"
#include "Scenes/PLXGameMainLayer.h"
#include "Scenes/PLXGameScene.h"
#include "Utils/B2Utils.h"
#include "Utils/Utils.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace skyhop {

namespace {

// What a player learns of the rules by playing (a kick, the brake before it, gravity, sizes),
// taken from the play field's own table.
using Physics = PLXFieldPhysics;
const float kRatio = B2Utils::getRatio();                      // points per metre
const float kPlayerRadius = Physics::kPlayerRadius * kRatio;  // points
constexpr float kPlayerMass = 3.14159265f * Physics::kPlayerRadius * Physics::kPlayerRadius * Physics::kPlayerDensity;  // kg
const float kGravity = Physics::kGravity * kRatio;            // points / s^2
const float kKickX = Physics::kKickX / kPlayerMass * kRatio;  // points / s
const float kKickY = Physics::kKickY / kPlayerMass * kRatio;
constexpr float kBrake = 1.f - 1.f / kPlayerMass;     // velocity factor of the brake
constexpr float kSimStep = 1.f / 60.f;                // world seconds
constexpr float kHorizon = 2.4f;                      // world seconds
constexpr float kHoldLimit = Physics::kHoldSeconds;   // real seconds at time scale 1
constexpr float kEnemyMargin = 5.f;                   // points kept from an enemy's body
constexpr float kNeedleMargin = 5.f;
constexpr float kLaterStep = 0.05f;                   // world seconds between the later kicks weighed
constexpr int kLaterKicks = 19;                       // up to 0.95 s ahead

// The world time of each step of a plan, summed as a plan sums it (so a table of predictions is
// looked up at exactly the times the plan reaches).
const std::array<float, 161>& stepTimes() {
    static const std::array<float, 161> times = [] {
        std::array<float, 161> t{};
        for (size_t k = 1; k < t.size(); ++k) t[k] = t[k - 1] + kSimStep;
        return t;
    }();
    return times;
}

float swingOf(int type) { return Physics::block(static_cast<BlockType>(type)).stroke; }

// Measures from the circle's centre to the nearest point of the box, zero when inside. With the
// centre 10 to the right, half width 6, radius 3 and margin 2, the gap is 4 and 16 < 25 is a
// touch; exact contact is not.
bool circleTouchesBox(float cx, float cy, float r, float bx, float by, float hw, float hh, float margin) {
    const float dx = std::max(std::fabs(cx - bx) - hw, 0.f);
    const float dy = std::max(std::fabs(cy - by) - hh, 0.f);
    const float rr = r + margin;
    return dx * dx + dy * dy < rr * rr;
}

}  // namespace

void AutoplayPolicy::reset() {
    tracks_.clear();
    holdTime_ = 0.f;
    flightTime_ = 0.f;
    wasHolding_ = false;
    lastJumpsLeft_ = -2;
}

AutoplayPolicy::Track& AutoplayPolicy::trackOf(long id) {
    for (auto& t : tracks_)
        if (t.first == id) return t.second;
    if (tracks_.capacity() < 16) tracks_.reserve(16);  // more movers than a screen ever shows
    tracks_.emplace_back(id, Track());
    return tracks_.back().second;
}

const AutoplayPolicy::Track* AutoplayPolicy::findTrack(long id) const {
    for (const auto& t : tracks_)
        if (t.first == id) return &t.second;
    return nullptr;
}

void AutoplayPolicy::observe(const AutoplayView& view) {
    for (const auto& ob : view.obstacles) {
        if (ob.type != 2 && ob.type != 3) continue;
        Track& tr = trackOf(ob.id);
        if (tr.fresh) {
            tr.fresh = false;
            tr.lastX = ob.x;
            tr.lastT = view.worldTime;
            tr.seenT = view.worldTime;
            tr.minX = tr.maxX = ob.x;
            continue;
        }
        const float dt = view.worldTime - tr.lastT;
        if (dt <= 0.f) continue;
        const float vx = (ob.x - tr.lastX) / dt;
        // A reversal: the speed changes sign (ignore jitter around rest).
        if ((vx > 2.f && tr.vx < -2.f) || (vx < -2.f && tr.vx > 2.f)) {
            if (tr.lastFlipT >= 0.f) {
                tr.halfPeriod = view.worldTime - tr.lastFlipT;
            }
            tr.lastFlipT = view.worldTime;
            ++tr.flips;
        }
        if (std::fabs(vx) > 2.f) tr.vx = vx;
        tr.lastX = ob.x;
        tr.lastT = view.worldTime;
        tr.minX = std::min(tr.minX, ob.x);
        tr.maxX = std::max(tr.maxX, ob.x);
    }
    // Forget obstacles that are gone.
    tracks_.erase(std::remove_if(tracks_.begin(), tracks_.end(),
                                 [&](const std::pair<long, Track>& t) {
                                     return std::none_of(view.obstacles.begin(), view.obstacles.end(),
                                                         [&](const AutoplayObstacle& o) { return o.id == t.first; });
                                 }),
                  tracks_.end());
}

float AutoplayPolicy::predictX(const AutoplayObstacle& ob, float t) const {
    if (ob.type != 2 && ob.type != 3) return ob.x;
    const Track* found = findTrack(ob.id);
    if (!found) return ob.x;
    const Track& tr = *found;
    if (tr.flips >= 2 && tr.halfPeriod > 0.2f && tr.maxX - tr.minX > 4.f) {
        // Seen both ends: a swing between them, phase from the position and the way it moves.
        const float c = 0.5f * (tr.minX + tr.maxX);
        const float a = 0.5f * (tr.maxX - tr.minX);
        const float w = 3.14159265f / tr.halfPeriod;
        const float s = std::clamp((ob.x - c) / a, -1.f, 1.f);
        float phase = std::asin(s);
        if (tr.vx < 0.f) phase = 3.14159265f - phase;
        return c + a * std::sin(phase + w * t);
    }
    // Not learnt yet: keep moving the way it goes, never further than its swing.
    const float a = swingOf(ob.type);
    const float x = ob.x + tr.vx * t;
    return std::clamp(x, ob.x - 2.f * a, ob.x + 2.f * a);
}

float AutoplayPolicy::wallLeftAt(const AutoplayView& view, float y) const {
    if (view.leftWall.empty() || view.wallStep <= 0.f) return 0.f;
    float best = 0.f;
    const int lo = std::max(static_cast<int>(std::floor((y - kPlayerRadius - view.wallBaseY) / view.wallStep)), 0);
    const int hi = std::min(static_cast<int>(std::ceil((y + kPlayerRadius - view.wallBaseY) / view.wallStep)),
                            static_cast<int>(view.leftWall.size()) - 1);
    if (&view == prepared_ && hi - lo >= 3 && hi - lo <= 7)  // two spans of four cover it
        return std::max(best, std::max(leftMax4_[static_cast<size_t>(lo)], leftMax4_[static_cast<size_t>(hi - 3)]));
    for (int i = lo; i <= hi; ++i) {
        best = std::max(best, view.leftWall[static_cast<size_t>(i)]);
    }
    return best;
}

float AutoplayPolicy::wallRightAt(const AutoplayView& view, float y) const {
    if (view.rightWall.empty() || view.wallStep <= 0.f) return view.screenWidth;
    float best = view.screenWidth;
    const int lo = std::max(static_cast<int>(std::floor((y - kPlayerRadius - view.wallBaseY) / view.wallStep)), 0);
    const int hi = std::min(static_cast<int>(std::ceil((y + kPlayerRadius - view.wallBaseY) / view.wallStep)),
                            static_cast<int>(view.rightWall.size()) - 1);
    if (&view == prepared_ && hi - lo >= 3 && hi - lo <= 7)
        return std::min(best, std::min(rightMin4_[static_cast<size_t>(lo)], rightMin4_[static_cast<size_t>(hi - 3)]));
    for (int i = lo; i <= hi; ++i) {
        best = std::min(best, view.rightWall[static_cast<size_t>(i)]);
    }
    return best;
}

void AutoplayPolicy::prepare(const AutoplayView& view) {
    prepared_ = &view;
    // Sized once for more pieces and samples than a screen ever shows: no allocation in play.
    if (predicted_.capacity() < 64 * kSteps) predicted_.reserve(64 * kSteps);
    if (predictedUpTo_.capacity() < 64) predictedUpTo_.reserve(64);
    if (leftMax4_.capacity() < 256) leftMax4_.reserve(256), rightMin4_.reserve(256);
    predicted_.resize(view.obstacles.size() * kSteps);
    predictedUpTo_.assign(view.obstacles.size(), 0);
    auto spans = [](const std::vector<float>& edge, std::vector<float>& out, bool max) {
        out.clear();
        for (size_t i = 0; i + 3 < edge.size(); ++i) {
            const float a = max ? std::max(edge[i], edge[i + 1]) : std::min(edge[i], edge[i + 1]);
            const float b = max ? std::max(edge[i + 2], edge[i + 3]) : std::min(edge[i + 2], edge[i + 3]);
            out.push_back(max ? std::max(a, b) : std::min(a, b));
        }
    };
    spans(view.leftWall, leftMax4_, true);
    spans(view.rightWall, rightMin4_, false);
}

float AutoplayPolicy::predictAt(const AutoplayView& view, size_t obstacle, int step, float t) const {
    const AutoplayObstacle& ob = view.obstacles[obstacle];
    if ((ob.type != 2 && ob.type != 3) || &view != prepared_ || step >= kSteps) return predictX(ob, t);
    float* row = &predicted_[obstacle * kSteps];
    int& upTo = predictedUpTo_[obstacle];
    while (upTo <= step) {
        row[upTo] = predictX(ob, stepTimes()[static_cast<size_t>(upTo)]);
        ++upTo;
    }
    return row[step];
}

AutoplayPolicy::Plan AutoplayPolicy::simulate(const AutoplayView& view, bool kickNow, float secondKick) const {
    Plan plan;
    float x = view.x, y = view.y, vx = view.vx, vy = view.vy;
    int facing = view.facing;
    float t = 0.f;
    int step = 0;  // t is stepTimes()[step]
    float highest = std::max(y, view.screenHeight * 0.5f - view.cameraY);
    plan.clearance = 1e9f;

    auto kick = [&]() {
        vx = vx * kBrake + static_cast<float>(facing) * kKickX;
        vy = vy * kBrake + kKickY;
    };
    // The touch is carried out after the next world step.
    if (!view.holding) {
        vy += kGravity * kSimStep;
        x += vx * kSimStep;
        y += vy * kSimStep;
        t += kSimStep;
        ++step;
    }
    if (kickNow) kick();
    bool secondDone = secondKick < 0.f;
    const float start = t;
    const int holdSide = view.holdSide;

    while (t - start < kHorizon) {
        if (!secondDone && t - start >= secondKick) {
            kick();
            secondDone = true;
        }
        vy += kGravity * kSimStep;
        x += vx * kSimStep;
        y += vy * kSimStep;
        t += kSimStep;
        ++step;
        highest = std::max(highest, y);

        // Below the screen, or back on the ground.
        if (y <= highest - view.screenHeight * 0.5f + 4.f || y - kPlayerRadius <= 0.5f) {
            plan.outcome = Outcome::Fall;
            plan.endY = y;
            return plan;
        }
        // Obstacles, at where they will be by then.
        for (size_t j = 0; j < view.obstacles.size(); ++j) {
            const AutoplayObstacle& ob = view.obstacles[j];
            if (std::fabs(ob.y - y) > 80.f) continue;
            const float ox = predictAt(view, j, step, t);
            if (ob.type == 3) {
                // Far from it (further than the closest approach so far and the margin, with a
                // point to spare): nothing to learn from the exact distance.
                const float reach = std::max(plan.clearance, kEnemyMargin) + kPlayerRadius + ob.halfWidth + 1.f;
                const float ex = x - ox, ey = y - ob.y;
                if (reach > 0.f && ex * ex + ey * ey >= reach * reach) continue;
                const float d = std::hypot(ex, ey) - kPlayerRadius - ob.halfWidth;
                plan.clearance = std::min(plan.clearance, d);
                if (d < kEnemyMargin) {
                    plan.outcome = Outcome::Enemy;
                    plan.endY = y;
                    return plan;
                }
            } else if (ob.type == 4) {
                const bool deadly = (facing > 0 && ob.mirrored) || (facing < 0 && !ob.mirrored);
                if (!deadly) continue;
                if (circleTouchesBox(x, y, kPlayerRadius, ox, ob.y, ob.halfWidth, ob.halfHeight, kNeedleMargin)) {
                    plan.outcome = Outcome::Needle;
                    plan.endY = y;
                    return plan;
                }
            } else if (circleTouchesBox(x, y, kPlayerRadius, ox, ob.y, ob.halfWidth, ob.halfHeight, 0.f)) {
                const float dx = x - ox, dy = y - ob.y;
                if (dx < dy && dy > -dx) {
                    plan.outcome = Outcome::BlockTop;
                } else if (dx < dy || dy > -dx) {
                    plan.outcome = Outcome::BlockSide;
                } else {
                    plan.outcome = Outcome::BlockBottom;
                }
                plan.endY = y;
                return plan;
            }
        }
        // The wall on the far side takes the player.
        if (holdSide != 2 && x - kPlayerRadius <= wallLeftAt(view, y) + 0.5f) {
            plan.outcome = Outcome::Wall;
            plan.endY = y;
            if (facing > 0) plan.outcome = Outcome::BlockBottom;  // bumped backwards: no good
            return plan;
        }
        if (holdSide != 1 && x + kPlayerRadius >= wallRightAt(view, y) - 0.5f) {
            plan.outcome = Outcome::Wall;
            plan.endY = y;
            if (facing < 0) plan.outcome = Outcome::BlockBottom;
            return plan;
        }
    }
    plan.outcome = Outcome::Open;
    plan.endY = y;
    return plan;
}

// Ranks outcomes in bands: deaths near -1000, an unfinished flight -400, a bump -250, and landings
// by the height gained. A death at height 2000 scores -980, so among deaths the higher one wins.
float AutoplayPolicy::scorePlan(const AutoplayView& view, Plan& plan) const {
    float s = 0.f;
    switch (plan.outcome) {
        case Outcome::Enemy:
        case Outcome::Needle:
        case Outcome::Fall:
            s = -1000.f + plan.endY * 0.01f;
            break;
        case Outcome::Open:
            s = -400.f;
            break;
        case Outcome::BlockBottom:
            s = -250.f;
            break;
        case Outcome::Wall:
        case Outcome::BlockSide:
        case Outcome::BlockTop: {
            s = plan.endY - view.y;
            // Landing low on the screen leaves little room for the next crossing.
            const float screenY = plan.endY + view.cameraY;
            // A landing 100 points up the screen costs 80, so a gain of 60 ends at -20 and no
            // longer counts as a good crossing for decide.
            if (screenY < 140.f) s -= (140.f - screenY) * 2.f;
            if (plan.outcome != Outcome::Wall) s -= 20.f;
            break;
        }
    }
    // Applies to all outcomes: passing an enemy at 20 points costs 30.
    if (plan.clearance < 40.f) s -= (40.f - plan.clearance) * 1.5f;
    plan.score = s;
    return s;
}

bool AutoplayPolicy::decide(const AutoplayView& view, float dt) {
    observe(view);
    if (!view.playable || view.dropped) return false;
    if (!view.started) return true;  // the first touch starts the run and kicks

    if (view.holding) {
        holdTime_ += dt;
    } else {
        holdTime_ = 0.f;
    }
    if (view.jumpsLeft < 1) return false;  // a touch now would only be reserved

    static const float kSecondKicks[] = {-1.f, 0.15f, 0.25f, 0.35f, 0.45f, 0.55f, 0.65f, 0.75f, 0.9f, 1.05f};
    prepare(view);
    struct Done {
        const AutoplayView*& prepared;
        ~Done() { prepared = nullptr; }  // the tables are of this frame's view only
    } done{prepared_};
    if (view.holding) {
        // Settle for a moment, then go as soon as a crossing is safe.
        if (holdTime_ < 0.05f) return false;
        float best = -1e9f;
        for (float k : kSecondKicks) {
            Plan p = simulate(view, true, k);
            best = std::max(best, scorePlan(view, p));
        }
        const bool late = holdTime_ >= (kHoldLimit - 0.6f) / view.timeScale;
        return best > 0.f || (late && best > -900.f) || holdTime_ >= (kHoldLimit - 0.25f) / view.timeScale;
    }

    // In the air with a kick left: kick now only if no later moment (or no kick) is better.
    Plan now = simulate(view, true, -1.f);
    const float nowScore = scorePlan(view, now);
    // Later: no kick at all, or one every 0.05 s up to 0.95 s from now (a second kick planned from
    // a wall falls between coarser steps).
    Plan none = simulate(view, false, -1.f);
    float later = scorePlan(view, none);
    for (int i = 1; i <= kLaterKicks; ++i) {
        Plan p = simulate(view, false, kLaterStep * static_cast<float>(i));
        later = std::max(later, scorePlan(view, p));
    }
    // A tie keeps the kick unless the kick now lands well: spent on a bump it is gone for good,
    // kept it can still be spent next frame.
    const bool better = nowScore > later || (nowScore == later && nowScore > 0.f);
    return better && nowScore > -900.f;
}

// --- the view of a play field -----------------------------------------------------------------

namespace {

// The wall's inner edge at height y (points): a ray from the middle of the shaft outwards.
float wallEdge(const kit::Vector<PLXB2Sprite*>& walls, float y, float fromX, float toX) {
    b2RayCastInput in;
    in.p1 = b2Vec2(fromX / kRatio, y / kRatio);
    in.p2 = b2Vec2(toX / kRatio, y / kRatio);
    in.maxFraction = 1.f;
    // The fraction runs from 0 at the start of the ray to 1 at its end, so 1 stands for no wall
    // and the function then returns toX.
    float best = 1.f;
    for (PLXB2Sprite* wall : walls) {
        if (!wall || !wall->body) continue;
        for (const b2Fixture* f = wall->body->GetFixtureList(); f; f = f->GetNext()) {
            if (f->IsSensor()) continue;
            // A chain shape has one child for each of its edges, and a ray cast tests a single
            // child.
            for (int32 c = 0; c < f->GetShape()->GetChildCount(); ++c) {
                b2RayCastOutput out;
                if (f->RayCast(&out, in, c) && out.fraction < best) best = out.fraction;
            }
        }
    }
    // From 160 towards -1, a nearest hit at 0.9 puts the edge at 15.1.
    return fromX + (toX - fromX) * best;
}

}  // namespace

void autoplayObserve(const PLXGameMainLayer& layer, float worldTime, AutoplayView& v) {
    // A fresh view whose lists keep their storage.
    std::vector<AutoplayObstacle> obstacles = std::move(v.obstacles);
    std::vector<float> left = std::move(v.leftWall), right = std::move(v.rightWall);
    std::shared_ptr<AutoplayWallCache> cache = std::move(v.wallCache);
    v = AutoplayView();
    if (!cache) cache = std::make_shared<AutoplayWallCache>();
    v.wallCache = cache;
    obstacles.clear();
    if (obstacles.capacity() < 64) obstacles.reserve(64);  // more pieces than a screen ever shows
    left.clear();
    right.clear();
    v.obstacles = std::move(obstacles);
    v.leftWall = std::move(left);
    v.rightWall = std::move(right);
    v.worldTime = worldTime;
    v.playable = layer.gameScene && layer.gameScene->gameState == kGameStatePlaying;
    v.started = layer.getIsStart();
    v.dropped = layer.getIsDropped();
    const kit::Size size = Utils::getScreenSize();
    v.screenWidth = size.width;
    v.screenHeight = size.height;
    v.cameraY = layer.getPositionY();
    v.timeScale = static_cast<float>(layer.timeScale);
    v.holdSide = layer.holdSide;
    v.holding = layer.holdJoint != nullptr;
    v.jumpsLeft = layer.jumpCount;
    if (layer.player) {
        v.facing = layer.player->getDirectionValue();
        if (layer.player->body) {
            const b2Vec2 p = layer.player->body->GetPosition();
            const b2Vec2 vel = layer.player->body->GetLinearVelocity();
            v.x = p.x * kRatio;
            v.y = p.y * kRatio;
            v.vx = vel.x * kRatio;
            v.vy = vel.y * kRatio;
        }
    }
    const float screenBottom = -v.cameraY;
    for (PLXBlockB2Sprite* block : layer.blocks) {
        if (!block || !block->body) continue;
        const b2Vec2 p = block->body->GetPosition();
        AutoplayObstacle ob;
        ob.id = block->getIdentifier();
        ob.type = block->blockType;
        ob.x = p.x * kRatio;
        ob.y = p.y * kRatio;
        if (ob.y < screenBottom - 64.f || ob.y > screenBottom + v.screenHeight + 64.f) continue;
        const PLXBlockMetrics size = Physics::block(block->blockType);
        ob.halfWidth = size.halfWidth;
        ob.halfHeight = size.halfHeight;
        ob.mirrored = block->isFlipX();
        v.obstacles.push_back(ob);
    }
    // The walls that can be seen, sampled every 8 points.
    v.wallStep = 8.f;
    v.wallBaseY = std::floor((screenBottom - 32.f) / v.wallStep) * v.wallStep;
    const int samples = static_cast<int>((v.screenHeight + 96.f) / v.wallStep);
    v.leftWall.reserve(static_cast<size_t>(std::max(samples, 0)));
    v.rightWall.reserve(static_cast<size_t>(std::max(samples, 0)));
    const float mid = v.screenWidth * 0.5f;
    // A wall built or released changes the edges: measured again.
    auto ends = [](const kit::Vector<PLXB2Sprite*>& walls, long* out) {
        out[0] = static_cast<long>(walls.size());
        out[1] = walls.empty() || !walls.front() ? 0 : walls.front()->getIdentifier();
        out[2] = walls.empty() || !walls.back() ? 0 : walls.back()->getIdentifier();
    };
    long signature[6];
    ends(layer.leftWalls, signature);
    ends(layer.rightWalls, signature + 3);
    if (cache->layer != &layer || !std::equal(signature, signature + 6, cache->signature)) {
        cache->layer = &layer;
        std::copy(signature, signature + 6, cache->signature);
        for (AutoplayWallCache::Entry& e : cache->entries) e.index = AutoplayWallCache::kEmpty;
    }
    const long first = std::lround(v.wallBaseY / v.wallStep);
    for (int i = 0; i < samples; ++i) {
        const long index = first + i;
        AutoplayWallCache::Entry& e = cache->entries[static_cast<size_t>(index) % AutoplayWallCache::kSize];
        if (e.index != index) {
            const float y = v.wallBaseY + static_cast<float>(i) * v.wallStep;
            e.index = index;
            e.left = wallEdge(layer.leftWalls, y, mid, -1.f);
            e.right = wallEdge(layer.rightWalls, y, mid, v.screenWidth + 1.f);
            ++cache->measured;
        }
        v.leftWall.push_back(e.left);
        v.rightWall.push_back(e.right);
    }
}

bool AutoplayDriver::decide(float dt) {
    if (!layer_) return false;
    autoplayObserve(*layer_, worldTime_, view_);
    const AutoplayView& view = view_;
    // World time advances only while the field runs.
    worldTime_ += dt * view.timeScale;
    if (!policy_.decide(view, dt)) return false;
    ++touches_;
    return true;
}

bool AutoplayDriver::frame(float dt) {
    if (!decide(dt)) return false;
    // The same path as a touch in the lower screen.
    if (!layer_->getIsStart()) layer_->startGame();
    layer_->setJump();
    return true;
}

}  // namespace skyhop
