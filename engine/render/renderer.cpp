/*
 * Collects quads and triangles into batches on the CPU and sends them to GL when flush runs. A
 * submission is resolved to a BatchKey, culled and measured against the current destination, then
 * joins an existing batch if drawing it earlier cannot change the picture, or opens a new one.
 * flush runs the frame's pending clear, counts statistics, stages the batches for upload and draws
 * them from ranges. Changes to stencil, depth writes, destination or shader override flush first,
 * so queued pieces are drawn under the state they were submitted with. Without a context, queueing
 * and counting go on and the GL calls are left out.
 */
#include "render/renderer.h"

#include "base/log.h"
#include "render/gl_state.h"
#include "render/image_io.h"
#include "render/render_target.h"
#include "render/shaders.h"
#include "render/texture2d.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

// The submission path runs for every quad of every frame: its small steps are folded into their
// callers.
#if defined(__GNUC__) || defined(__clang__)
#define KIT_HOT_INLINE inline __attribute__((always_inline))
#else
#define KIT_HOT_INLINE inline
#endif

namespace kit {

const BlendFunc BlendFunc::ALPHA_PREMULTIPLIED = {GL_ONE, GL_ONE_MINUS_SRC_ALPHA};
const BlendFunc BlendFunc::ALPHA_NON_PREMULTIPLIED = {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA};
const BlendFunc BlendFunc::ADDITIVE = {GL_SRC_ALPHA, GL_ONE};
// addFill compares with this value to tell pixels that are blended from those that simply
// overwrite.
const BlendFunc BlendFunc::DISABLE = {GL_ONE, GL_ZERO};

// setStencilState relies on this to skip a flush, so a field left out here would let a change to
// it go unnoticed.
bool StencilState::operator==(const StencilState& o) const {
    return enabled == o.enabled && func == o.func && ref == o.ref && valueMask == o.valueMask &&
           writeMask == o.writeMask && fail == o.fail && depthFail == o.depthFail &&
           depthPass == o.depthPass;
}

namespace {

// Indices are 16-bit (ES 2.0 without extensions), so one draw call holds at most this many vertices.
constexpr size_t kMaxBatchVertices = 65535;
// A convex polygon of n vertices has 3 (n - 2) indices, a quad 6 for 4 vertices.
constexpr size_t kMaxBatchIndices = 3 * kMaxBatchVertices;
// How far back a piece looks for an earlier batch of its key; beyond that it opens a new one.
constexpr size_t kMaxBoxScan = 256;
// A submission of more quads than this keeps one box for them all (their union).
constexpr size_t kMaxBoxesPerSubmission = 32;

// Column-major matrix that maps x from 0..width to -1..1 and y from 0..height to -1..1, with the
// origin at the bottom left. For a width of 960, x = 480 gives 480 * 2 / 960 - 1 = 0. A size of
// zero or less falls back to a scale of 1 instead of dividing by it.
void ortho(float* m, float width, float height) {
    std::memset(m, 0, sizeof(float) * 16);
    m[0] = width > 0.f ? 2.f / width : 1.f;
    m[5] = height > 0.f ? 2.f / height : 1.f;
    m[10] = -1.f / 1024.f;
    m[12] = -1.f;
    m[13] = -1.f;
    m[15] = 1.f;
}

Color4B toBytes(const Color4F& c) { return c.toColor4B(); }

}  // namespace

// --- GL objects ----------------------------------------------------------------------------

struct Renderer::GL {
    // A linked program and the uniform values it is known to hold. Uniforms belong to the program
    // object in GL, so the cached values are kept per program and compared just before drawing. A
    // location of -1 means the shader does not have that uniform.
    struct Program {
        GLuint id = 0;
        GLint mvp = -1, texture = -1, threshold = -1;
        GLint overlayOffset = -1, overlayColor = -1, backdrop = -1;
        unsigned projectionVersion = 0;  // of the projection last sent to u_mvp
        // Starts below any ordinary threshold so that the first draw sends the real one;
        // restoreContext puts it back to this value for the same reason.
        float thresholdSet = -1.f;
        Overlay overlaySet;
        bool overlayKnown = false;  // whether overlaySet is what the program holds
    };
    // Indexed by the numeric value of ShaderKind; build links one program for each of the five
    // kinds, so another kind needs a larger array and its own link call.
    Program programs[5];
    GLuint vbo = 0, ibo = 0;
    // Counted in vertices and indices, not bytes. drawStaged advances both and takes either back
    // to 0 when the next upload would run past the end of its buffer.
    size_t vertexCursor = 0, indexCursor = 0;  // where the next batch is written
    unsigned projectionVersion = 1;
    std::map<unsigned, int> stencilBits;  // by framebuffer

    static GLuint compile(GLenum type, const char* src) {
        GLuint s = glCreateShader(type);
        glShaderSource(s, 1, &src, nullptr);
        glCompileShader(s);
        GLint ok = 0;
        glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
        if (!ok) {
            char info[1024] = {0};
            glGetShaderInfoLog(s, sizeof info - 1, nullptr, info);
            log("Renderer: shader compile failed: %s", info);
            glDeleteShader(s);
            return 0;
        }
        return s;
    }

    // Fills in p from the two sources. On failure p.id stays 0, which submitBatches takes as the
    // sign to leave out batches of that kind, so one broken shader does not stop the others.
    static bool link(Program& p, const char* vs, const char* fs) {
        const GLuint v = compile(GL_VERTEX_SHADER, vs), f = compile(GL_FRAGMENT_SHADER, fs);
        if (!v || !f) return false;
        p.id = glCreateProgram();
        glAttachShader(p.id, v);
        glAttachShader(p.id, f);
        // Attribute slots take effect only at link time, so they must be bound before
        // glLinkProgram. Fixed slots let drawStaged set up the vertex pointers the same way for
        // every program.
        glBindAttribLocation(p.id, shaders::kPosition, "a_position");
        glBindAttribLocation(p.id, shaders::kColor, "a_color");
        glBindAttribLocation(p.id, shaders::kTexCoord, "a_texCoord");
        glLinkProgram(p.id);
        // The linked program keeps the shaders alive while they are attached; deleting them here
        // only drops this function's hold, so they go when the program does.
        glDeleteShader(v);
        glDeleteShader(f);
        GLint ok = 0;
        glGetProgramiv(p.id, GL_LINK_STATUS, &ok);
        if (!ok) {
            char info[1024] = {0};
            glGetProgramInfoLog(p.id, sizeof info - 1, nullptr, info);
            log("Renderer: shader link failed: %s", info);
            glDeleteProgram(p.id);
            p.id = 0;
            return false;
        }
        p.mvp = glGetUniformLocation(p.id, "u_mvp");
        p.texture = glGetUniformLocation(p.id, "u_texture");
        p.threshold = glGetUniformLocation(p.id, "u_alphaThreshold");
        p.overlayOffset = glGetUniformLocation(p.id, "u_overlayOffset");
        p.overlayColor = glGetUniformLocation(p.id, "u_overlayColor");
        p.backdrop = glGetUniformLocation(p.id, "u_backdrop");
        // glUniform1i writes to the current program, so this one has to be in use first. The
        // sampler stays at unit 0, the unit that bindTexture2D binds on, and is not set again.
        glstate::useProgram(p.id);
        if (p.texture >= 0) glUniform1i(p.texture, 0);
        return true;
    }

