// What the page's tests and benchmark share: a static server for the built
// page, Debian's chromium through puppeteer-core, flyby-headless runs, and
// a reader for the 4-bit PNGs flyby-headless writes.
import assert from 'node:assert/strict';
import {execFileSync} from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import puppeteer from 'puppeteer-core';

const here = path.dirname(new URL(import.meta.url).pathname);
const top = path.resolve(here, '../..');
export const pagedir = process.env.FLYBY_WEB_DIR || path.join(top, 'build-web');
export const headless = process.env.FLYBY_HEADLESS || path.join(top, 'build/flyby-headless');
export const chromium = process.env.FLYBY_CHROMIUM || '/usr/bin/chromium';

const types = {
  '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css',
  '.wasm': 'application/wasm', '.webmanifest': 'application/manifest+json',
  '.svg': 'image/svg+xml', '.png': 'image/png', '.txt': 'text/plain',
};

// Serves the built page on 127.0.0.1 at a free port.
export async function serve() {
  const server = http.createServer((request, response) => {
    // The page's files and the gallery's folder, nothing above them.
    const url = decodeURIComponent(new URL(request.url, 'http://x').pathname).slice(1);
    const name = url === '' ? 'index.html' : url;
    const file = path.join(pagedir, name);
    if (name.split('/').includes('..')) {
      response.writeHead(404);
      response.end();
      return;
    }
    fs.readFile(file, (error, data) => {
      if (error) {
        response.writeHead(404);
        response.end();
        return;
      }
      response.writeHead(200, {'Content-Type': types[path.extname(name)] || 'application/octet-stream'});
      response.end(data);
    });
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return {server, url: `http://127.0.0.1:${server.address().port}/index.html`};
}

// Chromium with a profile of its own, so that no store is shared between runs.
export async function launch() {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'flyby-chromium-'));
  const args = ['--disable-gpu', '--disable-quic', '--no-first-run',
                '--disable-background-networking', '--disable-component-update',
                '--disable-sync', '--window-size=1400,1100'];
  if (process.getuid && process.getuid() === 0) {
    args.push('--no-sandbox'); // chromium's sandbox does not run as root
  }
  const browser = await puppeteer.launch({
    executablePath: chromium, headless: true, userDataDir: profile, args,
    defaultViewport: {width: 1400, height: 1100},
  });
  return {
    browser,
    async close() {
      await browser.close();
      fs.rmSync(profile, {recursive: true, force: true});
    },
  };
}

export function query(params) {
  return '?' + new URLSearchParams(params).toString();
}

