package jnitest;

import java.util.ArrayList;
import java.util.List;

import jp.plumet.cmm.GameActivity;
import jp.plumet.cmm.GameDriver;
import jp.plumet.cmm.Host;
import jp.qeld.skyHop.SkyHop;
import kit.KitRenderer;

/**
 * The library's boundary in a real JVM: every service reaches SkyHop with its arguments and
 * signature on the GL thread; network values; bad arguments from the host; advertisement and
 * video callbacks from the host thread while frames run; a second nativeInit.
 */
public final class BridgeTest {
    private BridgeTest() {}

    public static void main(String[] args) {
        GameActivity.loadLibrary();
        Probe.load();
        // Refused (logged), then the real context.
        KitRenderer.nativeSetContext(null, null, null);
        KitRenderer.nativeSetContext(System.getProperty("skyhop.assets"), null, "en");
        KitRenderer.nativeSetContext(System.getProperty("skyhop.assets"), Check.freshDir("bridge").getPath(), "en");
        GameDriver d = new GameDriver(320, 568);
        d.frames(20);
        Check.isTrue(!SkyHop.callsNamed("sendAnalyticsScene").isEmpty(), "the title reported its screen");

        everyService(d);
        networkValues(d);
        badHostArguments(d);
        callbacksFromTheHostThread(d);
        secondInit(d);

        Check.isTrue(d.failure() == null, "no exception on the GL thread");
        d.stop();
        Check.finish("BridgeTest");
    }

    private static void everyService(GameDriver d) {
        SkyHop.reset();
        d.onGlThread(() -> {
            Probe.callEveryService();
            return null;
        });
        final String v = "()V", s = "(Ljava/lang/String;)V", ss = "(Ljava/lang/String;Ljava/lang/String;)V";
        final String sssi = "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;I)V";
        final String ssssi = "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;I)V";
        String[][] expected = {
            {"getNetworkState()", "()I"},
            {"postSns(\"スカイホップ 123.45m \uD83C\uDF88\", \"/tmp/screenshot.jpg\")", ss},
            {"startGame()", v}, {"endGame()", v}, {"showRankView()", v},
            {"submitRankData(\"jp.qeld.skyHop.score\", \"123.45\")", ss},
            {"showStoreView()", v}, {"showReviewView()", v}, {"showRewardView()", v},
            {"showBanner()", v}, {"hideBanner()", v}, {"showMyBanner()", v}, {"hideMyBanner()", v},
            {"showAdsResultBanner()", v}, {"hideAdsResultBanner()", v}, {"precacheVideoAds()", v},
            {"sendAnalyticsScene(\"TopView\")", s},
            {"sendAnalyticsEvent(\"VideoAds\", \"Show\", \"Show\", 0)", sssi},
            {"showToast(\"한국어 토스트\")", s},
            {"showDialog(\"\", \"終了しますか？\", \"はい\", \"いいえ\", 10001)", ssssi},
            {"showDialog(\"\", \"OK only\", \"\", \"OK\", 0)", ssssi},
            {"isGDPREEA()", "()Z"}, {"showGDPRDialog()", v}, {"runExit()", v},
        };
        List<SkyHop.Call> calls = SkyHop.calls();
        Check.equal(expected.length, calls.size(), "calls of every service");
        for (int i = 0; i < Math.min(expected.length, calls.size()); i++) {
            Check.equal(expected[i][0], calls.get(i).toString(), "call " + i);
            Check.equal(expected[i][1], calls.get(i).signature, "signature of " + expected[i][0]);
            Check.equal("skyhop-gl", calls.get(i).thread, "thread of " + expected[i][0]);
        }
        Check.isTrue(Host.exitRequested, "runExit reached the host");
        Host.exitRequested = false;
        float[] insets = d.onGlThread(Probe::safeArea);
        Check.equal("[0.0, 24.0, 0.0, 0.0]", java.util.Arrays.toString(insets), "safe-area insets");
    }