    bool build() {
        bool ok = link(programs[int(ShaderKind::TextureColor)], shaders::kPositionTextureColorVert,
                       shaders::kPositionTextureColorFrag);
        // link stands to the left of && so that it runs even after an earlier failure; the other
        // way round, one bad shader would leave the later programs unbuilt.
        ok = link(programs[int(ShaderKind::Color)], shaders::kPositionColorVert,
                  shaders::kPositionColorFrag) && ok;
        ok = link(programs[int(ShaderKind::TextureAlphaTest)], shaders::kPositionTextureColorVert,
                  shaders::kPositionTextureAlphaTestFrag) && ok;
        ok = link(programs[int(ShaderKind::TextureOverlay)], shaders::kPositionTextureColorVert,
                  shaders::kPositionTextureOverlayFrag) && ok;
        ok = link(programs[int(ShaderKind::TextureBetween)], shaders::kPositionTextureColorVert,
                  shaders::kPositionTextureBetweenFrag) && ok;
        // Made once at the largest batch's size; batches are written into them in place.
        glGenBuffers(1, &vbo);
        glGenBuffers(1, &ibo);
        glstate::bindArrayBuffer(vbo);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(kMaxBatchVertices * sizeof(V2F_C4B_T2F)), nullptr, GL_DYNAMIC_DRAW);
        glstate::bindElementBuffer(ibo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(kMaxBatchIndices * sizeof(uint16_t)), nullptr,
                     GL_DYNAMIC_DRAW);
        return ok;
    }
};

// --- the renderer --------------------------------------------------------------------------

Renderer* Renderer::getInstance() {
    // Allocated and never deleted, so no destructor runs at exit, when the GL context may already
    // be gone.
    static Renderer* instance = new Renderer();  // kept until the process ends
    return instance;
}

Renderer::Renderer() {
    // destinations_[0] is the frame's own framebuffer and is never popped, so destinations_.back()
    // is valid from here on. The vectors reserved below are emptied with clear(), which keeps
    // their capacity from frame to frame.
    destinations_.resize(1);
    ortho(destinations_[0].projection, 1.f, 1.f);
    measureDestination();
    vertices_.reserve(4096);
    // Matches the 4096 vertices reserved above: 1024 quads with six indices each.
    indices_.reserve(6144);
    stagingVertices_.reserve(4096);
    stagingIndices_.reserve(6144);
    batches_.reserve(64);
    chunks_.reserve(256);
    boxes_.reserve(1024);
    runBoxes_.reserve(256);
}

Renderer::~Renderer() = default;

// Fetches one error flag, which GL clears as it is read; 0 means no error. Without a context
// glGetError must not be called, so that case reports 0 as well.
unsigned Renderer::checkGLError(const char* where) {
    if (!hasContext_) return 0;
    const GLenum e = glGetError();
    if (e != GL_NO_ERROR) log("OpenGL error 0x%04X in %s", unsigned(e), where);
    return e;
}

// To be called with the new context current. The order matters: the state cache is forgotten
// before the first bind, the programs and buffers are built before anything can be drawn, and
// applyDestination comes after applyFixedState with gl_ in place so that the projection version
// moves on. Textures and render targets are not brought back here; restoreContext does that.
void Renderer::onContextCreated(unsigned defaultFramebuffer) {
    flush();
    ++generation_;
    hasContext_ = true;
    defaultFramebuffer_ = defaultFramebuffer;
    gl_.reset(new GL());
    glstate::invalidate();
    glstate::bindFramebuffer(defaultFramebuffer_);
    if (!gl_->build()) log("Renderer: the shaders did not build; drawing will be wrong");
    // One for each glBufferData call in build.
    bufferAllocations_ += 2;
    applyFixedState();
    applyDestination();
    GLint maxSide = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSide);
    contextTextureSize_ = maxSide;
    checkGLError("Renderer::onContextCreated");
}

// The smaller of the context's limit and textureLimit_, where 0 or less means unknown or unset.
// With a context limit of 4096, a textureLimit_ of 2048 gives 2048 and one of 8192 gives 4096;
// before any context exists, textureLimit_ is returned alone.
int Renderer::getMaxTextureSize() const {
    const int context = contextTextureSize_, limit = textureLimit_;
    if (limit > 0 && (context <= 0 || limit < context)) return limit;
    return context;
}

void Renderer::applyFixedState() {
    // What 2-D drawing keeps fixed, and the stencil / depth state as the renderer believes it.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DITHER);
    // stencil_ and depthWrite_ are kept even while there is no context, so the values set in the
    // meantime reach the new context here in full, without the comparisons setStencilState makes.
    if (stencil_.enabled)
        glEnable(GL_STENCIL_TEST);
    else
        glDisable(GL_STENCIL_TEST);
    glStencilFunc(stencil_.func, stencil_.ref, stencil_.valueMask);
    glStencilOp(stencil_.fail, stencil_.depthFail, stencil_.depthPass);
    glStencilMask(stencil_.writeMask);
    glDepthMask(depthWrite_ ? GL_TRUE : GL_FALSE);
}

// Must run while the old context is still current if render targets are to keep their pixels: the
// flush finishes their drawing, saveContents reads them back, and only then are the GL names
// forgotten. gl_ is dropped without deleting GL objects, since they go with the context.
void Renderer::onContextLost() {
    flush();  // what is queued still reaches the old context (or is at least counted)
    if (hasContext_)
        for (RenderTarget* t : RenderTarget::liveTargets()) t->saveContents();
    for (RenderTarget* t : RenderTarget::liveTargets()) t->forgetGL();
    hasContext_ = false;
    gl_.reset();
    glstate::invalidate();
}

// Runs after onContextCreated. Textures that already have a name are left alone, and render
// targets are restored before applyDestination because the current destination may be one of them.
void Renderer::restoreContext() {
    if (!hasContext_) {
        log("Renderer: no GL context to restore into");
        return;
    }
    flush();
    glstate::invalidate();
    gl_->stencilBits.clear();
    // Version 0 never equals the live projection version, which starts at 1, so each program gets
    // its matrix, threshold and overlay afresh at its next draw.
    for (auto& p : gl_->programs) p.projectionVersion = 0, p.thresholdSet = -1.f, p.overlayKnown = false;
    applyFixedState();
    for (Texture2D* t : Texture2D::liveTextures())
        if (t->getName() == 0) t->reload();
    for (RenderTarget* t : RenderTarget::liveTargets()) t->restore();
    applyDestination();
    checkGLError("Renderer::restoreContext");
}

// --- submission ----------------------------------------------------------------------------

