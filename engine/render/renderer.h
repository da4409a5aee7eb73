#pragma once
// The GL ES 2.0 renderer. Nodes submit world-space quads and primitives in design points; the
// renderer merges submissions that share texture, shader and blend mode into one draw call.
//
// Culling: a quad or primitive whose bounds lie wholly outside the current destination is
// dropped (it could not colour a pixel).
// Batching: a submission joins the last batch of its key even when other batches came after
// that one, as long as it overlaps nothing those later batches hold (pieces that do not overlap
// may be drawn in either order and give the same pixels); otherwise it starts a new batch at the
// end. Batches are drawn, in order, when the frame ends, at a state change (stencil, depth
// writes, shader override, render target, clear) or on flush().
// The vertex and index buffers are made once per context at their largest size and updated in
// place, with one upload per buffer for all the batches a flush draws (a driver may allocate for
// every upload).
// Without a GL context it counts draw calls, quads and vertices exactly as it would batch them
// and draws nothing, so logic tests and benchmarks see the same figures.
// Fill: it also counts the pixels each frame shades (every quad's area on the destination after
// clipping to it, overlaps counted each time), and those drawn with blending. The frame's clear
// waits for the first draw, so a frame whose backdrop is one colour can have the clear paint it
// (setFrameClearColor): a clear shades nothing.

#include "base/geometry.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <atomic>
#include <vector>

namespace kit {

class Texture2D;
class RenderTarget;

/// One vertex: position (design points), colour, texture coordinates (0,0 = top-left of the picture).
struct V2F_C4B_T2F {
    Vec2 vertices;
    Color4B colors;
    float u = 0.f, v = 0.f;
};

/// Four corners of a quad in world space (design points).
struct Quad {
    V2F_C4B_T2F bl, br, tl, tr;
};

/// Source and destination factors (GL enum values).
struct BlendFunc {
    uint32_t src, dst;
    static const BlendFunc ALPHA_PREMULTIPLIED;      ///< ONE, ONE_MINUS_SRC_ALPHA: our textures
    static const BlendFunc ALPHA_NON_PREMULTIPLIED;  ///< SRC_ALPHA, ONE_MINUS_SRC_ALPHA: colours
    static const BlendFunc ADDITIVE;                 ///< SRC_ALPHA, ONE
    static const BlendFunc DISABLE;                  ///< ONE, ZERO: blending off
    bool operator==(const BlendFunc& o) const { return src == o.src && dst == o.dst; }
    bool operator!=(const BlendFunc& o) const { return !(*this == o); }
};

/// The shaders the game draws with.
enum class ShaderKind {
    TextureColor,      ///< texture times vertex colour
    Color,             ///< vertex colour only
    TextureAlphaTest,  ///< texture times vertex colour, fragments with alpha <= threshold discarded
    TextureOverlay,    ///< up to two pictures of one texture over a backdrop colour (see Overlay)
    TextureBetween,    ///< one picture between the vertex colour and a backdrop colour (see Overlay)
};

/// ShaderKind::TextureOverlay: the quad's picture (texture times vertex colour) over the
/// backdrop, and under a second picture of the same texture, sampled at the quad's texture
/// coordinates plus offset and multiplied by color. All colours premultiplied. An opaque
/// backdrop makes the result opaque (draw it with BlendFunc::DISABLE); a colour of 0 leaves the
/// second picture out. Stacked pictures drawn in one pass shade each pixel once.
/// ShaderKind::TextureBetween: the quad's picture (texture times color; offset unused) over an
/// opaque vertex colour, or, where the vertex colour is not opaque, under it and over the
/// backdrop: layers that are one colour along each row, given row by row as vertex colours, cost
/// no texture read, whichever side of the picture they lie on.
struct Overlay {
    float offsetU = 0.f, offsetV = 0.f;
    Color4F color{0.f, 0.f, 0.f, 0.f};
    Color4F backdrop{0.f, 0.f, 0.f, 0.f};
    bool operator==(const Overlay& o) const {
        return offsetU == o.offsetU && offsetV == o.offsetV && color == o.color && backdrop == o.backdrop;
    }
};

/// The stencil part of the GL state (GL enum values), as saved and restored by clipping nodes.
struct StencilState {
    bool enabled = false;
    uint32_t func = 0x0207;       ///< GL_ALWAYS
    int ref = 0;
    uint32_t valueMask = 0xFFFFFFFFu;
    uint32_t writeMask = 0xFFFFFFFFu;
    uint32_t fail = 0x1E00;       ///< GL_KEEP
    uint32_t depthFail = 0x1E00;  ///< GL_KEEP
    uint32_t depthPass = 0x1E00;  ///< GL_KEEP
    bool operator==(const StencilState& o) const;
    bool operator!=(const StencilState& o) const { return !(*this == o); }
};

class Renderer {
public:
    /// The one renderer of the process (the GL thread's).
    static Renderer* getInstance();

