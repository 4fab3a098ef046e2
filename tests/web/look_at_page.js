// look_at_page.js -- opens the browser build's page in Debian's chromium, as a
// player would: load, click the cover, let the game run, then keep
//   page.png        a screenshot of the whole page
//   canvas.rgba     the canvas's own 640 x 480 pixels, canvas.frame the frame
//                   number shown in it (frames presented since the start)
//   pressed.rgba    the canvas 33 frames after Z was pressed, pressed.frame
//   stats.json      the page's figures (load to first frame, bytes before it and
//                   in all, frame pacing over the start and, once everything has
//                   come, over PACING_SECONDS (8 at least)), any script errors, whether a saved
//                   file outlived a reload, what the page said with its storage
//                   blocked, whether the browser may install the page, and how
//                   it did offline
//   watched         the closing line of a replay file watched on the page (at
//                   four times the speed), as the desktop's --replay prints it
// Last, the server is stopped (SERVER_PID) and the page loaded again with no
// network: it must start from its offline cache, fetch its music and
// pictures from there, and keep a save across a reload.
// SENT_LOG is the server's log of bytes sent (serve.py): the first visit's
// total is read from it once that visit has everything.
// Then NEXT_DIR, a later build, is served in its place: the page offers it,
// and once the player takes it the page runs it whole, the old cache gone.
// Every wait is for the game (a number of frames shown, a notice, a page
// loaded), bounded generously, never for a stretch of time: on a busy machine
// the page may show far fewer frames a second. Only the pacing figures are
// taken over stretches of time, as a player would see them.
// Usage: node look_at_page.js URL OUT_DIR FRAMES_OF_PLAY PACING_SECONDS REPLAY SERVER_PID SENT_LOG NEXT_DIR
'use strict';
const fs = require('fs');
const path = require('path');
const os = require('os');
const { spawn } = require('child_process');
const { chromium } = require('playwright-core');

let step = 'starting';  // what the script was doing, for its error message

// The bound of every wait for the page, in milliseconds. Generous: on a busy
// machine a later build's download and install into the offline cache alone
// took more than two minutes.
const patience = 600000;

const launchOptions = {
  executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
  args: ['--no-sandbox', '--autoplay-policy=user-gesture-required'],
};

const saveFolder = '/home/web_user/.local/share/zorvatto';

// Console lines that name a deprecated browser feature the page uses.
const deprecations = [];

async function startGame(page, url, problems) {
  page.on('pageerror', (error) => problems.push(String(error)));
  page.on('console', (message) => {
    if (message.type() === 'error') problems.push(message.text());
    if (/deprecated/i.test(message.text())) deprecations.push(message.text());
  });
  await page.goto(url, { waitUntil: 'load' });
  await page.click('#cover');
  // Until the game has shown its first frame.
  await page.waitForFunction(() => window.zorvattoStats().firstFrameMs !== null, null, { timeout: patience });
}

// Frames the page has shown since the start: the game's frame counter, as
// long as nothing is watched at speed.
function framesShown(page) {
  return page.evaluate(() => window.zorvattoStats(3600).intervals + 1);
}

async function waitForFrame(page, frame) {
  await page.waitForFunction((n) => window.zorvattoStats(3600).intervals + 1 >= n, frame, { timeout: patience });
}

// The canvas's pixels and the frame they show.
async function grabCanvas(page, out, name) {
  const grab = await page.evaluate(() => {
    const canvas = document.getElementById('canvas');
    const frames = window.zorvattoStats(3600).intervals + 1;
    const copy = document.createElement('canvas');
    copy.width = canvas.width;
    copy.height = canvas.height;
    copy.getContext('2d').drawImage(canvas, 0, 0);
    const pixels = copy.getContext('2d').getImageData(0, 0, copy.width, copy.height).data;
    let text = '';
    for (let i = 0; i < pixels.length; i += 8192) text += String.fromCharCode.apply(null, pixels.subarray(i, i + 8192));
    return { frames, width: copy.width, height: copy.height, data: btoa(text) };
  });
  fs.writeFileSync(path.join(out, `${name}.rgba`), Buffer.from(grab.data, 'base64'));
  fs.writeFileSync(path.join(out, `${name}.frame`), `${grab.frames} ${grab.width} ${grab.height}\n`);
}

async function readKept(page) {
  return page.evaluate((folder) => {
    try {
      return FS.readFile(folder + '/kept.txt', { encoding: 'utf8' });
    } catch (e) {
      return null;
    }
  }, saveFolder);
}

async function keepAFile(page, text) {
  await page.evaluate(([folder, words]) => new Promise((resolve) => {
    FS.writeFile(folder + '/kept.txt', words);
    Module.onSavedFilesPersisted = resolve;
    Module.persistSavedFiles();
  }), [saveFolder, text]);
}