namespace {

bool overlaps(float ax0, float ay0, float ax1, float ay1, float bx0, float by0, float bx1, float by1) {
    // Touching edges do not overlap: no pixel centre lies in both.
    return ax0 < bx1 && bx0 < ax1 && ay0 < by1 && by0 < ay1;
}

template <typename P>
void extend(float& x0, float& y0, float& x1, float& y1, const P& p) {
    x0 = std::min(x0, p.x);
    y0 = std::min(y0, p.y);
    x1 = std::max(x1, p.x);
    y1 = std::max(y1, p.y);
}

// The area of the box [x0, x1] x [y0, y1] clipped to [0, w] x [0, h]: an upright quad's.
KIT_HOT_INLINE double boxArea(float w, float h, float x0, float y0, float x1, float y1) {
    // Negative widths or heights mean the box lies wholly outside. Both are tested on their own,
    // because the product of two negative extents would be a positive area.
    const float cw = std::min(x1, w) - std::max(x0, 0.f), ch = std::min(y1, h) - std::max(y0, 0.f);
    return cw > 0.f && ch > 0.f ? double(cw) * double(ch) : 0.0;
}

// The area of a convex polygon with bounds [x0, x1] x [y0, y1] clipped to [0, w] x [0, h]
// (Sutherland-Hodgman, then the shoelace formula).
double clippedArea(const Vec2* corners, size_t n, float w, float h, float x0, float y0, float x1, float y1) {
    if (x1 <= 0.f || y1 <= 0.f || x0 >= w || y0 >= h) return 0.0;
    auto shoelace = [](const Vec2* p, size_t m) {
        const auto cross = [](const Vec2& q, const Vec2& r) { return double(q.x) * double(r.y) - double(r.x) * double(q.y); };
        double area = 0.0;
        if (m == 4) {  // a quad wholly inside: the same sums in the same order, without the loop
            area += cross(p[0], p[1]);
            area += cross(p[1], p[2]);
            area += cross(p[2], p[3]);
            area += cross(p[3], p[0]);
            return std::fabs(area) * 0.5;
        }
        for (size_t i = 0; i < m; ++i) area += cross(p[i], p[i + 1 == m ? 0 : i + 1]);  // no division per corner
        return std::fabs(area) * 0.5;
    };
    if (x0 >= 0.f && y0 >= 0.f && x1 <= w && y1 <= h) return shoelace(corners, std::min<size_t>(n, 4));
    // A convex polygon gains at most one corner per clipping edge, so four corners become at most
    // eight and fit the twelve places.
    Vec2 a[12], b[12];
    size_t na = std::min<size_t>(n, 4);
    for (size_t i = 0; i < na; ++i) a[i] = corners[i];
    // One Sutherland-Hodgman pass over a: keeps the corners that are inside and adds the crossing
    // point wherever a side changes from inside to outside or back. The result is copied back into
    // a, so the next pass cuts what this one left.
    auto clip = [&](auto inside, auto cross) {
        size_t nb = 0;
        for (size_t i = 0; i < na; ++i) {
            const Vec2& p = a[i];
            const Vec2& q = a[i + 1 == na ? 0 : i + 1];
            const bool pin = inside(p), qin = inside(q);
            if (pin) b[nb++] = p;
            if (pin != qin) b[nb++] = cross(p, q);
        }
        na = nb;
        for (size_t i = 0; i < na; ++i) a[i] = b[i];
    };
    // Called only for a side whose ends lie on different sides of x, so q.x - p.x cannot be zero.
    // atY relies on the same for y.
    auto atX = [](const Vec2& p, const Vec2& q, float x) {
        const float t = (x - p.x) / (q.x - p.x);
        return Vec2(x, p.y + t * (q.y - p.y));
    };
    auto atY = [](const Vec2& p, const Vec2& q, float y) {
        const float t = (y - p.y) / (q.y - p.y);
        return Vec2(p.x + t * (q.x - p.x), y);
    };
    clip([](const Vec2& p) { return p.x >= 0.f; }, [&](const Vec2& p, const Vec2& q) { return atX(p, q, 0.f); });
    clip([&](const Vec2& p) { return p.x <= w; }, [&](const Vec2& p, const Vec2& q) { return atX(p, q, w); });
    clip([](const Vec2& p) { return p.y >= 0.f; }, [&](const Vec2& p, const Vec2& q) { return atY(p, q, 0.f); });
    clip([&](const Vec2& p) { return p.y <= h; }, [&](const Vec2& p, const Vec2& q) { return atY(p, q, h); });
    return shoelace(a, na);
}


}  // namespace

// Turns what the caller asked for into what is really drawn. Without a texture everything becomes
// ShaderKind::Color, and the override replaces TextureColor only, so alpha-test and overlay
// requests keep their own shader. The threshold goes into the key for TextureAlphaTest alone;
// otherwise differing values nobody reads would split batches.
KIT_HOT_INLINE Renderer::BatchKey Renderer::keyFor(const Texture2D* texture, const BlendFunc& blend, ShaderKind shader,
                                    float alphaThreshold) const {
    BatchKey key;
    key.blend = blend;
    if (shader == ShaderKind::Color || !texture) {
        key.shader = ShaderKind::Color;
        key.texture = nullptr;
        return key;
    }
    key.texture = texture;
    key.shader = shader;
    if (shader == ShaderKind::TextureColor && overrideActive_) {
        key.shader = overrideKind_;
        alphaThreshold = overrideThreshold_;
    }
    if (key.shader == ShaderKind::TextureAlphaTest) key.threshold = alphaThreshold;
    return key;
}

KIT_HOT_INLINE void Renderer::addFill(double area, const BlendFunc& blend) {
    // The area is in square points. At 2 pixels per point on both axes, a 10 x 10 quad counts 100
    // * 2 * 2 = 400 pixels.
    const double px = area * area_.pixelsX * area_.pixelsY;
    stats_.shadedPixels += px;
    if (blend != BlendFunc::DISABLE) stats_.blendedPixels += px;
}

void Renderer::countFill(const Vec2* corners, size_t n, const BlendFunc& blend) {
    if (!area_.sized) return;  // unknown sizes count nothing
    float x0 = corners[0].x, y0 = corners[0].y, x1 = x0, y1 = y0;
    for (size_t i = 1; i < n; ++i) extend(x0, y0, x1, y1, corners[i]);
    addFill(clippedArea(corners, n, area_.width, area_.height, x0, y0, x1, y1), blend);
}

// Uses the same test that culls submitted quads, against the current destination, so a caller that
// asks first agrees with what queueing would do.
bool Renderer::isVisible(const Rect& r) const {
    return !isOutside(Box{r.getMinX(), r.getMinY(), r.getMaxX(), r.getMaxY(), 0});
}

// Gives the index of a batch with room for nv more vertices and ni more indices. Joining the last
// batch needs no overlap test, because nothing queued is drawn after it.
KIT_HOT_INLINE size_t Renderer::batchFor(const BatchKey& key, const Box& box, size_t nv, size_t ni) {
    if (!batches_.empty()) {  // most pieces go on with the last batch
        const Batch& last = batches_.back();
        if (last.key == key && last.vertices + nv <= kMaxBatchVertices && last.indices + ni <= kMaxBatchIndices)
            return batches_.size() - 1;
    }
    return findBatch(key, box, nv, ni);
}