// Until fn(arg) is true in the page, asked every 50 ms for at most timeout
// ms: waitForFunction, for a page that a script of its own navigated
// (where puppeteer's wait can miss the new document).
export async function until(page, fn, arg, timeout = 30000) {
  for (const end = Date.now() + timeout; Date.now() < end;) {
    if (await page.evaluate(fn, arg)) {
      return;
    }
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  throw new Error(`not true within ${timeout} ms: ${fn}`);
}

export async function waitdone(page, timeout = 120000) {
  await page.waitForFunction(() => document.title.endsWith('done'), {timeout, polling: 50});
}

export async function pageraster(page) {
  return Buffer.from(await page.evaluate(() => Array.from(window.flybyRaster())));
}

// Runs flyby-headless in dir and returns its picture as palette indices.
export function headlessraster(dir, clock, keys, n) {
  const png = path.join(dir, 'flyby-test.png');
  const args = ['--clock', String(clock), '--keys', keys, '--png', png, '--'];
  if (n !== undefined) {
    args.push(String(n));
  }
  execFileSync(headless, args, {cwd: dir, stdio: ['ignore', 'ignore', 'pipe']});
  const pixels = readpng(fs.readFileSync(png));
  fs.rmSync(png);
  return pixels;
}

// The palette indices of an indexed PNG of 640x480 at 4 or 8 bits.
export function readpng(data) {
  let offset = 8;
  let width = 0, height = 0, depth = 0;
  const idat = [];
  while (offset < data.length) {
    const length = data.readUInt32BE(offset);
    const type = data.toString('latin1', offset + 4, offset + 8);
    const body = data.subarray(offset + 8, offset + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      depth = body[8];
    } else if (type === 'IDAT') {
      idat.push(body);
    }
    offset += 12 + length;
  }
  const raw = zlib.inflateSync(Buffer.concat(idat));
  const stride = Math.ceil(width * depth / 8);
  const rows = Buffer.alloc(stride * height);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    const out = rows.subarray(y * stride, (y + 1) * stride);
    const up = y > 0 ? rows.subarray((y - 1) * stride, y * stride) : Buffer.alloc(stride);
    const bpp = Math.max(1, depth / 8);
    for (let i = 0; i < stride; ++i) {
      const a = i >= bpp ? out[i - bpp] : 0;
      const b = up[i];
      const c = i >= bpp ? up[i - bpp] : 0;
      let v = line[i];
      if (filter === 1) v += a;
      else if (filter === 2) v += b;
      else if (filter === 3) v += (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c;
        const pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        v += pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      out[i] = v & 255;
    }
  }
  const pixels = Buffer.alloc(width * height);
  for (let y = 0; y < height; ++y) {
    for (let x = 0; x < width; ++x) {
      const byte = rows[y * stride + Math.floor(x * depth / 8)];
      pixels[y * width + x] = depth === 4 ? (x % 2 === 0 ? byte >> 4 : byte & 15) : byte;
    }
  }
  return pixels;
}

// How many pixels differ, for a message that says how far apart two are.
export function differing(a, b) {
  let count = 0;
  for (let i = 0; i < a.length; ++i) {
    count += a[i] !== b[i] ? 1 : 0;
  }
  return count;
}

export function tempdir() {
  return fs.mkdtempSync(path.join(os.tmpdir(), 'flyby-web-'));
}

// The server and the browser a test file shares, set up before its tests and
// ended after them: session.site, session.chrome and session.store, where
// pages open (with ownstore, a browser context of the file's own, so that no
// other test sees the files these leave), and with scratch session.dir, a
// directory of its own.
export function browsersession(before, after, {ownstore = false, scratch = false} = {}) {
  const session = {};
  before(async () => {
    session.site = await serve();
    session.chrome = await launch();
    session.store = ownstore ? await session.chrome.browser.createBrowserContext()
                             : session.chrome.browser;
    if (scratch) {
      session.dir = tempdir(); // for flyby-headless's files
    }
  });
  after(async () => {
    if (ownstore) {
      await session.store?.close();
    }
    await session.chrome?.close();
    session.site?.server.close();
    if (session.dir) {
      fs.rmSync(session.dir, {recursive: true, force: true});
    }
  });
  // A page of the session's store at the page's URL with params.
  session.openpage = async (params) => {
    const page = await session.store.newPage();
    page.on('pageerror', (error) => console.error('page error:', error.message));
    await page.goto(session.site.url + query(params));
    return page;
  };
  // A live page (no key script) that has started flying, unpaced.
  session.livepage = async (params) => {
    const page = await session.openpage({pace: 'max', ...params});
    await page.waitForFunction(() => document.title === 'flyby - unpaced', {polling: 50});
    return page;
  };
  return session;
}

export function assertsame(actual, expected, what) {
  assert.equal(actual.length, 640 * 480);
  assert.ok(actual.equals(expected), `${what}: ${differing(actual, expected)} pixels differ`);
}

// Canvas pixels in rows [top, bottom) that do not show the raster's colour:
// what the overlay draws over the picture.
export function overlaidpixels(page, top = 0, bottom = 480) {
  return page.evaluate((y0, y1) => {
    const palette = [0x000000, 0x0000aa, 0x00aa00, 0x00aaaa, 0xaa0000, 0xaa00aa, 0xaa5500,
                     0xaaaaaa, 0x555555, 0x5555ff, 0x55ff55, 0x55ffff, 0xff5555, 0xff55ff,
                     0xffff55, 0xffffff];
    const raster = window.flybyRaster();
    const data = document.getElementById('screen').getContext('2d')
        .getImageData(0, 0, 640, 480).data;
    let count = 0;
    for (let i = y0 * 640; i < y1 * 640; ++i) {
      const shown = data[4 * i] << 16 | data[4 * i + 1] << 8 | data[4 * i + 2];
      count += shown !== palette[raster[i]];
    }
    return count;
  }, top, bottom);
}

// For evaluateOnNewDocument: a screen wake lock that counts its requests and
// releases in window.locks.
export function fakewakelock() {
  window.locks = {requested: 0, released: 0};
  Object.defineProperty(navigator, 'wakeLock', {value: {
    request() {
      window.locks.requested += 1;
      const sentinel = new EventTarget();
      sentinel.release = () => {
        window.locks.released += 1;
        return Promise.resolve();
      };
      return Promise.resolve(sentinel);
    },
  }});
}
