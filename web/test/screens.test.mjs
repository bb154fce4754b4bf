// The page on phones, tablets and desktops: the whole picture on screen at
// every size, messages that never move it, and Tab left to the browser.
import assert from 'node:assert/strict';
import {after, before, describe, it} from 'node:test';
import {browsersession, query} from './harness.mjs';

const session = browsersession(before, after);

const phone = {isMobile: true, hasTouch: true, deviceScaleFactor: 1};
const screens = [
  ['a phone upright', {width: 390, height: 844, ...phone}],
  ['a phone on its side', {width: 844, height: 390, ...phone}],
  ['a tablet', {width: 820, height: 1180, ...phone}],
  ['a laptop', {width: 1280, height: 720}],
  ['a desktop', {width: 1920, height: 1080}],
  ['a 4K screen', {width: 3840, height: 2160}],
];

async function livepage(viewport, params = {}) {
  const page = await session.chrome.browser.newPage();
  page.on('pageerror', (error) => console.error('page error:', error.message));
  if (viewport) {
    await page.setViewport(viewport);
  }
  await page.goto(session.site.url + query({pace: 'max', n: '5', clock: '1000', ...params}));
  await page.waitForFunction(() => document.title === 'flyby - unpaced', {polling: 50});
  return page;
}

// Where the canvas is, and the scale the stage leaves room for.
function placement(page) {
  return page.evaluate(() => {
    const stage = document.getElementById('stage');
    const box = document.getElementById('screen').getBoundingClientRect();
    const space = stage.getBoundingClientRect();
    const room = Math.min(space.width / 640, space.height / 480);
    return {left: box.left, top: box.top, width: box.width, height: box.height,
            right: box.right, bottom: box.bottom, room,
            viewwidth: window.innerWidth, viewheight: window.innerHeight};
  });
}

function assertonscreen(at, what) {
  const slack = 0.01; // layout rounds to fractions of a pixel
  assert.ok(at.left >= -slack && at.top >= -slack && at.right <= at.viewwidth + slack &&
            at.bottom <= at.viewheight + slack, `${what}: the canvas at ${JSON.stringify(at)}`);
  const scale = at.width / 640;
  assert.ok(Math.abs(at.height - 480 * scale) < 0.01, `${what}: 640x480 shown ${at.width}x${at.height}`);
  const fits = at.room >= 1 ? Math.floor(at.room) : at.room;
  assert.ok(Math.abs(scale - fits) < 0.001, `${what}: scale ${scale}, room for ${fits}`);
  if (scale >= 1) {
    assert.equal(scale, Math.round(scale), `${what}: a whole scale`);
  }
}

describe('the whole picture on every screen', () => {
  for (const [what, viewport] of screens) {
    it(`${what}, ${viewport.width}x${viewport.height}`, async () => {
      const page = await livepage(viewport);
      const at = await placement(page);
      assertonscreen(at, what);
      // Room for more than a quarter of the picture's size everywhere.
      assert.ok(at.width >= 320, `${what}: shown ${at.width} wide`);
      await page.close();
    });
  }
});

describe('messages over the picture', () => {
  it('leave the canvas where it is, eight in a row, and go after a few seconds', async () => {
    const page = await livepage({width: 1280, height: 720});
    const before = await placement(page);
    for (let i = 0; i < 8; ++i) {
      await page.keyboard.press('KeyS');
      await page.waitForFunction((count) => window.flybyNotes >= count, {polling: 50}, i + 1);
      assert.deepEqual(await placement(page), before, `after message ${i + 1}`);
    }
    // Over the picture, inside the stage that goes full screen.
    const inside = await page.evaluate(() => {
      const messages = document.getElementById('messages');
      return messages.textContent.includes('saved') &&
             document.getElementById('stage').contains(messages);
    });
    assert.ok(inside, 'the messages show inside the stage');
    await page.waitForFunction(() => document.getElementById('messages').textContent === '',
                               {polling: 100, timeout: 15000});
    assert.deepEqual(await placement(page), before, 'once they have gone');
    await page.close();
  });

  it('show in full screen', async () => {
    const page = await livepage({width: 1280, height: 720});
    await page.click('#screen', {clickCount: 2});
    await page.waitForFunction(() => document.fullscreenElement !== null, {polling: 50});
    await page.keyboard.press('KeyS');
    await page.waitForFunction(() => window.flybyNotes >= 1, {polling: 50});
    const shown = await page.evaluate(() => {
      const box = document.getElementById('messages').getBoundingClientRect();
      return document.fullscreenElement.contains(document.getElementById('messages')) &&
             box.height > 0 && box.top >= 0 && box.bottom <= window.innerHeight;
    });
    assert.ok(shown, 'the message on the full screen');
    await page.close();
  });
});

describe('keys the browser keeps', () => {
  it('Tab and Shift+Tab move the focus to the controls and the run flies on', async () => {
    const page = await livepage({width: 1280, height: 720});
    const focused = () => page.evaluate(() => document.activeElement.tagName);
    await page.keyboard.press('Tab');
    assert.equal(await focused(), 'BUTTON');
    await page.keyboard.press('Tab');
    assert.equal(await focused(), 'BUTTON');
    await page.keyboard.down('Shift');
    await page.keyboard.press('Tab');
    await page.keyboard.up('Shift');
    assert.equal(await focused(), 'BUTTON');
    await new Promise((resolve) => setTimeout(resolve, 200));
    assert.equal(await page.title(), 'flyby - unpaced');
    assert.match(await page.evaluate(() => window.flybyRunKeys()),
                 /^(steps:\d+)?$/);
    await page.close();
  });
});
