// watch_run.js -- opens a leaderboard's Watch link in Debian's chromium, as a
// visitor would: the page (served by zorvatto-board under /play/) fetches the
// run's replay from the board and plays it, held at four times the speed, to
// its end; prints the closing line the game wrote, as the desktop's --replay does.
// Usage: node watch_run.js URL
'use strict';
const { chromium } = require('playwright-core');

// The bound of every wait for the page, in milliseconds: generous, for a busy machine.
const patience = 600000;

async function main() {
  const [url] = process.argv.slice(2);
  const browser = await chromium.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    args: ['--no-sandbox', '--autoplay-policy=user-gesture-required'],
  });
  const page = await (await browser.newContext({ viewport: { width: 1280, height: 800 } })).newPage();
  page.setDefaultTimeout(patience);
  const lines = [];
  const problems = [];
  page.on('console', (message) => lines.push(message.text()));
  page.on('pageerror', (error) => problems.push(String(error)));
  await page.goto(url, { waitUntil: 'load' });
  const cover = await page.evaluate(() => document.getElementById('start-text').textContent);
  await page.click('#cover');
  await page.waitForFunction(() => window.zorvattoStats().firstFrameMs !== null, null, { timeout: patience });
  await page.keyboard.down('x');
  await page.waitForFunction(() => getComputedStyle(document.getElementById('cover')).display !== 'none', null,
                             { timeout: patience });
  await page.keyboard.up('x');
  console.log(`cover: ${cover}`);
  console.log(`closing: ${lines.filter((line) => line.startsWith('replay:')).join(' | ')}`);
  console.log(`problems: ${problems.length}`);
  await browser.close();
}

main().catch((error) => {
  console.error(`watch_run: ${error.message}`);
  process.exit(1);
});
