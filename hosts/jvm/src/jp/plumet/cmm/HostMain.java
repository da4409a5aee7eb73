package jp.plumet.cmm;

import java.io.FileReader;
import java.io.IOException;
import java.io.InputStreamReader;
import java.io.Reader;
import java.nio.charset.StandardCharsets;
import java.util.List;

import jp.qeld.skyHop.SkyHop;
import kit.KitRenderer;

/**
 * The run command of the JVM host (hosts/jvm/run): plays the game through libskyhop.so on one GL
 * thread, headless, with touches from a script, and prints one summary line per run, as the
 * host sees it: the mode (the play screen's name), the frames of the run and the scores the game
 * sent to the leaderboards during it (the bests).
 */
public final class HostMain {
    private HostMain() {}

    private static final String USAGE =
        "usage: HostMain [--script FILE|-] [--frames N] [--fps N] [--size WxH] [--assets DIR] [--data DIR]\n"
      + "           [--lang en|ja|ko] [--offline] [--no-video-stock]\n"
      + "  --script FILE  touches to play (the desktop program's script format; - reads standard input)\n"
      + "  --frames N     stop after N frames (default 36000)\n"
      + "  --fps N        frames a second on the wall clock (default 60; 0 as fast as possible)\n"
      + "  --size WxH     surface size in pixels (default 640x1136)\n"
      + "  --device NAME  a phone's screen (9:16, 9:18, 9:19.5, 3:4): the GL view is laid out above\n"
      + "                 the ad view's slot (a standard banner's 50 points over the bottom inset)\n"
      + "  --assets DIR, --data DIR, --lang CODE   what nativeSetContext is given\n"
      + "  --offline      network state 0; --no-video-stock: every video fails\n";

    /**
     * The GL view's size (pixels) on a device, as its activity lays the screen out: the ad view's
     * slot (a standard banner of 50 of the device's points, over the bottom inset) under the GL
     * view, kept for the whole session so the game's frame does not change as banners come and
     * go. The shapes are the desktop program's (--device): the phones 320 points wide at two
     * pixels a point, the tablet 768 x 1024 points at one.
     */
    static int[] deviceView(String name) {
        final Object[][] shapes = {
            {"9:16", 640, 1136, 320f, 0f},
            {"9:18", 640, 1280, 320f, 24f},
            {"9:19.5", 640, 1386, 320f, 34f},
            {"3:4", 768, 1024, 768f, 0f},
        };
        for (Object[] d : shapes) {
            if (!d[0].equals(name)) continue;
            int w = (Integer) d[1], h = (Integer) d[2];
            float pixelsPerPoint = w / (Float) d[3];
            int slot = Math.round((50f + (Float) d[4]) * pixelsPerPoint);
            return new int[] {w, h - slot};
        }
        throw new IllegalArgumentException("--device takes 9:16, 9:18, 9:19.5 or 3:4, not \"" + name + "\"");
    }

    public static void main(String[] args) throws Exception {
        String scriptPath = null, assets = "", data = "", lang = "";
        long frames = 36000;
        int fps = 60, width = 640, height = 1136;
        try {
            for (int i = 0; i < args.length; i++) {
                String a = args[i];
                switch (a) {
                    case "--script": scriptPath = value(args, ++i, a); break;
                    case "--frames": frames = Long.parseLong(value(args, ++i, a)); break;
                    case "--fps": fps = Integer.parseInt(value(args, ++i, a)); break;
                    case "--size": {
                        String[] wh = value(args, ++i, a).split("x");
                        if (wh.length != 2) throw new IllegalArgumentException("--size takes WxH");
                        width = Integer.parseInt(wh[0]);
                        height = Integer.parseInt(wh[1]);
                        if (width < 1 || height < 1) throw new IllegalArgumentException("--size takes positive WxH");
                        break;
                    }
                    case "--device": {
                        int[] view = deviceView(value(args, ++i, a));
                        width = view[0];
                        height = view[1];
                        break;
                    }
                    case "--assets": assets = value(args, ++i, a); break;
                    case "--data": data = value(args, ++i, a); break;
                    case "--lang": lang = value(args, ++i, a); break;
                    case "--offline": SkyHop.networkState = 0; break;
                    case "--no-video-stock": SkyHop.videoStock = false; break;
                    case "-h":
                    case "--help": System.out.print(USAGE); return;
                    default: throw new IllegalArgumentException("unknown option " + a);
                }
            }
            if (frames < 1) throw new IllegalArgumentException("--frames takes a positive number");
        } catch (IllegalArgumentException e) {
            System.err.println("run: " + e.getMessage());
            System.err.print(USAGE);
            System.exit(2);
        }
        TouchScript script = new TouchScript();
        if (scriptPath != null) {
            try (Reader r = scriptPath.equals("-") ? new InputStreamReader(System.in, StandardCharsets.UTF_8)
                                                   : new FileReader(scriptPath, StandardCharsets.UTF_8)) {
                script = TouchScript.parse(r, scriptPath);
            } catch (IOException e) {
                System.err.println(e.getMessage());
                System.exit(2);
            }
        }

        GameActivity.loadLibrary();
        KitRenderer.nativeSetContext(assets, data, lang);
        GameDriver driver = new GameDriver(width, height);
        RunWatcher watcher = new RunWatcher();
        final List<TouchScript.Action> actions = script.actions();
        final int[] next = {0};
        final GameDriver d = driver;
        long played = driver.play(fps, frames, new GameDriver.FrameHook() {
            @Override
            public void beforeFrame(long frame) {
                while (next[0] < actions.size() && actions.get(next[0]).frame <= frame) {
                    act(d, actions.get(next[0]++));
                }
            }

            @Override
            public boolean afterFrame(long frame) {
                watcher.update(frame);
                return true;
            }
        });
        // The language the library was handed: --lang, else the locale it reads (LANG).
        String env = System.getenv("LANG");
        String language = !lang.isEmpty() ? lang : "from LANG=" + (env == null || env.isEmpty() ? "(unset)" : env);
        watcher.finish(played, Host.exitRequested ? "quit" : "limit", language);
        driver.stop();
        System.exit(driver.failure() == null ? 0 : 1);
    }