// Looks backwards for the newest batch with this key. Submitting A, B, A gives two batches when
// the second A lies clear of B, since it can be drawn together with the first; if it overlaps B, a
// third batch is opened to keep B underneath. When the newest batch of the key is full, older ones
// are not tried.
size_t Renderer::findBatch(const BatchKey& key, const Box& box, size_t nv, size_t ni) {
    size_t found = batches_.size();
    for (size_t i = batches_.size(); i-- > 0;) {
        if (batches_[i].key == key) {
            found = i;
            break;
        }
    }
    if (found < batches_.size() && batches_[found].vertices + nv <= kMaxBatchVertices &&
        batches_[found].indices + ni <= kMaxBatchIndices) {
        if (found + 1 == batches_.size()) return found;
        // Drawn earlier than submitted: only if nothing drawn in between lies under it. Boxes
        // from before the batch was opened belong to earlier batches.
        const size_t from = batches_[found].firstBox;
        if (!plain_ && boxes_.size() - from <= kMaxBoxScan) {
            bool clear = true;
            for (size_t i = boxes_.size(); clear && i-- > from;) {
                const Box& o = boxes_[i];
                // Pieces in batches up to found are drawn before this one in either case, so only
                // those in later batches can forbid the move.
                clear = o.batch <= found || !overlaps(o.x0, o.y0, o.x1, o.y1, box.x0, box.y0, box.x1, box.y1);
            }
            if (clear) return found;
        }
    }
    Batch b;
    b.key = key;
    // Boxes are only ever appended between flushes, so later scans for this batch can start at
    // this position.
    b.firstBox = boxes_.size();
    batches_.push_back(b);
    return batches_.size() - 1;
}

// Books room for one piece in a batch and returns the number to add to its indices. It must be
// called before the vertices and indices are appended, as it records the current ends of both
// arrays as the piece's start. A piece that directly follows the last chunk of the same batch
// extends it: the second quad in a chunk gets base 4. A null box means the piece is already
// covered by one kept earlier.
KIT_HOT_INLINE uint16_t Renderer::beginPiece(size_t batch, const Box* box, size_t nv, size_t ni, bool isQuad) {
    if (box) {
        Box b = *box;
        b.batch = batch;
        boxes_.push_back(b);
    }
    Batch& target = batches_[batch];
    target.vertices += nv;
    target.indices += ni;
    if (isQuad) ++target.quads;
    if (!chunks_.empty()) {
        Chunk& last = chunks_.back();
        if (last.batch == batch && last.vertexStart + last.vertexCount == vertices_.size()) {
            // Cannot overflow: a chunk never holds more vertices than its batch, and batches stop
            // at 65535.
            const uint16_t base = uint16_t(last.vertexCount);
            last.vertexCount += nv;
            last.indexCount += ni;
            return base;
        }
    }
    chunks_.push_back(Chunk{batch, vertices_.size(), nv, indices_.size(), ni});
    return 0;
}

namespace {

// The quad's bounds; true when it is upright (its sides on the axes), whose bounds are two of
// its corners.
KIT_HOT_INLINE bool boundsOf(const Quad& q, float& x0, float& y0, float& x1, float& y1) {
    const Vec2 &bl = q.bl.vertices, &br = q.br.vertices, &tl = q.tl.vertices, &tr = q.tr.vertices;
    // The comparisons are exact, so a quad tilted by the smallest amount takes the general path. A
    // mirrored quad still counts as upright, which is why min and max are needed below.
    if (bl.y == br.y && tl.y == tr.y && bl.x == tl.x && br.x == tr.x) {
        x0 = std::min(bl.x, br.x);
        x1 = std::max(bl.x, br.x);
        y0 = std::min(bl.y, tl.y);
        y1 = std::max(bl.y, tl.y);
        return true;
    }
    x0 = x1 = bl.x;
    y0 = y1 = bl.y;
    extend(x0, y0, x1, y1, br);
    extend(x0, y0, x1, y1, tl);
    extend(x0, y0, x1, y1, tr);
    return false;
}

}  // namespace

KIT_HOT_INLINE void Renderer::appendQuad(size_t batch, const Quad& q, const Box* keep, const BlendFunc& blend,
                                         const Box& b, bool upright) {
    if (area_.sized) {
        if (upright) {
            addFill(boxArea(area_.width, area_.height, b.x0, b.y0, b.x1, b.y1), blend);
        } else {
            const Vec2 corners[4] = {q.bl.vertices, q.br.vertices, q.tr.vertices, q.tl.vertices};
            addFill(clippedArea(corners, 4, area_.width, area_.height, b.x0, b.y0, b.x1, b.y1), blend);
        }
    }
    const uint16_t base = beginPiece(batch, keep, 4, 6, true);
    // Two triangles that share the diagonal from br to tl. With base 4 the indices are 4, 5, 6 and
    // 7, 6, 5. They count from the chunk's first vertex; submitBatches shifts them to the batch's.
    uint16_t* i = indices_.extend(6);
    i[0] = base;
    i[1] = uint16_t(base + 1);
    i[2] = uint16_t(base + 2);
    i[3] = uint16_t(base + 3);
    i[4] = uint16_t(base + 2);
    i[5] = uint16_t(base + 1);
    // A quad's corners are its four vertices in drawing order (bl, br, tl, tr).
    static_assert(sizeof(Quad) == 4 * sizeof(V2F_C4B_T2F), "a quad is four vertices");
    std::memcpy(static_cast<void*>(vertices_.extend(4)), &q, sizeof(Quad));
}

// Finds the batch for quads. hot means that key is lastKey_.key; hotEnd_ then names the batch it
// last went into, plus one so that 0 can mean none. While that is still the last batch and has
// room, even the key comparison is skipped. Changing the key or flushing must set hotEnd_ to 0, or
// quads would land in a batch of another key.
KIT_HOT_INLINE size_t Renderer::quadBatch(const BatchKey& key, const Box& box, size_t nv, size_t ni, bool hot) {
    if (!hot) return batchFor(key, box, nv, ni);
    if (hotEnd_ != 0 && hotEnd_ == batches_.size()) {
        const Batch& last = batches_.back();
        if (last.vertices + nv <= kMaxBatchVertices && last.indices + ni <= kMaxBatchIndices) return hotEnd_ - 1;
    }
    const size_t batch = batchFor(key, box, nv, ni);
    hotEnd_ = batch + 1;
    return batch;
}

KIT_HOT_INLINE void Renderer::queueQuad(const BatchKey& key, const Quad& q, bool hot) {
    Box b;
    const bool upright = boundsOf(q, b.x0, b.y0, b.x1, b.y1);
    b.batch = 0;
    if (isOutside(b)) {
        ++stats_.culled;
        return;
    }
    appendQuad(quadBatch(key, b, 4, 6, hot), q, &b, key.blend, b, upright);
}

// Draws with whatever key the last submitQuads left behind, so lastKey_ must be valid when this is
// called.
void Renderer::queueLastKeyQuad(const Quad& q) { queueQuad(lastKey_.key, q, true); }

