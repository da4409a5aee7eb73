// The bare loop bench/report measures the game's drawn frames against: SDL2 and OpenGL ES 2.0
// only, drawing the same quads naively.
//
// "The same quads": the game's own frames, recorded as they were drawn (report_figures --quads:
// every submission of steady play from frame 600 on, with its texture file, blend, vertices and
// colours). Recorded rather than imitated, so the count, the sizes, the overdraw, the blending
// and the textures are exactly the game's; what the game culled is not in the recording, so the
// bare loop is spared the off-screen pieces the game no longer draws (that favours the bare loop).
// "Naively": what a straightforward program does: every submission its own draw call, with its
// program, texture and blend set again, its vertices and indices read from client memory each
// time (no buffer objects, no batching, no state cache). The pictures are the same files,
// uploaded once before the loop (colours premultiplied where the game premultiplies at upload).
// Each frame is cleared and finished with glFinish, as the game's off-screen view finishes its
// frames, then swapped. The recorded frames are replayed in order, from the start again.
//
// Headless it runs on SDL's offscreen video driver (EGL on Mesa), unless SDL_VIDEODRIVER is set.
// Prints "figure bare_fps FPS FRAMES". With --clear-only it draws no piece (the floor of a frame:
// clear, finish, swap) and prints "figure bare_clear_fps FPS FRAMES".
//
// Usage: bare_quads_loop QUADS_FILE [--frames N] [--width W] [--height H] [--clear-only]
#include <GLES2/gl2.h>
#include <SDL.h>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb/stb_image.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Vertex {
    float x, y;
    unsigned char rgba[4];
    float u, v;
};
static_assert(sizeof(Vertex) == 20, "the recording's vertex layout");

struct Piece {
    int texture;
    unsigned src, dst, shader;
    std::vector<Vertex> vertices;
    std::vector<uint16_t> indices;
};

struct Recording {
    float designW = 0, designH = 0;
    struct Texture {
        std::string path;
        bool filePremultiplied = false, premultiplied = false;
    };
    std::vector<Texture> textures;
    std::vector<std::vector<Piece>> frames;
};

bool read(FILE* f, void* out, size_t n) { return std::fread(out, 1, n, f) == n; }

bool load(const char* path, Recording& r) {
    FILE* f = std::fopen(path, "rb");
    if (!f) return false;
    char magic[4];
    uint32_t n = 0;
    bool ok = read(f, magic, 4) && !std::memcmp(magic, "SKQ1", 4) && read(f, &r.designW, 4) && read(f, &r.designH, 4) &&
              read(f, &n, 4);
    for (uint32_t i = 0; ok && i < n; ++i) {
        uint32_t len = 0, filePre = 0, pre = 0;
        ok = read(f, &len, 4) && len < 4096;
        std::string p(ok ? len : 0, '\0');
        ok = ok && read(f, p.data(), len) && read(f, &filePre, 4) && read(f, &pre, 4);
        r.textures.push_back({p, filePre != 0, pre != 0});
    }
    uint32_t frames = 0;
    ok = ok && read(f, &frames, 4);
    for (uint32_t i = 0; ok && i < frames; ++i) {
        uint32_t pieces = 0;
        ok = read(f, &pieces, 4);
        std::vector<Piece> frame;
        for (uint32_t j = 0; ok && j < pieces; ++j) {
            Piece p;
            int32_t tex = -1;
            uint32_t nv = 0, ni = 0;
            ok = read(f, &tex, 4) && read(f, &p.src, 4) && read(f, &p.dst, 4) && read(f, &p.shader, 4) && read(f, &nv, 4) &&
                 read(f, &ni, 4) && nv < 65536 && ni < 1 << 20;
            if (!ok) break;
            p.texture = tex;
            p.vertices.resize(nv);
            p.indices.resize(ni);
            ok = read(f, p.vertices.data(), nv * sizeof(Vertex)) && read(f, p.indices.data(), ni * 2);
            frame.push_back(std::move(p));
        }
        r.frames.push_back(std::move(frame));
    }
    std::fclose(f);
    return ok && !r.frames.empty();
}

GLuint compile(GLenum kind, const char* source) {
    GLuint s = glCreateShader(kind);
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    return s;
}

GLuint program(const char* vs, const char* fs) {
    GLuint p = glCreateProgram();
    glAttachShader(p, compile(GL_VERTEX_SHADER, vs));
    glAttachShader(p, compile(GL_FRAGMENT_SHADER, fs));
    glBindAttribLocation(p, 0, "a_position");
    glBindAttribLocation(p, 1, "a_color");
    glBindAttribLocation(p, 2, "a_texCoord");
    glLinkProgram(p);
    GLint linked = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &linked);
    return linked ? p : 0;
}

