package jnitest;

import java.io.File;
import java.util.ArrayList;
import java.util.Collections;
import java.util.HashMap;
import java.util.List;
import java.util.Map;

import jp.plumet.cmm.GameActivity;
import jp.plumet.cmm.GameDriver;
import kit.KitRenderer;
import kit.KitSound;

/**
 * The game's sound through kit.KitSound in a real JVM, from a fresh install: the nine effects of
 * the sound table preloaded at start, the sound switch on the title (its click heard only when
 * sound was on), the select click on every button, the kick and the drop in a run, the rank on
 * the result panel; music paused with the application's background and resumed with its return.
 * Every call comes on the game thread with the table's signature and names a file of the assets.
 */
public final class SoundTest {
    private SoundTest() {}

    /** The game's effect table, in id order. */
    static final List<String> EFFECTS = List.of("cmm_select.mp3", "cmm_cancel.mp3", "cmm_beep.mp3", "game_start.mp3",
                                                "game_stop.mp3", "game_handclap.mp3", "game_jump.mp3", "game_drop.mp3",
                                                "game_rank.mp3");

    static final Map<String, String> SIGNATURES = new HashMap<>();
    static {
        String s = "(Ljava/lang/String;)V";
        SIGNATURES.put("preloadEffect", s);
        SIGNATURES.put("unloadEffect", s);
        SIGNATURES.put("preloadMusic", s);
        SIGNATURES.put("playEffect", "(Ljava/lang/String;Z)I");
        SIGNATURES.put("stopEffect", "(I)V");
        SIGNATURES.put("stopAllEffects", "()V");
        SIGNATURES.put("isEffectPlaying", "(I)Z");
        SIGNATURES.put("setEffectsVolume", "(F)V");
        SIGNATURES.put("setMusicVolume", "(F)V");
        SIGNATURES.put("playMusic", "(Ljava/lang/String;Z)V");
        SIGNATURES.put("stopMusic", "(Z)V");
        SIGNATURES.put("pauseMusic", "()V");
        SIGNATURES.put("resumeMusic", "()V");
        SIGNATURES.put("isMusicPlaying", "()Z");
    }

