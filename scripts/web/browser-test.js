// The page in Debian's headless Chromium: it loads, draws the level and the money display, a drag on
// the joystick walks the player onto a purchase spot and buys the room, a reload finds the room
// still bought, and a hidden tab pauses the game. Any page error fails the test; every wait has a
// time-out.
// Usage: node browser-test.js URL SCREENSHOT_DIR   (NODE_PATH holds puppeteer-core)
'use strict';
const puppeteer = require('puppeteer-core');
const { writeFileSync } = require('node:fs');
const { join } = require('node:path');
const { cpus, loadavg } = require('node:os');

const [url, outDir] = process.argv.slice(2);
const width = 1280, height = 720;

const errors = [];
const results = [];
const check = (ok, what) => {
  results.push({ ok, what });
  console.log(`${ok ? 'ok' : 'FAILED'}: ${what}`);
};

async function main() {
  const browser = await puppeteer.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: true,
    protocolTimeout: 60000,
    args: ['--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
           '--autoplay-policy=user-gesture-required', `--window-size=${width},${height}`],
  });
  const timer = setTimeout(() => { console.log('FAILED: the browser test took over 4 minutes'); process.exit(1); }, 240000);
  try {
    const page = await browser.newPage();
    await page.setViewport({ width, height });
    page.on('pageerror', (e) => errors.push(`page error: ${e.message}`));
    page.on('console', (m) => {
      if (m.type() === 'error') errors.push(`console error: ${m.text()}`);
      if (process.env.PLUMBROOK_WEB_VERBOSE) console.log(`page: ${m.text()}`);
    });
    page.on('requestfailed', (r) => errors.push(`request failed: ${r.url()}`));

    const call = (name) => page.evaluate((n) => Module['_' + n](), name);
    const waitFrames = async (count, timeout = 60000) => {
      await page.waitForFunction((c) => typeof Module !== 'undefined' && Module.calledRun &&
        Module._plumbrook_frames() >= c, { timeout, polling: 50 }, count);
    };

    const started = Date.now();
    await page.goto(url, { waitUntil: 'load', timeout: 60000 });
    await waitFrames(1);
    const firstFrameMs = Date.now() - started;
    await waitFrames(60);
    const fps = await page.evaluate(() => new Promise((resolve) => {
      const from = Module._plumbrook_frames(), t0 = performance.now();
      setTimeout(() => resolve((Module._plumbrook_frames() - from) * 1000 / (performance.now() - t0)), 3000);
    }));
    const memoryMb = await page.evaluate(() => (typeof HEAP8 !== 'undefined' ? HEAP8.length : Module.HEAP8.length) / 1048576);
    const jsHeapMb = (await page.metrics()).JSHeapUsedSize / 1048576;
    const load = loadavg()[0];

    // The level and the money display: many colours over the frame, and the money counter's corner
    // differs from the sky-blue clear colour.
    const shot = await page.screenshot({ type: 'png' });
    writeFileSync(join(outDir, 'web-level.png'), shot);
    const pixels = await page.evaluate((png) => new Promise((resolve) => {
      const img = new Image();
      img.onload = () => {
        const c = document.createElement('canvas');
        c.width = img.width; c.height = img.height;
        const g = c.getContext('2d');
        g.drawImage(img, 0, 0);
        const data = g.getImageData(0, 0, c.width, c.height).data;
        const colours = new Set();
        for (let i = 0; i < data.length; i += 4 * 97) colours.add((data[i] >> 3) << 10 | (data[i + 1] >> 3) << 5 | (data[i + 2] >> 3));
        // The money display is a dark pill with a gold coin at the top middle of the screen.
        let dark = 0, gold = 0;
        for (let y = 0; y < c.height * 0.2; ++y)
          for (let x = Math.floor(c.width * 0.35); x < c.width * 0.65; ++x) {
            const i = 4 * (y * c.width + x), r = data[i], gr = data[i + 1], b = data[i + 2];
            if (r < 90 && gr < 90 && b < 110) ++dark;
            if (r > 200 && gr > 150 && b < 100) ++gold;
          }
        resolve({ colours: colours.size, dark, gold });
      };
      img.src = 'data:image/png;base64,' + png;
    }), shot.toString('base64'));
    check(pixels.colours > 40, `the level is drawn (${pixels.colours} colours sampled)`);
    check(pixels.dark > 2000 && pixels.gold > 300,
          `the money display is drawn (${pixels.dark} dark and ${pixels.gold} gold pixels at the top)`);

    const moneyBefore = await call('plumbrook_money');
    const roomsBefore = await call('plumbrook_rooms_bought');
    check(moneyBefore > 0, `the money display starts at ${moneyBefore}`);

    // A drag steered onto the purchase spot of the nearest room for sale, let go once the player
    // stands on it; the money goes while the player stays. The page steps real time, so the walk
    // is followed by where the player is, not by frames.
    const toSpot = () => page.evaluate(() => [Module._plumbrook_spot_from_player(0), Module._plumbrook_spot_from_player(1)]);
    const first = await toSpot();
    check(Math.hypot(first[0], first[1]) > 30, `a room for sale is ${Math.hypot(first[0], first[1]).toFixed(0)} px from the player`);
    const press = { x: width / 2, y: height * 0.7 };
    await page.mouse.move(press.x, press.y);
    await page.mouse.down();
    const steerUntil = Date.now() + 40000;
    for (;;) {
      const [dx, dy] = await toSpot();
      const length = Math.hypot(dx, dy);
      if (process.env.PLUMBROOK_WEB_VERBOSE) console.log(`steer: ${dx.toFixed(0)}, ${dy.toFixed(0)}`);
      if (length < 12 || Date.now() > steerUntil) break;
      await page.mouse.move(press.x + 120 * dx / length, press.y + 120 * dy / length, { steps: 2 });
      await new Promise((resolve) => setTimeout(resolve, 30));
    }
    await page.mouse.up();
    await page.waitForFunction((m) => Module._plumbrook_money() !== m, { timeout: 30000, polling: 100 },
      moneyBefore).catch(() => {});
    await page.waitForFunction((r) => Module._plumbrook_rooms_bought() > r, { timeout: 60000, polling: 100 },
      roomsBefore).catch(() => {});
    const moneyAfter = await call('plumbrook_money');
    const roomsAfter = await call('plumbrook_rooms_bought');
    check(moneyAfter < moneyBefore && roomsAfter > roomsBefore,
          `a room is bought for ${moneyBefore - moneyAfter}: ${roomsBefore} -> ${roomsAfter}`);
    writeFileSync(join(outDir, 'web-bought.png'), await page.screenshot({ type: 'png' }));

    // Everything the frames wrote is in the store before the reload.
    await page.waitForFunction(() => !Module.plumbrookStoring(), { timeout: 30000, polling: 20 });
    await page.reload({ waitUntil: 'load', timeout: 60000 });
    await waitFrames(30);
    const roomsReloaded = await call('plumbrook_rooms_bought');
    const moneyReloaded = await call('plumbrook_money');
    check(roomsReloaded === roomsAfter, `after a reload the rooms bought are ${roomsReloaded}`);
    check(moneyReloaded === moneyAfter, `after a reload the money is ${moneyReloaded}`);

    // A hidden tab: the page steps the game once, which pauses it and stores what is saved, and then
    // gets no frames; the money and the game time stand still. Shown again, the frames go on and
    // the game stays in its pause menu until the player resumes it (Escape here).
    const sample = () => page.evaluate(() => ({ frames: Module._plumbrook_frames(),
      time: Module._plumbrook_game_time(), money: Module._plumbrook_money() }));
    const wait = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
    const other = await browser.newPage();
    await other.bringToFront();
    await page.waitForFunction(() => document.visibilityState === 'hidden', { timeout: 10000, polling: 50 });
    await wait(1500);
    const hidden = await sample();
    await wait(2000);
    const stillHidden = await sample();
    check(stillHidden.frames === hidden.frames && stillHidden.time === hidden.time &&
          stillHidden.money === hidden.money,
          `a hidden tab steps no frame (${hidden.frames} -> ${stillHidden.frames}), game time ` +
          `${hidden.time.toFixed(2)} -> ${stillHidden.time.toFixed(2)} s, money ${hidden.money} -> ${stillHidden.money}`);
    check(!(await page.evaluate(() => Module.plumbrookStoring())), 'what the pause saved is in the store');
    await page.bringToFront();
    await other.close();
    await page.waitForFunction((f) => Module._plumbrook_frames() > f + 30, { timeout: 20000, polling: 50 },
      stillHidden.frames);
    const shown = await sample();
    check(shown.time === hidden.time && shown.money === hidden.money,
          `shown again, the frames go on (${shown.frames}) and the game stays paused at ${shown.time.toFixed(2)} s`);
    await page.keyboard.press('Escape');
    await page.waitForFunction((t) => Module._plumbrook_game_time() > t + 0.5, { timeout: 20000, polling: 50 },
      shown.time).catch(() => {});
    const resumed = await sample();
    check(resumed.time > shown.time + 0.5, `resumed by the player, game time goes on: ${resumed.time.toFixed(2)} s`);

    check(errors.length === 0, `no page error${errors.length ? ': ' + errors.join(' | ') : ''}`);
    console.log(`web figures: first frame ${firstFrameMs} ms after navigation, ${fps.toFixed(1)} frames/s, ` +
                `wasm memory ${memoryMb.toFixed(0)} MiB, page JS heap ${jsHeapMb.toFixed(1)} MiB ` +
                `(load average ${load.toFixed(1)} on ${cpus().length} cores)`);
  } catch (e) {
    check(false, `the browser test ran to its end (${e.message})`);
    if (errors.length) console.log(errors.join('\n'));
  } finally {
    clearTimeout(timer);
    await browser.close();
  }
  const failed = results.filter((r) => !r.ok).length;
  console.log(`${results.length - failed} passed, ${failed} failed`);
  process.exit(failed ? 1 : 0);
}

main();
