/*
 * Supplies GLSL source strings for drawing flat 2D quads, with or without a texture. A vertex
 * stage transforms the position by u_mvp and hands colour and texture coordinates on as varyings,
 * which a fragment stage combines. Varying names and types must agree across a pair, or the
 * program fails to link.
 */
#include "render/shaders.h"

namespace kit {
namespace shaders {

const char* const kPositionTextureColorVert = R"(
attribute vec2 a_position;
attribute vec4 a_color;
attribute vec2 a_texCoord;
uniform mat4 u_mvp;
varying lowp vec4 v_color;
varying mediump vec2 v_texCoord;
void main() {
    gl_Position = u_mvp * vec4(a_position, 0.0, 1.0);
    v_color = a_color;
    v_texCoord = a_texCoord;
}
)";

const char* const kPositionTextureColorFrag = R"(
precision mediump float;
varying lowp vec4 v_color;
varying mediump vec2 v_texCoord;
uniform sampler2D u_texture;
void main() {
    gl_FragColor = texture2D(u_texture, v_texCoord) * v_color;
}
)";

const char* const kPositionColorVert = R"(
attribute vec2 a_position;
attribute vec4 a_color;
uniform mat4 u_mvp;
varying lowp vec4 v_color;
void main() {
    gl_Position = u_mvp * vec4(a_position, 0.0, 1.0);
    v_color = a_color;
}
)";

const char* const kPositionColorFrag = R"(
precision mediump float;
varying lowp vec4 v_color;
void main() {
    gl_FragColor = v_color;
}
)";

const char* const kPositionTextureAlphaTestFrag = R"(
precision mediump float;
varying lowp vec4 v_color;
varying mediump vec2 v_texCoord;
uniform sampler2D u_texture;
uniform float u_alphaThreshold;
void main() {
    vec4 c = texture2D(u_texture, v_texCoord) * v_color;
    if (c.a <= u_alphaThreshold) discard;
    gl_FragColor = c;
}
)";

const char* const kPositionTextureOverlayFrag = R"(
precision mediump float;
varying lowp vec4 v_color;
varying mediump vec2 v_texCoord;
uniform sampler2D u_texture;
uniform mediump vec2 u_overlayOffset;
uniform lowp vec4 u_overlayColor;
uniform lowp vec4 u_backdrop;
void main() {
    vec4 under = texture2D(u_texture, v_texCoord) * v_color;
    vec4 over = texture2D(u_texture, v_texCoord + u_overlayOffset) * u_overlayColor;
    vec4 c = under + (1.0 - under.a) * u_backdrop;
    gl_FragColor = over + (1.0 - over.a) * c;
}
)";

// step picks the layer without a branch: alpha 1.0 gives colorUnder 1, which zeroes over; alpha
// 0.5 gives 0, so u_backdrop becomes the bottom layer.
const char* const kPositionTextureBetweenFrag = R"(
precision mediump float;
varying lowp vec4 v_color;
varying mediump vec2 v_texCoord;
uniform sampler2D u_texture;
uniform lowp vec4 u_overlayColor;
uniform lowp vec4 u_backdrop;
void main() {
    vec4 picture = texture2D(u_texture, v_texCoord) * u_overlayColor;
    // An opaque vertex colour lies under the picture; one that is not lies over it.
    float colorUnder = step(0.998, v_color.a);
    vec4 under = mix(u_backdrop, v_color, colorUnder);
    vec4 over = v_color * (1.0 - colorUnder);
    vec4 c = picture + (1.0 - picture.a) * under;
    gl_FragColor = over + (1.0 - over.a) * c;
}
)";

}  // namespace shaders
}  // namespace kit
