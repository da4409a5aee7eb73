package jp.qeld.skyHop;

import java.util.ArrayList;
import java.util.Arrays;
import java.util.Collections;
import java.util.HashMap;
import java.util.List;
import java.util.Map;
import java.util.concurrent.Executors;
import java.util.concurrent.ScheduledExecutorService;
import java.util.concurrent.TimeUnit;

import jp.plumet.cmm.GameActivity;
import jp.plumet.cmm.Host;

/**
 * The host's helper class as a desktop JVM would have it: every static method the library calls
 * is recorded with its arguments and JNI signature; queries answer from settings; dialogs are
 * answered and advertisements simulated on a host thread, reporting back through GameActivity's
 * native methods exactly as a phone's platform would.
 */
public final class SkyHop {
    private SkyHop() {}

    /** One call from the library. */
    public static final class Call {
        public final String name;
        public final String signature;
        public final List<Object> args;
        public final long frame;
        public final String thread;

        Call(String name, String signature, Object[] args) {
            this.name = name;
            this.signature = signature;
            this.args = Collections.unmodifiableList(new ArrayList<>(Arrays.asList(args)));
            this.frame = Host.frame;
            this.thread = Thread.currentThread().getName();
        }

        /** name(arg, arg, ...) with strings quoted. */
        @Override
        public String toString() {
            StringBuilder b = new StringBuilder(name).append('(');
            for (int i = 0; i < args.size(); i++) {
                if (i > 0) b.append(", ");
                Object a = args.get(i);
                b.append(a instanceof String ? "\"" + a + "\"" : String.valueOf(a));
            }
            return b.append(')').toString();
        }
    }

    /** A dialog shown and not answered yet. */
    public static final class Dialog {
        public final String title, message, yes, no;
        public final int tag;

        Dialog(String title, String message, String yes, String no, int tag) {
            this.title = title;
            this.message = message;
            this.yes = yes;
            this.no = no;
            this.tag = tag;
        }
    }

    // --- settings of the host (tests and the run command change them) ---------------------
    /** What getNetworkState answers (1 and 2 online). */
    public static volatile int networkState = 1;
    /** What isGDPREEA answers. */
    public static volatile boolean gdprEea = false;
    /** How long a simulated interstitial or video shows, in milliseconds. */
    public static volatile long adMillis = 20;
    /** How long a person takes to answer a dialog that has an answer set, in milliseconds. */
    public static volatile long answerMillis = 20;
    /** Whether a video is in stock (else the video fails at once, without being shown). */
    public static volatile boolean videoStock = true;

    private static final List<Call> calls = new ArrayList<>();
    private static final List<Dialog> openDialogs = new ArrayList<>();
    private static final Map<Integer, Boolean> answers = new HashMap<>();
    private static final ScheduledExecutorService hostThread = Executors.newSingleThreadScheduledExecutor(r -> {
        Thread t = new Thread(r, "skyhop-host");
        t.setDaemon(true);
        return t;
    });

    /** Dialogs of tag are answered (yes when ok) from the host thread after answerMillis; null: left open. */
    public static synchronized void answerDialogs(int tag, Boolean ok) {
        if (ok == null) answers.remove(tag); else answers.put(tag, ok);
    }

    /** Answers the oldest open dialog from the host thread now; false when none is open. */
    public static boolean answerOldestDialog(boolean ok) {
        Dialog d;
        synchronized (SkyHop.class) {
            if (openDialogs.isEmpty()) return false;
            d = openDialogs.remove(0);
        }
        final int tag = d.tag;
        onHostThread(0, () -> GameActivity.onResultDialog(tag, ok));
        return true;
    }

    /** The dialogs shown and not answered, oldest first. */
    public static synchronized List<Dialog> openDialogs() { return new ArrayList<>(openDialogs); }

    /** Every call so far, in order. */
    public static synchronized List<Call> calls() { return new ArrayList<>(calls); }

    /** The calls of one method. */
    public static synchronized List<Call> callsNamed(String name) {
        List<Call> out = new ArrayList<>();
        for (Call c : calls) if (c.name.equals(name)) out.add(c);
        return out;
    }