void Renderer::submitQuads(const Texture2D* texture, const BlendFunc& blend, const Quad* quads, size_t count,
                           ShaderKind shader, float alphaThreshold) {
    if (!quads || count == 0) return;
    if (shader == ShaderKind::TextureOverlay || shader == ShaderKind::TextureBetween)
        shader = ShaderKind::TextureColor;  // they need their Overlay
    LastKey& last = lastKey_;
    // The key is remembered by the arguments it was made from, not by its resolved form, so a
    // repeated call skips keyFor. The override is not among the arguments, which is why setting or
    // clearing it marks lastKey_ invalid.
    if (!last.valid || texture != last.texture || shader != last.shader || blend != last.blend ||
        alphaThreshold != last.threshold) {
        last.key = keyFor(texture, blend, shader, alphaThreshold);
        last.texture = texture;
        last.blend = blend;
        last.shader = shader;
        last.threshold = alphaThreshold;
        last.valid = true;
        hotEnd_ = 0;
    }
    if (count == 1)  // the common case, without a run's bookkeeping
        queueQuad(last.key, quads[0], true);
    else
        queueQuads(last.key, quads, count, true);
}

void Renderer::drawOverlaidQuads(const Texture2D* texture, const BlendFunc& blend, const Quad* quads, size_t count,
                                 const Overlay& overlay, ShaderKind shader) {
    if (!quads || count == 0) return;
    if (!texture) {
        drawQuads(texture, blend, quads, count, ShaderKind::Color);
        return;
    }
    if (shader != ShaderKind::TextureBetween) shader = ShaderKind::TextureOverlay;
    BatchKey key = keyFor(texture, blend, shader, 1.f);
    // The overlay is part of the key, so quads with different overlay values never share a draw
    // call.
    if (key.shader == shader) key.overlay = overlay;
    if (count == 1)
        queueQuad(key, quads[0], false);
    else
        queueQuads(key, quads, count, false);
}

void Renderer::queueQuads(const BatchKey& key, const Quad* quads, size_t count, bool hot) {
    // A long run of quads may span several batches of at most kMaxBatchVertices.
    const size_t perBatch = kMaxBatchVertices / 4;
    for (size_t start = 0; start < count; start += perBatch) {
        const size_t end = std::min(count, start + perBatch);
        // The quads on screen and their union decide the batch once for the whole run; each
        // quad's box is made once (batch marks the ones on screen).
        runBoxes_.resize(end - start);
        Box all{0, 0, 0, 0, 0};
        size_t visible = 0;
        for (size_t i = start; i < end; ++i) {
            Box& b = runBoxes_[i - start];
            const bool upright = boundsOf(quads[i], b.x0, b.y0, b.x1, b.y1);
            // Until beginPiece writes the real batch number into its copy, batch serves as a mark:
            // 0 for off screen, 1 for tilted, 2 for upright. The second loop reads it to skip
            // culled quads and to pick the way the area is computed.
            b.batch = isOutside(b) ? 0 : upright ? 2 : 1;
            if (!b.batch) continue;
            if (visible++ == 0) {
                all = b;
            } else {
                all.x0 = std::min(all.x0, b.x0);
                all.y0 = std::min(all.y0, b.y0);
                all.x1 = std::max(all.x1, b.x1);
                all.y1 = std::max(all.y1, b.y1);
            }
        }
        stats_.culled += unsigned(end - start - visible);
        if (visible == 0) continue;
        const size_t batch = quadBatch(key, all, visible * 4, visible * 6, hot);
        const bool boxEach = visible <= kMaxBoxesPerSubmission;
        bool first = true;
        for (size_t i = start; i < end; ++i) {
            const Box& b = runBoxes_[i - start];
            if (!b.batch) continue;
            // Up to 32 visible quads keep a box each. A longer run stores only the union, with its
            // first quad: this costs one entry, but it also covers the gaps between the quads, so
            // later pieces there may be kept from joining an earlier batch.
            const Box* keep = boxEach ? &b : first ? &all : nullptr;
            first = false;
            appendQuad(batch, quads[i], keep, key.blend, b, b.batch == 2);
        }
    }
}

// Queues an untextured mesh as one piece, culled as a whole by the bounds of its points. The
// entries of idx count from pts[0] and must be below n. A mesh too large for one batch is dropped,
// not split.
void Renderer::drawColorTriangles(const Vec2* pts, size_t n, const uint16_t* idx, size_t ni,
                                  const Color4F& c, const BlendFunc& blend) {
    if (n == 0 || ni == 0 || n > kMaxBatchVertices || ni > kMaxBatchIndices) return;
    Box box{pts[0].x, pts[0].y, pts[0].x, pts[0].y, 0};
    for (size_t i = 1; i < n; ++i) extend(box.x0, box.y0, box.x1, box.y1, pts[i]);
    if (isOutside(box)) {
        ++stats_.culled;
        return;
    }
    BatchKey key;
    key.shader = ShaderKind::Color;
    key.blend = blend;
    const size_t batch = batchFor(key, box, n, ni);
    const uint16_t base = beginPiece(batch, &box, n, ni, false);
    for (size_t i = 0; i + 3 <= ni; i += 3) {
        const Vec2 tri[3] = {pts[idx[i]], pts[idx[i + 1]], pts[idx[i + 2]]};
        countFill(tri, 3, key.blend);
    }
    const Color4B cb = toBytes(c);
    // The points are copied, so callers may reuse their arrays as soon as this returns;
    // drawPolygon and drawCircle do so with their scratch vectors.
    for (size_t i = 0; i < n; ++i) {
        V2F_C4B_T2F v;
        v.vertices = pts[i];
        v.colors = cb;
        vertices_.push_back(v);
    }
    for (size_t i = 0; i < ni; ++i) indices_.push_back(uint16_t(base + idx[i]));
}

void Renderer::drawSolidRect(const Vec2& origin, const Vec2& destination, const Color4F& color,
                             const BlendFunc& blend) {
    const Vec2 pts[4] = {origin, Vec2(destination.x, origin.y), Vec2(origin.x, destination.y),
                         destination};
    const uint16_t idx[6] = {0, 1, 2, 3, 2, 1};
    drawColorTriangles(pts, 4, idx, 6, color, blend);
}

void Renderer::drawLine(const Vec2& a, const Vec2& b, const Color4F& color, float widthPoints) {
    const Vec2 d = b - a;
    if (d.lengthSquared() == 0.f || widthPoints <= 0.f) return;
    // Half the width along the normal to each side. A line from (0, 0) to (10, 0) with width 2 has
    // the normal (0, 1) and becomes the rectangle from (0, -1) to (10, 1). A line of no length has
    // no normal and was dropped above.
    const Vec2 n = Vec2(-d.y, d.x).normalized() * (widthPoints * 0.5f);
    const Vec2 pts[4] = {a - n, b - n, a + n, b + n};
    const uint16_t idx[6] = {0, 1, 2, 3, 2, 1};
    drawColorTriangles(pts, 4, idx, 6, color);
}

