// Same game: a seeded session replayed from a touch script in the page prints the summary lines
// that the desktop program's headless run of the same script prints on this machine, and the
// page's replay repeats itself exactly.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { execFileSync } = require('child_process');
const h = require('./harness');

const SCRIPT = path.join(__dirname, 'data', 'same_game.txt');
const DESKTOP = process.env.SKYHOP_DESKTOP_PROGRAM;

const summary = (lines) => lines.filter((l) => /^skyhop: mode=/.test(l));

function desktopLines() {
  const data = fs.mkdtempSync(path.join(os.tmpdir(), 'skyhop-same-game-'));
  try {
    const out = execFileSync(DESKTOP, ['--headless', '--quiet', '--script', SCRIPT], {
      encoding: 'utf8', env: { ...process.env, SKYHOP_DATA_DIR: data, SKYHOP_AUDIO: 'silent' }, timeout: 300000,
    });
    return summary(out.split('\n'));
  } finally {
    fs.rmSync(data, { recursive: true, force: true });
  }
}

async function pageLines(browser, server) {
  // A fresh profile: fresh records, as the desktop's fresh folder.
  const { page, context } = await h.openPage(browser, server.url, 'script=same_game.txt&speed=30');
  await h.waitForLine(page, /^skyhop: the game ended/, 240000);
  const lines = summary(await page.evaluate(() => window.skyhop.lines));
  await context.close();
  return lines;
}

test('the page replays a touch script as the desktop program does', async () => {
  assert.ok(DESKTOP && fs.existsSync(DESKTOP), `the desktop program is built (SKYHOP_DESKTOP_PROGRAM=${DESKTOP})`);
  const desktop = desktopLines();
  assert.strictEqual(desktop.length, 2, desktop.join('\n'));
  const server = await h.serve({ '/same_game.txt': SCRIPT });
  const browser = await h.launch();
  try {
    const first = await pageLines(browser, server);
    // The same floating point in WebAssembly (IEEE single and double, no fused operations):
    // measured here, the lines are the same to the last digit.
    assert.deepStrictEqual(first, desktop);
    const second = await pageLines(browser, server);
    assert.deepStrictEqual(second, first, 'the page repeats its own replay');
  } finally {
    await browser.close();
    await server.close();
  }
});
