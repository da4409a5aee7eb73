#pragma once
// How work meant for another thread is started. A build without threads (a web page's
// WebAssembly has no workers) runs it when its result is first asked for, on the same thread.

#include <future>

namespace kit {

#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
inline constexpr std::launch kBackgroundLaunch = std::launch::deferred;
#else
inline constexpr std::launch kBackgroundLaunch = std::launch::async;
#endif

}  // namespace kit
