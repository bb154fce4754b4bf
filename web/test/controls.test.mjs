// The page's controls past the keyboard: the load list on a phone, the
// pause button and the Pause key, one place for notes, the phone's layout
// and text, again after a run has ended, the picture as a PNG, gamepads,
// the wake lock and sharing a link.
import assert from 'node:assert/strict';
import {execFileSync} from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import {after, before, describe, it} from 'node:test';
import {assertsame, browsersession, fakewakelock, headless, headlessraster, overlaidpixels,
        pageraster, query} from './harness.mjs';

const session = browsersession(before, after, {ownstore: true, scratch: true});
const phone = {isMobile: true, hasTouch: true, deviceScaleFactor: 1};
const upright = {width: 390, height: 844, ...phone};
const sideways = {width: 844, height: 390, ...phone};
const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// A live page of a store of its own, flying unpaced; setup runs before the
// page's own scripts.
async function flying(params = {}, viewport = null, setup = null) {
  const context = await session.chrome.browser.createBrowserContext();
  const page = await context.newPage();
  page.on('pageerror', (error) => console.error('page error:', error.message));
  if (viewport) {
    await page.setViewport(viewport);
  }
  if (setup) {
    await page.evaluateOnNewDocument(setup);
  }
  await page.goto(session.site.url + query({n: '5', clock: '1000', pace: 'max', ...params}));
  await page.waitForFunction(() => document.title.startsWith('flyby - ') &&
                                   !document.title.endsWith('done'), {polling: 50});
  page.closeall = () => context.close();
  return page;
}

async function snapshot(page) {
  const [raster, keys, clock] = await page.evaluate(
      () => [Array.from(window.flybyRaster()), window.flybyRunKeys(), window.flybyClock()]);
  return [Buffer.from(raster), keys, clock];
}

function assertheadless([raster, keys, clock], n, what) {
  assertsame(raster, headlessraster(session.dir, clock, keys, n), `${what} (${keys})`);
}

const overlaid = overlaidpixels;

const visible = (page, id) => page.$eval('#' + id, (element) => {
  const box = element.getBoundingClientRect();
  return getComputedStyle(element).display !== 'none' && box.width > 1 && box.height > 1;
});

describe('the load list on a phone', () => {
  it('is gone once closed or once a file is tapped', async () => {
    const page = await flying({}, upright);
    await page.evaluate(() => Module.FS.writeFile('/flyby/mine', new Uint8Array(6)));
    await page.evaluate(() => window.flybySynced());
    for (const how of ['#loadclose', '#loadlist .name']) {
      await page.tap('#padload');
      assert.ok(await visible(page, 'loadlist'), 'the list shows');
      await page.tap(how);
      assert.ok(!(await visible(page, 'loadlist')), `the list is gone after ${how}`);
      assert.equal(await page.$eval('#loadlist', (list) => list.getBoundingClientRect().height), 0);
      if (how === '#loadclose') {
        await page.keyboard.press('Enter'); // the prompt the closed list left open
      }
    }
    await page.closeall();
  });

  it('with no files says so, and closing it lets the flight go on', async () => {
    const page = await flying({}, upright);
    await page.tap('#padload');
    assert.match(await page.$eval('#loadlist', (list) => list.textContent),
                 /No files in this browser yet/);
    await page.tap('#loadclose');
    await pause(300);
    const first = await snapshot(page);
    assert.match(first[1], /key:108 key:13( steps:\d+)?$/);
    await pause(300);
    const later = await snapshot(page);
    assert.notEqual(later[1], first[1], 'the flight moves on');
    assert.equal(await page.title(), 'flyby - unpaced');
    assertheadless(later, 5, 'after the empty list');
    await page.closeall();
  });
});

