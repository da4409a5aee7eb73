package jnitest;

import java.awt.image.BufferedImage;
import java.io.File;

import javax.imageio.ImageIO;

import jp.plumet.cmm.GameActivity;
import jp.plumet.cmm.GameDriver;
import jp.qeld.skyHop.SkyHop;

/**
 * A GL context loss in the middle of the title: "reference" draws 90 frames and saves the last;
 * "loss" throws the library's context away after frame 45, initialises the renderer again and
 * compares its frame 90 with the reference (same seed, fixed steps: the same picture). The scene
 * carries on, no second application is built and every picture comes back.
 */
public final class ContextTest {
    private ContextTest() {}

    public static void main(String[] args) throws Exception {
        final boolean loss = args[0].equals("loss");
        final File reference = new File(args[1]);
        GameActivity.loadLibrary();
        Probe.load();
        kit.KitRenderer.nativeSetContext(System.getProperty("skyhop.assets"), Check.freshDir("context-" + args[0]).getPath(), "en");
        GameDriver d = new GameDriver(320, 568);
        d.frames(45);
        if (loss) {
            d.loseContext();
            d.onGlThread(() -> {
                Check.isTrue(Probe.readPixels() != null, "a context again after nativeInit");
                return null;
            });
        }
        d.frames(45);
        int[] pixels = d.onGlThread(Probe::readPixels);
        Check.isTrue(pixels != null, "frame 90 was drawn");
        if (pixels != null) {
            BufferedImage image = toImage(pixels);
            File out = loss ? new File(reference.getParentFile(), "context-loss.png") : reference;
            ImageIO.write(image, "png", out);
            if (loss) compare(ImageIO.read(reference), image);
        }
        int titles = 0;
        for (SkyHop.Call c : SkyHop.callsNamed("sendAnalyticsScene")) if (c.args.get(0).equals("TopView")) titles++;
        Check.equal(1, titles, "one title screen (no second application)");
        Check.isTrue(d.failure() == null, "no exception on the GL thread");
        d.stop();
        Check.finish("ContextTest " + args[0]);
    }

    static BufferedImage toImage(int[] p) {
        int w = p[0], h = p[1];
        BufferedImage image = new BufferedImage(w, h, BufferedImage.TYPE_INT_ARGB);
        image.setRGB(0, 0, w, h, p, 2, w);
        return image;
    }

    // Each channel within 3 of the reference, and at most 0.1 % of the pixels beyond that.
    static void compare(BufferedImage expected, BufferedImage actual) {
        Check.equal(expected.getWidth() + "x" + expected.getHeight(), actual.getWidth() + "x" + actual.getHeight(), "picture size");
        if (expected.getWidth() != actual.getWidth() || expected.getHeight() != actual.getHeight()) return;
        long off = 0;
        for (int y = 0; y < expected.getHeight(); y++) {
            for (int x = 0; x < expected.getWidth(); x++) {
                int a = expected.getRGB(x, y), b = actual.getRGB(x, y);
                for (int shift = 0; shift < 32; shift += 8) {
                    if (Math.abs(((a >>> shift) & 0xFF) - ((b >>> shift) & 0xFF)) > 3) {
                        off++;
                        break;
                    }
                }
            }
        }
        long total = (long) expected.getWidth() * expected.getHeight();
        Check.isTrue(off * 1000 <= total, "frame 90 after the context loss matches the reference (" + off + " of " + total + " pixels differ)");
    }
}
