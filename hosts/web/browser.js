// Debian's Chromium driven through playwright-core (installed by scripts/setup --web, outside the
// tree; no browser is downloaded) and a static server of the built page on 127.0.0.1: what
// scripts/web --headless and the page's tests (tests/web) open the page with.
'use strict';
const fs = require('fs');
const http = require('http');
const path = require('path');
const { execFileSync } = require('child_process');

function pageFolder() {
  const dir = process.env.SKYHOP_WEB_PAGE;  // build/web/page
  if (!dir || !fs.existsSync(path.join(dir, 'skyhop.js'))) throw new Error(`no built page in ${dir} (SKYHOP_WEB_PAGE)`);
  return dir;
}
const NODE_MODULES = process.env.SKYHOP_WEB_NODE_MODULES;

function playwright() {
  try {
    return require(path.join(NODE_MODULES || '', 'playwright-core'));
  } catch (e) {
    throw new Error(`playwright-core is not in ${NODE_MODULES}: run scripts/setup --web (${e.message})`);
  }
}

// The browser the player would have: $SKYHOP_CHROMIUM, else chromium on PATH.
function chromiumPath() {
  if (process.env.SKYHOP_CHROMIUM) return process.env.SKYHOP_CHROMIUM;
  for (const name of ['chromium', 'chromium-browser']) {
    try {
      return execFileSync('sh', ['-c', `command -v ${name}`], { encoding: 'utf8' }).trim();
    } catch (e) { /* next */ }
  }
  throw new Error('no chromium on PATH: run scripts/setup --web (or set SKYHOP_CHROMIUM)');
}

const TYPES = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
                '.data': 'application/octet-stream', '.png': 'image/png', '.txt': 'text/plain' };

// Serves the page folder, and files of extra (url path -> file) beside it, on 127.0.0.1.
function serve(extra = {}) {
  const PAGE = pageFolder();
  const server = http.createServer((req, res) => {
    const url = decodeURIComponent(new URL(req.url, 'http://x').pathname);
    let file = extra[url];
    if (!file) {
      file = path.join(PAGE, path.normalize(url === '/' ? '/index.html' : url));
      if (!file.startsWith(PAGE + path.sep)) file = null;
    }
    if (!file || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      res.writeHead(404);
      res.end();
      return;
    }
    res.writeHead(200, { 'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream',
                         'Cache-Control': 'no-store' });
    fs.createReadStream(file).pipe(res);
  });
  return new Promise((resolve) => {
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      resolve({ url: `http://127.0.0.1:${port}`, close: () => new Promise((r) => server.close(r)) });
    });
  });
}

// WebGL through SwiftShader, and none of the browser's own connections (the machine has no network).
const CHROMIUM_ARGS = ['--use-gl=angle', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
  '--disable-background-networking', '--disable-component-update', '--disable-sync', '--no-first-run',
  '--disable-default-apps', '--disable-features=Translate,MediaRouter'];

async function launch() {
  return playwright().chromium.launch({ executablePath: chromiumPath(), headless: true, args: CHROMIUM_ARGS });
}

module.exports = { serve, launch, chromiumPath, CHROMIUM_ARGS };