// What keeps the browser from offering to install the page (none, we hope):
// asked of a profile kept on disk, as a player's is (a passing one never may).
async function installProblems(url) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'zorvatto-install-'));
  const context = await chromium.launchPersistentContext(dir, { ...launchOptions, viewport: { width: 1280, height: 800 } });
  context.setDefaultTimeout(patience);
  try {
    const page = context.pages()[0] || (await context.newPage());
    await page.goto(url, { waitUntil: 'load' });
    await page.click('#cover');
    await page.waitForFunction(() => navigator.serviceWorker.controller !== null, null, { timeout: patience });
    const cdp = await context.newCDPSession(page);
    return (await cdp.send('Page.getInstallabilityErrors')).installabilityErrors.map((error) => error.errorId);
  } finally {
    await context.close();
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

// With the server gone: the page from its offline cache, the game started,
// its packs fetched from the cache, a save kept across a reload.
async function playOffline(context, url, serverPid, report) {
  process.kill(Number(serverPid));
  const problems = [];
  const offline = {};
  let page = await context.newPage();
  await startGame(page, url, problems);
  const frames = await page.evaluate(() => window.zorvattoStats().intervals);
  await page.waitForFunction((n) => window.zorvattoStats().intervals > n + 30, frames, { timeout: patience });
  await page.waitForFunction(() => window.zorvattoStats().packsDoneMs !== null, null, { timeout: patience });
  offline.started = true;
  offline.firstFrameAfterClickMs = await page.evaluate(() => {
    const s = window.zorvattoStats();
    return s.firstFrameMs - s.startClickMs;
  });
  await keepAFile(page, 'kept offline');
  await page.close();
  page = await context.newPage();
  await startGame(page, url, problems);
  offline.kept = await readKept(page);
  offline.problems = problems;
  report.offline = offline;
  await page.close();
}

// A later build on the server: offered by the page, taken whole.
async function takeNextBuild(context, url, nextDir, sentLog, report) {
  const server = spawn('python3', [path.join(__dirname, 'serve.py'), nextDir, new URL(url).port, sentLog],
                       { stdio: 'ignore' });
  try {
    // The page opens from the offline cache whether or not the new server is
    // up yet, and looks for a new version only as it opens: wait until the
    // server answers (a busy machine can take seconds to start it).
    const started = Date.now();
    for (let answer = 'nothing'; ; ) {
      try {
        const reply = await fetch(url, { cache: 'no-store' });
        if (reply.ok) break;
        answer = `status ${reply.status}`;
      } catch (error) {
        answer = error.message;
      }
      if (Date.now() - started > patience) throw new Error(`the later build's server never answered (${answer})`);
      await new Promise((resolve) => setTimeout(resolve, 100));
    }
    const page = await context.newPage();
    await page.goto(url, { waitUntil: 'load' });
    await page.click('#cover');
    await page.waitForFunction(() => /new version is ready/.test(document.getElementById('notice').textContent),
                               null, { timeout: patience });
    await Promise.all([page.waitForNavigation({ timeout: patience }), page.click('#notice')]);
    report.nextBuild = await page.evaluate(async () => ({
      running: window.zorvattoNextBuild === true,
      caches: (await caches.keys()).filter((name) => name.startsWith('zorvatto-')),
    }));
    await page.close();
  } finally {
    server.kill();
  }
}

async function main() {
  const [url, out, playFrames = '200', pacingSeconds = '0', replay, serverPid, sentLog, nextDir] = process.argv.slice(2);
  const browser = await chromium.launch(launchOptions);
  const report = { problems: [] };
  const context = await browser.newContext({ viewport: { width: 1280, height: 800 } });
  context.setDefaultTimeout(patience);
  step = 'the first visit';
  let page = await context.newPage();
  await startGame(page, url, report.problems);
  await waitForFrame(page, Number(playFrames));
  await grabCanvas(page, out, 'canvas');
  await page.screenshot({ path: path.join(out, 'page.png') });

  // The keyboard reaches the game: Z on the title opens its menu. Held for
  // three frames, so that the game has read it, then the menu given a second
  // of frames to open.
  const pressedAt = await framesShown(page);
  await page.keyboard.down('z');
  await waitForFrame(page, pressedAt + 3);
  await page.keyboard.up('z');
  await waitForFrame(page, pressedAt + 33);
  await grabCanvas(page, out, 'pressed');
  await page.screenshot({ path: path.join(out, 'pressed.png') });

  if (Number(pacingSeconds) > 0) await page.waitForTimeout(Number(pacingSeconds) * 1000);
  Object.assign(report, await page.evaluate((s) => window.zorvattoStats(s), Number(pacingSeconds) || 60));

  step = 'waiting for every pack and the offline cache';
  // Everything has come (the offline cache holds it all by then): what the first visit fetched.
  await page.waitForFunction(() => window.zorvattoStats().packsDoneMs !== null && window.zorvattoStats().offlineReady,
                             null, { timeout: patience });
  const done = await page.evaluate(() => window.zorvattoStats());
  // The title's music came after the start: the mix the page plays now carries it.
  report.musicPeak = await page.evaluate(() => new Promise((resolve) => {
    const mix = Module._ZorvattoMixAudio;
    // Over a second and a half of sound, however long the page takes to mix it.
    let peak = 0;
    let mixed = 0;
    const finish = () => {
      Module._ZorvattoMixAudio = mix;
      resolve(peak);
    };
    const giveUp = setTimeout(finish, 600000);
    Module._ZorvattoMixAudio = (frames) => {
      const at = mix(frames);
      for (let i = 0; i < frames * 2; ++i) peak = Math.max(peak, Math.abs(HEAP16[(at >> 1) + i]));
      mixed += frames;
      if (mixed >= 66150) {
        clearTimeout(giveUp);
        finish();
      }
      return at;
    };
  }));
  // Pacing once everything has come, as a player sees it from then on (the
  // figures above cover the start, when the packs arrive and screens load).
  const steadySeconds = Math.max(8, Number(pacingSeconds));
  await page.waitForTimeout(steadySeconds * 1000);
  report.steady = await page.evaluate((seconds) => window.zorvattoStats(seconds), steadySeconds);
  report.packsDoneMs = done.packsDoneMs;
  report.bytesInAll = done.bytesInAll;
  if (sentLog) {
    report.bytesSent = fs.readFileSync(sentLog, 'utf8').split('\n')
      .reduce((sum, line) => sum + (Number(line.split(' ')[2]) || 0), 0);
  }

  step = 'keeping a file across a reload';
  // A file in the save folder outlives the page: written, stored, then read after a reload.
  await keepAFile(page, 'kept across a reload');
  await page.close();
  page = await context.newPage();
  await startGame(page, url, report.problems);
  report.keptAcrossReload = await readKept(page);
  report.cachedVisit = await page.evaluate(() => window.zorvattoStats());
  await page.close();

  step = 'with storage refused';
  // With the browser's storage refused the game still plays, and the page says so once.
  const blocked = await browser.newContext({ viewport: { width: 1280, height: 800 } });
  blocked.setDefaultTimeout(patience);
  await blocked.addInitScript(() => {
    Object.defineProperty(window, 'indexedDB', { get() { throw new DOMException('refused', 'SecurityError'); } });
  });
  page = await blocked.newPage();
  const blockedProblems = [];
  await startGame(page, url, blockedProblems);
  // Until the game has run a while and the page has had its say (or the
  // bound has passed: the checks then name what is missing).
  await page.waitForFunction(() => window.zorvattoStats(3600).intervals > 30 &&
                                   document.getElementById('notice').textContent !== '', null, { timeout: patience })
    .catch(() => {});
  report.blockedNotice = await page.evaluate(() => document.getElementById('notice').textContent);
  report.blockedFrames = await page.evaluate(() => window.zorvattoStats().intervals);
  report.blockedProblems = blockedProblems;
  await page.screenshot({ path: path.join(out, 'blocked.png') });
  await blocked.close();

  step = 'watching a replay file';
  // A replay file watched from the page, held at four times the speed, to its end.
  if (replay) {
    const watching = await browser.newContext({ viewport: { width: 1280, height: 800 } });
    watching.setDefaultTimeout(patience);
    page = await watching.newPage();
    const lines = [];
    page.on('console', (message) => lines.push(message.text()));
    await page.goto(url, { waitUntil: 'load' });
    await page.setInputFiles('#watch-file', replay);
    await page.waitForURL(/watch=/);
    await startGame(page, page.url(), report.problems);
    await page.keyboard.down('x');
    await page.waitForFunction(() => getComputedStyle(document.getElementById('cover')).display !== 'none', null,
                               { timeout: patience });
    await page.keyboard.up('x');
    report.watched = lines.filter((line) => line.startsWith('replay:')).join(' | ');
    report.watchedCover = await page.evaluate(() => document.getElementById('start-text').textContent);
    await watching.close();
  }

  step = 'asking whether the page may be installed';
  report.installErrors = await installProblems(url);
  report.deprecations = deprecations;
  step = 'playing offline';
  if (serverPid) await playOffline(context, url, serverPid, report);
  step = 'taking a later build';
  if (nextDir) await takeNextBuild(context, url, nextDir, sentLog, report);
  await context.close();
  fs.writeFileSync(path.join(out, 'stats.json'), JSON.stringify(report, null, 1) + '\n');
  await browser.close();
}

main().catch((error) => {
  console.error(`look_at_page: ${step}: ${error.message}`);
  process.exit(1);
});