    /// Queues count quads drawn with texture (null for ShaderKind::Color), blend and shader.
    /// Vertex colours of a premultiplied texture are expected premultiplied as well.
    void drawQuads(const Texture2D* texture, const BlendFunc& blend, const Quad* quads, size_t count,
                   ShaderKind shader = ShaderKind::TextureColor, float alphaThreshold = 1.f) {
        // One quad of the last submission's key (a sprite after a sprite of its sheet) goes
        // straight to its queue.
        const LastKey& last = lastKey_;
        if (count == 1 && quads && last.valid && texture == last.texture && shader == last.shader &&
            blend == last.blend && alphaThreshold == last.threshold)
            queueLastKeyQuad(*quads);
        else
            submitQuads(texture, blend, quads, count, shader, alphaThreshold);
    }
    /// Queues count quads drawn with ShaderKind::TextureOverlay, or the kind given
    /// (ShaderKind::TextureBetween).
    void drawOverlaidQuads(const Texture2D* texture, const BlendFunc& blend, const Quad* quads, size_t count,
                           const Overlay& overlay, ShaderKind shader = ShaderKind::TextureOverlay);
    /// What is queued next lies on this colour (not premultiplied): the frame's clear, when it
    /// has not happened yet, clears to it instead of the clear colour, so the colour costs no
    /// quad. False (nothing changes) once anything was queued or flushed in the frame, or while
    /// a render target is the destination: the caller then draws the colour itself.
    bool setFrameClearColor(const Color4F& color);
    /// A filled axis-aligned rectangle between two corners (design points); colour not
    /// premultiplied. An opaque colour may be drawn with BlendFunc::DISABLE (no blending to pay).
    void drawSolidRect(const Vec2& origin, const Vec2& destination, const Color4F& color,
                       const BlendFunc& blend = BlendFunc::ALPHA_NON_PREMULTIPLIED);
    /// A line as a quad of the given width (design points).
    void drawLine(const Vec2& a, const Vec2& b, const Color4F& color, float widthPoints = 1.f);
    /// A convex polygon: filled when fill.a > 0, outlined when borderWidth > 0 and border.a > 0.
    void drawPolygon(const Vec2* points, size_t n, const Color4F& fill, float borderWidth,
                     const Color4F& border);
    /// A circle of radius (points) as a polygon of the given number of segments.
    void drawCircle(const Vec2& center, float radius, const Color4F& color, bool filled,
                    unsigned segments = 32);
    /// Ends the current batch: the queued geometry becomes one draw call.
    void flush();

    /// Starts a frame on the view's framebuffer: projection of designSize (points) onto pixelSize,
    /// viewport, and a clear of colour, depth and stencil.
    void beginFrame(const Size& designSize, const Size& pixelSize);
    /// Flushes, closes the frame's counters and honours a pending screenshot request.
    void endFrame();
    /// Whether beginFrame ran without its endFrame yet.
    bool isInFrame() const { return inFrame_; }

