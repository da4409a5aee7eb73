// The SDL and SDL_mixer functions the desktop's window and sound call, each loading its library
// at its first call. A headless run calls none, so it never loads the two libraries and the
// sixty-odd libraries they bring (X11, Wayland, PulseAudio, JACK, FluidSynth, GLib, ...): their
// loading and relocation took 7 ms before main, and every library loaded made each symbol lookup
// of the GL driver's own loading slower (3 ms more in the EGL start-up).
// Without the library, a call fails as SDL's calls fail (SDL_GetError says why) and does nothing.

#include <SDL.h>
#include <SDL_mixer.h>

#include <dlfcn.h>

#include <string>

namespace {

struct Library {
    const char* file;
    void* handle = nullptr;
    std::string error;  // why it could not be loaded

    explicit Library(const char* soname) : file(soname) {
        handle = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            const char* why = dlerror();
            error = std::string(soname) + " could not be loaded: " + (why ? why : "unknown error");
        }
    }
};

Library& sdl() {
    static Library library("libSDL2-2.0.so.0");  // made once, on the first call from any thread
    return library;
}

Library& mixer() {
    static Library library("libSDL2_mixer-2.0.so.0");
    return library;
}

void* symbol(Library& library, const char* name) {
    return library.handle ? dlsym(library.handle, name) : nullptr;
}

}  // namespace

