// The touch pad on a phone: each button the keyboard's key (the picture
// flyby-headless draws for that key), held buttons repeating, the pace,
// loading a file by tap and deleting one, a new field, and a layout that
// leaves the whole picture clear.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import {after, before, describe, it} from 'node:test';
import {browsersession, differing, headlessraster, query} from './harness.mjs';

const session = browsersession(before, after, {ownstore: true, scratch: true});

const phone = {isMobile: true, hasTouch: true, deviceScaleFactor: 1};

async function padpage(params, viewport = {width: 390, height: 844, ...phone}) {
  const page = await session.store.newPage();
  page.on('pageerror', (error) => console.error('page error:', error.message));
  await page.setViewport(viewport);
  await page.goto(session.site.url + query({n: '5', clock: '1000', pace: 'max', ...params}));
  await page.waitForFunction(() => document.title.startsWith('flyby - ') &&
                                   !document.title.endsWith('done'), {polling: 50});
  return page;
}

const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// The picture and the keys that fly the run to it, at one moment.
async function snapshot(page) {
  const [raster, keys] = await page.evaluate(() => [Array.from(window.flybyRaster()),
                                                    window.flybyRunKeys()]);
  return [Buffer.from(raster), keys];
}

function assertheadless(raster, keys, what) {
  const expected = headlessraster(session.dir, 1000, keys, 5);
  assert.ok(raster.equals(expected), `${what} (${keys}): ${differing(raster, expected)} pixels differ`);
}

describe('the pad\'s buttons are the keyboard\'s keys', () => {
  // The button, and the code the keyboard's key gives.
  const buttons = [
    ['7', 55], ['8', 56], ['9', 57], ['4', 52], ['5', 53], ['6', 54], ['1', 49], ['2', 50],
    ['3', 51], ['launch', 32], ['Enter', 13], ['save', 115], ['load', 108],
  ];
  for (const [label, code] of buttons) {
    it(`${label} presses key ${code}`, async () => {
      const page = await padpage({});
      await pause(150);
      const [button] = await page.$$(`xpath/.//div[@id="pad"]//button[text()="${label}"]`);
      await button.tap();
      await pause(200);
      if (label === 'load') {
        // Past the prompt, which a key script cannot leave open.
        await page.tap('#loadclose');
        await page.keyboard.type('nosuchfile');
        await page.keyboard.press('Enter');
        await pause(200);
      }
      const [raster, keys] = await snapshot(page);
      assert.match(keys, new RegExp(`^steps:\\d+ key:${code}( steps:\\d+|$| key:110)`));
      assertheadless(raster, keys, label);
      await page.close();
    });
  }

  it('repeats a held button on the keyboard\'s timing', async () => {
    const page = await padpage({});
    await pause(150);
    const [button] = await page.$$('xpath/.//div[@id="pad"]//button[text()="6"]');
    const touch = await button.touchStart();
    await pause(1200);
    await touch.end();
    await pause(200);
    const [raster, keys] = await snapshot(page);
    // The first at once, the repeats after the typematic delay.
    const count = keys.split(' ').filter((word) => word === 'key:54').length;
    assert.ok(count >= 3 && count <= 12, `${count} kicks in ${keys}`);
    assertheadless(raster, keys, 'a held 6');
    await page.close();
  });

  it('paces with its buttons as with the wheel', async () => {
    const page = await padpage({pace: '10000'});
    const title = (want) => page.waitForFunction((text) => document.title === text,
                                                 {polling: 50}, want);
    await title('flyby - 10000 steps/s');
    await page.tap('#faster');
    await title('flyby - 100000 steps/s');
    await page.tap('#slower');
    await page.tap('#slower');
    await title('flyby - 3000 steps/s');
    await page.close();
  });
});

