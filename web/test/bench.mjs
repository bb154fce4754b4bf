// Unpaced speed of the page in headless chromium beside flyby-headless, in
// pairs that take turns: node bench.mjs [STEPS] (FLYBY_BENCH_PAIRS, at least 5). Each flight is a scripted run of
// STEPS key tests (so as many flight steps) from clock 1000; the page draws
// its frames as it goes. FLYBY_HEADLESS_SOFT names a second flyby-headless
// (the software extended type) to time as well.
import {execFileSync} from 'node:child_process';
import os from 'node:os';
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

// The page's rate over one scripted flight of n planets.
async function page(n) {
  const tab = await chrome.browser.newPage();
  await tab.goto(site.url + query({n: String(n), clock: '1000', pace: 'max',
                                   keys: `steps:${steps}`}));
  await waitdone(tab, 600000);
  const [seconds, frames] = await tab.evaluate(
      () => [(window.flybyEnd - window.flybyStart) / 1000, window.flybyFrames()]);
  await tab.close();
  return [steps / seconds, frames / seconds];
}

const median = (values) => {
  const v = [...values].sort((a, b) => a - b);
  return v.length % 2 ? v[(v.length - 1) / 2] : (v[v.length / 2 - 1] + v[v.length / 2]) / 2;
};
const describe = (ratios) => `${median(ratios).toFixed(3)} ` +
    `(${Math.min(...ratios).toFixed(3)}-${Math.max(...ratios).toFixed(3)} over ${ratios.length} pairs)`;

// Each ratio the median of pairs that take turns at going first, so that a
// drift in the machine's speed falls on both alike.
const pairs = Math.max(5, Number(process.env.FLYBY_BENCH_PAIRS || 5));
console.log(`processor: ${os.cpus()[0].model}; ${pairs} pairs of ${steps} steps`);
const site = await serve();
const chrome = await launch();
try {
  for (const n of [5, 20]) {
    for (const [name, binary] of natives) {
      const ratios = [], pagerates = [], nativerates = [], framerates = [];
      for (let i = 0; i < pairs; ++i) {
        let pagerate, framerate, nativerate;
        if (i % 2 === 0) {
          [pagerate, framerate] = await page(n);
          nativerate = native(binary, n);
        } else {
          nativerate = native(binary, n);
          [pagerate, framerate] = await page(n);
        }
        ratios.push(pagerate / nativerate);
        pagerates.push(pagerate);
        nativerates.push(nativerate);
        framerates.push(framerate);
      }
      console.log(`${n} planets: page ${(median(pagerates) / 1e6).toFixed(2)} M steps/s ` +
                  `(${median(framerates).toFixed(1)} frames/s), ${name} ` +
                  `${(median(nativerates) / 1e6).toFixed(2)} M steps/s; page/native ` +
                  describe(ratios));
    }
  }
} finally {
  await chrome.close();
  site.server.close();
}
