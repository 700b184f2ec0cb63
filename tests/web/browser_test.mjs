// The browser build played in Debian's headless Chromium over the DevTools protocol: the page is
// served from this machine, the first frame is seen, the menu is clicked into a maze level that is
// won by touch from its record, the runner is hopped by touch until it dies (the tab hidden and
// shown on the way), the page is reloaded and the stored gold and maze level are found kept;
// Escape on the menu leaves the game; a damaged save still lets the game start. Any console error
// or page error fails the test. Screenshots and the figures go to --out.
//   node tests/web/browser_test.mjs --dir build/web --out build/web-test [--chromium PATH]
import fs from 'node:fs';
import path from 'node:path';
import puppeteer from 'puppeteer-core';
import { startServer } from '../../web/serve.mjs';

const kDesign = { width: 960, height: 1920 };
const kViewport = { width: 540, height: 960 };  // not the design's shape: the letterbox is in play

function parseArguments(argv) {
  const options = { dir: null, out: null, chromium: '/usr/bin/chromium' };
  for (let i = 0; i < argv.length; i += 2) {
    const name = argv[i].replace(/^--/, '');
    if (!(name in options) || i + 1 >= argv.length) throw new Error(`unknown or incomplete argument ${argv[i]}`);
    options[name] = argv[i + 1];
  }
  if (!options.dir || !options.out) throw new Error('usage: browser_test.mjs --dir BUILD_WEB --out DIR [--chromium PATH]');
  return options;
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Design coordinates (origin bottom-left) to the page's CSS pixels, through the show-all letterbox.
function toPage(x, y) {
  const scale = Math.min(kViewport.width / kDesign.width, kViewport.height / kDesign.height);
  const left = (kViewport.width - kDesign.width * scale) / 2;
  const top = (kViewport.height - kDesign.height * scale) / 2;
  return { x: left + x * scale, y: top + (kDesign.height - y) * scale };
}

class Player {
  constructor(page, out) {
    this.page = page;
    this.out = out;
    this.steps = [];
  }

  step(text) {
    this.steps.push(text);
    console.log(`browser test: ${text}`);
  }

  // Waits this long in the game's own time (the sum of its frame steps): a slow browser draws
  // fewer frames, and the game's animations take as many frames as they need.
  async wait(seconds) {
    const start = await this.page.evaluate(() => Module._hop_elapsed_seconds());
    await this.page.waitForFunction((until) => Module._hop_elapsed_seconds() >= until, { timeout: 60000 + seconds * 20000, polling: 20 }, start + seconds);
  }

  async logHas(text) {
    return this.page.evaluate((t) => window.hopLog.some((line) => line.includes(t)), text);
  }

  async untilLog(text, seconds = 30) {
    try {
      await this.page.waitForFunction((t) => window.hopLog.some((line) => line.includes(t)), { timeout: seconds * 1000, polling: 50 }, text);
    } catch {
      throw new Error(`no log line with [${text}] within ${seconds} s`);
    }
  }

  async store(key) {
    return this.page.evaluate((k) => Module.UTF8ToString(Module.ccall('hop_store_get', 'number', ['string'], [k])), key);
  }

  async expectStore(key, value) {
    const stored = await this.store(key);
    if (stored !== value) throw new Error(`the store holds [${stored}] under ${key}, expected [${value}]`);
  }

  async shot(name) {
    await this.page.screenshot({ path: path.join(this.out, `${name}.png`) });
  }

  async tap(x, y) {
    const p = toPage(x, y);
    await this.page.touchscreen.touchStart(p.x, p.y);
    await sleep(30);
    await this.page.touchscreen.touchEnd();
  }

  async click(x, y) {
    const p = toPage(x, y);
    await this.page.mouse.click(p.x, p.y, { delay: 30 });
  }

  async swipe(x1, y1, x2, y2, seconds = 0.1) {
    const a = toPage(x1, y1);
    const b = toPage(x2, y2);
    const moves = 6;
    await this.page.touchscreen.touchStart(a.x, a.y);
    for (let i = 1; i <= moves; ++i) {
      await sleep((seconds * 1000) / moves);
      await this.page.touchscreen.touchMove(a.x + ((b.x - a.x) * i) / moves, a.y + ((b.y - a.y) * i) / moves);
    }
    await this.page.touchscreen.touchEnd();
  }

  // Frames per second of the game itself (its own frame count over the page's clock).
  async measureFps(seconds) {
    const first = await this.page.evaluate(() => [Module._hop_frame_count(), performance.now()]);
    await sleep(seconds * 1000);
    const last = await this.page.evaluate(() => [Module._hop_frame_count(), performance.now()]);
    return Math.round(((last[0] - first[0]) * 1000 * 10) / (last[1] - first[1])) / 10;
  }

  async load(url) {
    const started = Date.now();
    await this.page.goto(url, { waitUntil: 'load' });
    await this.page.waitForFunction(() => window.hopFirstFrameMs !== undefined, { timeout: 120000, polling: 50 });
    return { firstFrameMs: Math.round(await this.page.evaluate(() => window.hopFirstFrameMs)), loadMs: Date.now() - started };
  }
}

// Another tab in front hides the game's page: the run pauses and the store is copied to the
// browser's storage; back in front, the pause popup's Continue resumes the run.
async function backgroundAndBack(page, player) {
  await page.evaluate(() => {
    window.hopSyncs = 0;
    Module.onStoreSynced = () => { window.hopSyncs += 1; };
  });
  const other = await page.browser().newPage();
  await other.bringToFront();
  await player.untilLog('Application: the page is hidden (background)', 10);
  // Polled by a timer: the default polls on animation frames, which a hidden page does not get,
  // so a copy that ended after the first look would never be seen.
  await page.waitForFunction(() => window.hopSyncs > 0, { timeout: 10000, polling: 50 }).catch(() => {
    throw new Error('the store was not copied to the browser when the page was hidden');
  });
  await page.bringToFront();
  await other.close();
  await player.untilLog('Application: the page is shown again (foreground)', 10);
  await player.wait(0.8);
  await player.shot('run_background_pause');
  await player.tap(711, 924);  // Continue, on the pause popup the background opened
  await player.untilLog('onRecoverPause', 10);
  await player.wait(3.5);      // the count-down
  player.step('hidden and shown again: the run paused, the store was copied, Continue resumed it');
}

async function play(page, url, out, figures) {
  const player = new Player(page, out);

  // ---- First load: a player past the first launch with gold in hand (1234), the menu ----
  let timing = await player.load(url);
  figures.firstFrameMs = timing.firstFrameMs;
  player.step(`first frame ${timing.firstFrameMs} ms after navigation`);
  await player.shot('first_frame');
  await player.untilLog('roleArrValue:', 20);
  await player.wait(6.5);  // the menu's intro
  figures.fpsMenu = await player.measureFps(3);
  player.step(`menu at ${figures.fpsMenu} fps`);
  await player.shot('menu');

  // ---- The sound switch, by touch: off, then on again ----
  await player.tap(864, 1786);
  await player.wait(0.3);
  const soundOff = await page.evaluate(() => Module._hop_sound_enabled());
  await player.shot('menu_sound_off');
  await player.tap(864, 1786);
  await player.wait(0.3);
  const soundOn = await page.evaluate(() => Module._hop_sound_enabled());
  if (soundOff !== 0 || soundOn !== 1) throw new Error(`the sound switch went ${soundOff} then ${soundOn}, not 0 then 1`);
  player.step('the sound switch went off and on again');

  // ---- The maze from the menu's button (a mouse click), level 0 won by touch from its record ----
  await player.click(604, 738);
  await player.wait(3.7);
  const audio = await page.evaluate(() => (Module.SDL2 && Module.SDL2.audioContext ? Module.SDL2.audioContext.state : 'none'));
  player.step(`audio after the first touches and click: ${audio}`);
  if (audio !== 'running') throw new Error(`the audio did not start on the first gesture (${audio})`);
  await player.shot('maze_rules');
  await player.tap(480, 300);  // the rules overlay: this tap only closes it
  await player.wait(0.5);
  await player.tap(196, 754);  // the start cell (row 0, column 3)
  await player.wait(0.8);
  await player.swipe(420, 380, 600, 380);  // up
  const fpsMaze = player.measureFps(2);  // while the character slides
  await player.wait(2.6);
  figures.fpsMaze = await fpsMaze;
  await player.shot('maze_arrows');
  await player.swipe(480, 300, 480, 480);  // left
  await player.wait(2.6);
  await player.swipe(600, 380, 420, 380);  // down
  await player.wait(2.6);
  await player.swipe(480, 480, 480, 300);  // right
  await player.wait(2.6);
  await player.swipe(420, 380, 600, 380);  // up
  await player.untilLog('onVelloxWin', 8);
  player.step(`maze level 0 won (maze at ${figures.fpsMaze} fps)`);
  await player.wait(0.8);
  await player.shot('maze_win');
  await player.expectStore('UserMazeLevel', '1');
  await player.expectStore('UserGoldNum', '1234');

  // ---- Back to the menu: Next, then pause and give up ----
  await player.tap(480, 941);
  await player.wait(5);
  await player.tap(864, 1790);
  await player.wait(1);
  await player.tap(480, 1022);
  await player.wait(2.5);
  await player.shot('menu_again');

  // ---- The runner, hopped by touch until the runner dies ----
  await player.tap(604, 924);
  await player.wait(2.7);
  await player.shot('run_help');
  await player.tap(480, 900);  // closes the help
  await player.wait(0.6);
  let hops = 0;
  let fpsRunner = null;
  while (!(await player.logHas('gameOver'))) {
    if (hops >= 200) throw new Error('the runner did not die within 200 hops');
    await player.tap(480, 900);
    ++hops;
    if (hops === 4) fpsRunner = player.measureFps(2);
    if (hops === 6) await player.shot('run_hops');
    if (hops === 8) await backgroundAndBack(page, player);
    await player.wait(0.45);
  }
  figures.fpsRunner = await (fpsRunner || player.measureFps(2));
  player.step(`the runner died after ${hops} hops (runner at ${figures.fpsRunner} fps)`);
  await player.wait(2);
  await player.shot('run_death');

  // ---- Reload: the stored gold and level are still there ----
  const kept = {};
  for (const key of ['UserGoldNum', 'UserHeartNum', 'UserMazeLevel', 'MaxReachDifficultLevel']) kept[key] = await player.store(key);
  await sleep(1000);  // the copy to IndexedDB follows each commit within a quarter second
  timing = await player.load(url);
  figures.firstFrameAfterReloadMs = timing.firstFrameMs;
  for (const [key, value] of Object.entries(kept)) await player.expectStore(key, value);
  if (kept.UserGoldNum !== '1234' || kept.UserMazeLevel !== '1') throw new Error(`unexpected wallet before the reload: ${JSON.stringify(kept)}`);
  if (!(await player.logHas(`UserGoldNum : ${kept.UserGoldNum}`))) throw new Error('the launch did not log the kept gold');
  player.step(`after a reload the store still holds ${JSON.stringify(kept)}`);

  // ---- Escape is the back key: on the menu a first press warns, a second leaves the game ----
  await player.untilLog('roleArrValue:', 20);
  await player.wait(6.5);
  await page.keyboard.press('Escape');
  await player.untilLog('toast:', 5);
  await player.wait(0.3);
  await player.shot('back_toast');  // the game's own toast, in the fonts the resources ship
  await page.keyboard.press('Escape');
  await page.waitForFunction(() => window.hopExitStatus !== undefined, { timeout: 10000, polling: 50 });
  await player.untilLog('exitGame', 1);
  await player.shot('after_escape');
  player.step('Escape on the menu left the game');

  // ---- A damaged save in the browser's storage: the game says so and still starts ----
  await page.evaluate(async () => {
    for (const name of ['userdata.db-wal', 'userdata.db-shm']) {
      try { Module.FS.unlink(`/userdata/${name}`); } catch (e) { /* not there: nothing to remove */ }
    }
    Module.FS.writeFile('/userdata/userdata.db', 'this is not a database, it is a damaged save');
    await new Promise((resolve) => Module.FS.syncfs(false, resolve));
  });
  await player.load(url);
  await player.untilLog('roleArrValue:', 20);
  if (!(await player.logHas('KeyValueStore:'))) throw new Error('the damaged save was not reported in the log');
  await player.wait(2);
  await player.shot('damaged_save_menu');
  player.step('a damaged save was reported and the menu came up all the same');
}

async function main() {
  const options = parseArguments(process.argv.slice(2));
  fs.mkdirSync(options.out, { recursive: true });
  const server = await startServer({ dir: options.dir, port: 0, lan: false });
  const url = `http://127.0.0.1:${server.address().port}/`;
  const args = ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', `--window-size=${kViewport.width},${kViewport.height}`,
                '--autoplay-policy=user-gesture-required', '--disable-background-timer-throttling'];
  // Chromium's sandbox cannot start as root; everyone else keeps it.
  if (typeof process.getuid === 'function' && process.getuid() === 0) args.push('--no-sandbox');
  const profile = fs.mkdtempSync(path.join(options.out, 'profile-'));
  const browser = await puppeteer.launch({ executablePath: options.chromium, headless: true, args, userDataDir: profile });
  const problems = [];
  const figures = {};
  let status = 0;
  try {
    const page = await browser.newPage();
    await page.setViewport({ ...kViewport, hasTouch: true });
    // Only on the first load: a reload must find the wallet in the browser's storage, not here.
    await page.evaluateOnNewDocument(() => {
      if (!sessionStorage.getItem('hop-test-loaded')) {
        sessionStorage.setItem('hop-test-loaded', '1');
        window.hopExtraArguments = ['--set', 'sdgdsgfdsg=true', '--set', 'UserGoldNum=1234', '--seed', '7'];
      }
    });
    page.on('console', (message) => {
      if (message.type() === 'error') problems.push(`console error: ${message.text()}`);
    });
    page.on('pageerror', (error) => problems.push(`page error: ${error.message}`));
    page.on('requestfailed', (request) => problems.push(`request failed: ${request.url()}`));
    const log = [];
    page.on('console', (message) => log.push(`${message.type()}: ${message.text()}`));
    try {
      await play(page, url, options.out, figures);
    } finally {
      fs.writeFileSync(path.join(options.out, 'console.log'), log.join('\n') + '\n');
    }
  } catch (error) {
    problems.push(error.message);
  } finally {
    await browser.close();
    server.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
  fs.writeFileSync(path.join(options.out, 'figures.json'), JSON.stringify(figures, null, 2) + '\n');
  console.log(`browser test: figures ${JSON.stringify(figures)}`);
  for (const problem of problems) console.error(`browser test: FAILED: ${problem}`);
  if (problems.length > 0) status = 1;
  console.log(status === 0 ? 'browser test: passed' : 'browser test: failed');
  process.exit(status);
}

main().catch((error) => {
  console.error(`browser test: ${error.stack || error}`);
  process.exit(1);
});