void Renderer::drawPolygon(const Vec2* points, size_t n, const Color4F& fill, float borderWidth,
                           const Color4F& border) {
    if (!points || n < 2) return;
    if (n >= 3 && fill.a > 0.f) {
        std::vector<uint16_t>& idx = scratchIndices_;
        idx.clear();
        // A fan around the first point, which covers the shape properly when it is convex. Five
        // points give the triangles 0 1 2, 0 2 3 and 0 3 4.
        for (size_t i = 1; i + 1 < n; ++i) {
            idx.push_back(0);
            idx.push_back(uint16_t(i));
            idx.push_back(uint16_t(i + 1));
        }
        drawColorTriangles(points, n, idx.data(), idx.size(), fill);
    }
    if (borderWidth > 0.f && border.a > 0.f) {
        // Two points make a single line; from three on, the modulo closes the outline back to the
        // first point. Each edge is a rectangle of its own, without joints at the corners.
        const size_t edges = n == 2 ? 1 : n;
        for (size_t i = 0; i < edges; ++i) drawLine(points[i], points[(i + 1) % n], border, borderWidth);
    }
}

void Renderer::drawCircle(const Vec2& center, float radius, const Color4F& color, bool filled,
                          unsigned segments) {
    if (segments < 3) segments = 3;
    std::vector<Vec2>& pts = scratchPoints_;
    pts.resize(segments);
    for (unsigned i = 0; i < segments; ++i) {
        // The last point stops one step short of the full turn, since the polygon closes itself.
        // Four segments give points at 0, 90, 180 and 270 degrees.
        const float t = 2.f * kPi * float(i) / float(segments);
        pts[i] = center + Vec2(std::cos(t), std::sin(t)) * radius;
    }
    if (filled)
        drawPolygon(pts.data(), pts.size(), color, 0.f, color);
    else
        drawPolygon(pts.data(), pts.size(), Color4F(0, 0, 0, 0), 1.f, color);
}

// Ends the current collection: clear first, then count, then draw, then empty the queues. Batches
// are counted even without a context, so the statistics describe what was submitted. lastKey_
// outlives a flush, but hotEnd_ must not, as it refers to a batch that is gone.
void Renderer::flush() {
    if (clearPending_) runPendingClear();
    for (size_t b = 0; b < batches_.size(); ++b) {
        const Batch& batch = batches_[b];
        if (batch.indices == 0) continue;
        ++stats_.drawCalls;
        stats_.quads += batch.quads;
        stats_.vertices += unsigned(batch.vertices);
        if (!batch.key.texture) ++stats_.untexturedCalls;
        // A linear search through the textures already seen in this frame. Once
        // kMaxCountedTextures is reached, further ones are not counted.
        if (batch.key.texture && stats_.textures < kMaxCountedTextures &&
            std::find(frameTextures_, frameTextures_ + stats_.textures, batch.key.texture) ==
                frameTextures_ + stats_.textures)
            frameTextures_[stats_.textures++] = batch.key.texture;
        // Only pieces for the frame's own framebuffer are captured, not those drawn into a pushed
        // render target.
        if (capture_ && destinations_.size() == 1) capturePieces(b);
    }
    if (hasContext_) submitBatches();
    vertices_.clear();
    indices_.clear();
    batches_.clear();
    chunks_.clear();
    boxes_.clear();
    hotEnd_ = 0;
}

void Renderer::capturePieces(size_t b) {
    const Batch& batch = batches_[b];
    for (const Chunk& c : chunks_) {
        if (c.batch != b) continue;
        CapturedPiece piece;
        piece.texture = batch.key.texture;
        piece.blend = batch.key.blend;
        piece.shader = batch.key.shader;
        // Chunk indices count from the chunk's own first vertex, so a captured piece can be used
        // by itself without rebasing.
        piece.vertices.assign(vertices_.begin() + std::ptrdiff_t(c.vertexStart),
                              vertices_.begin() + std::ptrdiff_t(c.vertexStart + c.vertexCount));
        piece.indices.assign(indices_.begin() + std::ptrdiff_t(c.indexStart),
                             indices_.begin() + std::ptrdiff_t(c.indexStart + c.indexCount));
        capture_->push_back(std::move(piece));
    }
}

void Renderer::submitBatches() {
    // Every batch's pieces go into one staging run, uploaded with one call per buffer (the
    // driver allocates for each upload), then drawn batch by batch from their ranges. A run
    // that would not fit the buffers is uploaded and drawn in parts.
    stagingVertices_.clear();
    stagingIndices_.clear();
    ranges_.clear();
    for (size_t b = 0; b < batches_.size(); ++b) {
        const Batch& batch = batches_[b];
        if (batch.indices == 0) continue;
        // Checked before staging, so a batch that cannot be drawn takes no room in the upload.
        if (!gl_->programs[int(batch.key.shader)].id) continue;
        if (batch.key.texture && !batch.key.texture->ensureUploaded()) continue;  // draws nothing
        if (stagingVertices_.size() + batch.vertices > kMaxBatchVertices ||
            stagingIndices_.size() + batch.indices > kMaxBatchIndices)
            drawStaged();
        // The batch's pieces in submission order, indices rebased onto the batch's first vertex.
        DrawRange range{b, stagingVertices_.size(), stagingIndices_.size(), 0};
        for (const Chunk& c : chunks_) {
            if (c.batch != b) continue;
            // Chunks of one batch may lie apart in vertices_ and are joined here. If the first
            // chunk had 8 vertices, index 0 of the second becomes 8. Counting from the batch's
            // first vertex keeps the values within 16 bits.
            const uint16_t base = uint16_t(stagingVertices_.size() - range.firstVertex);
            stagingVertices_.insert(stagingVertices_.end(), vertices_.begin() + std::ptrdiff_t(c.vertexStart),
                                    vertices_.begin() + std::ptrdiff_t(c.vertexStart + c.vertexCount));
            for (size_t i = 0; i < c.indexCount; ++i)
                stagingIndices_.push_back(uint16_t(base + indices_[c.indexStart + i]));
        }
        range.indexCount = stagingIndices_.size() - range.firstIndex;
        ranges_.push_back(range);
    }
    drawStaged();
}

