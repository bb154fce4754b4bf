// Takes the README's pictures of the page: node screenshot.mjs OUT.png
// [phone] (the page from build-web/, a scripted flight, headless chromium;
// phone: upright on a 390x844 touch screen, with the pad).
import {launch, query, serve, waitdone} from './harness.mjs';

const out = process.argv[2] || 'page.png';
const phone = process.argv[3] === 'phone';
const site = await serve();
const chrome = await launch();
try {
  const page = await chrome.browser.newPage();
  await page.setViewport(phone ? {width: 390, height: 844, isMobile: true, hasTouch: true,
                                  deviceScaleFactor: 2}
                                : {width: 1300, height: 1090});
  await page.goto(site.url + query({n: '7', clock: '1000',
                                    keys: 'steps:40000 key:83 steps:40000', pace: 'max'}));
  await waitdone(page);
  await page.evaluate(() => window.flybySynced());
  await page.screenshot({path: out});
} finally {
  await chrome.close();
  site.server.close();
}
