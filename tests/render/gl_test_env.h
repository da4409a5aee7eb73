#pragma once
// One surfaceless EGL context for a GL test binary (Mesa, no display needed).

#include "render/egl_offscreen.h"

#include <gtest/gtest.h>

namespace kit {
namespace gltest {

/// The context shared by the binary's tests, made on first use (null if EGL is unavailable).
inline EglOffscreen* context(int w = 64, int h = 64) {
    static EglOffscreen* egl = [] {
        auto* e = new EglOffscreen();  // kept to the end: tearing Mesa down at exit is not our test
        return e;
    }();
    if (!egl->isValid() || egl->getPixelsWide() != w || egl->getPixelsHigh() != h) {
        egl->destroyContext();
        if (!egl->create(w, h)) return nullptr;
    }
    return egl;
}

}  // namespace gltest
}  // namespace kit

/// Skips... no: a machine without EGL fails these tests loudly, as CI installs Mesa.
#define REQUIRE_EGL(ctx) ASSERT_NE((ctx), nullptr) << "EGL surfaceless context (Mesa) is required"
