package kit;

import java.util.ArrayList;
import java.util.Arrays;
import java.util.Collections;
import java.util.HashMap;
import java.util.List;
import java.util.Map;

import jp.plumet.cmm.Host;

/**
 * The host's player as the library's audio backend calls it: static methods, paths relative to
 * the assets root as the game names them, calls on the game thread. On this machine it plays
 * nothing (the JVM decodes no mp3): every call is recorded with its arguments, JNI signature,
 * frame and thread, and the queries answer as a player would: an effect sounds from its play
 * until it is stopped or unloaded, music from its play until it is stopped or paused.
 */
public final class KitSound {
    private KitSound() {}

    /** One call from the library. */
    public static final class Call {
        public final String name;
        public final String signature;
        public final List<Object> args;
        public final long frame;
        public final String thread;

        Call(String name, String signature, Object[] args) {
            this.name = name;
            this.signature = signature;
            this.args = Collections.unmodifiableList(new ArrayList<>(Arrays.asList(args)));
            this.frame = Host.frame;
            this.thread = Thread.currentThread().getName();
        }

        /** name(arg, arg, ...) with strings quoted. */
        @Override
        public String toString() {
            StringBuilder b = new StringBuilder(name).append('(');
            for (int i = 0; i < args.size(); i++) {
                if (i > 0) b.append(", ");
                Object a = args.get(i);
                b.append(a instanceof String ? "\"" + a + "\"" : String.valueOf(a));
            }
            return b.append(')').toString();
        }
    }

    private static final List<Call> calls = new ArrayList<>();
    private static final Map<Integer, String> sounding = new HashMap<>();  // effect id -> path
    private static int nextId = 1;
    private static String music;
    private static boolean musicSounding;
    private static boolean musicPaused;
    private static float effectsVolume = 1f;
    private static float musicVolume = 1f;

    /** Every call so far, in order. */
    public static synchronized List<Call> calls() { return new ArrayList<>(calls); }

    /** The calls of one method, in order. */
    public static synchronized List<Call> callsNamed(String name) {
        List<Call> out = new ArrayList<>();
        for (Call c : calls) if (c.name.equals(name)) out.add(c);
        return out;
    }

    /** The music slot, as the host's player holds it (null when none was played). */
    public static synchronized String music() { return music; }

    public static synchronized float effectsVolume() { return effectsVolume; }

    public static synchronized float musicVolume() { return musicVolume; }

    /**
     * Music the host's player started by itself, not through the library (recorded as no call):
     * what a test uses to see the game pause and resume music that sounds.
     */
    public static synchronized void startMusicOnHost(String path) {
        music = path;
        musicSounding = true;
        musicPaused = false;
    }

    private static void record(String name, String signature, Object... args) {
        calls.add(new Call(name, signature, args));
    }

    public static synchronized void preloadEffect(String path) {
        record("preloadEffect", "(Ljava/lang/String;)V", path);
    }

    public static synchronized void unloadEffect(String path) {
        record("unloadEffect", "(Ljava/lang/String;)V", path);
        sounding.values().removeIf(path::equals);
    }

    public static synchronized int playEffect(String path, boolean loop) {
        record("playEffect", "(Ljava/lang/String;Z)I", path, loop);
        int id = nextId++;
        if (nextId <= 0) nextId = 1;  // 0 means nothing plays
        sounding.put(id, path);
        return id;
    }

    public static synchronized void stopEffect(int id) {
        record("stopEffect", "(I)V", id);
        sounding.remove(id);
    }

    public static synchronized void stopAllEffects() {
        record("stopAllEffects", "()V");
        sounding.clear();
    }

    public static synchronized boolean isEffectPlaying(int id) {
        record("isEffectPlaying", "(I)Z", id);
        return sounding.containsKey(id);
    }

    public static synchronized void setEffectsVolume(float volume) {
        record("setEffectsVolume", "(F)V", volume);
        effectsVolume = volume;
    }

    public static synchronized void setMusicVolume(float volume) {
        record("setMusicVolume", "(F)V", volume);
        musicVolume = volume;
    }

    public static synchronized void preloadMusic(String path) {
        record("preloadMusic", "(Ljava/lang/String;)V", path);
    }

    public static synchronized void playMusic(String path, boolean loop) {
        record("playMusic", "(Ljava/lang/String;Z)V", path, loop);
        music = path;
        musicSounding = true;
        musicPaused = false;
    }

    public static synchronized void stopMusic(boolean release) {
        record("stopMusic", "(Z)V", release);
        musicSounding = false;
        musicPaused = false;
        if (release) music = null;
    }

    public static synchronized void pauseMusic() {
        record("pauseMusic", "()V");
        if (musicSounding) {
            musicSounding = false;
            musicPaused = true;
        }
    }

    public static synchronized void resumeMusic() {
        record("resumeMusic", "()V");
        if (musicPaused) {
            musicSounding = true;
            musicPaused = false;
        }
    }

    public static synchronized boolean isMusicPlaying() {
        record("isMusicPlaying", "()Z");
        return musicSounding;
    }
}
