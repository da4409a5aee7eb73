// scripts/web --headless: the built page in headless Chromium, played by the demo player. Prints the
// game's summary lines, leaves a picture of the page every few seconds in a folder (and the last
// one as end.png), and exits 0 once the demo player is back at the title.
//
//   node play_headless.js --out DIR [--runs N] [--seed N] [--mode normal|hard|time] [--lang CODE]
//                         [--every SECONDS] [--speed N]
'use strict';
const fs = require('fs');
const path = require('path');
const { serve, launch } = require('./browser');

function options(argv) {
  const o = { out: '', runs: '1', seed: '', mode: '', lang: '', every: 5, speed: '2' };
  for (let i = 0; i < argv.length; i += 2) {
    const key = argv[i].replace(/^--/, ''), value = argv[i + 1];
    if (!(key in o) || value === undefined) throw new Error(`unknown option or missing value: ${argv[i]}`);
    o[key] = key === 'every' ? Number(value) : value;
  }
  if (!o.out) throw new Error('--out DIR is needed');
  return o;
}

(async () => {
  const o = options(process.argv.slice(2));
  fs.mkdirSync(o.out, { recursive: true });
  const server = await serve();
  const browser = await launch();
  const context = await browser.newContext({ viewport: { width: 960, height: 720 } });
  const page = await context.newPage();
  page.on('console', (m) => {
    const text = m.text();
    if (/^skyhop: /.test(text)) console.log(text);
  });
  const query = new URLSearchParams({ autoplay: '1', runs: o.runs, speed: o.speed });
  for (const k of ['seed', 'mode', 'lang']) if (o[k]) query.set(k, o[k]);
  const url = `${server.url}/index.html?${query}`;
  console.log(`web: ${url}`);
  await page.goto(url);
  let n = 0;
  const shoot = async (name) => {
    const file = path.join(o.out, name);
    await page.screenshot({ path: file });
    return file;
  };
  let ended = null;
  const deadline = Date.now() + 30 * 60 * 1000;  // a demo that never ends still stops
  while (ended === null && Date.now() < deadline) {
    await page.waitForTimeout(o.every * 1000);
    ended = await page.evaluate(() => window.skyhop.ended);
    await shoot(`page-${String(++n).padStart(4, '0')}.png`);
  }
  const last = await shoot('end.png');
  console.log(`web: ${n} pictures in ${o.out} (the last: ${last})`);
  await browser.close();
  await server.close();
  process.exit(ended === 0 ? 0 : 1);
})().catch((e) => {
  console.error(`web: ${e.message}`);
  process.exit(1);
});
