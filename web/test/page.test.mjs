// The page in a real Chromium: the same flight as flyby-headless pixel for
// pixel, the keyboard, the wheel, full screen, the replay link, the file
// store over a reload, files from outside and failed saves and loads.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import {after, before, describe, it} from 'node:test';
import {assertsame, browsersession, headlessraster, overlaidpixels, pageraster,
        query, tempdir, waitdone} from './harness.mjs';

const session = browsersession(before, after);
const {openpage, livepage} = session;

// L, the name typed and Enter in a live page; then the picture a moment on
// and the keys that fly the run to it.
async function loadbytyping(page, name) {
  await page.keyboard.press('KeyL');
  await page.keyboard.type(name);
  await page.keyboard.press('Enter');
  await new Promise((resolve) => setTimeout(resolve, 300));
  const [raster, keys] = await page.evaluate(() => [Array.from(window.flybyRaster()),
                                                    window.flybyRunKeys()]);
  return [Buffer.from(raster), keys];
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
    // The note comes once the save is done. (The store may hold an orbisavA
    // from an earlier test, which the save goes past, so its link says
    // nothing of the name; and while the save syncs the store the run is
    // suspended before the redraw a key is followed by, which the replay
    // has.)
    await page.waitForFunction(
        () => /saved orbisav[A-Z]+/.test(document.getElementById('messages').textContent),
        {polling: 50});
    const [raster, link, keys] = await page.evaluate(
        () => [Array.from(window.flybyRaster()), window.flybyLink(), window.flybyKeys()]);
    assert.match(keys, /^steps:\d+ key:54 steps:\d+ key:115( steps:\d+)?$/);
    assert.match(new URL(link).searchParams.get('keys'), /^pack:[A-Za-z0-9_-]+$/);
    await page.close();
    // The packed link, and an old one with the same keys in plain tokens.
    const plain = new URL(link);
    plain.searchParams.set('keys', keys);
    for (const each of [link, plain.href]) {
      const replay = await session.chrome.browser.newPage();
      await replay.goto(each);
      await waitdone(replay);
      assertsame(await pageraster(replay), Buffer.from(raster), `replay of ${each}`);
      await replay.close();
    }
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
    const dir = tempdir();
    const expected = headlessraster(dir, 1000, `key:108 text:${text}`, -1);
    fs.rmSync(dir, {recursive: true, force: true});
    // However long a loaded machine takes to echo them all.
    await page.waitForFunction((want) => window.flybyRaster().every((v, i) => v === want[i]),
                               {polling: 100, timeout: 10000}, Array.from(expected))
        .catch(() => {});
    assertsame(await pageraster(page), expected, 'the prompt after the burst');
    await page.close();
  });

  it('keeps from the browser only the keys flyby reads', async () => {
    const page = await livepage({n: '5', clock: '1000'});
    await page.keyboard.press('KeyL'); // at the prompt every key below leaves the run going
    const kept = await page.evaluate(() => {
      const cases = [
        ['a', 'KeyA', {}], ['Tab', 'Tab', {}], ['c', 'KeyC', {ctrlKey: true}],
        ['ArrowUp', 'ArrowUp', {}], ['F5', 'F5', {}], ['Shift', 'ShiftLeft', {shiftKey: true}],
        ['t', 'KeyT', {metaKey: true}], ['1', 'Digit1', {ctrlKey: true}],
      ];
      return cases.map(([key, code, mods]) => {
        const event = new KeyboardEvent('keydown', {key, code, cancelable: true, ...mods});
        window.dispatchEvent(event);
        return [key, event.defaultPrevented];
      });
    });
    // F5 is read and still reloads, as F11 and F12 still do theirs; Tab
    // moves the focus.
    assert.deepEqual(kept, [['a', true], ['Tab', false], ['c', true], ['ArrowUp', true],
                            ['F5', false], ['Shift', false], ['t', false], ['1', false]]);
    assert.equal(await page.title(), 'flyby - unpaced');
    await page.close();
  });

  it('starts at the window\'s pace and paces with the mouse wheel, as the title shows',
     async () => {
    const page = await openpage({n: '5', clock: '1000'});
    const title = (text) => page.waitForFunction((want) => document.title === want,
                                                 {polling: 50}, text);
    await title('flyby - 10000 steps/s');
    await page.mouse.move(700, 500);
    await page.mouse.wheel({deltaY: 120}); // towards the user: slower
    await title('flyby - 3000 steps/s');
    for (const pace of ['10000 steps/s', '100000 steps/s', 'unpaced']) {
      await page.mouse.wheel({deltaY: -120});
      await title(`flyby - ${pace}`);
    }
    await page.close();
  });
});

