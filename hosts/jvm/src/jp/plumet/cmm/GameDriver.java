package jp.plumet.cmm;

import java.util.concurrent.Callable;
import java.util.concurrent.FutureTask;
import java.util.concurrent.LinkedBlockingQueue;
import java.util.concurrent.TimeUnit;

import kit.KitRenderer;

/**
 * The host's renderer: one GL thread that calls nativeInit and nativeRender, and runs every other
 * call into the library (touches, keys, pause and resume) queued before the next frame, as a GL
 * surface view does. Frames run when asked: paced at a rate (play, the run command) or one
 * batch at a time (tests, which then decide exactly how many frames pass).
 */
public final class GameDriver {
    private final int width, height;
    private final LinkedBlockingQueue<Runnable> events = new LinkedBlockingQueue<>();
    private final Thread glThread;
    private volatile boolean running = true;
    private volatile Throwable failure;

    /**
     * A driver of a surface of width x height pixels. Its GL thread starts at once and calls
     * nativeInit first; frames run only through frames(), framesUntil() and play().
     */
    public GameDriver(int width, int height) {
        this.width = width;
        this.height = height;
        GameActivity.loadLibrary();
        glThread = new Thread(this::loop, "skyhop-gl");
        glThread.start();
        queueEvent(() -> KitRenderer.nativeInit(width, height));
    }

    public int width() { return width; }

    public int height() { return height; }

    /** Runs work on the GL thread before the next frame. */
    public void queueEvent(Runnable work) {
        events.add(work);
    }

    /** Runs work on the GL thread and waits for its result. */
    public <T> T onGlThread(Callable<T> work) {
        FutureTask<T> task = new FutureTask<>(work);
        queueEvent(task);
        try {
            return task.get();
        } catch (InterruptedException e) {
            Thread.currentThread().interrupt();
            throw new IllegalStateException("interrupted while waiting for the GL thread", e);
        } catch (Exception e) {
            throw new IllegalStateException("GL thread task failed", e);
        }
    }

    /** Runs n frames on the GL thread (after what was queued) and waits; stops early once the game asked to exit. */
    public void frames(int n) {
        onGlThread(() -> {
            for (int i = 0; i < n && !Host.exitRequested; i++) renderOne();
            return null;
        });
    }

    /** Runs frames until condition holds (checked before each frame) or maxFrames have run; true when it held. */
    public boolean framesUntil(java.util.function.BooleanSupplier condition, int maxFrames) {
        for (int i = 0; i < maxFrames; i++) {
            if (condition.getAsBoolean()) return true;
            if (Host.exitRequested) return condition.getAsBoolean();
            frames(1);
        }
        return condition.getAsBoolean();
    }

    /** Frames run so far. */
    public long frameCount() { return Host.frame; }

    // --- input, in design points of the 320-point-wide screen (x from the left, y up from the bottom)
    /** Design x (points from the left) as a window pixel. */
    public float px(float x) { return x * width / 320f; }

    /** Design y (points up from the bottom) as a window pixel row (y down). */
    public float py(float y) { return height - y * width / 320f; }

    public void touchDown(int id, float x, float y) {
        final float wx = px(x), wy = py(y);
        queueEvent(() -> KitRenderer.nativeTouchesBegin(id, wx, wy));
    }

    public void touchUp(int id, float x, float y) {
        final float wx = px(x), wy = py(y);
        queueEvent(() -> KitRenderer.nativeTouchesEnd(id, wx, wy));
    }

    /** A finger down before the next frame and up before the one after it. */
    public void tap(float x, float y) {
        touchDown(0, x, y);
        frames(1);
        touchUp(0, x, y);
    }

    /** The back key; whether the game handled it. */
    public boolean back() {
        return onGlThread(() -> KitRenderer.nativeKeyDown(KitRenderer.KEYCODE_BACK));
    }

    public void pause() { queueEvent(KitRenderer::nativeOnPause); }

    public void resume() { queueEvent(KitRenderer::nativeOnResume); }

    /** Throws the library's own context away and initialises the renderer again, as a surface re-creation does. */
    public void loseContext() {
        queueEvent(KitRenderer::nativeDropContext);
        queueEvent(() -> KitRenderer.nativeInit(width, height));
    }

    /** Ends the GL thread (after what was queued) and waits for it. */
    public void stop() {
        queueEvent(() -> running = false);
        try {
            glThread.join(60_000);
        } catch (InterruptedException e) {
            Thread.currentThread().interrupt();
        }
    }

    /** A Java exception thrown on the GL thread, or null. */
    public Throwable failure() { return failure; }

    private void renderOne() {
        KitRenderer.nativeRender();
        Host.frame++;
    }

    /** What play() does around each frame, on the GL thread. */
    public interface FrameHook {
        /** Before frame number frame (1 = the first frame played) runs: input for it goes here. */
        void beforeFrame(long frame);
        /** After the frame ran; false ends the play. */
        boolean afterFrame(long frame);
    }

    /**
     * Plays frames on the GL thread at framesPerSecond (paced on the wall clock; 0 or less: as
     * fast as they come) until maxFrames have run, the hook ends it or the game asked to exit.
     * Returns the number of frames played.
     */
    public long play(int framesPerSecond, long maxFrames, FrameHook hook) {
        return onGlThread(() -> {
            final long period = framesPerSecond > 0 ? 1_000_000_000L / framesPerSecond : 0;
            long next = System.nanoTime();
            long played = 0;
            while (played < maxFrames && !Host.exitRequested) {
                Runnable r;
                while ((r = events.poll()) != null) r.run();
                hook.beforeFrame(played + 1);
                renderOne();
                played++;
                if (!hook.afterFrame(played)) break;
                if (period > 0) {
                    next += period;
                    long wait = next - System.nanoTime();
                    if (wait > 0) {
                        TimeUnit.NANOSECONDS.sleep(wait);
                    } else if (wait < -1_000_000_000L) {
                        next = System.nanoTime(); // after a stall, no burst of frames to catch up
                    }
                }
            }
            return played;
        });
    }

    private void loop() {
        try {
            while (running) {
                Runnable r = events.poll(50, TimeUnit.MILLISECONDS);
                if (r != null) r.run();
            }
        } catch (Throwable t) {
            failure = t;
            t.printStackTrace();
        }
    }
}
