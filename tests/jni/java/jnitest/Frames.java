package jnitest;

import java.util.function.BooleanSupplier;

import jp.plumet.cmm.GameDriver;

/** Frames of the JVM tests while a host thread works. */
public final class Frames {
    private Frames() {}

    /**
     * Runs frames until condition holds or maxMillis have passed (a bound for a busy machine only:
     * the host thread may be slow to get a processor, and what is checked does not depend on the
     * clock). Whether condition holds at the end.
     */
    public static boolean until(GameDriver d, BooleanSupplier condition, long maxMillis) {
        final long end = System.nanoTime() + maxMillis * 1_000_000L;
        for (int i = 0; System.nanoTime() < end; i++) {
            if (condition.getAsBoolean()) return true;
            d.frames(1);
            if (i % 10 == 9) {
                try {
                    Thread.sleep(1);
                } catch (InterruptedException e) {
                    return false;
                }
            }
        }
        return condition.getAsBoolean();
    }
}