    struct FrameStats {
        unsigned drawCalls = 0, quads = 0, vertices = 0;
        unsigned culled = 0;  ///< quads and primitives dropped wholly outside the destination
        unsigned textures = 0;  ///< distinct textures drawn (up to kMaxCountedTextures)
        unsigned untexturedCalls = 0;  ///< draw calls of solid colours (no texture)
        /// Pixels shaded: every quad's or polygon's area on its destination after clipping to
        /// it, overlaps counted each time (render targets included); counted when submitted.
        double shadedPixels = 0.0;
        double blendedPixels = 0.0;  ///< the part of shadedPixels drawn with blending on
        Color4F clearedTo;           ///< the colour the frame was cleared to
    };
    static constexpr unsigned kMaxCountedTextures = 32;
    /// Counters of the last finished frame; counted even without GL.
    FrameStats getFrameStats() const { return lastStats_; }
    /// Counters of the frame in progress (flushed batches only; shaded pixels as submitted).
    FrameStats getCurrentStats() const { return stats_; }

    /// With true, every submission is drawn as it comes: nothing culled, no batch joined out of
    /// order, every skeleton posed. For comparisons: the pictures must be the same either way.
    void setPlainSubmission(bool plain) {
        plain_ = plain;
        measureDestination();
    }
    bool isPlainSubmission() const { return plain_; }
    /// With false (or in plain submission), nodes that can save fill do not: layers are drawn
    /// whole as they are stacked, no composition, no cut, the colour clear kept. For the
    /// benchmark's record of the frames as they were drawn before, and for comparisons.
    void setFillSaving(bool saving) { fillSaving_ = saving; }
    bool isFillSaving() const { return fillSaving_ && !plain_; }
    /// Whether a world-space rectangle (design points) reaches into the current destination;
    /// nodes that are costly to build skip their work when it does not.
    bool isVisible(const Rect& worldBounds) const;
    /// One submission as it was drawn: its key and geometry (design points of the view's frame).
    struct CapturedPiece {
        const Texture2D* texture = nullptr;  ///< null for ShaderKind::Color
        BlendFunc blend = {1, 0};
        ShaderKind shader = ShaderKind::Color;
        std::vector<V2F_C4B_T2F> vertices;
        std::vector<uint16_t> indices;  ///< into vertices
    };
    /// While out is set, every submission drawn into the view's framebuffer is appended to it, in
    /// drawing order (null: off). For benchmarks that replay the game's frames in a bare program.
    void setCapture(std::vector<CapturedPiece>* out) { capture_ = out; }
    /// How many times GL buffer storage was allocated (glBufferData) since the process started:
    /// twice per context, never per frame.
    unsigned long getBufferAllocations() const { return bufferAllocations_; }

    /// Whether a GL context is current and the renderer's GL objects exist.
    bool hasContext() const { return hasContext_; }
    /// The largest texture side the last context takes (GL_MAX_TEXTURE_SIZE, or a lower limit
    /// set by limitTextureSize); 0 before the first context. Any thread.
    int getMaxTextureSize() const;
    /// A limit below the context's (a host that knows its device, tests); 0 lifts it.
    void limitTextureSize(int side) { textureLimit_ = side; }
    /// A counter that grows with every new context; GL names of an older one are stale.
    unsigned getContextGeneration() const { return generation_; }

    // --- views and context loss -----------------------------------------------------------
    /// Called by a view once its fresh context is current: builds shaders and buffers.
    /// defaultFramebuffer is the view's framebuffer (0 for a window, an FBO off-screen).
    void onContextCreated(unsigned defaultFramebuffer = 0);
    /// Called by a view before it destroys its context (the context still current) or after it
    /// was lost: render targets keep a copy of their pixels when they still can, GL names are
    /// forgotten, and drawing stops until the next onContextCreated.
    void onContextLost();
    /// The GL part of Director::restoreGLState: state cache reset, shaders, every texture and
    /// every render target uploaded again in the current context.
    void restoreContext();
    /// The framebuffer that frames draw into.
    unsigned getDefaultFramebuffer() const { return defaultFramebuffer_; }

