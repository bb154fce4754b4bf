// The page as an installed app: its manifest as Chromium reads it, and a
// reload with the server gone that still flies the same flight.
import assert from 'node:assert/strict';
import {execFileSync} from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import {after, before, describe, it} from 'node:test';
import {browsersession, differing, headlessraster, pagedir, pageraster,
        query, tempdir, waitdone} from './harness.mjs';

const top = path.resolve(path.dirname(new URL(import.meta.url).pathname), '../..');

const session = browsersession(before, after);

describe('installable and offline', () => {
  it('has a manifest Chromium reads without errors, and can be installed', async () => {
    const page = await session.chrome.browser.newPage();
    await page.goto(session.site.url);
    await page.evaluate(() => navigator.serviceWorker.ready);
    const cdp = await page.createCDPSession();
    const manifest = await cdp.send('Page.getAppManifest');
    assert.deepEqual(manifest.errors, [], JSON.stringify(manifest.errors));
    const parsed = JSON.parse(manifest.data);
    assert.equal(parsed.name, 'flyby');
    assert.equal(parsed.display, 'standalone');
    for (const icon of parsed.icons) {
      const response = await page.evaluate(async (src) => (await fetch(src)).status, icon.src);
      assert.equal(response, 200, `icon ${icon.src}`);
    }
    const {installabilityErrors} = await cdp.send('Page.getInstallabilityErrors');
    assert.deepEqual(installabilityErrors, [], JSON.stringify(installabilityErrors));
    await page.close();
  });

  it('flies the same flight after a reload with the network gone', async () => {
    const clock = 1000, keys = 'steps:20000', n = 5;
    const dir = tempdir();
    try {
      const expected = headlessraster(dir, clock, keys, n);
      const page = await session.chrome.browser.newPage();
      await page.goto(session.site.url);
      // The worker takes over the page once it has kept the files.
      await page.evaluate(() => navigator.serviceWorker.ready);
      await page.waitForFunction(() => navigator.serviceWorker.controller !== null,
        {polling: 50, timeout: 30000});
      session.site.server.close();
      session.site.server.closeAllConnections();
      await page.setOfflineMode(true);
      await page.goto(session.site.url + query({n: String(n), clock: String(clock), keys, pace: 'max'}));
      await waitdone(page);
      const actual = await pageraster(page);
      assert.ok(actual.equals(expected), `${differing(actual, expected)} pixels differ`);
      await page.close();
    } finally {
      fs.rmSync(dir, {recursive: true, force: true});
    }
  });

  it('flies from a static folder served under any path', async () => {
    const dir = tempdir();
    const dist = path.join(dir, 'dist');
    const server = http.createServer((request, response) => {
      // A plain static host: files under /some/where/ only, by their paths.
      const url = new URL(request.url, 'http://x').pathname;
      const prefix = '/some/where/';
      const name = url.startsWith(prefix) ? url.slice(prefix.length) || 'index.html' : null;
      const type = {'.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css',
                    '.wasm': 'application/wasm'}[path.extname(name || '')];
      if (name === null || name.includes('/') || !fs.existsSync(path.join(dist, name))) {
        response.writeHead(404);
        response.end();
        return;
      }
      response.writeHead(200, type ? {'Content-Type': type} : {});
      response.end(fs.readFileSync(path.join(dist, name)));
    });
    try {
      execFileSync('bash', ['-c', `here="$1"; . "$1/scripts/web.sh"; dist_web "$2" "$3"`,
                            'dist', top, dist, pagedir]);
      await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
      const base = `http://127.0.0.1:${server.address().port}/some/where/`;
      const clock = 7, keys = 'steps:5000', n = 3;
      const expected = headlessraster(dir, clock, keys, n);
      const page = await session.chrome.browser.newPage();
      await page.goto(base + query({n: String(n), clock: String(clock), keys, pace: 'max'}));
      await waitdone(page);
      const actual = await pageraster(page);
      assert.ok(actual.equals(expected), `${differing(actual, expected)} pixels differ`);
      await page.close();
    } finally {
      server.close();
      fs.rmSync(dir, {recursive: true, force: true});
    }
  });
});