    private static String value(String[] args, int i, String option) {
        if (i >= args.length) throw new IllegalArgumentException(option + " needs a value");
        return args[i];
    }

    // On the GL thread, before the frame.
    private static void act(GameDriver d, TouchScript.Action a) {
        switch (a.kind) {
            case "down": KitRenderer.nativeTouchesBegin(0, d.px(a.x), d.py(a.y)); break;
            case "up": KitRenderer.nativeTouchesEnd(0, d.px(a.x), d.py(a.y)); break;
            case "back": KitRenderer.nativeKeyDown(KitRenderer.KEYCODE_BACK); break;
            case "pause": KitRenderer.nativeOnPause(); break;
            case "resume": KitRenderer.nativeOnResume(); break;
            case "answer-yes": SkyHop.answerOldestDialog(true); break;
            case "answer-no": SkyHop.answerOldestDialog(false); break;
            default: break;
        }
    }

    /**
     * Follows the host calls and prints a line per run: the mode (the play screen's name), the
     * frames from the play screen to the result, the run's height (the growth of the total the
     * game sends to its leaderboard; score modes only) and the mode's best as sent.
     */
    static final class RunWatcher {
        private int seen = 0, runs = 0;
        private String mode = null;
        private long startFrame = 0;
        private String best = "-";
        private double total = 0, totalAtStart = 0;

        void update(long frame) {
            List<SkyHop.Call> calls = SkyHop.calls();
            for (; seen < calls.size(); seen++) {
                SkyHop.Call c = calls.get(seen);
                if (c.name.equals("sendAnalyticsScene")) {
                    String scene = (String) c.args.get(0);
                    String m = modeOf(scene, "Game");
                    if (m != null) {
                        if (mode == null) {
                            mode = m;
                            startFrame = frame;
                            best = "-";
                            totalAtStart = total;
                        }
                    } else if (mode != null && modeOf(scene, "Result") != null) {
                        print(frame, "result");
                    }
                } else if (c.name.equals("submitRankData")) {
                    String board = (String) c.args.get(0), score = (String) c.args.get(1);
                    if (board.equals("jp.qeld.skyHop.totalScore")) {
                        try {
                            total = Double.parseDouble(score);
                        } catch (NumberFormatException e) {
                            // not a number: the total is left as it was
                        }
                    } else if (mode != null && boardOf(mode).equals(board)) {
                        best = score;
                    }
                }
            }
        }

        void finish(long frame, String why, String language) {
            update(frame);
            if (mode != null) print(frame, why);
            System.out.println("skyhop-jvm: " + runs + " run(s), " + frame + " frames, language " + language);
        }

        private void print(long frame, String end) {
            runs++;
            String height = mode.equals("time") ? "" : String.format(java.util.Locale.ROOT, " height=%.2fm", total - totalAtStart);
            System.out.println("skyhop-jvm: run=" + runs + " mode=" + mode + " frames=" + (frame - startFrame)
                               + height + " best=" + best + " end=" + end);
            mode = null;
        }

        private static String modeOf(String scene, String prefix) {
            if (scene.equals(prefix + "ScoreNormalView")) return "normal";
            if (scene.equals(prefix + "ScoreHardView")) return "hard";
            if (scene.equals(prefix + "TimeView")) return "time";
            return null;
        }

        private static String boardOf(String mode) {
            switch (mode) {
                case "normal": return "jp.qeld.skyHop.score";
                case "hard": return "jp.qeld.skyHop.scoreHard";
                default: return "jp.qeld.skyHop.timeAttack100m";
            }
        }
    }
}
