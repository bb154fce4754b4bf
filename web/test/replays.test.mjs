// Replay files both ways: one recorded by flyby-headless played in the page
// (dropped or picked), and the page's own run downloaded as one that
// flyby-headless plays to the page's picture.
import assert from 'node:assert/strict';
import {execFileSync} from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import {after, before, describe, it} from 'node:test';
import {assertsame, browsersession, headless, pageraster, readpng, until,
        waitdone} from './harness.mjs';

const session = browsersession(before, after, {ownstore: true, scratch: true});

// flyby-headless with args in session.dir; its picture as palette indices.
function headlesspng(args) {
  const png = path.join(session.dir, 'replay-test.png');
  execFileSync(headless, ['--png', png, ...args], {cwd: session.dir, stdio: ['ignore', 'ignore', 'pipe']});
  const pixels = readpng(fs.readFileSync(png));
  fs.rmSync(png);
  return pixels;
}

const {livepage} = session;

describe('a replay file from flyby-headless', () => {
  // Kicks, a save and the load of it, a stop, the Escape at the script's end.
  const keys = 'steps:3000 key:54 steps:2000 key:115 steps:500 key:108 text:orbisavA ' +
               'steps:1000 key:53 steps:4000';
  let recorded, expected;
  before(() => {
    headlesspng(['--clock', '1000', '--keys', keys, '--record', 'flight.replay', '--', '5']);
    recorded = fs.readFileSync(path.join(session.dir, 'flight.replay'));
    expected = headlesspng(['--replay', 'flight.replay']);
  });

  // The picture at the moment the page says the replay has played: from
  // there the run flies on live, as the window's does.
  function catchend() {
    let module;
    Object.defineProperty(window, 'Module', {configurable: true, get: () => module, set(value) {
      module = value;
      const note = value.flybyPage.note;
      value.flybyPage.note = (text) => {
        if (/the replay has played/.test(text)) {
          window.replayend = Array.from(window.flybyRaster());
        }
        note(text);
      };
    }});
  }

  for (const how of ['dropped', 'picked']) {
    it(`plays ${how} to the picture of flyby-headless --replay, then flies on`, async () => {
      // At the window's pace: flown on unpaced from a replay's end, the page
      // does not answer yet.
      const page = await session.openpage({n: '9', clock: '3000', pace: '10000'});
      await page.evaluateOnNewDocument(catchend);
      if (how === 'dropped') {
        await page.evaluate((bytes) => {
          const transfer = new DataTransfer();
          transfer.items.add(new File([new Uint8Array(bytes)], 'flight.replay'));
          window.dispatchEvent(new DragEvent('drop', {dataTransfer: transfer, cancelable: true}));
        }, Array.from(recorded));
      } else {
        const [chooser] = await Promise.all([page.waitForFileChooser(), page.click('#pick')]);
        await chooser.accept([path.join(session.dir, 'flight.replay')]);
      }
      await page.waitForNavigation();
      assert.equal(new URL(page.url()).searchParams.get('replay'), 'flight.replay');
      await until(page, () => window.replayend !== undefined);
      assertsame(Buffer.from(await page.evaluate(() => window.replayend)), expected,
                 `the replay ${how}`);
      // Live from there on: a key kicks, and the run has not ended.
      await page.keyboard.press('Digit6');
      await until(page, () => /key:54/.test(window.flybyKeys()));
      assert.notEqual(await page.title(), 'flyby - done');
      assert.equal(await page.$eval('#again', (button) => button.hidden), true);
      // Not a file of the store.
      assert.equal(await page.evaluate(() => document.querySelectorAll('#files a').length), 0);
      await page.close();
    });
  }
});

describe('the page\'s run as a replay file', () => {
  it('plays in flyby-headless to the page\'s picture at the download', async () => {
    const page = await livepage({n: '7', clock: '4321'});
    await new Promise((resolve) => setTimeout(resolve, 200));
    await page.keyboard.press('Digit6');
    await new Promise((resolve) => setTimeout(resolve, 200));
    await page.keyboard.press('KeyS');
    await page.waitForFunction(() => /saved/.test(document.getElementById('messages').textContent),
                               {polling: 50});
    await page.keyboard.press('KeyL');
    await page.keyboard.type('orbisavA');
    await page.keyboard.press('Enter');
    await new Promise((resolve) => setTimeout(resolve, 300));
    const [raster, replay, link] = await page.evaluate(
        () => [Array.from(window.flybyRaster()), window.flybyReplay(), window.flybyRunKeys()]);
    await page.close();
    assert.match(replay, /^flyby-replay 1\nclock 4321\narg 7\n/);
    assert.match(replay, /\nfile \d+ /, 'the load\'s bytes are in it');
    // The steps since the last key, which the replay does not hold, as a
    // key script that goes on from its end.
    const tail = link.match(/ steps:(\d+)$/);
    fs.writeFileSync(path.join(session.dir, 'page.replay'), replay);
    fs.rmSync(path.join(session.dir, 'orbisavA'), {force: true}); // the load comes from the replay
    const expected = headlesspng(['--replay', 'page.replay', '--keys',
                                  tail ? `steps:${tail[1]}` : '']);
    assertsame(Buffer.from(raster), expected, 'the downloaded replay');
  });

  it('is what the button downloads', async () => {
    const page = await livepage({n: '5', clock: '1000'});
    const cdp = await session.chrome.browser.target().createCDPSession();
    await cdp.send('Browser.setDownloadBehavior', {behavior: 'allow', downloadPath: session.dir,
                                                  browserContextId: session.store.id,
                                                  eventsEnabled: true});
    const done = new Promise((resolve) => cdp.on('Browser.downloadProgress', (event) => {
      if (event.state === 'completed') {
        resolve();
      }
    }));
    await page.click('#savereplay');
    await done;
    assert.match(fs.readFileSync(path.join(session.dir, 'flyby.replay'), 'latin1'),
                 /^flyby-replay 1\nclock 1000\narg 5\n/);
    await cdp.detach();
    await page.close();
  });
});