describe('the store by touch', () => {
  it('loads a file with a tap on its name and deletes one after asking', async () => {
    headlessraster(session.dir, 3000, 'steps:500 key:83', 9);
    fs.renameSync(`${session.dir}/orbisavA`, `${session.dir}/tapped`);
    headlessraster(session.dir, 3000, 'steps:700 key:83', 9);
    fs.renameSync(`${session.dir}/orbisavA`, `${session.dir}/spare`);
    const page = await padpage({});
    for (const name of ['tapped', 'spare']) {
      await page.evaluate((bytes, file) => {
        const transfer = new DataTransfer();
        transfer.items.add(new File([new Uint8Array(bytes)], file));
        window.dispatchEvent(new DragEvent('drop', {dataTransfer: transfer, cancelable: true}));
      }, Array.from(fs.readFileSync(`${session.dir}/${name}`)), name);
    }
    // (The store may hold an orbisavA from a test above.)
    const mine = (names) => names.filter((name) => ['spare', 'tapped'].includes(name));
    await page.waitForFunction(() => document.querySelectorAll('#files a').length >= 2,
                               {polling: 50});
    await page.tap('#padload');
    const names = await page.$$eval('#loadlist .name', (list) => list.map((b) => b.textContent));
    assert.deepEqual(mine(names), ['spare', 'tapped']);
    const [tapped] = await page.$$('xpath/.//div[@id="loadlist"]//button[text()="tapped"]');
    await tapped.tap();
    await pause(300);
    const [raster, keys] = await snapshot(page);
    assert.match(keys, /key:108( steps:\d+)? key:116 key:97 key:112 key:112 key:101 key:100 key:13/);
    assertheadless(raster, keys, 'the file loaded by tap');
    assert.equal(await page.$eval('#loadlist', (list) => list.hidden), true);

    // Delete asks: no keeps the file, yes takes it from the store.
    const stored = () => page.evaluate(() => Module.FS.readdir('/flyby').filter((n) => n[0] !== '.'));
    for (const answer of [false, true]) {
      await page.tap('#padload');
      page.once('dialog', (dialog) => (answer ? dialog.accept() : dialog.dismiss()));
      await page.tap('#loadlist button[title="delete spare"]');
      assert.deepEqual(mine((await stored()).sort()), answer ? ['tapped'] : ['spare', 'tapped']);
      assert.equal(await page.$$eval('#files a', (list) => list.some((a) => a.textContent === 'spare')),
                   !answer);
      await page.tap('#loadclose');
    }
    await page.close();
  });

  it('starts a new field of N planets', async () => {
    const page = await padpage({});
    await page.$eval('#fieldn', (input) => {
      input.value = '9';
    });
    await Promise.all([page.waitForNavigation(), page.tap('#newfieldgo')]);
    assert.equal(new URL(page.url()).searchParams.get('n'), '9');
    await page.waitForFunction(() => document.title === 'flyby - unpaced', {polling: 50});
    await page.close();
  });
});

describe('the pad\'s place', () => {
  const screens = [
    ['upright, below the picture', {width: 390, height: 844, ...phone}, 'below'],
    ['on its side, beside it', {width: 844, height: 390, ...phone}, 'beside'],
    ['a tablet upright', {width: 820, height: 1180, ...phone}, 'below'],
  ];
  for (const [what, viewport, where] of screens) {
    it(`on a phone ${what}: clear of the whole picture, buttons of 44 px or more`, async () => {
      const page = await padpage({}, viewport);
      const at = await page.evaluate(() => {
        const rect = (element) => element.getBoundingClientRect().toJSON();
        return {
          canvas: rect(document.getElementById('screen')),
          pad: rect(document.getElementById('pad')),
          buttons: Array.from(document.querySelectorAll('#pad button'), rect),
          view: [window.innerWidth, window.innerHeight],
        };
      });
      const {canvas, pad} = at;
      assert.ok(canvas.left >= 0 && canvas.top >= -0.01 && canvas.right <= at.view[0] + 0.01 &&
                canvas.bottom <= at.view[1] + 0.01, `the picture at ${JSON.stringify(canvas)}`);
      if (where === 'below') {
        assert.ok(pad.top >= canvas.bottom - 0.01, `pad ${JSON.stringify(pad)}`);
      } else {
        assert.ok(pad.left >= canvas.right - 0.01, `pad ${JSON.stringify(pad)}`);
      }
      for (const button of at.buttons) {
        assert.ok(button.width >= 44 && button.height >= 44, JSON.stringify(button));
        assert.ok(button.right <= at.view[0] + 0.01, `a button off the screen: ${JSON.stringify(button)}`);
      }
      const touch = await page.evaluate(() => ['pad', 'screen'].map(
          (id) => getComputedStyle(document.getElementById(id)).touchAction));
      assert.deepEqual(touch, ['none', 'none']);
      await page.close();
    });
  }

  it('is behind the pad button on a desktop, and goes full screen with the picture', async () => {
    const page = await padpage({}, {width: 1280, height: 720});
    assert.equal(await page.$eval('#pad', (pad) => pad.hidden), true);
    await page.click('#padtoggle');
    assert.equal(await page.$eval('#pad', (pad) => pad.hidden), false);
    await page.click('#screen', {clickCount: 2});
    await page.waitForFunction(() => document.fullscreenElement?.id === 'main', {polling: 50});
    await page.waitForFunction(() => {
      const canvas = document.getElementById('screen').getBoundingClientRect();
      const pad = document.getElementById('pad').getBoundingClientRect();
      return pad.width > 0 && pad.left >= canvas.right - 0.01 && canvas.left >= 0 &&
             canvas.top >= 0 && canvas.bottom <= window.innerHeight + 0.01;
    }, {polling: 50, timeout: 5000});
    await page.close();
  });
});
