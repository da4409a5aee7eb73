package jp.plumet.cmm;

import java.io.BufferedReader;
import java.io.IOException;
import java.io.Reader;
import java.util.ArrayList;
import java.util.List;

/**
 * A script of touches, one action a line, in the desktop program's format: "FRAME ACTION [ARGS]"
 * with # comments. Actions: tap [x y], down [x y], up, back, answer yes|no, pause, resume.
 * Coordinates are design points (x from the left, y up from the bottom; default 160, 60). An
 * action happens before its frame (1 = the first frame); a tap's finger goes up before the next.
 */
public final class TouchScript {
    /** One action. */
    public static final class Action {
        public final long frame;
        public final String kind; // down, up, back, answer-yes, answer-no, pause, resume
        public final float x, y;

        Action(long frame, String kind, float x, float y) {
            this.frame = frame;
            this.kind = kind;
            this.x = x;
            this.y = y;
        }
    }

    private final List<Action> actions = new ArrayList<>();

    /** The actions in the order they happen. */
    public List<Action> actions() { return actions; }

    /** Reads a script; a bad line throws with "NAME:LINE: what is wrong". */
    public static TouchScript parse(Reader in, String name) throws IOException {
        TouchScript script = new TouchScript();
        BufferedReader r = new BufferedReader(in);
        String line;
        int lineNo = 0;
        long lastFrame = 0;
        boolean down = false;
        float downX = 160, downY = 60;
        while ((line = r.readLine()) != null) {
            lineNo++;
            int hash = line.indexOf('#');
            if (hash >= 0) line = line.substring(0, hash);
            line = line.trim();
            if (line.isEmpty()) continue;
            String[] f = line.split("\\s+");
            String where = name + ":" + lineNo + ": ";
            long frame;
            try {
                frame = Long.parseLong(f[0]);
            } catch (NumberFormatException e) {
                throw new IOException(where + "\"" + f[0] + "\" is not a frame number");
            }
            if (frame < 1) throw new IOException(where + "frames count from 1");
            if (frame < lastFrame) throw new IOException(where + "frame " + frame + " comes before frame " + lastFrame);
            if (f.length < 2) throw new IOException(where + "no action");
            String action = f[1];
            float x = 160, y = 60;
            if ((action.equals("tap") || action.equals("down")) && f.length != 2) {
                if (f.length != 4) throw new IOException(where + action + " takes no coordinates or two");
                try {
                    x = Float.parseFloat(f[2]);
                    y = Float.parseFloat(f[3]);
                } catch (NumberFormatException e) {
                    throw new IOException(where + "bad coordinates");
                }
                if (!Float.isFinite(x) || !Float.isFinite(y)) throw new IOException(where + "bad coordinates");
            } else if (action.equals("answer")) {
                if (f.length != 3 || !(f[2].equals("yes") || f[2].equals("no")))
                    throw new IOException(where + "answer takes yes or no");
            } else if (f.length != 2) {
                throw new IOException(where + action + " takes no arguments");
            }
            switch (action) {
                case "tap":
                    if (down) throw new IOException(where + "tap while the finger is down");
                    script.actions.add(new Action(frame, "down", x, y));
                    script.actions.add(new Action(frame + 1, "up", x, y));
                    lastFrame = frame + 1;
                    continue;
                case "down":
                    if (down) throw new IOException(where + "the finger is already down");
                    down = true;
                    downX = x;
                    downY = y;
                    script.actions.add(new Action(frame, "down", x, y));
                    break;
                case "up":
                    if (!down) throw new IOException(where + "the finger is not down");
                    down = false;
                    script.actions.add(new Action(frame, "up", downX, downY));
                    break;
                case "back":
                case "pause":
                case "resume":
                    script.actions.add(new Action(frame, action, 0, 0));
                    break;
                case "answer":
                    script.actions.add(new Action(frame, "answer-" + f[2], 0, 0));
                    break;
                default:
                    throw new IOException(where + "unknown action \"" + action + "\"");
            }
            lastFrame = frame;
        }
        return script;
    }
}
