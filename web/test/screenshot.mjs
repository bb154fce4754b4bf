// Takes the README's picture of the page: node screenshot.mjs OUT.png
// (the page from build-web/, a scripted flight, headless chromium).
import {launch, query, serve, waitdone} from './harness.mjs';

const out = process.argv[2] || 'page.png';
const site = await serve();
const chrome = await launch();
try {
  const page = await chrome.browser.newPage();
  await page.setViewport({width: 1300, height: 1090});
  await page.goto(site.url + query({n: '7', clock: '1000',
                                    keys: 'steps:40000 key:83 steps:40000', pace: 'max'}));
  await waitdone(page);
  await page.evaluate(() => window.flybySynced());
  await page.screenshot({path: out});
} finally {
  await chrome.close();
  site.server.close();
}
