/*
 * Remembers the last value sent to GL for the bindings and states it covers, and skips the GL call
 * when the new value is the same. The functions share one cache that describes a single context,
 * so after a change of context, or a direct GL call on the same state, invalidate() has to run
 * before the cache can be relied on again.
 */
#include "render/gl_state.h"

#include <GLES2/gl2.h>

namespace kit {
namespace glstate {
namespace {

struct Cache {
    bool valid = false;
    unsigned program = 0, texture = 0, arrayBuffer = 0, elementBuffer = 0, framebuffer = 0;
    bool blendOn = false;
    uint32_t src = GL_ONE, dst = GL_ZERO;
    // A width of -1 matches no real viewport, so the first call goes through.
    int vx = 0, vy = 0, vw = -1, vh = -1;
    int attrib[3] = {-1, -1, -1};  // -1: unknown
};
Cache cache;
constexpr unsigned kUnknown = 0xFFFFFFFFu;

}  // namespace

void invalidate() {
    cache = Cache();
    // A new Cache holds name 0, which in GL means nothing bound. kUnknown replaces it so that even
    // a bind of 0 reaches GL.
    cache.program = cache.texture = cache.arrayBuffer = cache.elementBuffer = kUnknown;
    cache.framebuffer = kUnknown;
    cache.src = cache.dst = kUnknown;
    cache.vw = cache.vh = -1;
    cache.valid = false;
}

void useProgram(unsigned program) {
    if (cache.program == program) return;
    cache.program = program;
    glUseProgram(program);
}

void bindTexture2D(unsigned texture) {
    if (cache.texture == texture) return;
    cache.texture = texture;
    glBindTexture(GL_TEXTURE_2D, texture);
}

void deleteTexture(unsigned texture) {
    if (texture == 0) return;
    if (cache.texture == texture) cache.texture = kUnknown;
    glDeleteTextures(1, &texture);
}

void bindArrayBuffer(unsigned buffer) {
    if (cache.arrayBuffer == buffer) return;
    cache.arrayBuffer = buffer;
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
}

void bindElementBuffer(unsigned buffer) {
    if (cache.elementBuffer == buffer) return;
    cache.elementBuffer = buffer;
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffer);
}

void bindFramebuffer(unsigned framebuffer) {
    if (cache.framebuffer == framebuffer) return;
    cache.framebuffer = framebuffer;
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
}

// Right after invalidate() the answer is 0, whatever GL has bound.
unsigned boundFramebuffer() { return cache.framebuffer == kUnknown ? 0 : cache.framebuffer; }

void blendFunc(uint32_t src, uint32_t dst) {
    const bool on = !(src == GL_ONE && dst == GL_ZERO);
    if (!on) {
        // An unknown src means GL_BLEND may be on although blendOn says false, so it is turned off
        // anyway.
        if (cache.blendOn || cache.src == kUnknown) glDisable(GL_BLEND);
        cache.blendOn = false;
        cache.src = src;
        cache.dst = dst;
        return;
    }
    if (!cache.blendOn) {
        glEnable(GL_BLEND);
        cache.blendOn = true;
    }
    // Turning blending off records GL_ONE and GL_ZERO without calling glBlendFunc. That does no
    // harm here: a pair that gets this far differs from it, so it is sent.
    if (cache.src == src && cache.dst == dst) return;
    cache.src = src;
    cache.dst = dst;
    // Drawing alpha 0.5 on a transparent pixel leaves 0.5 * 1 + 0 = 0.5 this way, where
    // GL_SRC_ALPHA as the alpha factor would leave 0.25.
    if (src == GL_SRC_ALPHA)
        glBlendFuncSeparate(src, dst, GL_ONE, dst);  // alpha stays coverage, not alpha squared
    else
        glBlendFunc(src, dst);
}

void viewport(int x, int y, int w, int h) {
    if (cache.vx == x && cache.vy == y && cache.vw == w && cache.vh == h) return;
    cache.vx = x;
    cache.vy = y;
    cache.vw = w;
    cache.vh = h;
    glViewport(x, y, w, h);
}

void enableVertexAttribs(bool position, bool color, bool texCoord) {
    const bool want[3] = {position, color, texCoord};
    for (unsigned i = 0; i < 3; ++i) {
        // The entry is -1, 0 or 1, so after invalidate() it differs from both wishes and GL is
        // called.
        if (cache.attrib[i] == int(want[i])) continue;
        cache.attrib[i] = int(want[i]);
        if (want[i])
            glEnableVertexAttribArray(i);
        else
            glDisableVertexAttribArray(i);
    }
}

}  // namespace glstate
}  // namespace kit