describe('pausing', () => {
  it('shows the pause ended by a pad button', async () => {
    const page = await flying({}, upright);
    await page.tap('#pause');
    assert.equal(await page.$eval('#pause', (b) => b.getAttribute('aria-pressed')), 'true');
    const [button] = await page.$$('xpath/.//div[@id="pad"]//button[text()="6"]');
    await button.tap();
    await page.waitForFunction(
        () => document.getElementById('pause').getAttribute('aria-pressed') === 'false',
        {polling: 50, timeout: 3000});
    // The next tap pauses again, as the button shows.
    await page.tap('#pause');
    assert.equal(await page.evaluate(() => Module._flybypaused()), 1);
    await page.closeall();
  });

  it('pauses with the Pause key, which is no key of the run', async () => {
    const page = await flying();
    await page.keyboard.press('Pause');
    await page.waitForFunction(() => Module._flybypaused() === 1, {polling: 50, timeout: 3000});
    const still = (await snapshot(page))[0];
    await pause(400);
    assert.ok((await snapshot(page))[0].equals(still), 'the flight stands still');
    await page.keyboard.press('Pause');
    await page.waitForFunction(() => Module._flybypaused() === 0, {polling: 50, timeout: 3000});
    assert.doesNotMatch(await page.evaluate(() => window.flybyKeys()), /key:/);
    assert.equal(await page.title(), 'flyby - unpaced');
    await page.closeall();
  });
});

describe('notes', () => {
  it('come in one place, drawn on the picture, and go', async () => {
    const page = await flying({pace: '100'});
    await page.waitForFunction(() => document.title === 'flyby - 100 steps/s', {polling: 50});
    await page.click('#marker'); // the marker off: only the notes differ from the raster
    await page.click('#pause');
    await page.evaluate(() => {
      const transfer = new DataTransfer();
      transfer.items.add(new File([new Uint8Array(6)], 'dropped'));
      window.dispatchEvent(new DragEvent('drop', {dataTransfer: transfer, cancelable: true}));
    });
    // The page's own message is drawn where the run's are, and the list over
    // the picture does not show beside it.
    await page.waitForFunction(() => /stored dropped/.test(
        document.getElementById('messages').textContent), {polling: 50});
    assert.ok(!(await visible(page, 'messages')), 'a second line of notes over the picture');
    assert.ok(await overlaid(page, 440, 480) > 0, 'the note is on the picture');
    // Each goes after a few seconds, a pause and a save's alike.
    await page.keyboard.press('Digit6'); // ends the pause
    await page.keyboard.press('KeyS');
    await page.waitForFunction(() => /saved orbisav/.test(
        document.getElementById('messages').textContent), {polling: 50});
    await pause(4500);
    assert.equal(await page.$eval('#messages', (m) => m.textContent), '');
    assert.equal(await overlaid(page, 400, 480), 0, 'a stale note on the picture');
    await page.closeall();
  });

  it('are the page\'s own readable text where the picture is small', async () => {
    const page = await flying({}, upright);
    await page.tap('#marker');
    await page.waitForFunction(() => /probe marker off/.test(
        document.getElementById('messages').textContent), {polling: 50});
    assert.ok(await visible(page, 'messages'));
    const size = await page.$eval('#messages', (m) => parseFloat(getComputedStyle(m).fontSize));
    assert.ok(size >= 14, `notes at ${size} px`);
    assert.equal(await overlaid(page, 0, 480), 0, 'text drawn small on the picture');
    // The help card too, and it speaks of the pad.
    await page.tap('#help');
    const card = await page.$eval('#card', (c) => [c.hidden, c.textContent,
                                                     parseFloat(getComputedStyle(c).fontSize)]);
    assert.equal(card[0], false, 'the card shows');
    assert.match(card[1], /pace - pace \+/);
    assert.doesNotMatch(card[1], /Wheel|Alt\+Enter/);
    assert.ok(card[2] >= 12, `the card at ${card[2]} px`);
    await page.closeall();
  });
});

