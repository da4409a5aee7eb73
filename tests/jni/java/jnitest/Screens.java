package jnitest;

import java.util.ArrayList;
import java.util.Collections;
import java.util.List;

import jp.plumet.cmm.GameDriver;
import jp.qeld.skyHop.SkyHop;

/** The screens the game reported to the helper class, and frames until one shows. */
public final class Screens {
    private Screens() {}

    /** Every screen reported so far (sendAnalyticsScene), in order. */
    public static List<String> seen() {
        List<String> out = new ArrayList<>();
        for (SkyHop.Call c : SkyHop.callsNamed("sendAnalyticsScene")) out.add((String) c.args.get(0));
        return out;
    }

    /** Frames until the screen has been reported `count` times, then half a second for it to settle; ends the test when it never comes. */
    public static void step(GameDriver d, String test, String scene, int count) {
        boolean reached = d.framesUntil(() -> Collections.frequency(seen(), scene) >= count, 3000);
        Check.isTrue(reached, "reached " + scene + " (" + count + ") after " + seen());
        if (!reached) Check.finish(test);
        d.frames(30);
    }
}
