package jnitest;

/** Test-only natives (libskyhop_probe.so) that reach the loaded library's platform bridge; call them on the GL thread. */
public final class Probe {
    private Probe() {}

    /** Loads the probe (after libskyhop.so) from the system property skyhop.probe. */
    public static void load() {
        System.load(new java.io.File(System.getProperty("skyhop.probe")).getAbsolutePath());
    }

    public static native int networkState();
    public static native boolean gdprEea();
    public static native float[] safeArea();
    public static native void callEveryService();
    public static native void showAdsInterstitial();
    public static native void showVideoAds();
    /** {width, height, ARGB pixels from the top row} of the frame drawn last; null without GL. */
    public static native int[] readPixels();
}
