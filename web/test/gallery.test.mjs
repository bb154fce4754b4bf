// The gallery on the page: every entry drawn byte for byte as
// flyby-headless draws it, the panel's thumbnails and a tap that plays an
// entry against a store of its own, fly on, the static export and the
// offline copy holding every entry, and watch mode.
import assert from 'node:assert/strict';
import {execFileSync} from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import {after, before, describe, it} from 'node:test';
import {browsersession, fakewakelock, headless, pagedir, query, tempdir} from './harness.mjs';

const top = path.resolve(path.dirname(new URL(import.meta.url).pathname), '../..');
const session = browsersession(before, after, {ownstore: true, scratch: true});

// The entries as the repository lists them.
const entries = fs.readFileSync(path.join(top, 'data/gallery/gallery.txt'), 'utf8').split('\n')
    .filter((line) => line !== '' && !line.startsWith('#')).map((line) => line.split(' ')[0]);

function headlesspng(name) {
  const png = path.join(session.dir, name + '.png');
  execFileSync(headless, ['--replay', path.join(top, 'data/gallery', name + '.replay'),
                          '--png', png], {cwd: session.dir, stdio: ['ignore', 'ignore', 'pipe']});
  return fs.readFileSync(png);
}

async function entrypage(name, setup = null) {
  // Once more where chromium, busy with the page's worker, loses the new
  // tab's session.
  const page = await session.store.newPage().catch(async () => {
    await new Promise((resolve) => setTimeout(resolve, 500));
    return session.store.newPage();
  });
  page.on('pageerror', (error) => console.error('page error:', error.message));
  if (setup) {
    await page.evaluateOnNewDocument(setup);
  }
  await page.goto(session.site.url + query({gallery: name, pace: 'max'}));
  return page;
}

const flyonshown = (page) => page.waitForFunction(
    () => !document.getElementById('flyon').hidden, {polling: 50, timeout: 120000});

describe('every gallery entry', () => {
  it('is in the built page and its offline list', () => {
    const worker = fs.readFileSync(path.join(pagedir, 'sw.js'), 'utf8');
    assert.ok(entries.length > 0, 'the gallery lists no entry');
    for (const name of entries) {
      assert.ok(fs.existsSync(path.join(pagedir, 'gallery', name + '.replay')), name);
      assert.ok(worker.includes(`'gallery/${name}.replay'`), `${name} is not kept offline`);
    }
  });

  for (const name of entries) {
    it(`${name} draws the PNG flyby-headless --replay writes`, async () => {
      const page = await entrypage(name);
      await flyonshown(page);
      const png = Buffer.from(await page.evaluate(async () => Array.from(
          new Uint8Array(await window.flybyPng()))));
      assert.ok(png.equals(headlesspng(name)), `${name}: the page's PNG differs`);
      await page.close();
    });
  }

  it('is in the static export', () => {
    const dist = path.join(tempdir(), 'dist');
    try {
      execFileSync('bash', ['-c', `here="$1"; . "$1/scripts/web.sh"; dist_web "$2" "$3"`,
                            'dist', top, dist, pagedir]);
      for (const name of entries) {
        assert.ok(fs.readFileSync(path.join(dist, 'gallery', name + '.replay'))
                      .equals(fs.readFileSync(path.join(top, 'data/gallery', name + '.replay'))), name);
      }
      assert.ok(fs.existsSync(path.join(dist, 'gallery/gallery.txt')));
    } finally {
      fs.rmSync(path.dirname(dist), {recursive: true, force: true});
    }
  });
});