    // --- render targets -------------------------------------------------------------------
    /// Makes target the drawing destination with a projection of sizePoints (flushes first).
    void pushRenderTarget(RenderTarget* target, const Size& sizePoints);
    /// Returns to the previous destination (flushes first).
    void popRenderTarget();
    /// The size (points) the current destination's projection spans.
    Size getDestinationSize() const { return destinations_.back().sizePoints; }
    /// Pixel size of the current destination.
    Size getDestinationSizeInPixels() const {
        return Size(float(destinations_.back().viewportW), float(destinations_.back().viewportH));
    }
    /// How many render targets are pushed.
    size_t getRenderTargetDepth() const { return destinations_.size() - 1; }
    /// Clears the current destination (flushes first); colour not premultiplied.
    void clear(const Color4F& color, bool depth = true, bool stencil = true);

    // --- state for clipping ---------------------------------------------------------------
    /// Stencil bits of the current destination; 0 without a context.
    int getStencilBits() const;
    /// The current stencil state (as last set; the defaults before).
    const StencilState& getStencilState() const { return stencil_; }
    /// Replaces the stencil state (flushes first when it changes).
    void setStencilState(const StencilState& state);
    /// Clears the stencil bits in writeMask to 0 over the whole destination (flushes first).
    void clearStencil(uint32_t writeMask);
    /// Whether depth writes are on.
    bool getDepthWrite() const { return depthWrite_; }
    /// Turns depth writes on or off (flushes first when it changes).
    void setDepthWrite(bool enabled);
    /// While set, textured quads submitted with ShaderKind::TextureColor use `kind` and
    /// `alphaThreshold` instead (a clipping node's alpha-tested stencil). Flushes when it changes.
    void setShaderOverride(ShaderKind kind, float alphaThreshold);
    /// Ends the override.
    void clearShaderOverride();
    /// The colour the frame is cleared to (not premultiplied; default opaque black).
    void setClearColor(const Color4F& color) { clearColor_ = color; }
    const Color4F& getClearColor() const { return clearColor_; }

    // --- screenshots ----------------------------------------------------------------------
    /// Reads the current destination: RGBA rows from the top, as drawn (premultiplied).
    /// False without a context.
    bool readPixels(std::vector<uint8_t>& rgba, int& width, int& height);
    /// Reads a rectangle of a texture's pixels (x, y from its top-left, in pixels): RGBA rows
    /// from the top, as uploaded (premultiplied where the texture is). Uploads the texture
    /// first when needed. False without a context, or when the rectangle is not inside it.
    bool readTexturePixels(const Texture2D* texture, int x, int y, int w, int h, std::vector<uint8_t>& rgba);
    /// Saves the current destination as PNG (alpha un-premultiplied) or JPEG by the extension.
    bool saveFramebuffer(const std::string& path);
    /// Asks endFrame to save the finished frame to path (before the view swaps buffers).
    void requestScreenshot(const std::string& path) { pendingScreenshot_ = path; }
    /// Whether the last requested screenshot was written.
    bool lastScreenshotSaved() const { return lastScreenshotSaved_; }

    /// GL error check for debugging: logs the error with where, returns it (0 = none).
    unsigned checkGLError(const char* where);

    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

private:
    Renderer();
    ~Renderer();