    /** Forgets the calls and open dialogs; the settings go back to their defaults. */
    public static synchronized void reset() {
        calls.clear();
        openDialogs.clear();
        answers.clear();
        networkState = 1;
        gdprEea = false;
        adMillis = 20;
        answerMillis = 20;
        videoStock = true;
    }

    /** Runs work on the host thread after delay milliseconds (what the platform's callbacks do). */
    public static void onHostThread(long delayMillis, Runnable work) {
        hostThread.schedule(() -> {
            try {
                work.run();
            } catch (Throwable t) {
                t.printStackTrace();
            }
        }, delayMillis, TimeUnit.MILLISECONDS);
    }

    private static synchronized void record(String name, String signature, Object... args) {
        calls.add(new Call(name, signature, args));
    }

    // --- the methods the library calls ---------------------------------------------------------
    public static int getNetworkState() {
        record("getNetworkState", "()I");
        return networkState;
    }

    public static void postSns(String text, String imagePath) { record("postSns", "(Ljava/lang/String;Ljava/lang/String;)V", text, imagePath); }

    public static void startGame() { record("startGame", "()V"); }

    public static void endGame() { record("endGame", "()V"); }

    public static void showRankView() { record("showRankView", "()V"); }

    public static void submitRankData(String id, String score) {
        record("submitRankData", "(Ljava/lang/String;Ljava/lang/String;)V", id, score);
    }

    public static void showStoreView() { record("showStoreView", "()V"); }

    public static void showReviewView() { record("showReviewView", "()V"); }

    public static void showRewardView() { record("showRewardView", "()V"); }

    public static void showBanner() { record("showBanner", "()V"); }

    public static void hideBanner() { record("hideBanner", "()V"); }

    public static void showMyBanner() { record("showMyBanner", "()V"); }

    public static void hideMyBanner() { record("hideMyBanner", "()V"); }

    public static void showAdsResultBanner() { record("showAdsResultBanner", "()V"); }

    public static void hideAdsResultBanner() { record("hideAdsResultBanner", "()V"); }

    public static void showAdsInterstitial() {
        record("showAdsInterstitial", "()V");
        onHostThread(adMillis, GameActivity::onCloseAdsInterstitial);
    }

    public static void precacheVideoAds() { record("precacheVideoAds", "()V"); }

    public static void showVideoAds() {
        record("showVideoAds", "()V");
        if (!videoStock) {
            onHostThread(0, () -> {
                GameActivity.onResultVideoAds(false);
                GameActivity.onCloseVideoAds();
            });
            return;
        }
        onHostThread(0, GameActivity::onShowVideoAds);
        onHostThread(adMillis, () -> {
            GameActivity.onResultVideoAds(true);
            GameActivity.onCloseVideoAds();
        });
    }

    public static void sendAnalyticsScene(String name) { record("sendAnalyticsScene", "(Ljava/lang/String;)V", name); }

    public static void sendAnalyticsEvent(String category, String action, String label, int value) {
        record("sendAnalyticsEvent", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;I)V", category, action, label, value);
    }

    public static void showToast(String text) { record("showToast", "(Ljava/lang/String;)V", text); }

    public static void showDialog(String title, String message, String yes, String no, int tag) {
        record("showDialog", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;I)V",
               title, message, yes, no, tag);
        Boolean answer;
        synchronized (SkyHop.class) {
            answer = answers.get(tag);
            if (answer == null) {
                openDialogs.add(new Dialog(title, message, yes, no, tag));
                return;
            }
        }
        final boolean ok = answer;
        onHostThread(answerMillis, () -> GameActivity.onResultDialog(tag, ok));
    }

    public static void runExit() {
        record("runExit", "()V");
        Host.exitRequested = true;
    }

    public static boolean isGDPREEA() {
        record("isGDPREEA", "()Z");
        return gdprEea;
    }

    public static void showGDPRDialog() { record("showGDPRDialog", "()V"); }
}