describe('the gallery panel', () => {
  it('shows thumbnails; a tap plays an entry in a store of its own, then flies on', async () => {
    const page = await session.store.newPage();
    page.on('pageerror', (error) => console.error('page error:', error.message));
    await page.goto(session.site.url + query({n: '5', clock: '1000', pace: 'max'}));
    await page.waitForFunction(() => document.title === 'flyby - unpaced', {polling: 50});
    await page.evaluate(() => Module.FS.writeFile('/flyby/mine', new Uint8Array(6)));
    await page.evaluate(() => window.flybySynced());
    await page.click('#gallerybutton');
    await page.waitForFunction((count) => document.querySelectorAll('#gallerylist .entry').length ===
                                          count, {polling: 50}, entries.length);
    // Every thumbnail drawn: lit pixels on black.
    await page.waitForFunction(() => Array.from(document.querySelectorAll('#gallerylist canvas'))
        .every((c) => c.getContext('2d').getImageData(0, 0, 160, 120).data
            .some((v, i) => i % 4 !== 3 && v !== 0)), {polling: 200, timeout: 60000});
    const name = entries[0];
    await page.click(`#gallerylist .entry[data-name="${name}"]`);
    await flyonshown(page);
    const expected = headlesspng(name);
    const shown = Buffer.from(await page.evaluate(async () => Array.from(
        new Uint8Array(await window.flybyPng()))));
    assert.ok(shown.equals(expected), 'the entry played from the panel differs');
    assert.deepEqual(await page.evaluate(() => Module.FS.readdir('/flyby').filter((f) => f[0] !== '.')),
                     [], 'the entry sees the visitor\'s files');
    await page.click('#flyon');
    await page.waitForFunction(() => document.title === 'flyby - unpaced', {polling: 50});
    await page.waitForFunction(() => Module.FS.readdir('/flyby').includes('mine'), {polling: 50});
    await page.keyboard.press('Digit6');
    await page.waitForFunction(() => /key:54/.test(window.flybyKeys()), {polling: 50});
    await page.close();
  });

  it('plays an entry with the network gone, once visited', async () => {
    const page = await session.store.newPage();
    await page.goto(session.site.url + query({n: '5', clock: '1000', pace: 'max'}));
    await page.evaluate(() => navigator.serviceWorker.ready);
    await page.waitForFunction(() => navigator.serviceWorker.controller !== null,
                               {polling: 50, timeout: 30000});
    await page.setOfflineMode(true);
    const name = entries[entries.length - 1];
    await page.goto(session.site.url + query({gallery: name, pace: 'max'}));
    await flyonshown(page);
    const shown = Buffer.from(await page.evaluate(async () => Array.from(
        new Uint8Array(await window.flybyPng()))));
    assert.ok(shown.equals(headlesspng(name)), 'the entry offline differs');
    await page.setOfflineMode(false);
    await page.close();
  });
});

describe('watch mode', () => {
  it('plays flight after flight full screen, keeps the screen on, and leaves on a key', async () => {
    const page = await session.store.newPage();
    page.on('pageerror', (error) => console.error('page error:', error.message));
    await page.evaluateOnNewDocument(() => {
      window.flybyWatchTimes = {field: 1, entry: 1};
    });
    await page.evaluateOnNewDocument(fakewakelock);
    await page.goto(session.site.url + query({watch: '', pace: 'max'}));
    await page.waitForFunction(() => window.flybyWatched >= 3, {polling: 100, timeout: 60000});
    const at = await page.evaluate(() => {
      const stage = document.getElementById('stage').getBoundingClientRect();
      return {watching: document.body.classList.contains('watching'),
              stage: [stage.width, stage.height], view: [window.innerWidth, window.innerHeight],
              bar: getComputedStyle(document.getElementById('bar')).display,
              held: window.locks.requested - window.locks.released};
    });
    assert.deepEqual(at, {watching: true, stage: at.view, view: at.view, bar: 'none', held: 1});
    await page.keyboard.press('KeyA');
    await page.waitForFunction(() => !document.body.classList.contains('watching'), {polling: 50});
    await page.waitForFunction(() => !document.getElementById('again').hidden, {polling: 50});
    const count = await page.evaluate(() => window.flybyWatched);
    await new Promise((resolve) => setTimeout(resolve, 2500));
    assert.equal(await page.evaluate(() => window.flybyWatched), count, 'watching goes on');
    assert.equal(await page.evaluate(() => window.locks.requested - window.locks.released), 0);
    await page.close();
  });
});
