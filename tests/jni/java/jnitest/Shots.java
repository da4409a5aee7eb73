package jnitest;

import java.io.File;
import java.io.FileReader;
import java.nio.charset.StandardCharsets;
import java.util.List;

import javax.imageio.ImageIO;

import jp.plumet.cmm.GameActivity;
import jp.plumet.cmm.GameDriver;
import jp.plumet.cmm.TouchScript;
import jp.qeld.skyHop.SkyHop;
import kit.KitRenderer;

/**
 * Pictures of a scripted session in the JVM, for people to look at:
 * Shots SCRIPT OUTDIR LANG FRAME... plays the script and saves OUTDIR/LANG-FRAME.png after each
 * listed frame; dialogs are answered by the script. Prints the host calls as they come.
 */
public final class Shots {
    private Shots() {}

    public static void main(String[] args) throws Exception {
        TouchScript script = TouchScript.parse(new FileReader(args[0], StandardCharsets.UTF_8), args[0]);
        File out = new File(args[1]);
        out.mkdirs();
        String lang = args[2];
        java.util.Set<Long> shots = new java.util.TreeSet<>();
        for (int i = 3; i < args.length; i++) shots.add(Long.parseLong(args[i]));
        long last = shots.isEmpty() ? 1 : ((java.util.TreeSet<Long>) shots).last();
        GameActivity.loadLibrary();
        Probe.load();
        KitRenderer.nativeSetContext(System.getProperty("skyhop.assets"), Check.freshDir("shots-" + lang).getPath(), lang);
        GameDriver d = new GameDriver(Integer.getInteger("shots.width", 640), Integer.getInteger("shots.height", 1136));
        final List<TouchScript.Action> actions = script.actions();
        final int[] next = {0};
        final int[] seen = {0};
        d.play(0, last, new GameDriver.FrameHook() {
            @Override
            public void beforeFrame(long frame) {
                while (next[0] < actions.size() && actions.get(next[0]).frame <= frame) {
                    TouchScript.Action a = actions.get(next[0]++);
                    switch (a.kind) {
                        case "down": KitRenderer.nativeTouchesBegin(0, d.px(a.x), d.py(a.y)); break;
                        case "up": KitRenderer.nativeTouchesEnd(0, d.px(a.x), d.py(a.y)); break;
                        case "back": KitRenderer.nativeKeyDown(KitRenderer.KEYCODE_BACK); break;
                        case "answer-yes": SkyHop.answerOldestDialog(true); break;
                        case "answer-no": SkyHop.answerOldestDialog(false); break;
                        default: break;
                    }
                }
            }

            @Override
            public boolean afterFrame(long frame) {
                List<SkyHop.Call> calls = SkyHop.calls();
                for (; seen[0] < calls.size(); seen[0]++) System.out.println(frame + " " + calls.get(seen[0]));
                if (shots.contains(frame)) {
                    try {
                        ImageIO.write(ContextTest.toImage(Probe.readPixels()), "png", new File(out, lang + "-" + frame + ".png"));
                    } catch (java.io.IOException e) {
                        throw new RuntimeException(e);
                    }
                }
                return true;
            }
        });
        d.stop();
        System.exit(0);
    }
}
