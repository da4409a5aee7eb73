// The host's advertisements in the page, drawn by the overlay the desktop draws with: the
// interstitial after every fifth run and the rewarded video of the continue offer, in fixed frames
// stepped by the test.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const os = require('os');
const path = require('path');
const h = require('./harness');
const { click } = h;

const START = h.START;
const SHOTS = process.env.SKYHOP_WEB_SHOTS || os.tmpdir();

let browser, server;
test.before(async () => {
  server = await h.serve();
  browser = await h.launch();
});
test.after(async () => {
  if (browser) await browser.close();
  if (server) await server.close();
});

test('the interstitial after every fifth run: a card over the game, closed by a click on its button', async () => {
  // Fixed frames stepped by the test; in each run a kick every second until something ends it,
  // the result panel's retry starts the next.
  const { page, context, log } = await h.openPage(browser, server.url, 'speed=0&size=320x568&lang=en&seed=5&ad-seconds=3');
  const stepUntil = async (what, pred, arg = null, limit = 5000) => {
    for (let i = 0; i < limit; i += 10) {
      const found = await page.evaluate(pred, arg);
      if (found) return found;
      await page.evaluate(() => window.skyhop.step(10));
    }
    throw new Error(`${what} did not come within ${limit} frames:\n${log.slice(-8).join('\n')}`);
  };
  const clickButton = async (picture) => {
    await click(page, await stepUntil(picture, (p) => window.skyhop.findButton(p), picture));
    await page.evaluate(() => window.skyhop.step(2));
  };
  await clickButton(START);
  await clickButton('mode_1_btn_u.png');
  await clickButton(START);
  const canvas = await page.locator('#canvas').boundingBox();
  const playUntilResult = async () => {
    for (let frames = 0; frames < 6000; frames += 60) {
      await page.evaluate(() => window.skyhop.step(60));
      if (await page.evaluate(() => window.skyhop.findButton('cmm_btn_retry_st_u.png'))) return;
      await page.mouse.click(canvas.x + canvas.width / 2, canvas.y + canvas.height * 0.93);
    }
    throw new Error('the run did not end');
  };
  for (let run = 1; run <= 4; ++run) {
    await playUntilResult();
    await clickButton('cmm_btn_retry_st_u.png');
  }
  await playUntilResult();
  // The fifth result: the cover, then the card with its countdown.
  const close = await stepUntil('the ad card', () => window.skyhop.closeButton());
  assert.ok(log.includes('WebUtils: interstitial starts'), log.slice(-8).join('\n'));
  await page.screenshot({ path: path.join(SHOTS, 'web_interstitial.png') });
  await click(page, close);
  await stepUntil('the close', () => !window.skyhop.closeButton());
  await page.evaluate(() => window.skyhop.step(5));
  assert.ok(log.includes('WebUtils: interstitial closed by its button'));
  // The game goes on behind it: the result panel's buttons answer again.
  await clickButton('cmm_btn_retry_st_u.png');
  await context.close();
});

test('the continue offer: the rewarded video card, watched to the end, and the run goes on', async () => {
  // The demo player, at fixed frames stepped here, takes the continue on its first result of
  // 100 m or more and says yes to the video question (seed 11 reaches it in its first run).
  const { page, context, log } = await h.openPage(browser, server.url, 'autoplay=1&runs=1&seed=11&speed=0&size=320x568&lang=en&ad-seconds=2');
  let card = null;
  for (let frames = 0; frames < 20000 && !card; frames += 60) {
    await page.evaluate(() => window.skyhop.step(60));
    card = await page.evaluate(() => window.skyhop.closeButton());
  }
  assert.ok(card, `the video card came up:\n${log.filter((l) => /WebUtils|skyhop:/.test(l)).slice(-8).join('\n')}`);
  assert.ok(log.includes('WebUtils: video starts'));
  await page.screenshot({ path: path.join(SHOTS, 'web_video.png') });
  for (let frames = 0; frames < 600 && !log.includes('WebUtils: video watched to the end'); frames += 10) {
    await page.evaluate(() => window.skyhop.step(10));
  }
  assert.ok(log.includes('WebUtils: video watched to the end'));
  await page.evaluate(() => window.skyhop.step(120));
  assert.ok(!(await page.evaluate(() => window.skyhop.closeButton())), 'the card is gone');
  assert.ok(log.some((l) => /^analytics\tevent\tVideoAds\tShow/.test(l)), 'the game heard the video start');
  await context.close();
});