    struct BatchKey {
        const Texture2D* texture = nullptr;
        ShaderKind shader = ShaderKind::Color;
        BlendFunc blend = {1, 0};
        float threshold = 1.f;
        Overlay overlay;  // ShaderKind::TextureOverlay and TextureBetween only
        bool operator==(const BatchKey& o) const {
            return texture == o.texture && shader == o.shader && blend == o.blend && threshold == o.threshold &&
                   ((shader != ShaderKind::TextureOverlay && shader != ShaderKind::TextureBetween) ||
                    overlay == o.overlay);
        }
    };
    struct Destination {
        RenderTarget* target = nullptr;  // null: the view's framebuffer
        int viewportW = 0, viewportH = 0;
        Size sizePoints;
        float projection[16];
    };
    // A growing array of plain values that hands out room for n more at once (a submission
    // writes its vertices and indices in place; std::vector would set each one first). Grows to
    // the largest frame and stays there.
    template <typename T>
    class Run {
    public:
        T* extend(size_t n) {
            if (size_ + n > capacity_) grow(size_ + n);
            T* p = data_.get() + size_;
            size_ += n;
            return p;
        }
        void push_back(const T& value) { *extend(1) = value; }
        void reserve(size_t n) {
            if (n > capacity_) grow(n);
        }
        void clear() { size_ = 0; }
        size_t size() const { return size_; }
        const T* begin() const { return data_.get(); }
        const T& operator[](size_t i) const { return data_[i]; }

    private:
        void grow(size_t need) {
            const size_t capacity = std::max(need, capacity_ * 2);
            std::unique_ptr<T[]> data(new T[capacity]);
            for (size_t i = 0; i < size_; ++i) data[i] = data_[i];
            data_ = std::move(data);
            capacity_ = capacity;
        }
        std::unique_ptr<T[]> data_;
        size_t size_ = 0, capacity_ = 0;
    };
    struct GL;  // GL objects and the state cache (renderer_gl.cpp)

    // A batch waiting to be drawn, and the pieces of geometry that make it up.
    struct Batch {
        BatchKey key;
        size_t vertices = 0, indices = 0;
        unsigned quads = 0;
        size_t firstBox = 0;  // boxes_ index when the batch was opened
    };
    struct Chunk {
        size_t batch;
        size_t vertexStart, vertexCount;  // in vertices_
        size_t indexStart, indexCount;    // in indices_, relative to vertexStart
    };
    struct Box {
        float x0, y0, x1, y1;
        size_t batch;
    };

    BatchKey keyFor(const Texture2D* texture, const BlendFunc& blend, ShaderKind shader, float threshold) const;
    bool isOutside(const Box& box) const {
        // Without a destination (or in plain submission) nothing is known to be outside.
        return area_.culls &&
               (box.x1 < 0.f || box.y1 < 0.f || box.x0 > area_.width || box.y0 > area_.height);
    }
    // What every submission reads of the current destination, kept at hand (set whenever the
    // destination or plain submission changes).
    struct Area {
        bool culls = false;  // sized and not in plain submission
        bool sized = false;
        float width = 0.f, height = 0.f;  // points
        double pixelsX = 0.0, pixelsY = 0.0;
    };
    void measureDestination();
    // The batch a piece of geometry with this key and bounds goes into (opened if needed).
    size_t batchFor(const BatchKey& key, const Box& box, size_t vertices, size_t indices);
    size_t findBatch(const BatchKey& key, const Box& box, size_t vertices, size_t indices);  // batchFor's search
    // Books a piece of geometry into a batch (and its box, when given, for later overlap
    // checks); returns the index of its first vertex within its chunk. The caller then appends
    // the vertices and the indices (plus that base).
    void applyDestination();
    void applyFixedState();
    uint16_t beginPiece(size_t batch, const Box* box, size_t vertices, size_t indices, bool isQuad);
    void submitBatches();
    void drawStaged();
    void capturePieces(size_t batch);
    void drawColorTriangles(const Vec2* pts, size_t n, const uint16_t* idx, size_t ni, const Color4F& c,
                            const BlendFunc& blend = BlendFunc::ALPHA_NON_PREMULTIPLIED);
    // hot: key is lastKey_.key (the batch of the last such submission may be taken at once).
    void queueQuad(const BatchKey& key, const Quad& quad, bool hot);
    void queueLastKeyQuad(const Quad& quad);
    void submitQuads(const Texture2D* texture, const BlendFunc& blend, const Quad* quads, size_t count,
                     ShaderKind shader, float alphaThreshold);
    void queueQuads(const BatchKey& key, const Quad* quads, size_t count, bool hot);
    // The batch for nv vertices and ni indices of a piece with this key and bounds.
    size_t quadBatch(const BatchKey& key, const Box& box, size_t nv, size_t ni, bool hot);
    // The pixels a polygon shades on the destination (clipped to it), counted in the stats.
    void countFill(const Vec2* corners, size_t n, const BlendFunc& blend);
    // area points on the destination counted as shaded pixels (blended unless blend is DISABLE).
    void addFill(double area, const BlendFunc& blend);
    // Books one visible quad with these bounds into batch (keep: the box kept for overlap
    // checks, or null).
    void appendQuad(size_t batch, const Quad& q, const Box* keep, const BlendFunc& blend, const Box& bounds,
                    bool upright);
    void runPendingClear();
    void clearNow(const Color4F& color, bool depth, bool stencil);

