package jp.qeld.skyHop;

/** A helper class that has none of the methods the library calls. */
public final class SkyHop {
    private SkyHop() {}

    /** Not one of the library's: a method of the same name with another signature must not be taken for it. */
    public static void showDialog(String message) {
        throw new IllegalStateException("the library called the wrong showDialog");
    }
}
