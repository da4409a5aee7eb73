#pragma once
// The GL state cache: a bind or state change reaches GL only when it differs from what the
// cache knows is set. Only ES 2.0 calls. invalidate() after a new context is made current.

#include <cstdint>

namespace kit {
namespace glstate {

/// Forgets everything cached (a fresh context, or GL touched behind the cache's back).
void invalidate();
/// glUseProgram.
void useProgram(unsigned program);
/// Binds a 2-D texture on unit 0.
void bindTexture2D(unsigned texture);
/// Forgets a deleted texture so a new one with the same name is bound again.
void deleteTexture(unsigned texture);
/// glBindBuffer(GL_ARRAY_BUFFER).
void bindArrayBuffer(unsigned buffer);
/// glBindBuffer(GL_ELEMENT_ARRAY_BUFFER).
void bindElementBuffer(unsigned buffer);
/// glBindFramebuffer.
void bindFramebuffer(unsigned framebuffer);
/// The framebuffer last bound through the cache.
unsigned boundFramebuffer();
/// Blending off when src == GL_ONE and dst == GL_ZERO, else on with these factors
/// (straight-alpha factors keep a correct alpha channel through glBlendFuncSeparate).
void blendFunc(uint32_t src, uint32_t dst);
/// glViewport.
void viewport(int x, int y, int w, int h);
/// Enables the three vertex attributes the renderer uses (position, colour, texture coordinate).
void enableVertexAttribs(bool position, bool color, bool texCoord);

}  // namespace glstate
}  // namespace kit
