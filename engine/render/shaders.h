#pragma once
// The game's GLSL ES 1.00 shaders (no #version line: ES 2.0 phones take exactly this).

namespace kit {
namespace shaders {

/// Attribute locations bound before linking.
enum Attrib : unsigned { kPosition = 0, kColor = 1, kTexCoord = 2 };

extern const char* const kPositionTextureColorVert;
extern const char* const kPositionTextureColorFrag;
extern const char* const kPositionColorVert;
extern const char* const kPositionColorFrag;
/// Discards fragments whose alpha is not above u_alphaThreshold.
extern const char* const kPositionTextureAlphaTestFrag;
/// The picture over u_backdrop, under a second picture of the texture at v_texCoord +
/// u_overlayOffset times u_overlayColor (premultiplied, like everything drawn).
extern const char* const kPositionTextureOverlayFrag;
extern const char* const kPositionTextureBetweenFrag;

}  // namespace shaders
}  // namespace kit
