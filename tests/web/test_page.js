// The game in its page, in headless Chromium (SwiftShader's WebGL 1): what a player does with the
// mouse or a finger, the keys and the browser's back, the page hidden and shown, a lost context,
// the sound after a gesture, and the records kept in the browser's storage (or not, when the
// browser refuses it).
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const path = require('path');
const h = require('./harness');
const { click, button, pressButton, playARun } = h;

const SOURCE = process.env.SKYHOP_SOURCE_DIR || path.join(__dirname, '..', '..');
const GOLDEN = path.join(SOURCE, 'tests', 'menus', 'golden');

let browser, server;
test.before(async () => {
  server = await h.serve({
    '/golden/title_en.png': path.join(GOLDEN, 'title_en.png'),
    '/golden/title_ja.png': path.join(GOLDEN, 'title_ja.png'),
  });
  browser = await h.launch();
});
test.after(async () => {
  if (browser) await browser.close();
  if (server) await server.close();
});

const START = h.START;

test('the page reaches the title, drawn as the desktop draws it', async (t) => {
  // At 320 x 568 (one pixel per point, as the desktop's golden pictures), 21 fixed frames: the
  // title's float and pulse stand where the golden's do. The host's own banner at the bottom is
  // the page's and not in the game's golden, so the 50 points above the bottom edge are left out.
  for (const lang of ['en', 'ja']) {
    const { page, context, log } = await h.openPage(browser, server.url, `speed=0&size=320x568&lang=${lang}&seed=1`);
    await page.evaluate(() => window.skyhop.step(21));
    assert.ok(log.some((l) => l === 'analytics\tscene\tTopView'), 'the title was shown');
    const r = await h.compareCanvas(page, `/golden/title_${lang}.png`, { threshold: 16, rows: 568 - 50 });
    assert.strictEqual(r.error, undefined, r.error);
    // Measured here: no pixel off by more than 6 levels between SwiftShader and Mesa.
    assert.ok(r.differ <= 64, `${lang}: ${r.differ} of ${r.pixels} pixels differ by more than 16 (worst ${r.worst})`);
    await context.close();
  }
});

test('a session by mouse: title, mode select, how-to, a run and its result, with its summary line', async () => {
  const { page, context, log } = await h.openPage(browser, server.url, 'lang=en&seed=3');
  await pressButton(page, START);
  await pressButton(page, 'mode_1_btn_u.png');
  // A fresh install shows how to play before the first run.
  await pressButton(page, START);
  await playARun(page);
  // The result panel: back to the mode select prints the run's line.
  await pressButton(page, 'cmm_btn_mode_u.png');
  const line = await h.waitForLine(page, /^skyhop: mode=normal height=\d+\.\d\dm frames=\d+ result=\w+$/);
  assert.match(line, /result=(enemy|needle|ground|hold|fall)/);
  assert.ok(log.includes('analytics\tscene\tHowtoView'), 'the how-to was shown');
  await button(page, 'mode_1_btn_u.png');
  await context.close();
});

test('the back key asks whether to leave; a click answers', async () => {
  const { page, context } = await h.openPage(browser, server.url, 'lang=en');
  await button(page, START);
  // Escape: the question; its "no" by a click keeps the game.
  await page.keyboard.press('Escape');
  await click(page, await (await page.waitForFunction(() => window.skyhop.dialogButton(false))).jsonValue());
  await page.waitForFunction(() => window.skyhop.lines.length >= 0 && !window.skyhop.dialogButton(false));
  assert.strictEqual(await page.evaluate(() => window.skyhop.ended), null);
  // The browser's back is the back key too; the page stays.
  const url = page.url();
  await page.evaluate(() => history.back());
  const yes = await (await page.waitForFunction(() => window.skyhop.dialogButton(true))).jsonValue();
  assert.strictEqual(page.url(), url);
  // Backspace while the question is up answers it "no" as a phone's back key would.
  await page.keyboard.press('Backspace');
  await page.waitForFunction(() => !window.skyhop.dialogButton(true));
  // Again, and "yes" by a click: the game ends and the page says so.
  await page.keyboard.press('Escape');
  await click(page, await (await page.waitForFunction(() => window.skyhop.dialogButton(true))).jsonValue());
  await page.waitForFunction(() => window.skyhop.ended !== null, null, { timeout: 10000 });
  assert.strictEqual(await page.evaluate(() => window.skyhop.ended), 0);
  assert.match(await page.locator('#status').textContent(), /ended/);
  await context.close();
});

