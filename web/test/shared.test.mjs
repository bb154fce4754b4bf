// Shared links: a link's flight plays against a store of its own and never
// touches the visitor's files, and the visitor flies on from where it ends.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import {after, before, describe, it} from 'node:test';
import {assertsame, browsersession, headlessraster, pageraster,
        query, tempdir, waitdone} from './harness.mjs';

const session = browsersession(before, after, {ownstore: true});
const {openpage, livepage} = session;

// The visitor's orbisavA as a live page finds it in its store.
async function storedsave(page) {
  return Buffer.from(await page.evaluate(() => Array.from(Module.FS.readFile('/flyby/orbisavA'))));
}

const sharedkeys = 'steps:20000 key:115 steps:100 key:108 text:orbisavA steps:100';

describe('a shared link and the visitor\'s files', () => {
  it('saves and loads in a store of its own, the visitor\'s orbisavA byte for byte the same',
     async () => {
    const live = await livepage({n: '5', clock: '1000'});
    await live.keyboard.press('KeyS');
    await live.waitForFunction(
        () => /saved orbisavA/.test(document.getElementById('messages').textContent),
        {polling: 50});
    await live.evaluate(() => window.flybySynced());
    const mine = await storedsave(live);
    await live.close();

    const dir = tempdir();
    try {
      const expected = headlessraster(dir, 3000, sharedkeys, 9);
      const link = await openpage({n: '9', clock: '3000', pace: 'max', keys: sharedkeys});
      await waitdone(link);
      // It loaded its own save, not the visitor's.
      assertsame(await pageraster(link), expected, 'the link\'s flight');
      await link.evaluate(() => window.flybySynced());
      await link.close();
    } finally {
      fs.rmSync(dir, {recursive: true, force: true});
    }

    const after = await livepage({n: '5', clock: '1000'});
    assert.ok((await storedsave(after)).equals(mine), 'the visitor\'s orbisavA after the link');
    await after.close();
  });
});

describe('flying on from a shared link', () => {
  it('goes on live from the replayed picture, with the visitor\'s store, and links it all',
     async () => {
    // The visitor's own save, which the link's flight does not see (an
    // earlier test's save may hold orbisavA already: this one then goes on).
    const live = await livepage({n: '5', clock: '1000'});
    await live.keyboard.press('KeyS');
    await live.waitForFunction(
        () => /saved orbisav[A-Z]+/.test(document.getElementById('messages').textContent),
        {polling: 50});
    await live.evaluate(() => window.flybySynced());
    const mine = await storedsave(live);
    await live.close();

    const shared = 'steps:3000 key:54 steps:2000';
    const page = await openpage({n: '7', clock: '4321', pace: 'max', keys: shared});
    await waitdone(page);
    const dir = tempdir();
    try {
      assertsame(await pageraster(page), headlessraster(dir, 4321, shared, 7), 'the link played');
    } finally {
      fs.rmSync(dir, {recursive: true, force: true});
    }
    assert.match(await page.evaluate(() => document.getElementById('messages').textContent),
                 /a shared flight was replayed/);
    assert.equal(await page.evaluate(() => document.getElementById('flyon').hidden), false);
    await page.click('#flyon');
    await page.waitForFunction(() => document.title === 'flyby - unpaced', {polling: 50});
    assert.equal(await page.evaluate(() => document.getElementById('flyon').hidden), true);
    assert.ok((await storedsave(page)).equals(mine), 'the visitor\'s store in place');
    await new Promise((resolve) => setTimeout(resolve, 200));
    await page.keyboard.press('Digit8');
    await new Promise((resolve) => setTimeout(resolve, 200));
    const [raster, link, keys] = await page.evaluate(() => [Array.from(window.flybyRaster()),
                                                            window.flybyLink(),
                                                            window.flybyRunKeys()]);
    assert.ok(keys.startsWith(shared + ' '), keys);
    assert.match(keys.slice(shared.length), /^ steps:\d+ key:56( steps:\d+)?$/);
    await page.close();
    // The link of it all plays the shared flight and what was flown after.
    const replay = await openpage({});
    await replay.goto(link);
    await waitdone(replay);
    assertsame(await pageraster(replay), Buffer.from(raster), `replay of ${keys}`);
    await replay.close();
  });

  it('goes on with any key too, and with any button of the pad', async () => {
    const page = await openpage({n: '5', clock: '1000', pace: 'max', keys: 'steps:100'});
    await waitdone(page);
    await page.keyboard.press('KeyA');
    await page.waitForFunction(() => document.title === 'flyby - unpaced', {polling: 50});
    await page.goto(session.site.url + query({n: '5', clock: '1000', pace: 'max', keys: 'steps:100'}));
    await waitdone(page);
    await page.click('#padtoggle');
    await page.click('#compass button');
    await page.waitForFunction(() => document.title === 'flyby - unpaced', {polling: 50});
    // Flying on took the press: the run's keys are the link's.
    assert.match(await page.evaluate(() => window.flybyRunKeys()),
                 /^steps:100( steps:\d+)?$/);
    await page.close();
  });
});