describe('the phone\'s layout', () => {
  it('shows the URL\'s planet count in the N box', async () => {
    const page = await flying({n: '3'}, upright);
    assert.equal(await page.$eval('#fieldn', (input) => input.value), '3');
    await page.closeall();
  });

  it('on its side: the picture the whole height, every control in sight', async () => {
    const page = await flying({}, sideways);
    const at = await page.evaluate(() => {
      const rect = (element) => element.getBoundingClientRect().toJSON();
      return {canvas: rect(document.getElementById('screen')),
              controls: Array.from(document.querySelectorAll('#pad button, #bar button'))
                  .filter((b) => !b.hidden).map((b) => [b.textContent, rect(b)]),
              scrolls: Array.from(document.querySelectorAll('#pad, #bar, body'))
                  .map((e) => e.scrollHeight - e.clientHeight)};
    });
    assert.ok(at.canvas.height >= 380, `the picture ${at.canvas.width}x${at.canvas.height}`);
    for (const [label, box] of at.controls) {
      assert.ok(box.bottom <= 390.01 && box.right <= 844.01 && box.width >= 44 && box.height >= 44,
                `${label} at ${JSON.stringify(box)}`);
      assert.ok(box.left >= at.canvas.right - 0.01, `${label} over the picture`);
    }
    assert.deepEqual(at.scrolls.map((extra) => extra <= 1), [true, true, true],
                     `scrolling by ${at.scrolls}`);
    await page.closeall();
  });

  it('upright: the pad right below the picture', async () => {
    const page = await flying({}, upright);
    const gap = await page.evaluate(() => document.getElementById('pad').getBoundingClientRect().top -
                                          document.getElementById('screen').getBoundingClientRect().bottom);
    assert.ok(gap >= -0.01 && gap <= 8, `${gap} px between picture and pad`);
    await page.closeall();
  });
});

describe('again', () => {
  it('starts a new run with a new clock once a key has ended one', async () => {
    const page = await flying({n: '7'});
    await page.keyboard.press('KeyQ');
    await page.waitForFunction(() => document.title === 'flyby - done', {polling: 50});
    assert.ok(await visible(page, 'again'), 'the again button');
    const ended = (await snapshot(page))[0];
    await pause(200);
    assert.ok((await snapshot(page))[0].equals(ended), 'the picture stays');
    for (const how of ['#again', '#screen']) {
      await page.click(how);
      await page.waitForFunction(() => document.title === 'flyby - unpaced', {polling: 50});
      await pause(300);
      await page.keyboard.press('Digit6');
      await pause(200);
      const now = await snapshot(page);
      assert.notEqual(now[2], '1000', 'the clock is new');
      assert.match(now[1], /^steps:\d+ key:54/);
      assertheadless(now, 7, `a new run by ${how}`);
      assert.equal(new URL(await page.evaluate(() => window.flybyLink())).searchParams.get('n'), '7');
      await page.keyboard.press('KeyQ');
      await page.waitForFunction(() => document.title === 'flyby - done', {polling: 50});
    }
    await page.closeall();
  });
});

describe('the picture as a PNG', () => {
  it('saves the bytes flyby-headless --png writes at that step', async () => {
    const page = await flying({n: '6', clock: '4242'});
    await pause(200);
    await page.keyboard.press('Digit9');
    await pause(200);
    const cdp = await session.chrome.browser.target().createCDPSession();
    const downloads = path.join(session.dir, 'downloads');
    fs.mkdirSync(downloads, {recursive: true});
    await cdp.send('Browser.setDownloadBehavior', {behavior: 'allow', downloadPath: downloads,
                                                  browserContextId: page.browserContext().id,
                                                  eventsEnabled: true});
    const done = new Promise((resolve) => cdp.on('Browser.downloadProgress', (event) => {
      if (event.state === 'completed') {
        resolve();
      }
    }));
    await page.evaluate(() => document.getElementById('png').addEventListener('click', () => {
      window.keysatpng = window.flybyRunKeys();
    }));
    await page.click('#png');
    await done;
    const keys = await page.evaluate(() => window.keysatpng);
    const saved = fs.readFileSync(path.join(downloads, 'flyby.png'));
    const png = path.join(session.dir, 'expected.png');
    execFileSync(headless, ['--clock', '4242', '--keys', keys, '--png', png, '--', '6'],
                 {cwd: session.dir, stdio: ['ignore', 'ignore', 'pipe']});
    assert.ok(saved.equals(fs.readFileSync(png)), `the PNG at ${keys} differs`);
    await cdp.detach();
    await page.closeall();
  });
});

// A gamepad the page sees through the Gamepad API: set(buttons, axes) moves it.
function fakegamepad() {
  const pad = {id: 'test pad', index: 0, connected: true, mapping: 'standard',
               axes: [0, 0, 0, 0], buttons: Array.from({length: 17}, () => ({pressed: false, value: 0}))};
  navigator.getGamepads = () => [pad];
  window.testpad = {
    connect() {
      const event = new Event('gamepadconnected');
      Object.defineProperty(event, 'gamepad', {value: pad});
      window.dispatchEvent(event);
    },
    set(pressed, axes = [0, 0]) {
      pad.buttons.forEach((b, i) => {
        b.pressed = pressed.includes(i);
        b.value = b.pressed ? 1 : 0;
      });
      pad.axes[0] = axes[0];
      pad.axes[1] = axes[1];
    },
  };
}