// A seeded run played by the page's own fixed frames from a touch script, as the desktop plays it.
const RUN_SCRIPT = [
  'options --seed 11 --lang en',
  '30 press cmm_btn_start_u.png',
  '80 press mode_1_btn_u.png',
  '130 press cmm_btn_start_u.png',
  '240 tap', '300 tap', '360 tap',
].join('\n') + '\n';

test('a reload keeps the best score in the browser storage', async () => {
  const context = await browser.newContext({ viewport: { width: 360, height: 640 } });
  await context.route('**/run.txt', (route) => route.fulfill({ body: RUN_SCRIPT, contentType: 'text/plain' }));
  const first = await h.openPage(context, server.url, 'script=run.txt&speed=20');
  await h.waitForLine(first.page, /^skyhop: the game ended/, 90000);
  const line = first.page.evaluate(() => window.skyhop.lines.find((l) => /^skyhop: mode=/.test(l)));
  const height = Number(/height=(\d+\.\d\d)m/.exec(await line)[1]);
  assert.ok(height > 0, `a run with a height (${await line})`);
  // Every save was a rename into the folder and is in IndexedDB when its sync ends.
  await first.page.waitForFunction(() => window.skyhop.storage.syncs > 0 && !window.skyhop.storage.pending);
  const before = await first.page.evaluate(() => ({
    persistent: window.skyhop.storage.persistent,
    board: new TextDecoder().decode(FS.readFile('/data/leaderboard.txt')),
  }));
  assert.ok(before.persistent, 'IndexedDB opened');
  assert.match(before.board, /jp\.qeld\.skyHop\.score\t/);
  await first.page.close();

  // The same browser profile, the page loaded afresh: the records are there before the title.
  const again = await h.openPage(context, server.url, 'lang=en');
  await button(again.page, START);
  const after = await again.page.evaluate(() => ({
    files: FS.readdir('/data'),
    board: new TextDecoder().decode(FS.readFile('/data/leaderboard.txt')),
  }));
  assert.strictEqual(after.board, before.board);
  // The mode select shows that best (the game's own records, read at start-up).
  await pressButton(again.page, START);
  await button(again.page, 'mode_1_btn_u.png');
  assert.ok(!again.log.some((l) => /cannot be opened/.test(l)), 'no storage refusal');
  // F1: the leaderboard view, with that best, closed by a click on its button.
  await again.page.keyboard.press('F1');
  const ok = await (await again.page.waitForFunction(() => window.skyhop.dialogButton(false))).jsonValue();
  const best = /jp\.qeld\.skyHop\.score\t(\S+)/.exec(before.board)[1];
  assert.ok(again.log.some((l) => l.startsWith('WebUtils: dialog') && l.includes(`: ${best} m`)),
            again.log.filter((l) => l.startsWith('WebUtils: dialog')).join('\n'));
  await click(again.page, ok);
  await again.page.waitForFunction(() => !window.skyhop.dialogButton(false));
  await context.close();
  return after;
});

test('a lost WebGL context and its restore keep the scene', async () => {
  const { page, context, log } = await h.openPage(browser, server.url, 'speed=0&lang=en&seed=2');
  await page.evaluate(() => window.skyhop.step(40));
  const before = await h.canvasPixels(page);
  await page.evaluate(() => {
    window.lose = document.getElementById('canvas').getContext('webgl').getExtension('WEBGL_lose_context');
    window.lose.loseContext();
  });
  await page.waitForFunction(() => document.getElementById('canvas').getContext('webgl').isContextLost());
  // Frames asked for while it is lost draw nothing and advance nothing.
  await page.evaluate(() => window.skyhop.step(5));
  await page.evaluate(() => window.lose.restoreContext());
  await page.waitForFunction(() => !document.getElementById('canvas').getContext('webgl').isContextLost());
  await page.waitForFunction(() => window.skyhop.lines !== null && true);
  await page.waitForTimeout(200);
  assert.ok(log.some((l) => l === 'skyhop: the WebGL context was restored'), log.slice(-5).join('\n'));
  await page.evaluate(() => window.skyhop.redraw());
  const after = await h.canvasPixels(page);
  assert.strictEqual(h.pixelDifference(before, after), 0, 'the same frame, every texture uploaded again');
  // And it goes on: the next frames draw (the title's buttons pulse).
  await page.evaluate(() => window.skyhop.step(30));
  const later = await h.canvasPixels(page);
  assert.ok(h.pixelDifference(after, later) > 0);
  await context.close();
});

