package jnitest;

import java.io.FileReader;
import java.nio.charset.StandardCharsets;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.Collections;
import java.util.List;

import jp.plumet.cmm.GameActivity;
import jp.plumet.cmm.GameDriver;
import jp.plumet.cmm.TouchScript;
import jp.qeld.skyHop.SkyHop;
import kit.KitRenderer;

/**
 * A run of more than 100 m continued with a video: the demo player's first run (its script, made
 * natively with the same seed and surface) is replayed to the result panel; the continue button
 * asks the video question (tag 101), a yes from the host thread shows the video, whose shown,
 * result and close callbacks come from the host thread; the run then goes on (left and resumed
 * in its middle) to a second result, which offers no second continue.
 */
public final class ContinueTest {
    private ContinueTest() {}

    static final String DIALOG_SIGNATURE = "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;I)V";
    static final String RESULT = "ResultScoreNormalView";
    // The result panel's continue button (the menu at the centre of the 320 x 568 design, third row).
    static final float CONTINUE_X = 160, CONTINUE_Y = 284 - 206 + 52 * 2;
    // The pause panel's resume button (its third row).
    static final float RESUME_X = 160, RESUME_Y = 284 - 206 + 112;

    public static void main(String[] args) throws Exception {
        TouchScript script;
        try (FileReader r = new FileReader(args[0], StandardCharsets.UTF_8)) {
            script = TouchScript.parse(r, args[0]);
        }
        GameActivity.loadLibrary();
        Probe.load();
        KitRenderer.nativeSetContext(System.getProperty("skyhop.assets"), Check.freshDir("continue").getPath(), "en");
        SkyHop.adMillis = 1;
        GameDriver d = new GameDriver(80, 142);

        replayToFirstResult(d, script);
        double first = total();
        Check.isTrue(first >= 100, "the first run reaches 100 m: " + first);
        d.frames(60);
        // The run's unlock messages are closed with their one button first.
        for (SkyHop.Dialog m : SkyHop.openDialogs()) {
            Check.equal(0, m.tag, "a message before the continue: " + m.message);
            SkyHop.answerOldestDialog(false);
        }
        d.frames(30);

        int mark = SkyHop.calls().size();
        d.tap(CONTINUE_X, CONTINUE_Y);
        boolean asked = d.framesUntil(() -> !SkyHop.openDialogs().isEmpty(), 60);
        Check.isTrue(asked, "the continue button asks a question");
        List<SkyHop.Call> since = since(mark);
        Check.equal(List.of("precacheVideoAds()",
                            "showDialog(\"\", \"Watch a short video and continue from where you fell?\", \"Watch\", \"No thanks\", 101)"),
                    strings(since), "the continue button's calls");
        for (SkyHop.Call c : since) {
            if (c.name.equals("showDialog")) Check.equal(DIALOG_SIGNATURE, c.signature, "signature of " + c);
        }
        // The question stays open: frames go on, nothing else is asked of the host.
        d.frames(30);
        Check.equal(since.size(), since(mark).size(), "no call while the question is open");

        mark = SkyHop.calls().size();
        Check.isTrue(SkyHop.answerOldestDialog(true), "the question is open to answer");
        final int answered = mark;
        boolean continued = Frames.until(d, () -> countOf("hideMyBanner()", since(answered)) > 0, 30_000);
        Check.isTrue(continued, "after the video the run is continued");
        d.frames(5);
        // The video's shown and result may reach the same frame, in either order (host thread timing).
        List<String> calls = strings(since(mark));
        final String shown = "sendAnalyticsEvent(\"VideoAds\", \"Show\", \"Show\", 0)";
        Check.equal(1, Collections.frequency(calls, shown), "the video was shown once");
        calls.remove(shown);
        Check.equal(List.of("getNetworkState()", "hideBanner()", "hideAdsResultBanner()", "showVideoAds()",
                            "sendAnalyticsEvent(\"VideoAds\", \"Show\", \"Success\", 0)",
                            "hideBanner()", "hideAdsResultBanner()", "hideMyBanner()", "hideBanner()"),
                    calls, "yes, the video and the continue");

        // The continued run waits for a kick; the player then holds a wall until it ends again.
        int results = Collections.frequency(scenes(), RESULT);
        Check.equal(1, results, "one result before the continue");
        d.tap(160, 60);
        d.frames(30);
        pausedMidRun(d);
        boolean ended = false;
        for (int attempt = 0; attempt < 4 && !ended; attempt++) {
            d.tap(160, 60);
            ended = d.framesUntil(() -> Collections.frequency(scenes(), RESULT) > results, 1500);
        }
        Check.isTrue(ended, "the continued run ends in a second result");
        // It went on from the first run's height: its best is past the first's.
        Check.isTrue(best() > first, "the continued run's best " + best() + " passes the first run's " + first);
        d.frames(60);
        mark = SkyHop.calls().size();
        d.tap(CONTINUE_X, CONTINUE_Y);
        d.frames(60);
        Check.equal(0, countOf("showDialog", since(mark)), "no second continue");

        for (SkyHop.Call c : SkyHop.calls()) Check.equal("skyhop-gl", c.thread, "thread of " + c);
        Check.isTrue(d.failure() == null, "no exception on the GL thread");
        if (Boolean.getBoolean("continue.print")) for (SkyHop.Call c : SkyHop.calls()) System.out.println(c.frame + " " + c);
        d.stop();
        Check.finish("ContinueTest");
    }

