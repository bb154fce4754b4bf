// The page in a real Chromium: the same flight as flyby-headless pixel for
// pixel, the keyboard, the wheel, and the file store over a reload.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import {after, before, describe, it} from 'node:test';
import {differing, headlessraster, launch, pageraster, query, serve, tempdir,
        waitdone} from './harness.mjs';

let site, chrome;

before(async () => {
  site = await serve();
  chrome = await launch();
});

after(async () => {
  await chrome?.close();
  site?.server.close();
});

async function openpage(params) {
  const page = await chrome.browser.newPage();
  page.on('pageerror', (error) => console.error('page error:', error.message));
  await page.goto(site.url + query(params));
  return page;
}

// A live page (no key script) that has started flying, unpaced.
async function livepage(params) {
  const page = await openpage({pace: 'max', ...params});
  await page.waitForFunction(() => document.title === 'flyby - unpaced', {polling: 50});
  return page;
}

function assertsame(actual, expected, what) {
  assert.equal(actual.length, 640 * 480);
  assert.ok(actual.equals(expected), `${what}: ${differing(actual, expected)} pixels differ`);
}

// A scripted page against flyby-headless with the same arguments, both
// run in fresh file stores.
async function comparescript(clock, keys, n) {
  const dir = tempdir();
  try {
    const expected = headlessraster(dir, clock, keys, n);
    const page = await openpage({n: String(n), clock: String(clock), keys, pace: 'max'});
    await waitdone(page);
    assertsame(await pageraster(page), expected, `n=${n} clock=${clock} keys=${keys}`);
    await page.close();
  } finally {
    fs.rmSync(dir, {recursive: true, force: true});
  }
}

describe('a key script plays as in flyby-headless', () => {
  for (const n of [5, 20]) {
    it(`20000 steps among ${n} planets`, () => comparescript(1000, 'steps:20000', n));
  }
  it('kicks, a stop, a relaunch, a save and its load', () =>
    comparescript(1000, 'steps:3000 key:54 steps:2000 key:56 steps:1500 key:53 steps:500 ' +
                  'key:32 steps:2000 key:83 steps:1000 key:76 text:orbisavA steps:5000', 5));
});

describe('the keyboard', () => {
  it('kicks and saves from real key events, and the link replays them', async () => {
    const page = await livepage({n: '5', clock: '1234'});
    await new Promise((resolve) => setTimeout(resolve, 300));
    await page.keyboard.press('Digit6');
    await new Promise((resolve) => setTimeout(resolve, 200));
    await page.keyboard.press('KeyS');
    await page.waitForFunction(() => document.querySelector('#files a')?.textContent === 'orbisavA',
                               {polling: 50});
    const [raster, link] = await page.evaluate(() => [Array.from(window.flybyRaster()),
                                                      window.flybyLink()]);
    const keys = new URL(link).searchParams.get('keys');
    assert.match(keys, /^steps:\d+ key:54 steps:\d+ key:115( steps:\d+)?$/);
    await page.close();
    const replay = await chrome.browser.newPage();
    await replay.goto(link);
    await waitdone(replay);
    assertsame(await pageraster(replay), Buffer.from(raster), `replay of ${keys}`);
    await replay.close();
  });

  it('reads a burst of 100 keys in order', async () => {
    const text = Array.from({length: 100}, (_, i) => 'abcdefghijklmnopqrstuvwxyz0123456789'[i % 36])
                     .join('');
    const page = await livepage({n: '-1', clock: '1000'});
    await page.keyboard.press('KeyL');
    // All at once, faster than the run reads them: more than the key buffer holds.
    await page.evaluate((typed) => {
      for (const c of typed) {
        const code = /\d/.test(c) ? 'Digit' + c : 'Key' + c.toUpperCase();
        window.dispatchEvent(new KeyboardEvent('keydown', {key: c, code}));
        window.dispatchEvent(new KeyboardEvent('keyup', {key: c, code}));
      }
    }, text);
    await new Promise((resolve) => setTimeout(resolve, 500));
    const dir = tempdir();
    const expected = headlessraster(dir, 1000, `key:108 text:${text}`, -1);
    fs.rmSync(dir, {recursive: true, force: true});
    assertsame(await pageraster(page), expected, 'the prompt after the burst');
    await page.close();
  });

  it('paces with the mouse wheel, as the title shows', async () => {
    const page = await livepage({n: '5', clock: '1000'});
    await page.mouse.move(700, 500);
    await page.mouse.wheel({deltaY: 120});
    await page.waitForFunction(() => document.title === 'flyby - 100000 steps/s', {polling: 50});
    await page.mouse.wheel({deltaY: -120});
    await page.waitForFunction(() => document.title === 'flyby - unpaced', {polling: 50});
    await page.close();
  });
});

describe('the file store', () => {
  it('keeps a save over a reload and loads it back', async () => {
    const saving = 'steps:1000 key:83';
    const loading = 'steps:10 key:76 text:orbisavA steps:20000';
    const page = await openpage({n: '5', clock: '1000', keys: saving});
    await waitdone(page);
    await page.evaluate(() => window.flybySynced());
    await page.goto(site.url + query({n: '5', clock: '2000', keys: loading}));
    await waitdone(page);
    const dir = tempdir();
    headlessraster(dir, 1000, saving, 5);
    const expected = headlessraster(dir, 2000, loading, 5);
    fs.rmSync(dir, {recursive: true, force: true});
    assertsame(await pageraster(page), expected, 'the loaded scenario');
    await page.close();
  });
});
