package jnitest;

import java.util.ArrayList;
import java.util.HashMap;
import java.util.List;
import java.util.Map;

import jp.plumet.cmm.GameActivity;
import jp.plumet.cmm.GameDriver;
import jp.plumet.cmm.Host;
import jp.qeld.skyHop.SkyHop;
import kit.KitRenderer;

/**
 * A whole session through libskyhop.so in a real JVM, from a fresh install: the title, mode
 * select, the how-to before the first game, one run of the normal mode to its result panel, back
 * to mode select, the application paused and resumed, then the back key's exit question answered
 * yes from the host thread, which ends in runExit. Every SkyHop call is checked for its signature
 * and thread, and the screens, banners, leaderboard submissions and dialogs for their arguments.
 */
public final class SessionTest {
    private SessionTest() {}

    static final Map<String, String> SIGNATURES = new HashMap<>();
    static {
        String v = "()V", s = "(Ljava/lang/String;)V", ss = "(Ljava/lang/String;Ljava/lang/String;)V";
        for (String n : new String[] {"startGame", "endGame", "showRankView", "showStoreView", "showReviewView",
                                      "showRewardView", "showBanner", "hideBanner", "showMyBanner", "hideMyBanner",
                                      "showAdsResultBanner", "hideAdsResultBanner", "showAdsInterstitial",
                                      "precacheVideoAds", "showVideoAds", "runExit", "showGDPRDialog"})
            SIGNATURES.put(n, v);
        SIGNATURES.put("getNetworkState", "()I");
        SIGNATURES.put("isGDPREEA", "()Z");
        SIGNATURES.put("postSns", ss);
        SIGNATURES.put("submitRankData", ss);
        SIGNATURES.put("sendAnalyticsScene", s);
        SIGNATURES.put("showToast", s);
        SIGNATURES.put("sendAnalyticsEvent", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;I)V");
        SIGNATURES.put("showDialog", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;I)V");
    }

    public static void main(String[] args) {
        GameActivity.loadLibrary();
        KitRenderer.nativeSetContext(System.getProperty("skyhop.assets"), Check.freshDir("session").getPath(), "en");
        // A small surface: the design stays 320 points wide, and frames draw quickly.
        GameDriver d = new GameDriver(180, 320);

        step(d, "TopView", 1);
        d.tap(160, 168);  // start
        step(d, "ModeView", 1);
        d.tap(160, 370);  // the normal mode; a fresh install sees the how-to first
        step(d, "HowtoView", 1);
        d.tap(160, 123);  // the how-to's start
        step(d, "GameScoreNormalView", 1);
        d.frames(90);
        // One kick; the player then holds a wall until the run ends (or meets an enemy first).
        for (int attempt = 0; attempt < 4 && scenes().indexOf("ResultScoreNormalView") < 0; attempt++) {
            d.tap(160, 60);
            d.framesUntil(() -> scenes().contains("ResultScoreNormalView"), 1500);
        }
        step(d, "ResultScoreNormalView", 1);
        d.frames(60);
        d.tap(160, 80);  // mode select
        step(d, "ModeView", 2);
        d.pause();
        d.frames(20);
        d.resume();
        d.frames(20);

        SkyHop.answerDialogs(10001, true);
        Check.isTrue(d.back(), "mode select takes the back key");
        Check.isTrue(d.framesUntil(() -> Host.exitRequested, 600), "yes to the exit question ends in runExit");

        List<SkyHop.Call> calls = SkyHop.calls();
        for (SkyHop.Call c : calls) {
            Check.equal(SIGNATURES.get(c.name), c.signature, "signature of " + c);
            Check.equal("skyhop-gl", c.thread, "thread of " + c);
        }
        Check.equal(List.of("TopView", "ModeView", "HowtoView", "GameScoreNormalView", "ResultScoreNormalView", "ModeView"),
                    scenes(), "screens in order");
        Check.equal(List.of(
                        // title
                        "showMyBanner()", "hideAdsResultBanner()",
                        // leaving the title; mode select and the how-to show none
                        "hideMyBanner()",
                        // the play scene
                        "hideBanner()", "hideAdsResultBanner()", "hideMyBanner()", "hideBanner()",
                        // the result panel
                        "showBanner()", "showBanner()",
                        // back to mode select
                        "hideAdsResultBanner()", "hideMyBanner()"),
                    named(calls, "Banner"), "banners in order");

        List<SkyHop.Call> ranks = SkyHop.callsNamed("submitRankData");
        Check.equal(2, ranks.size(), "one submission of the normal best and one of the total");
        if (ranks.size() == 2) {
            Check.equal("jp.qeld.skyHop.score", ranks.get(0).args.get(0), "first board");
            Check.equal("jp.qeld.skyHop.totalScore", ranks.get(1).args.get(0), "second board");
            String score = (String) ranks.get(0).args.get(1);
            Check.isTrue(score.matches("\\d+\\.\\d\\d"), "the score has two decimals and no unit: " + score);
            Check.equal(score, ranks.get(1).args.get(1), "after one run the total is the best");
        }
        List<SkyHop.Call> dialogs = SkyHop.callsNamed("showDialog");
        Check.equal(1, dialogs.size(), "one dialog");
        if (!dialogs.isEmpty()) {
            Check.equal("showDialog(\"Quit\", \"Do you want to quit Sky Hop?\", \"Quit\", \"Cancel\", 10001)",
                        dialogs.get(0).toString(), "the exit question");
        }
        Check.equal(1, SkyHop.callsNamed("runExit").size(), "runExit once");
        Check.equal(1, SkyHop.callsNamed("precacheVideoAds").size(), "the play scene loads a video ahead");
        Check.isTrue(d.failure() == null, "no exception on the GL thread");
        if (Boolean.getBoolean("session.print")) for (SkyHop.Call c : calls) System.out.println(c.frame + " " + c);
        d.stop();
        Check.finish("SessionTest");
    }

    // Frames until the screen has been reported `count` times, then half a second for it to settle.
    private static void step(GameDriver d, String scene, int count) {
        boolean reached = d.framesUntil(() -> java.util.Collections.frequency(scenes(), scene) >= count, 3000);
        Check.isTrue(reached, "reached " + scene + " (" + count + ")");
        if (!reached) {
            for (SkyHop.Call c : SkyHop.calls()) System.err.println(c.frame + " " + c);
            Check.finish("SessionTest");
        }
        d.frames(30);
    }

    private static List<String> scenes() {
        List<String> out = new ArrayList<>();
        for (SkyHop.Call c : SkyHop.callsNamed("sendAnalyticsScene")) out.add((String) c.args.get(0));
        return out;
    }

    private static List<String> named(List<SkyHop.Call> calls, String part) {
        List<String> out = new ArrayList<>();
        for (SkyHop.Call c : calls) if (c.name.contains(part)) out.add(c.toString());
        return out;
    }
}