describe('the file store', () => {
  it('keeps a save over a reload and loads it back', async () => {
    // A store of its own, in which this save is the first: saves never
    // replace one another.
    const context = await session.chrome.browser.createBrowserContext();
    const page = await context.newPage();
    await page.goto(session.site.url + query({n: '5', clock: '1000', pace: 'max'}));
    await page.waitForFunction(() => document.title.startsWith('flyby - unpaced'), {polling: 50});
    await page.keyboard.press('KeyS');
    await page.waitForFunction(
        () => /saved orbisavA/.test(document.getElementById('messages').textContent),
        {polling: 50});
    await page.evaluate(() => window.flybySynced());
    const saved = Buffer.from(await page.evaluate(
        () => Array.from(Module.FS.readFile('/flyby/orbisavA'))));
    await page.goto(session.site.url + query({n: '5', clock: '2000', pace: 'max'}));
    await page.waitForFunction(() => document.title.startsWith('flyby - unpaced'), {polling: 50});
    const [raster, keys] = await loadbytyping(page, 'orbisavA');
    const dir = tempdir();
    try {
      fs.writeFileSync(`${dir}/orbisavA`, saved);
      assertsame(raster, headlessraster(dir, 2000, keys, 5), `the loaded scenario, ${keys}`);
    } finally {
      fs.rmSync(dir, {recursive: true, force: true});
    }
    await context.close();
  });
});

describe('the page around the canvas', () => {
  // The canvas at the largest scale that fits the stage, whole where one fits.
  async function scale(page) {
    return page.evaluate(() => {
      const stage = document.getElementById('stage');
      const canvas = document.getElementById('screen');
      const room = Math.min(stage.clientWidth / 640, stage.clientHeight / 480);
      const fits = room >= 1 ? Math.floor(room) : room;
      return [canvas.getBoundingClientRect().width / 640, fits];
    });
  }

  it('goes full screen and back with Alt+Enter and with a double click', async () => {
    const page = await livepage({n: '5', clock: '1000'});
    const full = (on) => page.waitForFunction(
        (want) => (document.fullscreenElement?.id === 'stage') === want, {polling: 50}, on);
    const toggle = async () => {
      await page.keyboard.down('Alt');
      await page.keyboard.press('Enter');
      await page.keyboard.up('Alt');
    };
    await toggle();
    await full(true);
    // The stage fills the screen, the bar below the canvas gone with the rest.
    await page.waitForFunction(() => {
      const stage = document.getElementById('stage').getBoundingClientRect();
      return stage.width === window.innerWidth && stage.height === window.innerHeight;
    }, {polling: 50});
    let [shown, fits] = await scale(page);
    assert.equal(shown, fits, 'the scale in full screen');
    await toggle();
    await full(false);
    [shown, fits] = await scale(page);
    assert.equal(shown, fits, 'the scale back in the page');
    await page.click('#screen', {clickCount: 2});
    await full(true);
    await page.click('#screen', {clickCount: 2});
    await full(false);
    // None of it reached the run, which flies on as it started.
    assert.equal(await page.title(), 'flyby - unpaced');
    assert.match(await page.evaluate(() => window.flybyKeys()), /^(steps:\d+)?$/);
    await page.close();
  });

  it('copies a link that replays the flight up to the click', async () => {
    const page = await livepage({n: '7', clock: '4321'});
    await new Promise((resolve) => setTimeout(resolve, 200));
    await page.keyboard.press('Numpad9'); // its digit, whatever Num Lock says
    await new Promise((resolve) => setTimeout(resolve, 200));
    // The run is suspended while the click's handlers run: this picture is
    // the one the link stands for.
    await page.evaluate(() => document.getElementById('copylink').addEventListener('click', () => {
      window.rasteratcopy = Array.from(window.flybyRaster());
      window.keysatcopy = window.flybyKeys();
    }));
    await page.click('#copylink');
    const [link, raster, shown, keys] = await page.evaluate(() => {
      const field = document.getElementById('link');
      return [field.value, window.rasteratcopy, !field.hidden, window.keysatcopy];
    });
    assert.ok(shown, 'the link is shown beside the canvas');
    const params = new URL(link).searchParams;
    assert.equal(params.get('n'), '7');
    assert.equal(params.get('clock'), '4321');
    assert.equal(params.get('pace'), 'max');
    assert.match(keys, /^steps:\d+ key:57( steps:\d+)?$/);
    assert.match(params.get('keys'), /^pack:[A-Za-z0-9_-]+$/);
    await page.close();
    const replay = await session.chrome.browser.newPage();
    await replay.goto(link);
    await waitdone(replay);
    assertsame(await pageraster(replay), Buffer.from(raster), `replay of ${params.get('keys')}`);
    await replay.close();
  });
});

