package jp.plumet.cmm;

/** What the driver and the helper class share: the frame being run and the host's exit request. */
public final class Host {
    private Host() {}

    /** Frames run so far (written by the GL thread). */
    public static volatile long frame;
    /** Set when the game asked the host to end (runExit); the driver stops after the frame. */
    public static volatile boolean exitRequested;
}