void Renderer::drawStaged() {
    const size_t nv = stagingVertices_.size(), ni = stagingIndices_.size();
    if (ranges_.empty() || nv == 0 || ni == 0) {
        stagingVertices_.clear();
        stagingIndices_.clear();
        ranges_.clear();
        return;
    }
    // Each upload goes after the last one in the buffers, from the start again when it would not
    // fit: a region is overwritten only after the draws that read it were issued long before.
    if (gl_->vertexCursor + nv > kMaxBatchVertices) gl_->vertexCursor = 0;
    if (gl_->indexCursor + ni > kMaxBatchIndices) gl_->indexCursor = 0;
    const size_t vertexBase = gl_->vertexCursor, indexBase = gl_->indexCursor;
    gl_->vertexCursor += nv;
    gl_->indexCursor += ni;
    glstate::bindArrayBuffer(gl_->vbo);
    glBufferSubData(GL_ARRAY_BUFFER, GLintptr(vertexBase * sizeof(V2F_C4B_T2F)), GLsizeiptr(nv * sizeof(V2F_C4B_T2F)),
                    stagingVertices_.data());
    glstate::bindElementBuffer(gl_->ibo);
    glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, GLintptr(indexBase * sizeof(uint16_t)), GLsizeiptr(ni * sizeof(uint16_t)),
                    stagingIndices_.data());

    for (const DrawRange& r : ranges_) {
        const Batch& batch = batches_[r.batch];
        GL::Program& p = gl_->programs[int(batch.key.shader)];
        glstate::useProgram(p.id);
        // The matrix is sent only to programs that are used after the projection changed;
        // applyDestination marks all of them stale by raising one number.
        if (p.projectionVersion != gl_->projectionVersion) {
            glUniformMatrix4fv(p.mvp, 1, GL_FALSE, destinations_.back().projection);
            p.projectionVersion = gl_->projectionVersion;
        }
        if (p.threshold >= 0 && p.thresholdSet != batch.key.threshold) {
            glUniform1f(p.threshold, batch.key.threshold);
            p.thresholdSet = batch.key.threshold;
        }
        if ((batch.key.shader == ShaderKind::TextureOverlay || batch.key.shader == ShaderKind::TextureBetween) &&
            (!p.overlayKnown || !(p.overlaySet == batch.key.overlay))) {
            const Overlay& o = batch.key.overlay;
            if (p.overlayOffset >= 0) glUniform2f(p.overlayOffset, o.offsetU, o.offsetV);
            glUniform4f(p.overlayColor, o.color.r, o.color.g, o.color.b, o.color.a);
            glUniform4f(p.backdrop, o.backdrop.r, o.backdrop.g, o.backdrop.b, o.backdrop.a);
            p.overlaySet = o;
            p.overlayKnown = true;
        }
        if (batch.key.texture) glstate::bindTexture2D(batch.key.texture->ensureUploaded());
        glstate::blendFunc(batch.key.blend.src, batch.key.blend.dst);

        // ES 2.0 has no draw call with a base vertex, so the attribute pointers are moved to the
        // batch's first vertex instead. They refer to the buffer bound to GL_ARRAY_BUFFER at the
        // time of the call, which is the one bound above.
        const size_t vertexOffset = (vertexBase + r.firstVertex) * sizeof(V2F_C4B_T2F);
        const size_t indexOffset = (indexBase + r.firstIndex) * sizeof(uint16_t);
        const bool textured = batch.key.shader != ShaderKind::Color;
        glstate::enableVertexAttribs(true, true, textured);
        const GLsizei stride = sizeof(V2F_C4B_T2F);
        glVertexAttribPointer(shaders::kPosition, 2, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(vertexOffset + offsetof(V2F_C4B_T2F, vertices)));
        glVertexAttribPointer(shaders::kColor, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                              reinterpret_cast<const void*>(vertexOffset + offsetof(V2F_C4B_T2F, colors)));
        if (textured)
            glVertexAttribPointer(shaders::kTexCoord, 2, GL_FLOAT, GL_FALSE, stride,
                                  reinterpret_cast<const void*>(vertexOffset + offsetof(V2F_C4B_T2F, u)));
        glDrawElements(GL_TRIANGLES, GLsizei(r.indexCount), GL_UNSIGNED_SHORT, reinterpret_cast<const void*>(indexOffset));
    }
    stagingVertices_.clear();
    stagingIndices_.clear();
    ranges_.clear();
}

// --- frames and destinations ---------------------------------------------------------------

void Renderer::measureDestination() {
    // Must follow every change of the top destination, since culling and fill counts read area_
    // and not the destination itself. plain_ turns culling off but leaves the fill count on.
    const Destination& d = destinations_.back();
    area_.sized = d.sizePoints.width > 0.f && d.sizePoints.height > 0.f;
    area_.culls = area_.sized && !plain_;
    area_.width = d.sizePoints.width;
    area_.height = d.sizePoints.height;
    // Pixels per point on each axis, for the fill count (unknown sizes count nothing).
    area_.pixelsX = area_.sized ? double(d.viewportW) / d.sizePoints.width : 0.0;
    area_.pixelsY = area_.sized ? double(d.viewportH) / d.sizePoints.height : 0.0;
}

void Renderer::applyDestination() {
    measureDestination();
    // Raised even for an unchanged size; the cost is one matrix per program used afterwards.
    if (gl_) ++gl_->projectionVersion;
    if (!hasContext_) return;
    const Destination& d = destinations_.back();
    const unsigned fbo = d.target ? d.target->ensureFramebuffer() : defaultFramebuffer_;
    glstate::bindFramebuffer(fbo);
    glstate::viewport(0, 0, d.viewportW, d.viewportH);
}

void Renderer::beginFrame(const Size& designSize, const Size& pixelSize) {
    // Pieces queued since the last frame still belong to the old destination and go there before
    // it is replaced.
    flush();
    if (destinations_.size() > 1) {
        log("Renderer: %zu render targets left open; closed", destinations_.size() - 1);
        destinations_.resize(1);
    }
    Destination& d = destinations_[0];
    d.target = nullptr;
    d.viewportW = int(std::lround(pixelSize.width));
    d.viewportH = int(std::lround(pixelSize.height));
    ortho(d.projection, designSize.width, designSize.height);
    d.sizePoints = designSize;
    inFrame_ = true;
    applyDestination();
    // Done with the first draw, so that the frame's backdrop colour can be the clear's.
    clearPending_ = true;
    frameClearColor_ = clearColor_;
}

// Accepted only while nothing has been drawn: the clear is still pending, no render target is open
// and no batch is queued. On false the caller has to draw its backdrop itself.
bool Renderer::setFrameClearColor(const Color4F& color) {
    if (!clearPending_ || destinations_.size() != 1 || !batches_.empty()) return false;
    frameClearColor_ = color;
    return true;
}

void Renderer::runPendingClear() {
    // Goes through clearNow and not clear, which would flush the queued pieces first and then wipe
    // them. This runs inside flush, ahead of those same pieces.
    clearPending_ = false;
    stats_.clearedTo = frameClearColor_;
    if (hasContext_) clearNow(frameClearColor_, true, true);
}

void Renderer::endFrame() {
    // Draws what is left and also runs the pending clear, so a frame in which nothing was drawn
    // still ends up cleared.
    flush();
    while (destinations_.size() > 1) popRenderTarget();
    // Taken after the open targets are popped, so their last batches still count towards this
    // frame.
    lastStats_ = stats_;
    stats_ = FrameStats();
    inFrame_ = false;
    if (!pendingScreenshot_.empty()) {
        // Read at the end of the frame with the base destination current again, when everything
        // queued has been drawn.
        lastScreenshotSaved_ = saveFramebuffer(pendingScreenshot_);
        pendingScreenshot_.clear();
    }
}

void Renderer::pushRenderTarget(RenderTarget* target, const Size& sizePoints) {
    // Sends the queued pieces, and the frame's clear if it is still pending, to the old
    // destination before the new one is bound.
    flush();
    Destination d;
    d.target = target;
    // A null target draws into the frame's own framebuffer again, with its pixel size but a
    // coordinate range of its own.
    d.viewportW = target ? target->getPixelsWide() : destinations_[0].viewportW;
    d.viewportH = target ? target->getPixelsHigh() : destinations_[0].viewportH;
    ortho(d.projection, sizePoints.width, sizePoints.height);
    d.sizePoints = sizePoints;
    destinations_.push_back(d);
    applyDestination();
}

