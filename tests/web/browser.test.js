// The browser build in a real headless Chromium: it draws the start screen as the native build
// does, opens the round map and answers touches.
'use strict';
const assert = require('assert');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { after, before, test } = require('node:test');
const { Chromium, sleep } = require('./chromium');
const { startServer } = require('./serve');
const { paths, run } = require('./support');

// Where the start screen's "GO !!!", the tutorial's node on the round map and the level's right
// button are on a 960 × 640 page.
const kGoButton = { x: 190, y: 568 };
const kTutorialNode = { x: 380, y: 315 };
const kRightButton = { x: 258, y: 582 };
const kStartTimeoutMs = 60000;

let server;
let browser;
let address;

before(async () => {
  server = await startServer(paths.webBuild);
  address = `http://127.0.0.1:${server.address().port}/norrik.html`;
  browser = await Chromium.launch();
});

after(async () => {
  if (browser) await browser.close();
  if (server) await new Promise((resolve) => server.close(resolve));
});

// Mean difference per colour channel (0 to 255) and the share of pixels off by more than a
// quarter, of two PNGs of one size, as the page's own decoder sees them.
function compareInPage(page, first, second) {
  return page.evaluate(`(async () => {
    async function pixels(base64) {
      const bitmap = await createImageBitmap(await (await fetch('data:image/png;base64,' + base64)).blob());
      const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
      const context = canvas.getContext('2d');
      context.drawImage(bitmap, 0, 0);
      return context.getImageData(0, 0, bitmap.width, bitmap.height);
    }
    const a = await pixels('${first.toString('base64')}'), b = await pixels('${second.toString('base64')}');
    if (a.width !== b.width || a.height !== b.height) return { sizes: [a.width, a.height, b.width, b.height] };
    let sum = 0, off = 0;
    for (let i = 0; i < a.data.length; i += 4) {
      let worst = 0;
      for (let c = 0; c < 3; ++c) {
        const d = Math.abs(a.data[i + c] - b.data[i + c]);
        sum += d;
        worst = Math.max(worst, d);
      }
      if (worst > 64) ++off;
    }
    const count = a.data.length / 4;
    return { mean: sum / (count * 3), offShare: off / count };
  })()`);
}

async function openGame(page) {
  const opened = Date.now();
  await page.goto(address);
  await page.waitFor("typeof Module === 'object' && Module.shownAt > 0", kStartTimeoutMs, 'the start screen');
  return Date.now() - opened;
}

async function tap(page, point) {
  await page.touch('touchStart', [{ x: point.x, y: point.y, id: 1 }]);
  await sleep(80);
  await page.touch('touchEnd', []);
}

// From page open to the tutorial's first moments, by touch or by mouse.
async function openTutorial(page, press) {
  await openGame(page);
  // The buttons take taps once the screen's opening movements are over.
  await sleep(5000);
  await press(page, kGoButton);
  await sleep(2500);
  await press(page, kTutorialNode);
  await sleep(4000);
}

test('the start screen draws as in the native build', async () => {
  const native = path.join(fs.mkdtempSync(path.join(os.tmpdir(), 'norrik-native-')), 'start.png');
  const made = await run(path.join(paths.build, 'norrik'), ['--headless', '--frames', '300', '--screenshot', native],
                         { NORRIK_WRITABLE_DIR: path.dirname(native) });
  assert.strictEqual(made.code, 0, made.stderr);
  const page = await browser.newPage();
  const startMs = await openGame(page);
  console.log(`page open to start screen: ${startMs} ms`);
  // The native picture is the fifth second of the screen, when its opening movements are over.
  await sleep(5000);
  const shot = await page.screenshot();
  const difference = await compareInPage(page, shot, fs.readFileSync(native));
  console.log(`start screen against the native one: ${JSON.stringify(difference)}`);
  fs.rmSync(path.dirname(native), { recursive: true, force: true });
  assert.ok(difference.mean < 6 && difference.offShare < 0.03, JSON.stringify(difference));
  await page.close();
});

test('a click on "GO !!!" opens the round map', async () => {
  const page = await browser.newPage();
  await openGame(page);
  // The buttons take taps once the screen's opening movements are over.
  await sleep(5000);
  const start = await page.screenshot();
  await page.click(kGoButton.x, kGoButton.y);
  await sleep(2500);
  const map = await page.screenshot();
  const difference = await compareInPage(page, start, map);
  console.log(`round map against the start screen: ${JSON.stringify(difference)}`);
  assert.ok(difference.mean > 30, 'the picture hardly changed: ' + JSON.stringify(difference));
  await page.close();
});

test('a touch on the right button moves Norrik in a level', async () => {
  const page = await browser.newPage({ touch: true });
  await openTutorial(page, tap);
  const before = await page.screenshot();
  await sleep(1500);
  const still = await page.screenshot();
  await page.touch('touchStart', [{ x: kRightButton.x, y: kRightButton.y, id: 1 }]);
  await sleep(1500);
  const moved = await page.screenshot();
  await page.touch('touchEnd', []);
  const idle = await compareInPage(page, before, still);
  const running = await compareInPage(page, still, moved);
  console.log(`level standing: ${JSON.stringify(idle)}, running: ${JSON.stringify(running)}`);
  // The camera follows Norrik: the whole level slides by.
  assert.ok(idle.mean < 8, 'the level moves by itself: ' + JSON.stringify(idle));
  assert.ok(running.mean > 3 * idle.mean + 8, 'Norrik did not move: ' + JSON.stringify(running));
  await page.close();
});
