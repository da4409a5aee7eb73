package jp.plumet.cmm;

/**
 * The host activity's side of the library: it loads libskyhop.so and reports what the platform
 * did (advertisements, dialog answers, leaderboard requests) through these native methods, from
 * whatever thread the platform used. The library only reserves each report and replays it on
 * the game thread in its next frame.
 */
public final class GameActivity {
    private GameActivity() {}

    private static boolean loaded;

    /** Loads libskyhop.so once: from the system property skyhop.library (a path) when set, else from java.library.path. */
    public static synchronized void loadLibrary() {
        if (loaded) return;
        String path = System.getProperty("skyhop.library");
        if (path != null && !path.isEmpty()) {
            System.load(new java.io.File(path).getAbsolutePath());
        } else {
            System.loadLibrary("skyhop");
        }
        loaded = true;
    }

    /** The leaderboard asks for the best scores of every mode. */
    public static native void submitRankData();
    public static native void onPostSnsClose();
    public static native void onCloseAdsInterstitial();
    public static native void onShowVideoAds();
    public static native void onCloseVideoAds();
    public static native void onResultVideoAds(boolean success);
    public static native void onResultDialog(int tag, boolean ok);
    /** Reward points are not part of this game; the library ignores them. */
    public static native void addRewardPoints(boolean success, int points);
}