void Renderer::popRenderTarget() {
    flush();
    if (destinations_.size() <= 1) {
        log("Renderer: popRenderTarget without a pushed target");
        return;
    }
    destinations_.pop_back();
    applyDestination();
}

void Renderer::clear(const Color4F& color, bool depth, bool stencil) {
    flush();
    if (hasContext_) clearNow(color, depth, stencil);
}

void Renderer::clearNow(const Color4F& color, bool depth, bool stencil) {
    // Premultiplied, like everything drawn.
    glClearColor(color.r * color.a, color.g * color.a, color.b * color.a, color.a);
    GLbitfield bits = GL_COLOR_BUFFER_BIT;
    if (depth) {
        bits |= GL_DEPTH_BUFFER_BIT;
        // glClear obeys the write masks, so they are opened for the clear and then put back to
        // what the renderer believes is set.
        glDepthMask(GL_TRUE);
    }
    if (stencil) {
        bits |= GL_STENCIL_BUFFER_BIT;
        glStencilMask(0xFFFFFFFFu);
        glClearStencil(0);
    }
    glClear(bits);
    if (depth) glDepthMask(depthWrite_ ? GL_TRUE : GL_FALSE);
    if (stencil) glStencilMask(stencil_.writeMask);
}

// --- stencil and shader override -----------------------------------------------------------

int Renderer::getStencilBits() const {
    if (!hasContext_ || !gl_) return 0;
    const Destination& d = destinations_.back();
    if (d.target) return d.target->getStencilBits();
    auto it = gl_->stencilBits.find(defaultFramebuffer_);
    if (it != gl_->stencilBits.end()) return it->second;
    // GL_STENCIL_BITS describes the bound framebuffer, so the default one is bound for the query
    // and the earlier one restored. The answer is kept per framebuffer, which makes later calls
    // cheap.
    const unsigned was = glstate::boundFramebuffer();
    glstate::bindFramebuffer(defaultFramebuffer_);
    GLint bits = 0;
    glGetIntegerv(GL_STENCIL_BITS, &bits);
    glstate::bindFramebuffer(was);
    gl_->stencilBits[defaultFramebuffer_] = bits;
    return bits;
}

void Renderer::setStencilState(const StencilState& s) {
    if (s == stencil_) return;
    // The queued pieces must be drawn before GL changes. stencil_ is then stored even without a
    // context, for applyFixedState to use later.
    flush();
    const StencilState old = stencil_;
    stencil_ = s;
    if (!hasContext_) return;
    if (s.enabled != old.enabled) {
        if (s.enabled)
            glEnable(GL_STENCIL_TEST);
        else
            glDisable(GL_STENCIL_TEST);
    }
    if (s.func != old.func || s.ref != old.ref || s.valueMask != old.valueMask)
        glStencilFunc(s.func, s.ref, s.valueMask);
    if (s.fail != old.fail || s.depthFail != old.depthFail || s.depthPass != old.depthPass)
        glStencilOp(s.fail, s.depthFail, s.depthPass);
    if (s.writeMask != old.writeMask) glStencilMask(s.writeMask);
}

// Clears only the stencil bits set in writeMask: 0x01 resets the lowest bit and leaves the others.
// The mask of the current state is put back afterwards.
void Renderer::clearStencil(uint32_t writeMask) {
    flush();
    if (!hasContext_) return;
    glStencilMask(writeMask);
    glClearStencil(0);
    glClear(GL_STENCIL_BUFFER_BIT);
    glStencilMask(stencil_.writeMask);
}

void Renderer::setDepthWrite(bool enabled) {
    if (enabled == depthWrite_) return;
    flush();
    depthWrite_ = enabled;
    if (hasContext_) glDepthMask(enabled ? GL_TRUE : GL_FALSE);
}

void Renderer::setShaderOverride(ShaderKind kind, float alphaThreshold) {
    if (overrideActive_ && overrideKind_ == kind && overrideThreshold_ == alphaThreshold) return;
    flush();
    overrideActive_ = true;
    overrideKind_ = kind;
    overrideThreshold_ = alphaThreshold;
    // The cached key was resolved under the previous override and has to be made again.
    lastKey_.valid = false;
}

void Renderer::clearShaderOverride() {
    if (!overrideActive_) return;
    flush();
    overrideActive_ = false;
    lastKey_.valid = false;
}

// --- screenshots ---------------------------------------------------------------------------

bool Renderer::readPixels(std::vector<uint8_t>& rgba, int& width, int& height) {
    flush();
    if (!hasContext_) return false;
    const Destination& d = destinations_.back();
    if (d.target) {
        width = d.target->getPixelsWide();
        height = d.target->getPixelsHigh();
        return d.target->readPixels(rgba);
    }
    width = d.viewportW;
    height = d.viewportH;
    if (width <= 0 || height <= 0) return false;
    rgba.resize(size_t(width) * size_t(height) * 4);
    glstate::bindFramebuffer(defaultFramebuffer_);
    // Rows of four-byte pixels are multiples of 4 at any width, so this alignment adds no padding
    // and the buffer size above is exact.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    if (checkGLError("Renderer::readPixels") != 0) return false;
    image_io::flipRows(rgba, width, height);
    return true;
}

bool Renderer::readTexturePixels(const Texture2D* texture, int x, int y, int w, int h, std::vector<uint8_t>& rgba) {
    // The rectangle must lie wholly inside the texture; it is refused, not clipped.
    if (!hasContext_ || !texture || w <= 0 || h <= 0 || x < 0 || y < 0 || x + w > texture->getPixelsWide() ||
        y + h > texture->getPixelsHigh())
        return false;
    const GLuint name = texture->ensureUploaded();
    if (!name) return false;
    // Through a framebuffer of its own (ES 2.0 reads textures no other way); the texture's rows
    // go up from its first uploaded row, the picture's top, so they come out from the top.
    const unsigned was = glstate::boundFramebuffer();
    GLuint fbo = 0;
    glGenFramebuffers(1, &fbo);
    glstate::bindFramebuffer(fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, name, 0);
    bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (ok) {
        rgba.resize(size_t(w) * size_t(h) * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        glReadPixels(x, y, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        ok = checkGLError("Renderer::readTexturePixels") == 0;
    }
    // Bound back before the delete: GL would switch to framebuffer 0 by itself if the bound one
    // were deleted, and the state cache would not know.
    glstate::bindFramebuffer(was);
    glDeleteFramebuffers(1, &fbo);
    return ok;
}

bool Renderer::saveFramebuffer(const std::string& path) {
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    if (!readPixels(rgba, w, h)) {
        log("Renderer: no frame to save to %s", path.c_str());
        return false;
    }
    // JPEG has no alpha: premultiplied colours are the picture over black, as on screen.
    if (!image_io::isJpegName(path)) image_io::unpremultiply(rgba);
    return image_io::writeFile(path, rgba.data(), w, h);
}

}  // namespace kit
