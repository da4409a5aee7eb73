package jnitest;

import jp.plumet.cmm.GameActivity;
import jp.plumet.cmm.GameDriver;
import jp.plumet.cmm.Host;
import kit.KitRenderer;

/**
 * The library with a helper class that lacks every method, or with no helper class at all (the
 * class path decides): every service does nothing, queries answer 0 / false, nothing crashes and
 * no Java exception stays pending (-Xcheck:jni would report the next JNI call). This program never
 * names the helper class itself, so it runs either way.
 */
public final class MissingHelperTest {
    private MissingHelperTest() {}

    public static void main(String[] args) throws Exception {
        GameActivity.loadLibrary();
        Probe.load();
        KitRenderer.nativeSetContext(System.getProperty("skyhop.assets"), Check.freshDir("missing-" + args[0]).getPath(), "en");
        GameDriver d = new GameDriver(320, 568);
        d.frames(30);
        for (int round = 0; round < 3; round++) {
            d.onGlThread(() -> {
                Probe.callEveryService();
                Probe.showAdsInterstitial();
                Probe.showVideoAds();
                return null;
            });
            Check.equal(0, d.onGlThread(Probe::networkState), "no network answer is offline");
            Check.equal(false, d.onGlThread(Probe::gdprEea), "no consent answer is outside the region");
            Check.isTrue(!Host.exitRequested, "runExit reached nobody");
            // What the platform would report, from its own thread, while frames run.
            Thread host = new Thread(() -> {
                GameActivity.onCloseAdsInterstitial();
                GameActivity.onShowVideoAds();
                GameActivity.onResultVideoAds(true);
                GameActivity.onCloseVideoAds();
                GameActivity.onResultDialog(10001, false);
                GameActivity.onPostSnsClose();
                GameActivity.addRewardPoints(true, 10);
                GameActivity.submitRankData();
            }, "platform");
            host.start();
            d.frames(10);
            host.join();
            d.frames(10);
            // The title asks before leaving; its dialog reaches no one and the game plays on.
            d.back();
            d.frames(10);
        }
        Check.isTrue(d.onGlThread(Probe::readPixels) != null, "frames still draw");
        Check.isTrue(d.failure() == null, "no exception on the GL thread");
        d.stop();
        Check.finish("MissingHelperTest " + args[0]);
    }
}
