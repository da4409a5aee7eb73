package jnitest;

/** Placeholder replaced below. */
public final class SessionTest {
    private SessionTest() {}

    public static void main(String[] args) {
        Check.finish("SessionTest");
    }
}