describe('long sessions and long parameters', () => {
  it('reads a planet count of 601 characters as flyby-headless does', () =>
    comparescript(1000, 'steps:20000', '0'.repeat(600) + '7'));

  it('packs 4000 keys into a link well under 16 KiB that replays them', async () => {
    const page = await livepage({n: '5', clock: '777'});
    // Kicks, a hundred at a time, each batch read before the next.
    for (let batch = 0; batch < 40; ++batch) {
      await page.evaluate((batch) => {
        for (let i = 0; i < 100; ++i) {
          const c = (batch + i) % 3 === 0 ? '4' : '6';
          window.dispatchEvent(new KeyboardEvent('keydown', {key: c, code: 'Digit' + c}));
          window.dispatchEvent(new KeyboardEvent('keyup', {key: c, code: 'Digit' + c}));
        }
      }, batch);
      await page.waitForFunction((want) => (window.flybyKeys().match(/key:/g) || []).length >= want,
                                 {polling: 20}, 100 * (batch + 1));
    }
    await page.evaluate(() => document.getElementById('copylink').addEventListener('click', () => {
      window.rasteratcopy = Array.from(window.flybyRaster());
      window.keysatcopy = window.flybyKeys();
    }));
    await page.click('#copylink');
    const [link, raster, keys] = await page.evaluate(() => [
      document.getElementById('link').value, window.rasteratcopy, window.keysatcopy]);
    assert.equal((keys.match(/key:/g) || []).length, 4000);
    const plain = new URL(link);
    plain.searchParams.set('keys', keys);
    assert.ok(plain.href.length > 30000, `the plain link takes ${plain.href.length}`);
    assert.ok(link.length < 16384, `the link takes ${link.length} characters`);
    await page.close();
    const replay = await session.chrome.browser.newPage();
    await replay.goto(link);
    await waitdone(replay);
    assertsame(await pageraster(replay), Buffer.from(raster), 'the replay of 4000 keys');
    await replay.close();
  });

  it('copies no link longer than the longest servers take, and says why', async () => {
    // The test's own server takes no address over 16 KiB, so the page is
    // told a shorter longest link than its own 16384.
    const page = await openpage({n: '5', clock: '1000', pace: 'max',
                                 keys: 'steps:1 key:54 '.repeat(20) + 'steps:100'});
    await waitdone(page);
    assert.equal(await page.evaluate(() => window.flybyLongestLink), 16384);
    await page.evaluate(() => {
      window.flybyLongestLink = 100;
    });
    await page.click('#copylink');
    const [shown, said] = await page.evaluate(() => [
      !document.getElementById('link').hidden, document.getElementById('messages').textContent]);
    assert.ok(!shown, 'no link is shown');
    assert.match(said, /this session is too long for a link \(\d+ characters, at most 100\): nothing was copied; "replay file" keeps all of it/);
    await page.close();
  });
});

