// Unpaced speed of the page in headless chromium beside flyby-headless, in
// the same run: node bench.mjs [STEPS]. Each flight is a scripted run of
// STEPS key tests (so as many flight steps) from clock 1000; the page draws
// its frames as it goes. FLYBY_HEADLESS_SOFT names a second flyby-headless
// (the software extended type) to time as well.
import {execFileSync} from 'node:child_process';
import {headless, launch, query, serve, waitdone} from './harness.mjs';

const steps = Number(process.argv[2] || 3000000);
const natives = [['flyby-headless', headless]];
if (process.env.FLYBY_HEADLESS_SOFT) {
  natives.push(['flyby-headless (software type)', process.env.FLYBY_HEADLESS_SOFT]);
}

function native(binary, n) {
  const start = process.hrtime.bigint();
  execFileSync(binary, ['--clock', '1000', '--keys', `steps:${steps}`, '--', String(n)]);
  return steps / (Number(process.hrtime.bigint() - start) / 1e9);
}

const site = await serve();
const chrome = await launch();
try {
  for (const n of [5, 20]) {
    const page = await chrome.browser.newPage();
    await page.goto(site.url + query({n: String(n), clock: '1000', pace: 'max',
                                      keys: `steps:${steps}`}));
    await waitdone(page, 600000);
    const [seconds, frames] = await page.evaluate(
        () => [(window.flybyEnd - window.flybyStart) / 1000, window.flybyFrames()]);
    await page.close();
    const rate = steps / seconds;
    console.log(`${n} planets: page ${(rate / 1e6).toFixed(2)} M steps/s, ` +
                `${(frames / seconds).toFixed(1)} frames/s`);
    for (const [name, binary] of natives) {
      const nativerate = native(binary, n);
      console.log(`${n} planets: ${name} ${(nativerate / 1e6).toFixed(2)} M steps/s ` +
                  `(page at ${(rate / nativerate).toFixed(2)}x)`);
    }
  }
} finally {
  await chrome.close();
  site.server.close();
}