    Run<V2F_C4B_T2F> vertices_;
    Run<uint16_t> indices_;
    std::vector<Batch> batches_;
    std::vector<Chunk> chunks_;
    std::vector<Box> boxes_;
    // Where a batch lies in the staging run (vertices and indices from its start).
    struct DrawRange {
        size_t batch;
        size_t firstVertex, firstIndex, indexCount;
    };
    std::vector<V2F_C4B_T2F> stagingVertices_;  // the batches being uploaded
    std::vector<uint16_t> stagingIndices_;
    std::vector<DrawRange> ranges_;
    std::vector<uint16_t> scratchIndices_;
    std::vector<Vec2> scratchPoints_;
    std::vector<Box> runBoxes_;  // a run's quads' boxes (batch: 1 when on screen)
    unsigned long bufferAllocations_ = 0;
    const Texture2D* frameTextures_[kMaxCountedTextures] = {};  // distinct ones of this frame
    std::vector<CapturedPiece>* capture_ = nullptr;
    bool plain_ = false;
    Area area_;
    // The key of the last drawQuads and the arguments it was made from: submissions with the
    // same arguments (most of a frame's run after run) neither make nor compare a key. Made
    // again when the shader override changes.
    struct LastKey {
        bool valid = false;
        const Texture2D* texture = nullptr;
        BlendFunc blend = {1, 0};
        ShaderKind shader = ShaderKind::Color;
        float threshold = 1.f;
        BatchKey key;
    };
    LastKey lastKey_;
    // One past the batch the last drawQuads went into, 0 for none (after a flush or a new key);
    // its key is lastKey_.key. While it is the last batch, the next piece of that key joins it
    // without a search.
    size_t hotEnd_ = 0;
    bool fillSaving_ = true;
    bool clearPending_ = false;  // the frame's clear, not done yet
    Color4F frameClearColor_;
    bool overrideActive_ = false;
    ShaderKind overrideKind_ = ShaderKind::TextureColor;
    float overrideThreshold_ = 1.f;

    FrameStats stats_, lastStats_;
    bool inFrame_ = false;
    bool hasContext_ = false;
    std::atomic<int> contextTextureSize_{0};
    std::atomic<int> textureLimit_{0};
    unsigned generation_ = 0;
    unsigned defaultFramebuffer_ = 0;
    std::vector<Destination> destinations_;  // [0] is the view's framebuffer
    StencilState stencil_;
    bool depthWrite_ = true;
    Color4F clearColor_{0.f, 0.f, 0.f, 1.f};
    std::string pendingScreenshot_;
    bool lastScreenshotSaved_ = false;
    std::unique_ptr<GL> gl_;
};

}  // namespace kit
