// The page's store as input and output: an added file never replaces a
// save (it gets a free name, and the note says which), and a broken replay
// kept in the tab's session store is refused with a message, the page
// starting clean.
import assert from 'node:assert/strict';
import {after, before, describe, it} from 'node:test';
import {browsersession, query} from './harness.mjs';

const session = browsersession(before, after);

async function ownpage(context, params) {
  const page = await context.newPage();
  page.on('pageerror', (error) => console.error('page error:', error.message));
  await page.goto(session.site.url + query({n: '5', clock: '1000', pace: 'max', ...params}));
  await page.waitForFunction(() => document.title.startsWith('flyby - ') &&
                                   !document.title.endsWith('done'), {polling: 50});
  return page;
}

const stored = (page, name) => page.evaluate(
    (file) => Array.from(Module.FS.readFile('/flyby/' + file)), name);
const said = (page) => page.evaluate(() => document.getElementById('messages').textContent);

describe('an added file', () => {
  it('never replaces a save, over a reload too, and says the name it got', async () => {
    const context = await session.chrome.browser.createBrowserContext();
    const page = await ownpage(context, {});
    await page.keyboard.press('KeyS');
    await page.waitForFunction(() => /saved orbisavA/.test(
        document.getElementById('messages').textContent), {polling: 50});
    const saved = await stored(page, 'orbisavA');
    for (const [bytes, name] of [[[1, 2], 'orbisavA-2'], [[3, 4], 'orbisavA-3']]) {
      await page.evaluate((data) => {
        const transfer = new DataTransfer();
        transfer.items.add(new File([new Uint8Array(data)], 'orbisavA'));
        window.dispatchEvent(new DragEvent('drop', {dataTransfer: transfer, cancelable: true}));
      }, bytes);
      await page.waitForFunction((want) => document.getElementById('messages').textContent
          .includes(`stored orbisavA as ${want}`), {polling: 50}, name);
      assert.deepEqual(await stored(page, name), bytes);
    }
    await page.evaluate(() => window.flybySynced());
    await page.reload();
    await page.waitForFunction(() => document.title === 'flyby - unpaced', {polling: 50});
    assert.deepEqual(await stored(page, 'orbisavA'), saved, 'the save was replaced');
    assert.deepEqual(await stored(page, 'orbisavA-2'), [1, 2]);
    await context.close();
  });
});

describe('a replay kept for the tab', () => {
  const broken = [
    ['not JSON', '{name: x', /it is not JSON/],
    ['a text that is no string', JSON.stringify({name: 'a.replay', text: 5}), /no replay text/],
    ['no object', JSON.stringify('a.replay'), /no replay text/],
    ['a name with a slash', JSON.stringify({name: 'x/a.replay', text: 'flyby-replay 1\n'}),
     /no file name/],
    ['the name ..', JSON.stringify({name: '..', text: 'flyby-replay 1\n'}), /no file name/],
    ['an empty name', JSON.stringify({name: '', text: 'flyby-replay 1\n'}), /no file name/],
  ];
  for (const [what, kept, why] of broken) {
    it(`holding ${what} is refused, and the page starts clean`, async () => {
      const context = await session.chrome.browser.createBrowserContext();
      const page = await context.newPage();
      await page.goto(session.site.url + query({n: '5'}));
      await page.evaluate((text) => sessionStorage.setItem('flyby-replay', text), kept);
      const errors = [];
      page.on('pageerror', (error) => errors.push(error.message));
      await page.goto(session.site.url + query({replay: 'a.replay', pace: 'max'}));
      await page.waitForFunction(() => document.title === 'flyby - unpaced', {polling: 50});
      assert.match(await said(page), /the replay kept for this tab was refused \(/);
      assert.match(await said(page), why);
      assert.deepEqual(errors, []);
      assert.equal(await page.evaluate(() => sessionStorage.getItem('flyby-replay')), null);
      await context.close();
    });
  }
});