    // The application leaves and comes back in the middle of the run: while it is away no frame
    // draws and the game asks nothing of the host; back, it draws again and holds the run on the
    // pause panel, whose resume button lets it go on.
    private static void pausedMidRun(GameDriver d) {
        int mark = SkyHop.calls().size();
        d.pause();
        d.frames(1);
        Check.equal(List.of("PauseView"), scenesOf(since(mark)), "leaving mid-run pauses the run");
        int[] left = d.onGlThread(Probe::readPixels);
        int away = SkyHop.calls().size();
        d.frames(120);
        Check.isTrue(Arrays.equals(left, d.onGlThread(Probe::readPixels)), "no frame draws while away");
        Check.equal(List.of(), strings(since(away)), "no call while away");
        d.resume();
        d.frames(30);
        Check.isTrue(!Arrays.equals(left, d.onGlThread(Probe::readPixels)), "frames draw again after the resume");
        d.frames(600);
        Check.equal(List.of("sendAnalyticsScene(\"PauseView\")", "showBanner()"), strings(since(mark)),
                    "the run waits on the pause panel, under a banner");
        int held = SkyHop.calls().size();
        d.tap(RESUME_X, RESUME_Y);
        d.frames(30);
        Check.equal(List.of("hideAdsResultBanner()", "hideBanner()", "hideMyBanner()"), strings(since(held)),
                    "the resume button takes the banners away");
    }

    private static List<String> scenesOf(List<SkyHop.Call> calls) {
        List<String> out = new ArrayList<>();
        for (SkyHop.Call c : calls) if (c.name.equals("sendAnalyticsScene")) out.add((String) c.args.get(0));
        return out;
    }

    // The script's touches, frame by frame as the host plays them, until the first result shows.
    private static void replayToFirstResult(GameDriver d, TouchScript script) {
        final List<TouchScript.Action> actions = script.actions();
        final int[] next = {0};
        d.play(0, 20_000, new GameDriver.FrameHook() {
            @Override
            public void beforeFrame(long frame) {
                while (next[0] < actions.size() && actions.get(next[0]).frame <= frame) {
                    TouchScript.Action a = actions.get(next[0]++);
                    if (a.kind.equals("down")) KitRenderer.nativeTouchesBegin(0, d.px(a.x), d.py(a.y));
                    if (a.kind.equals("up")) KitRenderer.nativeTouchesEnd(0, d.px(a.x), d.py(a.y));
                }
            }

            @Override
            public boolean afterFrame(long frame) {
                return !scenes().contains(RESULT);
            }
        });
        Check.isTrue(scenes().contains(RESULT), "the replayed run reached its result");
        if (!scenes().contains(RESULT)) Check.finish("ContinueTest");
    }

    // The normal mode's best last sent.
    private static double best() {
        double b = -1;
        for (SkyHop.Call c : SkyHop.callsNamed("submitRankData")) {
            if (c.args.get(0).equals("jp.qeld.skyHop.score")) b = Double.parseDouble((String) c.args.get(1));
        }
        return b;
    }

    // The leaderboard total last sent.
    private static double total() {
        double t = -1;
        for (SkyHop.Call c : SkyHop.callsNamed("submitRankData")) {
            if (c.args.get(0).equals("jp.qeld.skyHop.totalScore")) t = Double.parseDouble((String) c.args.get(1));
        }
        return t;
    }

    private static List<SkyHop.Call> since(int mark) {
        List<SkyHop.Call> all = SkyHop.calls();
        return new ArrayList<>(all.subList(Math.min(mark, all.size()), all.size()));
    }

    private static List<String> strings(List<SkyHop.Call> calls) {
        List<String> out = new ArrayList<>();
        for (SkyHop.Call c : calls) out.add(c.toString());
        return out;
    }

    private static int countOf(String prefix, List<SkyHop.Call> calls) {
        int n = 0;
        for (SkyHop.Call c : calls) if (c.toString().startsWith(prefix)) n++;
        return n;
    }

    private static List<String> scenes() {
        List<String> out = new ArrayList<>();
        for (SkyHop.Call c : SkyHop.callsNamed("sendAnalyticsScene")) out.add((String) c.args.get(0));
        return out;
    }
}