describe('gamepads', () => {
  it('kick, stop, launch, pause and pace as the window\'s controller does', async () => {
    const page = await flying({pace: '10000'}, null, fakegamepad);
    await page.waitForFunction(() => document.title === 'flyby - 10000 steps/s', {polling: 50});
    await page.evaluate(() => window.testpad.connect());
    await page.waitForFunction(() => /gamepad test pad connected/.test(
        document.getElementById('messages').textContent), {polling: 50});
    await page.evaluate(() => window.Module._flybywheel(-1)); // unpaced, as the run's keys are
    await page.evaluate(() => window.Module._flybywheel(-1));
    await page.waitForFunction(() => document.title === 'flyby - unpaced', {polling: 50});
    // Each press and what the run reads for it.
    const presses = [[[15], [0, 0], 54], [[], [-1, -1], 55], [[13], [0, 0], 50],
                     [[0], [0, 0], 53], [[1], [0, 0], 32], [[2], [0, 0], 13]];
    for (const [buttons, axes, code] of presses) {
      await page.evaluate((b, a) => window.testpad.set(b, a), buttons, axes);
      await page.waitForFunction((want) => window.flybyKeys().endsWith(want) ||
                                           new RegExp(want + '( steps:\\d+)?$').test(window.flybyKeys()),
                                 {polling: 20, timeout: 3000}, `key:${code}`);
      await page.evaluate(() => window.testpad.set([]));
      await pause(100);
    }
    const flown = await snapshot(page);
    assertheadless(flown, 5, 'the gamepad\'s keys');
    await page.evaluate(() => window.testpad.set([9]));
    await page.waitForFunction(() => Module._flybypaused() === 1, {polling: 50, timeout: 3000});
    await page.evaluate(() => window.testpad.set([]));
    await pause(100);
    await page.evaluate(() => window.testpad.set([0])); // ends the pause, as a key does
    await page.waitForFunction(() => Module._flybypaused() === 0, {polling: 50, timeout: 3000});
    await page.evaluate(() => window.testpad.set([]));
    await pause(100);
    await page.evaluate(() => window.testpad.set([4])); // the left shoulder: slower
    await page.waitForFunction(() => document.title === 'flyby - 100000 steps/s', {polling: 50});
    await page.closeall();
  });
});


describe('the screen kept on', () => {
  it('holds a wake lock while flying, and lets go paused and at the end', async () => {
    const page = await flying({}, null, fakewakelock);
    const locks = (want) => page.waitForFunction(
        (w) => window.locks.requested === w[0] && window.locks.released === w[1],
        {polling: 50, timeout: 5000}, want);
    await locks([1, 0]);
    await page.click('#pause');
    await locks([1, 1]);
    await page.keyboard.press('Digit5');
    await locks([2, 1]);
    await page.keyboard.press('KeyQ');
    await locks([2, 2]);
    await page.closeall();
  });
});

describe('sharing a link', () => {
  it('goes through Web Share where the browser has it', async () => {
    const page = await flying({n: '4', clock: '99'}, null, () => {
      navigator.share = (data) => {
        window.shared = data;
        return Promise.resolve();
      };
    });
    await page.click('#copylink');
    await page.waitForFunction(() => window.shared !== undefined, {polling: 50});
    const shared = await page.evaluate(() => window.shared);
    const link = new URL(shared.url);
    assert.equal(link.searchParams.get('clock'), '99');
    assert.equal(link.searchParams.get('n'), '4');
    await page.waitForFunction(() => /shared/.test(document.getElementById('messages').textContent),
                               {polling: 50});
    // The link flies the same flight.
    const replay = await page.browserContext().newPage();
    await replay.goto(shared.url);
    await replay.waitForFunction(() => document.title.endsWith('done'), {polling: 50});
    assert.ok((await pageraster(replay)).length === 640 * 480);
    await page.closeall();
  });
});
