// Particle files: any property list either fails cleanly or gives an emitter that stays within
// its room and submits finite geometry, one quad per particle (counted without GL).
#include "base/autorelease_pool.h"
#include "base/log.h"
#include "nodes/particle_system.h"
#include "platform/plist.h"
#include "render/renderer.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

// Runs once before the first input and quiets the log, so refused files do not flood the fuzzer's
// own output.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    kit::setLogToStderr(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    kit::AutoreleasePool pool;
    kit::Dictionary* d = kit::plist::parseDictionary(reinterpret_cast<const char*>(data), size, nullptr);
    if (!d) return 0;
    kit::ParticleSystem* p = kit::ParticleSystem::createWithTotalParticles(0);
    if (!p || !p->initWithDictionary(d)) return 0;
    p->setRandomSeed(1);
    kit::Renderer* r = kit::Renderer::getInstance();
    for (int i = 0; i < 30; ++i) {
        p->update(1.f / 30.f);
        if (p->getParticleCount() > p->getTotalParticles() ||
            p->getTotalParticles() > kit::ParticleSystem::kMaxParticles) {
            std::fprintf(stderr, "%u particles in room for %u\n", p->getParticleCount(), p->getTotalParticles());
            std::abort();
        }
        for (unsigned k = 0; k < p->getParticleCount(); ++k) {
            const kit::Vec2 pos = p->getParticlePosition(k);
            if (!std::isfinite(pos.x) || !std::isfinite(pos.y) || !std::isfinite(p->getParticleSize(k))) {
                std::fprintf(stderr, "particle %u left the finite numbers\n", k);
                std::abort();
            }
        }
        r->beginFrame(kit::Size(320, 480), kit::Size(640, 960));
        p->draw(r, kit::AffineTransform::identity());
        r->endFrame();
        // Each particle is one quad: drawn, or dropped because it lies off the destination.
        const kit::Renderer::FrameStats stats = r->getFrameStats();
        if (stats.quads + stats.culled != p->getParticleCount()) {
            std::fprintf(stderr, "drew %u and culled %u quads for %u particles\n", stats.quads, stats.culled,
                         p->getParticleCount());
            std::abort();
        }
    }
    return 0;
}