    public static void main(String[] args) {
        GameActivity.loadLibrary();
        KitRenderer.nativeSetContext(System.getProperty("skyhop.assets"), Check.freshDir("sound").getPath(), "en");
        GameDriver d = new GameDriver(180, 320);
        Screens.step(d, "SoundTest", "TopView", 1);

        // Start-up: the engine's volumes handed over, the game's effects volume, then the table.
        List<String> start = new ArrayList<>();
        start.add("setEffectsVolume(1.0)");
        start.add("setMusicVolume(1.0)");
        start.add("setEffectsVolume(0.8)");
        for (String file : EFFECTS) start.add("preloadEffect(\"" + file + "\")");
        Check.equal(start, texts(KitSound.calls()), "start-up: volumes, then every effect of the table preloaded");

        // The sound switch: its click is played before the flip, so it is heard turning sound off only.
        int mark = KitSound.calls().size();
        d.tap(60, 88);
        d.frames(20);
        Check.equal(List.of("playEffect(\"cmm_select.mp3\", false)"), since(mark), "sound off: the click of the tap");
        mark = KitSound.calls().size();
        d.tap(60, 88);
        d.frames(20);
        Check.equal(List.of(), since(mark), "sound on again: the tap is silent");

        mark = KitSound.calls().size();
        d.tap(160, 168);  // start
        Screens.step(d, "SoundTest", "ModeView", 1);
        d.tap(160, 370);  // the normal mode; a fresh install sees the how-to first
        Screens.step(d, "SoundTest", "HowtoView", 1);
        d.tap(160, 123);  // the how-to's start
        Screens.step(d, "SoundTest", "GameScoreNormalView", 1);
        Check.equal(Collections.nCopies(3, "playEffect(\"cmm_select.mp3\", false)"), since(mark),
                    "a click for each of the three buttons");

        // The run: kicks, then the drop that ends it, then the rank on the result panel.
        mark = KitSound.calls().size();
        d.frames(90);
        for (int attempt = 0; attempt < 4 && !Screens.seen().contains("ResultScoreNormalView"); attempt++) {
            d.tap(160, 60);
            d.framesUntil(() -> Screens.seen().contains("ResultScoreNormalView"), 1500);
        }
        Screens.step(d, "SoundTest", "ResultScoreNormalView", 1);
        d.frames(120);  // the score counts up and the rank is shown
        List<String> run = since(mark);
        int jumps = Collections.frequency(run, "playEffect(\"game_jump.mp3\", false)");
        Check.isTrue(jumps >= 1, "a kick sounds: " + run);
        Check.equal(1, Collections.frequency(run, "playEffect(\"game_drop.mp3\", false)"), "one drop: " + run);
        Check.isTrue(run.lastIndexOf("playEffect(\"game_jump.mp3\", false)") < run.indexOf("playEffect(\"game_drop.mp3\", false)"),
                     "the drop comes after the last kick: " + run);
        Check.isTrue(run.indexOf("playEffect(\"game_drop.mp3\", false)") < run.indexOf("playEffect(\"game_rank.mp3\", false)"),
                     "the rank sounds on the result panel: " + run);
        Check.equal(false, run.contains("playEffect(\"game_handclap.mp3\", false)"), "the very first play is not celebrated");

        mark = KitSound.calls().size();
        d.tap(160, 80);  // mode select
        Screens.step(d, "SoundTest", "ModeView", 2);
        // Leaving the play scene stops music if any sounds: a question, no stop.
        Check.equal(List.of("playEffect(\"cmm_select.mp3\", false)", "isMusicPlaying()"), since(mark),
                    "the result panel's button clicks, and the play scene's music is asked about");

        // The background: the game registers no music, so it only asks.
        mark = KitSound.calls().size();
        d.pause();
        d.frames(10);
        d.resume();
        d.frames(10);
        Check.equal(List.of("isMusicPlaying()"), since(mark), "without music the background only asks");
        // Music that sounds is paused with the background and resumed on the return.
        KitSound.startMusicOnHost("tone.mp3");
        mark = KitSound.calls().size();
        d.pause();
        d.frames(10);
        Check.equal(List.of("isMusicPlaying()", "pauseMusic()"), since(mark), "the background pauses music");
        Check.equal(false, d.onGlThread(() -> KitSound.isMusicPlaying()), "paused music is silent");
        mark = KitSound.calls().size();
        d.resume();
        d.frames(10);
        Check.equal(List.of("resumeMusic()"), since(mark), "the return resumes it");
        Check.equal(true, d.onGlThread(() -> KitSound.isMusicPlaying()), "music sounds again");

        File assets = new File(System.getProperty("skyhop.assets"));
        for (KitSound.Call c : KitSound.calls()) {
            Check.equal(SIGNATURES.get(c.name), c.signature, "signature of " + c);
            Check.equal("skyhop-gl", c.thread, "thread of " + c);
            if (c.name.equals("preloadEffect") || c.name.equals("playEffect"))
                Check.isTrue(new File(assets, (String) c.args.get(0)).isFile(), "a file of the assets: " + c);
        }
        Check.isTrue(d.failure() == null, "no exception on the GL thread");
        if (Boolean.getBoolean("sound.print")) for (KitSound.Call c : KitSound.calls()) System.out.println(c.frame + " " + c);
        d.stop();
        Check.finish("SoundTest");
    }

    private static List<String> since(int mark) {
        List<KitSound.Call> calls = KitSound.calls();
        return texts(calls.subList(mark, calls.size()));
    }

    private static List<String> texts(List<KitSound.Call> calls) {
        List<String> out = new ArrayList<>();
        for (KitSound.Call c : calls) out.add(c.toString());
        return out;
    }
}