describe('files from outside and failures', () => {
  // A store of its own (an incognito context), so that no other test sees
  // what these leave.
  let context;
  before(async () => {
    context = await session.chrome.browser.createBrowserContext();
  });
  after(async () => {
    await context?.close();
  });

  async function contextpage(params) {
    const page = await context.newPage();
    page.on('pageerror', (error) => console.error('page error:', error.message));
    await page.goto(session.site.url + query({pace: 'max', ...params}));
    return page;
  }

  const messages = (page) => page.evaluate(() => document.getElementById('messages').textContent);

  it('stores a dropped and a picked file, and L loads them', async () => {
    const dir = tempdir();
    try {
      // Two scenarios saved by flyby-headless, taken in under other names.
      headlessraster(dir, 1000, 'steps:500 key:83', 5);
      fs.renameSync(`${dir}/orbisavA`, `${dir}/dropped`);
      headlessraster(dir, 3000, 'steps:500 key:83', 9);
      fs.renameSync(`${dir}/orbisavA`, `${dir}/picked`);
      const page = await contextpage({n: '5', clock: '1000'});
      await page.waitForFunction(() => document.title === 'flyby - unpaced', {polling: 50});
      const dropped = fs.readFileSync(`${dir}/dropped`);
      await page.evaluate((bytes) => {
        const transfer = new DataTransfer();
        transfer.items.add(new File([new Uint8Array(bytes)], 'dropped'));
        window.dispatchEvent(new DragEvent('drop', {dataTransfer: transfer, cancelable: true}));
      }, Array.from(dropped));
      const [chooser] = await Promise.all([page.waitForFileChooser(), page.click('#pick')]);
      await chooser.accept([`${dir}/picked`]);
      await page.waitForFunction(() => Array.from(document.querySelectorAll('#files a'),
                                                  (a) => a.textContent).sort().join() ===
                                           'dropped,picked', {polling: 50});
      assert.match(await messages(page), /stored dropped: press L/);
      assert.match(await messages(page), /stored picked: press L/);
      await page.evaluate(() => window.flybySynced());
      for (const name of ['dropped', 'picked']) {
        await page.goto(session.site.url + query({n: '5', clock: '2000', pace: 'max'}));
        await page.waitForFunction(() => document.title === 'flyby - unpaced', {polling: 50});
        const [raster, keys] = await loadbytyping(page, name);
        assertsame(raster, headlessraster(dir, 2000, keys, 5), `L ${name}: ${keys}`);
      }
      await page.close();
    } finally {
      fs.rmSync(dir, {recursive: true, force: true});
    }
  });

  it('names the page\'s own parameter when it refuses a value', async () => {
    // Digits, as the page passes on, but past the range of a clock.
    const page = await contextpage({n: '5', clock: '99999999999999999999'});
    await waitdone(page);
    const said = await messages(page);
    assert.match(said, /clock takes whole seconds, not '99999999999999999999'/);
    assert.doesNotMatch(said, /--clock/);
    await page.close();
  });

  it('shows a failed load and a failed save beside the canvas', async () => {
    const page = await contextpage({n: '5', clock: '1000',
                                    keys: 'steps:100 key:76 text:nosuchfile steps:100'});
    await waitdone(page);
    assert.match(await messages(page), /cannot load "nosuchfile": No such file or directory/);
    await page.close();
    // A directory at the name is gone past; a store that cannot be written
    // fails the save.
    const live = await contextpage({n: '5', clock: '1000'});
    await live.waitForFunction(() => document.title === 'flyby - unpaced', {polling: 50});
    await live.evaluate(() => Module.FS.mkdir('/flyby/orbisavA'));
    await live.keyboard.press('KeyS');
    await live.waitForFunction(() => /saved orbisavB/.test(
        document.getElementById('messages').textContent), {polling: 50});
    await live.evaluate(() => Module.FS.chmod('/flyby', 0o555));
    await live.keyboard.press('KeyS');
    await live.waitForFunction(() => /cannot save "orbisavC": Permission denied/.test(
        document.getElementById('messages').textContent), {polling: 50});
    await live.evaluate(() => Module.FS.chmod('/flyby', 0o777));
    assert.equal(await live.title(), 'flyby - unpaced', 'the flight goes on');
    await live.close();
  });

  // The overlay is drawn on the canvas over the picture, never into the
  // raster: the help card, the probe marker and a pause, each from a button.
  it('draws the help card, the marker and a pause over the canvas only', async () => {
    const page = await openpage({n: '5', clock: '1000', pace: '100'});
    await page.waitForFunction(() => document.title === 'flyby - 100 steps/s', {polling: 50});
    // Canvas pixels that do not show the raster's colour, in rows [top, bottom).
    const overlaid = (top, bottom) => overlaidpixels(page, top, bottom);
    const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
    const settle = async (test) => {
      for (let i = 0; i < 40 && !(await test()); ++i) {
        await sleep(50);
      }
      return test();
    };
    assert.ok(await settle(async () => await overlaid() > 30), 'the probe marker shows');
    await page.click('#help');
    assert.ok(await settle(async () => await overlaid(100, 380) >= 5000), 'the help card shows');
    await page.click('#help');
    await page.click('#marker');
    assert.equal(await page.$eval('#marker', (b) => b.getAttribute('aria-pressed')), 'false');
    // The flight's newest pixels may be in the raster and not yet on the canvas.
    assert.ok(await settle(async () => await overlaid(0, 440) < 10),
              'no card and no marker above the notes');
    assert.ok(await overlaid(440, 480) > 0, 'the note says the marker is off');
    // Paused, the flight stands still until a key, which is not read.
    await page.click('#pause');
    await sleep(200);
    const still = Array.from(await pageraster(page));
    await sleep(600);
    assert.deepEqual(Array.from(await pageraster(page)), still, 'the flight went on paused');
    await page.keyboard.press('Digit6');
    await page.waitForFunction(
        () => document.getElementById('pause').getAttribute('aria-pressed') === 'false',
        {polling: 50});
    await sleep(300);
    assert.notDeepEqual(Array.from(await pageraster(page)), still, 'the flight goes on');
    assert.doesNotMatch(await page.evaluate(() => window.flybyLink()), /key(%3A|:)54/,
                        'the key that ends a pause is not read');
    await page.close();
  });
});