// One function: its library, what it returns, its name, its parameters, the arguments passed on,
// and what it returns when the library (or the function) is missing, as a failed call of it does.
#define KIT_SDL_CALL(lib, ret, name, params, args, failed)                                   \
    extern "C" ret name params {                                                             \
        using Function = ret(*) params;                                                      \
        static const Function function = reinterpret_cast<Function>(symbol(lib(), #name));  \
        if (!function) return failed;                                                        \
        return function args;                                                                \
    }
#define KIT_SDL_VOID(lib, name, params, args)                                                \
    extern "C" void name params {                                                            \
        using Function = void(*) params;                                                     \
        static const Function function = reinterpret_cast<Function>(symbol(lib(), #name));  \
        if (function) function args;                                                         \
    }

extern "C" const char* SDL_GetError(void) {
    using Function = const char* (*)(void);
    static const Function function = reinterpret_cast<Function>(symbol(sdl(), "SDL_GetError"));
    if (!function) return sdl().handle ? "SDL_GetError is missing from libSDL2" : sdl().error.c_str();
    return function();
}

KIT_SDL_CALL(sdl, int, SDL_InitSubSystem, (Uint32 flags), (flags), -1)
KIT_SDL_VOID(sdl, SDL_QuitSubSystem, (Uint32 flags), (flags))
KIT_SDL_CALL(sdl, int, SDL_VideoInit, (const char* driver_name), (driver_name), -1)
KIT_SDL_VOID(sdl, SDL_VideoQuit, (void), ())
KIT_SDL_CALL(sdl, const char*, SDL_GetCurrentVideoDriver, (void), (), nullptr)
KIT_SDL_CALL(sdl, const char*, SDL_GetCurrentAudioDriver, (void), (), nullptr)
KIT_SDL_CALL(sdl, int, SDL_GetNumVideoDisplays, (void), (), -1)
KIT_SDL_CALL(sdl, int, SDL_GetDisplayUsableBounds, (int displayIndex, SDL_Rect* rect), (displayIndex, rect), -1)
KIT_SDL_CALL(sdl, SDL_bool, SDL_SetHint, (const char* name, const char* value), (name, value), SDL_FALSE)
KIT_SDL_CALL(sdl, SDL_bool, SDL_SetHintWithPriority, (const char* name, const char* value, SDL_HintPriority priority),
             (name, value, priority), SDL_FALSE)
KIT_SDL_CALL(sdl, SDL_Window*, SDL_CreateWindow, (const char* title, int x, int y, int w, int h, Uint32 flags),
             (title, x, y, w, h, flags), nullptr)
KIT_SDL_VOID(sdl, SDL_DestroyWindow, (SDL_Window* window), (window))
KIT_SDL_CALL(sdl, SDL_Window*, SDL_GetWindowFromID, (Uint32 id), (id), nullptr)
KIT_SDL_CALL(sdl, Uint32, SDL_GetWindowID, (SDL_Window* window), (window), 0)
KIT_SDL_VOID(sdl, SDL_GetWindowSize, (SDL_Window* window, int* w, int* h), (window, w, h))
KIT_SDL_VOID(sdl, SDL_SetWindowTitle, (SDL_Window* window, const char* title), (window, title))
KIT_SDL_CALL(sdl, int, SDL_PollEvent, (SDL_Event* event), (event), 0)
KIT_SDL_CALL(sdl, int, SDL_PushEvent, (SDL_Event* event), (event), -1)
KIT_SDL_CALL(sdl, int, SDL_GL_LoadLibrary, (const char* path), (path), -1)
KIT_SDL_CALL(sdl, int, SDL_GL_SetAttribute, (SDL_GLattr attr, int value), (attr, value), -1)
KIT_SDL_CALL(sdl, SDL_GLContext, SDL_GL_CreateContext, (SDL_Window* window), (window), nullptr)
KIT_SDL_VOID(sdl, SDL_GL_DeleteContext, (SDL_GLContext context), (context))
KIT_SDL_CALL(sdl, int, SDL_GL_MakeCurrent, (SDL_Window* window, SDL_GLContext context), (window, context), -1)
KIT_SDL_CALL(sdl, int, SDL_GL_SetSwapInterval, (int interval), (interval), -1)
KIT_SDL_VOID(sdl, SDL_GL_SwapWindow, (SDL_Window* window), (window))
KIT_SDL_VOID(sdl, SDL_GL_GetDrawableSize, (SDL_Window* window, int* w, int* h), (window, w, h))
KIT_SDL_CALL(sdl, SDL_RWops*, SDL_RWFromFile, (const char* file, const char* mode), (file, mode), nullptr)

KIT_SDL_CALL(mixer, int, Mix_Init, (int flags), (flags), 0)
KIT_SDL_VOID(mixer, Mix_Quit, (void), ())
KIT_SDL_CALL(mixer, int, Mix_OpenAudio, (int frequency, Uint16 format, int channels, int chunksize),
             (frequency, format, channels, chunksize), -1)
KIT_SDL_VOID(mixer, Mix_CloseAudio, (void), ())
KIT_SDL_CALL(mixer, int, Mix_QuerySpec, (int* frequency, Uint16* format, int* channels), (frequency, format, channels), 0)
KIT_SDL_CALL(mixer, int, Mix_AllocateChannels, (int numchans), (numchans), 0)
KIT_SDL_CALL(mixer, Mix_Chunk*, Mix_LoadWAV_RW, (SDL_RWops* src, int freesrc), (src, freesrc), nullptr)
KIT_SDL_CALL(mixer, Mix_Chunk*, Mix_LoadWAV, (const char* file), (file), nullptr)
KIT_SDL_CALL(mixer, Mix_Music*, Mix_LoadMUS, (const char* file), (file), nullptr)
KIT_SDL_VOID(mixer, Mix_FreeChunk, (Mix_Chunk* chunk), (chunk))
KIT_SDL_VOID(mixer, Mix_FreeMusic, (Mix_Music* music), (music))
KIT_SDL_CALL(mixer, Mix_Chunk*, Mix_GetChunk, (int channel), (channel), nullptr)
KIT_SDL_CALL(mixer, int, Mix_PlayChannel, (int channel, Mix_Chunk* chunk, int loops), (channel, chunk, loops), -1)
KIT_SDL_CALL(mixer, int, Mix_HaltChannel, (int channel), (channel), 0)
KIT_SDL_CALL(mixer, int, Mix_Playing, (int channel), (channel), 0)
KIT_SDL_CALL(mixer, int, Mix_Volume, (int channel, int volume), (channel, volume), 0)
KIT_SDL_CALL(mixer, int, Mix_PlayMusic, (Mix_Music* music, int loops), (music, loops), -1)
KIT_SDL_CALL(mixer, int, Mix_HaltMusic, (void), (), 0)
KIT_SDL_VOID(mixer, Mix_PauseMusic, (void), ())
KIT_SDL_VOID(mixer, Mix_ResumeMusic, (void), ())
KIT_SDL_CALL(mixer, int, Mix_PausedMusic, (void), (), 0)
KIT_SDL_CALL(mixer, int, Mix_PlayingMusic, (void), (), 0)
KIT_SDL_CALL(mixer, int, Mix_VolumeMusic, (int volume), (volume), 0)
