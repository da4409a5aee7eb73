package kit;

/**
 * The engine's entry points in libskyhop.so: what a platform renderer and its activity call. Every
 * method must be called on the one GL thread (touches and keys are queued to it, as a GL surface
 * view does). Touch coordinates are window pixels with y down.
 */
public final class KitRenderer {
    private KitRenderer() {}

    /** Where the assets and the writable folder are and the device language ("en", "ja", "ko"); before the first nativeInit. */
    public static native void nativeSetContext(String assetsRoot, String writablePath, String language);
    /** The renderer initialisation (surface size in pixels): the first call starts the game, later calls restore the GL state. */
    public static native void nativeInit(int width, int height);
    /** One frame. */
    public static native void nativeRender();
    public static native void nativeTouchesBegin(int id, float x, float y);
    public static native void nativeTouchesEnd(int id, float x, float y);
    public static native void nativeTouchesMove(int[] ids, float[] xs, float[] ys);
    public static native void nativeTouchesCancel(int[] ids, float[] xs, float[] ys);
    /** A key press (4 = back); true when the game handled it. */
    public static native boolean nativeKeyDown(int keyCode);
    public static native void nativeOnPause();
    public static native void nativeOnResume();
    /** Throws away a GL context the library made itself (a context loss); the next nativeInit restores. */
    public static native void nativeDropContext();

    /** The Android key code of the back key. */
    public static final int KEYCODE_BACK = 4;
}