test('the page hidden and shown sends the game to the background and back', async () => {
  const { page, context, log } = await h.openPage(browser, server.url, 'lang=en');
  await button(page, START);
  const hide = async (hidden) => page.evaluate((hidden) => {
    Object.defineProperty(document, 'hidden', { configurable: true, get: () => hidden });
    Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => (hidden ? 'hidden' : 'visible') });
    document.dispatchEvent(new Event('visibilitychange'));
  }, hidden);
  await hide(true);
  assert.ok(log.includes('skyhop: the page is hidden'));
  await hide(false);
  assert.ok(log.includes('skyhop: the page is shown'));
  await pressButton(page, START);  // still played
  await button(page, 'mode_1_btn_u.png');
  await context.close();
});

test('sound reaches Web Audio after the first gesture', async () => {
  const { page, context } = await h.openPage(browser, server.url, 'lang=en');
  await button(page, START);
  const quiet = await page.evaluate(() => ({ state: Module.skyhopAudio.context.state, ...Module.skyhopAudio.stats }));
  assert.strictEqual(quiet.state, 'suspended', 'no sound before a gesture');
  assert.strictEqual(quiet.played, 0);
  assert.strictEqual(quiet.musicStarted, 0);
  // The start button: a gesture, and the button's sound.
  await pressButton(page, START);
  await page.waitForFunction(() => Module.skyhopAudio.context.state === 'running' && Module.skyhopAudio.stats.played > 0,
                             null, { timeout: 10000 });
  const heard = await page.evaluate(() => Module.skyhopAudio.stats);
  assert.ok(heard.decoded > 0, 'the browser decoded the game\'s sounds');
  assert.strictEqual(heard.failures, 0);
  await context.close();
});

test('a storage the browser refuses leaves the game playable on its defaults', async () => {
  const refuse = () => {
    // As a private window or a site whose storage is blocked answers.
    Object.defineProperty(window, 'indexedDB', { configurable: true, get: () => ({
      open() { throw new DOMException('The user denied permission to access the database.', 'SecurityError'); },
    }) });
  };
  const { page, context, log } = await h.openPage(browser, server.url, 'lang=en', { initScript: refuse });
  await button(page, START);
  const warning = log.find((l) => /browser storage cannot be opened/.test(l));
  assert.match(warning || '', /SecurityError: The user denied permission/);
  assert.strictEqual(await page.evaluate(() => window.skyhop.storage.persistent), false);
  await pressButton(page, START);
  await pressButton(page, 'mode_1_btn_u.png');
  await pressButton(page, START);
  await playARun(page);
  await pressButton(page, 'cmm_btn_mode_u.png');
  await h.waitForLine(page, /^skyhop: mode=normal height=/);
  await context.close();
});


test('a finger on a touch screen is a touch too', async () => {
  const context = await browser.newContext({ viewport: { width: 360, height: 640 }, hasTouch: true, isMobile: true });
  const { page } = await h.openPage(context, server.url, 'lang=en');
  const at = await button(page, START);
  await page.touchscreen.tap(at.x, at.y);
  await button(page, 'mode_1_btn_u.png');
  await context.close();
});

test('played by hand, frames take the time between animation frames, capped after a stall', async () => {
  const { page, context } = await h.openPage(browser, server.url, 'lang=en');
  await button(page, START);
  const times = await page.evaluate(async () => {
    const nextFrame = () => new Promise((r) => requestAnimationFrame(() => r(window.skyhop.frameTime())));
    const before = await nextFrame();
    const end = performance.now() + 1500;  // the page stalls for a second and a half
    while (performance.now() < end) { /* busy */ }
    const stalled = await nextFrame();
    const after = await nextFrame();
    return { before, stalled, after };
  });
  const cap = 1 / 15;  // the engine's longest frame
  assert.ok(times.before > 0 && times.before <= cap, JSON.stringify(times));
  assert.ok(Math.abs(times.stalled - cap) < 1e-6, `the frame after the stall steps the cap: ${JSON.stringify(times)}`);
  assert.ok(times.after > 0 && times.after <= cap, JSON.stringify(times));
  await context.close();
});