const char* kVertex =
    "uniform mat4 u_mvp;\n"
    "attribute vec4 a_position; attribute vec4 a_color; attribute vec2 a_texCoord;\n"
    "varying lowp vec4 v_color; varying mediump vec2 v_texCoord;\n"
    "void main() { gl_Position = u_mvp * a_position; v_color = a_color; v_texCoord = a_texCoord; }\n";
const char* kTextured =
    "varying lowp vec4 v_color; varying mediump vec2 v_texCoord; uniform sampler2D u_texture;\n"
    "void main() { gl_FragColor = v_color * texture2D(u_texture, v_texCoord); }\n";
const char* kColour = "varying lowp vec4 v_color;\nvoid main() { gl_FragColor = v_color; }\n";

GLuint uploadPicture(const Recording::Texture& t) {
    int w = 0, h = 0, channels = 0;
    stbi_uc* px = stbi_load(t.path.c_str(), &w, &h, &channels, 4);
    unsigned char white[4] = {255, 255, 255, 255};
    if (!px) std::fprintf(stderr, "bare_quads_loop: %s cannot be read; drawn white\n", t.path.c_str());
    if (px && t.premultiplied && !t.filePremultiplied) {
        for (size_t i = 0; i < size_t(w) * size_t(h); ++i) {
            unsigned char* p = px + i * 4;
            for (int c = 0; c < 3; ++c) p[c] = (unsigned char)((p[c] * p[3] + 127) / 255);
        }
    }
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, px ? w : 1, px ? h : 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, px ? px : white);
    stbi_image_free(px);
    return name;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: bare_quads_loop QUADS_FILE [--frames N] [--width W] [--height H] [--clear-only]\n");
        return 2;
    }
    int frames = 600, width = 640, height = 1136;
    bool clearOnly = false;
    for (int i = 2; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--clear-only")) {
            clearOnly = true;
            continue;
        }
        if (i + 1 >= argc) break;
        if (!std::strcmp(argv[i], "--frames")) frames = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--width")) width = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--height")) height = std::atoi(argv[++i]);
    }
    Recording rec;
    if (!load(argv[1], rec)) {
        std::fprintf(stderr, "bare_quads_loop: %s is no recording of frames\n", argv[1]);
        return 1;
    }
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "bare_quads_loop: SDL: %s\n", SDL_GetError());
        return 1;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_Window* window = SDL_CreateWindow("bare", 0, 0, width, height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
    if (!context) {
        std::fprintf(stderr, "bare_quads_loop: no GL ES 2.0 context: %s\n", SDL_GetError());
        return 1;
    }
    SDL_GL_SetSwapInterval(0);

    const GLuint textured = program(kVertex, kTextured), colour = program(kVertex, kColour);
    if (!textured || !colour) {
        std::fprintf(stderr, "bare_quads_loop: the shaders did not link\n");
        return 1;
    }
    // Design points onto the viewport, y up, as the game projects them.
    float mvp[16] = {0};
    mvp[0] = 2.f / rec.designW;
    mvp[5] = 2.f / rec.designH;
    mvp[10] = -1.f / 1024.f;
    mvp[12] = -1.f;
    mvp[13] = -1.f;
    mvp[15] = 1.f;
    for (GLuint p : {textured, colour}) {
        glUseProgram(p);
        glUniformMatrix4fv(glGetUniformLocation(p, "u_mvp"), 1, GL_FALSE, mvp);
    }
    std::vector<GLuint> names;
    for (const auto& t : rec.textures) names.push_back(uploadPicture(t));
    glViewport(0, 0, width, height);
    glEnable(GL_BLEND);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glFinish();

    size_t next = 0;
    const std::vector<Piece> none;
    const auto start = std::chrono::steady_clock::now();
    for (int f = 0; f < frames; ++f) {
        SDL_Event ev;
        while (SDL_PollEvent(&ev)) {
        }
        glClearColor(0.f, 0.f, 0.f, 1.f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        const std::vector<Piece>& pieces = clearOnly ? none : rec.frames[next];
        for (const Piece& p : pieces) {
            const bool tex = p.texture >= 0 && p.shader != 1;  // 1: the colour-only shader
            glUseProgram(tex ? textured : colour);
            if (tex) {
                glBindTexture(GL_TEXTURE_2D, names[size_t(p.texture)]);
                glEnableVertexAttribArray(2);
                glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), &p.vertices[0].u);
            } else {
                glDisableVertexAttribArray(2);
            }
            glBlendFunc(p.src, p.dst);
            glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), &p.vertices[0].x);
            glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex), p.vertices[0].rgba);
            glDrawElements(GL_TRIANGLES, GLsizei(p.indices.size()), GL_UNSIGNED_SHORT, p.indices.data());
        }
        glFinish();
        SDL_GL_SwapWindow(window);
        next = (next + 1) % rec.frames.size();
    }
    const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("figure %s %g %d\n", clearOnly ? "bare_clear_fps" : "bare_fps", secs > 0.0 ? frames / secs : 0.0, frames);
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