    private static void networkValues(GameDriver d) {
        int[][] cases = {{0, 0}, {1, 1}, {2, 2}, {3, 0}, {-1, 0}};
        for (int[] c : cases) {
            SkyHop.networkState = c[0];
            Check.equal(c[1], d.onGlThread(Probe::networkState), "network state for the host's " + c[0]);
        }
        SkyHop.networkState = 1;
        for (boolean eea : new boolean[] {true, false}) {
            SkyHop.gdprEea = eea;
            Check.equal(eea, d.onGlThread(Probe::gdprEea), "consent region " + eea);
        }
    }

    private static void badHostArguments(GameDriver d) {
        d.onGlThread(() -> {
            KitRenderer.nativeTouchesMove(new int[] {1, 2}, new float[] {1f}, new float[] {1f, 2f});
            KitRenderer.nativeTouchesCancel(new int[] {1}, new float[] {1f, 2f}, new float[] {1f});
            KitRenderer.nativeTouchesMove(null, new float[] {1f}, new float[] {1f});
            KitRenderer.nativeTouchesCancel(new int[] {1}, null, null);
            KitRenderer.nativeTouchesMove(new int[0], new float[0], new float[0]);
            KitRenderer.nativeSetContext("/elsewhere", null, "ja");
            Check.equal(false, KitRenderer.nativeKeyDown(82), "a key that is not the back key");
            return null;
        });
        d.frames(2);
    }

    // Video shown, result and close, and interstitial closes, all from the host thread while the
    // GL thread keeps running frames. Each round's events only come once the frame loop, stopped
    // by the advertisement, was let run again.
    private static void callbacksFromTheHostThread(GameDriver d) {
        SkyHop.reset();
        SkyHop.adMillis = 1;
        final int rounds = 60;
        for (int i = 1; i <= rounds; i++) {
            if (i % 3 == 0) {
                d.onGlThread(() -> {
                    Probe.showAdsInterstitial();
                    return null;
                });
            }
            SkyHop.videoStock = i % 5 != 0;
            d.onGlThread(() -> {
                Probe.showVideoAds();
                return null;
            });
            final int round = i;
            boolean done = Frames.until(d, () -> videoEnds() >= round, 30_000);
            Check.isTrue(done, "round " + i + ": the video's end was replayed");
            if (!done) break;
        }
        int failed = 0, shown = 0;
        for (SkyHop.Call c : SkyHop.callsNamed("sendAnalyticsEvent")) {
            if (c.args.get(2).equals("Error")) failed++;
            if (c.args.get(2).equals("Show")) shown++;
        }
        Check.equal(rounds / 5, failed, "videos without stock failed");
        Check.equal(rounds - rounds / 5, shown, "videos shown");
        Check.equal(rounds / 3, SkyHop.callsNamed("showAdsInterstitial").size(), "interstitials shown");
        SkyHop.reset();
    }

    private static int videoEnds() {
        int n = 0;
        for (SkyHop.Call c : SkyHop.callsNamed("sendAnalyticsEvent")) {
            Object label = c.args.get(2);
            if (label.equals("Success") || label.equals("Error")) n++;
        }
        return n;
    }

    private static void secondInit(GameDriver d) {
        List<String> before = scenes();
        d.queueEvent(() -> KitRenderer.nativeInit(d.width(), d.height()));
        d.frames(5);
        d.queueEvent(() -> KitRenderer.nativeInit(d.width(), d.height()));
        d.frames(5);
        Check.equal(before, scenes(), "a second nativeInit builds no second title");
        Check.isTrue(d.onGlThread(Probe::readPixels) != null, "frames draw after the second nativeInit");
    }

    private static List<String> scenes() {
        List<String> out = new ArrayList<>();
        for (SkyHop.Call c : SkyHop.callsNamed("sendAnalyticsScene")) out.add((String) c.args.get(0));
        return out;
    }
}
