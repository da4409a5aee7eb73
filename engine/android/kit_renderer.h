#pragma once
// The engine side of the host's renderer class kit.KitRenderer: the one view of the host's GL
// surface. The static native methods of kit.KitRenderer (what the host's renderer and activity
// call) are exported by the engine (kit_renderer_jni.cpp), except nativeInit, the renderer
// initialisation, which belongs to the game: it takes the view from here, attaches the context
// and starts or restores the application.

namespace kit {

class HostView;

/// The view of the host's surface: made (pixels) on the first call and kept for the process;
/// later calls hand the same view back. Null for a bad size before it exists.
HostView* hostSurfaceView(int pixelsWide, int pixelsHigh);
/// The view made by hostSurfaceView, or null before.
HostView* currentHostSurfaceView();

}  // namespace kit
