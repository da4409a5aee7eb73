package jnitest;

import java.io.File;
import java.nio.file.Files;
import java.nio.file.StandardCopyOption;

import jp.plumet.cmm.GameDriver;
import jp.plumet.cmm.GameActivity;
import kit.KitRenderer;

/**
 * The library started on an assets folder that lacks a file the game needs (the wall outlines):
 * nativeInit names the file and its fault in one line (the test's command counts it) and starts
 * no game; the host's frames, touches, the back key and a background and foreground go on without
 * a crash or a Java exception.
 */
public final class BrokenAssetsTest {
    private BrokenAssetsTest() {}

    public static void main(String[] args) throws Exception {
        GameActivity.loadLibrary();
        Probe.load();
        File assets = Check.freshDir("broken-assets");
        File source = new File(System.getProperty("skyhop.assets"));
        for (String name : new String[] {"localized_en", "localized_ja", "localized_ko"}) {
            Files.copy(new File(source, name).toPath(), new File(assets, name).toPath(), StandardCopyOption.REPLACE_EXISTING);
        }
        KitRenderer.nativeSetContext(assets.getPath(), Check.freshDir("broken-assets-data").getPath(), "en");
        GameDriver d = new GameDriver(180, 320);
        d.frames(10);
        d.tap(160, 168);
        d.back();
        d.pause();
        d.frames(5);
        d.resume();
        d.frames(10);
        Check.isTrue(Screens.seen().isEmpty(), "no screen was shown: " + Screens.seen());
        Check.isTrue(d.failure() == null, "no exception on the GL thread");
        d.stop();
        Check.finish("BrokenAssetsTest");
    }
}
