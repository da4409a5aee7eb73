package jnitest;

import java.util.List;

import jp.plumet.cmm.GameActivity;
import jp.plumet.cmm.GameDriver;
import kit.KitRenderer;

/**
 * A host without kit.KitSound (the class path decides; this program never names it): the same
 * walk as the sound test, every sound call reaching nobody. Nothing plays, nothing breaks: the
 * screens follow each other, frames draw, no Java exception stays pending (-Xcheck:jni would
 * report the next JNI call), and the missing class is logged once (the test's command counts it).
 */
public final class NoSoundTest {
    private NoSoundTest() {}

    public static void main(String[] args) {
        GameActivity.loadLibrary();
        Probe.load();
        KitRenderer.nativeSetContext(System.getProperty("skyhop.assets"), Check.freshDir("no-sound").getPath(), "en");
        GameDriver d = new GameDriver(180, 320);
        final String test = "NoSoundTest";
        Screens.step(d, test, "TopView", 1);
        d.tap(60, 88);  // the sound switch, off and on again
        d.frames(20);
        d.tap(60, 88);
        d.frames(20);
        d.tap(160, 168);
        Screens.step(d, test, "ModeView", 1);
        d.tap(160, 370);
        Screens.step(d, test, "HowtoView", 1);
        d.tap(160, 123);
        Screens.step(d, test, "GameScoreNormalView", 1);
        d.frames(90);
        for (int attempt = 0; attempt < 4 && !Screens.seen().contains("ResultScoreNormalView"); attempt++) {
            d.tap(160, 60);
            d.framesUntil(() -> Screens.seen().contains("ResultScoreNormalView"), 1500);
        }
        Screens.step(d, test, "ResultScoreNormalView", 1);
        d.frames(120);
        d.tap(160, 80);
        Screens.step(d, test, "ModeView", 2);
        d.pause();
        d.frames(10);
        d.resume();
        d.frames(10);
        Check.equal(List.of("TopView", "ModeView", "HowtoView", "GameScoreNormalView", "ResultScoreNormalView", "ModeView"),
                    Screens.seen(), "screens in order");
        Check.isTrue(d.onGlThread(Probe::readPixels) != null, "frames still draw");
        Check.isTrue(d.failure() == null, "no exception on the GL thread");
        d.stop();
        Check.finish(test);
    }
}
