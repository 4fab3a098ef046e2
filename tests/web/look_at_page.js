// look_at_page.js -- opens the browser build's page in Debian's chromium, as a
// player would: load, click the cover, let the game run, then keep
//   page.png     a screenshot of the whole page
//   canvas.rgba  the canvas's own 640 x 480 pixels, and canvas.frame the frame
//                number shown in it (frames presented since the start)
//   stats.json   the page's figures: load to first frame, frame pacing
// Usage: node look_at_page.js URL OUT_DIR [SECONDS_OF_PLAY] [PACING_SECONDS]
'use strict';
const fs = require('fs');
const path = require('path');
const { chromium } = require('playwright-core');

async function main() {
  const [url, out, playSeconds = '6', pacingSeconds = '0'] = process.argv.slice(2);
  const browser = await chromium.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    args: ['--no-sandbox', '--autoplay-policy=user-gesture-required'],
  });
  const page = await browser.newPage({ viewport: { width: 1280, height: 800 } });
  const problems = [];
  page.on('pageerror', (error) => problems.push(String(error)));
  page.on('console', (message) => {
    if (message.type() === 'error') problems.push(message.text());
  });
  await page.goto(url, { waitUntil: 'load' });
  await page.click('#cover');
  // Until the game has shown its first frame, then the time asked for.
  await page.waitForFunction(() => window.zorvattoStats().firstFrameMs !== null, null, { timeout: 60000 });
  await page.waitForTimeout(Number(playSeconds) * 1000);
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
  fs.writeFileSync(path.join(out, 'canvas.rgba'), Buffer.from(grab.data, 'base64'));
  fs.writeFileSync(path.join(out, 'canvas.frame'), `${grab.frames} ${grab.width} ${grab.height}\n`);
  await page.screenshot({ path: path.join(out, 'page.png') });
  if (Number(pacingSeconds) > 0) await page.waitForTimeout(Number(pacingSeconds) * 1000);
  const stats = await page.evaluate((s) => window.zorvattoStats(s), Number(pacingSeconds) || 60);
  stats.problems = problems;
  fs.writeFileSync(path.join(out, 'stats.json'), JSON.stringify(stats, null, 1) + '\n');
  await browser.close();
}

main().catch((error) => {
  console.error(`look_at_page: ${error.message}`);
  process.exit(1);
});
