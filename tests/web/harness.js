// What the page's tests share: the page served and Debian's Chromium (hosts/web/browser.js), and a
// page handle that keeps what the game printed.
'use strict';
const { serve, launch } = require('../../hosts/web/browser');

// The page of the game with the query; resolves once the game runs (or has failed).
async function openPage(browserOrContext, base, query = '', { initScript, viewport } = {}) {
  const context = browserOrContext.newContext ? await browserOrContext.newContext({
    viewport: viewport || { width: 360, height: 640 } }) : browserOrContext;
  const page = await context.newPage();
  const log = [];
  page.on('console', (m) => log.push(m.text()));
  page.on('pageerror', (e) => log.push('pageerror: ' + e.message));
  if (initScript) await page.addInitScript(initScript);
  await page.goto(`${base}/index.html${query ? '?' + query : ''}`);
  await page.waitForFunction(() => window.skyhop && (window.skyhop.started || window.skyhop.ended !== null),
                             null, { timeout: 60000 });
  return { page, context, log };
}

// Waits until pred(lines printed so far) holds; the lines are the game's own output.
async function waitForLine(page, regex, timeout = 60000) {
  const handle = await page.waitForFunction((src) => {
    const re = new RegExp(src);
    return window.skyhop.lines.find((l) => re.test(l)) || null;
  }, regex.source, { timeout, polling: 50 });
  return handle.jsonValue();
}

// The canvas's pixels compared in the page with a PNG served at url: how many pixels differ by
// more than threshold in any channel, within the rows [0, rows) (all when rows is 0).
async function compareCanvas(page, url, { threshold = 32, rows = 0 } = {}) {
  return page.evaluate(async ({ url, threshold, rows }) => {
    const img = await createImageBitmap(await (await fetch(url)).blob());
    const canvas = document.getElementById('canvas');
    if (img.width !== canvas.width || img.height !== canvas.height) {
      return { error: `sizes differ: ${img.width}x${img.height} vs ${canvas.width}x${canvas.height}` };
    }
    const read = (source) => {
      const c = document.createElement('canvas');
      c.width = canvas.width;
      c.height = canvas.height;
      const g = c.getContext('2d');
      g.drawImage(source, 0, 0);
      return g.getImageData(0, 0, c.width, c.height).data;
    };
    const a = read(img), b = read(canvas);
    const h = rows || canvas.height;
    let differ = 0, worst = 0;
    for (let y = 0; y < h; ++y) {
      for (let x = 0; x < canvas.width; ++x) {
        const i = (y * canvas.width + x) * 4;
        const d = Math.max(Math.abs(a[i] - b[i]), Math.abs(a[i + 1] - b[i + 1]), Math.abs(a[i + 2] - b[i + 2]));
        worst = Math.max(worst, d);
        if (d > threshold) ++differ;
      }
    }
    return { differ, worst, pixels: h * canvas.width };
  }, { url, threshold, rows });
}

// The canvas as a PNG data URL (what the player sees now).
async function canvasPixels(page) {
  return page.evaluate(() => {
    const canvas = document.getElementById('canvas');
    const c = document.createElement('canvas');
    c.width = canvas.width;
    c.height = canvas.height;
    const g = c.getContext('2d');
    g.drawImage(canvas, 0, 0);
    return Array.from(g.getImageData(0, 0, c.width, c.height).data);
  });
}

function pixelDifference(a, b, threshold = 8) {
  let differ = 0;
  for (let i = 0; i < a.length; i += 4) {
    const d = Math.max(Math.abs(a[i] - b[i]), Math.abs(a[i + 1] - b[i + 1]), Math.abs(a[i + 2] - b[i + 2]));
    if (d > threshold) ++differ;
  }
  return differ;
}

// The picture of the title's and the how-to's start button, as the demo player knows it.
const START = 'cmm_btn_start_u.png';

async function click(page, at) {
  if (!at) throw new Error('the button is not on screen');
  await page.mouse.click(at.x, at.y);
}

// Waits until the button showing picture is on screen and fully popped in; its middle.
async function button(page, picture, timeout = 30000) {
  const handle = await page.waitForFunction((p) => window.skyhop.findButton(p), picture, { timeout, polling: 50 });
  return handle.jsonValue();
}

async function pressButton(page, picture) {
  await click(page, await button(page, picture));
}

// In a run: a few kicks with a finger in the lower part of the screen, then the hero is left to
// its fate (an enemy, a needle or the ground ends the run).
async function playARun(page) {
  await page.waitForFunction(() => window.skyhop.lines.some((l) => /^analytics\tscene\tGame/.test(l)), null,
                             { timeout: 30000 });
  const canvas = await page.locator('#canvas').boundingBox();
  for (let i = 0; i < 3; ++i) {
    await page.waitForTimeout(400);
    await page.mouse.move(canvas.x + canvas.width / 2, canvas.y + canvas.height * 0.93);
    await page.mouse.down();
    await page.waitForTimeout(60);
    await page.mouse.up();
  }
}

module.exports = { serve, launch, openPage, waitForLine, compareCanvas, canvasPixels, pixelDifference,
                   START, click, button, pressButton, playARun };

