package jnitest;

import java.util.Objects;

/** Checks of the JVM tests: each failure is printed; the program's exit status says whether any failed. */
public final class Check {
    private Check() {}

    private static int failures;

    public static void equal(Object expected, Object actual, String what) {
        if (!Objects.equals(expected, actual)) fail(what + ": expected <" + expected + "> but was <" + actual + ">");
    }

    public static void isTrue(boolean condition, String what) {
        if (!condition) fail(what);
    }

    public static void fail(String what) {
        failures++;
        System.err.println("CHECK FAILED: " + what);
    }

    /** Ends the program: 0 when every check passed. */
    public static void finish(String test) {
        if (failures == 0) {
            System.out.println(test + ": passed");
            System.exit(0);
        }
        System.err.println(test + ": " + failures + " check(s) failed");
        System.exit(1);
    }

    /** The test directory given by the system property skyhop.test.dir (made fresh), a sub-folder of it. */
    public static java.io.File freshDir(String name) {
        java.io.File dir = new java.io.File(System.getProperty("skyhop.test.dir", System.getProperty("java.io.tmpdir")), name);
        deleteTree(dir);
        dir.mkdirs();
        return dir;
    }

    private static void deleteTree(java.io.File f) {
        java.io.File[] children = f.listFiles();
        if (children != null) for (java.io.File c : children) deleteTree(c);
        f.delete();
    }
}
