// The fair floor of a start-up that loads every sheet before its first frame: the work the game's
// start-up did before it drew the title only when the play sheets were ready, done as plainly as
// it can be. Pictures given on the command line are decoded side by side on threads of their own
// (with the engine's decoder) while the main thread makes a surfaceless EGL context and a
// 640 x 1136 framebuffer with depth and stencil; then each is uploaded, the game's three shader
// programs are linked, one quad of each picture and one solid quad are drawn, and a pixel is read
// back. bench/report times this whole process beside the game's and the bare EGL program's.
//
// Usage: fair_floor_first_frame PICTURE.png...      (exit status 0 when every step worked)
#include "platform/image.h"
#include "render/image_io.h"
#include "render/shaders.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace {

GLuint compile(GLenum type, const char* src) {
    const GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    return ok ? s : 0;
}

GLuint link(const char* vs, const char* fs) {
    const GLuint v = compile(GL_VERTEX_SHADER, vs), f = compile(GL_FRAGMENT_SHADER, fs);
    if (!v || !f) return 0;
    const GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glBindAttribLocation(p, kit::shaders::kPosition, "a_position");
    glBindAttribLocation(p, kit::shaders::kColor, "a_color");
    glBindAttribLocation(p, kit::shaders::kTexCoord, "a_texCoord");
    glLinkProgram(p);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    return ok ? p : 0;
}

// One quad over the whole view through program p (texture unit 0 bound by the caller).
void drawQuad(GLuint p) {
    glUseProgram(p);
    const GLint mvp = glGetUniformLocation(p, "u_mvp");
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    if (mvp >= 0) glUniformMatrix4fv(mvp, 1, GL_FALSE, identity);
    const GLint texture = glGetUniformLocation(p, "u_texture");
    if (texture >= 0) glUniform1i(texture, 0);
    const GLint threshold = glGetUniformLocation(p, "u_alphaThreshold");
    if (threshold >= 0) glUniform1f(threshold, 0.5f);
    const float xy[8] = {-1, -1, 1, -1, -1, 1, 1, 1};
    const unsigned char colour[16] = {255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255};
    const float uv[8] = {0, 1, 1, 1, 0, 0, 1, 0};
    glVertexAttribPointer(kit::shaders::kPosition, 2, GL_FLOAT, GL_FALSE, 0, xy);
    glVertexAttribPointer(kit::shaders::kColor, 4, GL_UNSIGNED_BYTE, GL_TRUE, 0, colour);
    glVertexAttribPointer(kit::shaders::kTexCoord, 2, GL_FLOAT, GL_FALSE, 0, uv);
    glEnableVertexAttribArray(kit::shaders::kPosition);
    glEnableVertexAttribArray(kit::shaders::kColor);
    glEnableVertexAttribArray(kit::shaders::kTexCoord);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
}

}  // namespace

int main(int argc, char** argv) {
    // The pictures decode side by side while the context is made.
    const int count = argc - 1;
    std::vector<kit::Image> pictures(size_t(count > 0 ? count : 0));
    std::vector<std::thread> decoders;
    for (int i = 0; i < count; ++i) {
        decoders.emplace_back([i, argv, &pictures] {
            const std::vector<uint8_t> bytes = kit::image_io::readFile(argv[i + 1]);
            if (pictures[size_t(i)].initWithData(bytes.data(), bytes.size())) pictures[size_t(i)].premultiplyAlpha();
        });
    }

    auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!getPlatformDisplay) return 1;
    EGLDisplay dpy = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    EGLint major = 0, minor = 0;
    if (dpy == EGL_NO_DISPLAY || !eglInitialize(dpy, &major, &minor)) return 1;
    eglBindAPI(EGL_OPENGL_ES_API);
    const EGLint attrs[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_ES2_BIT, EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8,
                            EGL_BLUE_SIZE, 8, EGL_ALPHA_SIZE, 8, EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_NONE};
    EGLConfig config;
    EGLint n = 0;
    if (!eglChooseConfig(dpy, attrs, &config, 1, &n) || n < 1) return 1;
    const EGLint contextAttrs[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
    EGLContext ctx = eglCreateContext(dpy, config, EGL_NO_CONTEXT, contextAttrs);
    if (ctx == EGL_NO_CONTEXT || !eglMakeCurrent(dpy, EGL_NO_SURFACE, EGL_NO_SURFACE, ctx)) return 1;
    GLuint fbo = 0, colour = 0, depthStencil = 0;
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glGenRenderbuffers(1, &colour);
    glBindRenderbuffer(GL_RENDERBUFFER, colour);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8_OES, 640, 1136);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
    glGenRenderbuffers(1, &depthStencil);
    glBindRenderbuffer(GL_RENDERBUFFER, depthStencil);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8_OES, 640, 1136);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthStencil);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depthStencil);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) return 1;

    for (std::thread& t : decoders) t.join();
    std::vector<GLuint> textures(pictures.size(), 0);
    for (size_t i = 0; i < pictures.size(); ++i) {
        if (pictures[i].isEmpty()) {
            std::fprintf(stderr, "fair_floor_first_frame: %s did not decode\n", argv[i + 1]);
            return 1;
        }
        glGenTextures(1, &textures[i]);
        glBindTexture(GL_TEXTURE_2D, textures[i]);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, pictures[i].getWidth(), pictures[i].getHeight(), 0, GL_RGBA,
                     GL_UNSIGNED_BYTE, pictures[i].getData());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        pictures[i].clear();
    }
    using namespace kit::shaders;
    const GLuint textured = link(kPositionTextureColorVert, kPositionTextureColorFrag);
    const GLuint solid = link(kPositionColorVert, kPositionColorFrag);
    const GLuint alphaTest = link(kPositionTextureColorVert, kPositionTextureAlphaTestFrag);
    if (!textured || !solid || !alphaTest) return 1;

    glViewport(0, 0, 640, 1136);
    glClearColor(0.f, 0.f, 0.f, 1.f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    drawQuad(solid);
    for (GLuint t : textures) {
        glBindTexture(GL_TEXTURE_2D, t);
        drawQuad(textured);
    }
    if (!textures.empty()) drawQuad(alphaTest);
    unsigned char pixel[4] = {0, 0, 0, 0};
    glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    const bool drawn = glGetError() == GL_NO_ERROR;

    eglMakeCurrent(dpy, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(dpy, ctx);
    eglTerminate(dpy);
    return drawn ? 0 : 1;
}
