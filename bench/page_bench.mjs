// The page's benchmark: in Chromium, the time from each kind of click in the
// form to the next frame, for a form of 16 titles of 8 tapes and for one of 1
// title, and the time to pack a full 32 MiB cartridge folder against
// quentaro-pack's on the same files. It prints figures and never fails on time.
// Usage: node bench/page_bench.mjs PAGE QUENTARO-PACK [CHROMIUM]
//   (after `npm ci --prefix tests/web`, which gives it playwright-core)
import { spawnSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync, statSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { pathToFileURL } from 'node:url';

const require = createRequire(new URL('../tests/web/package.json', import.meta.url));
const { chromium } = require('playwright-core');

const [page_path, pack_tool, chromium_path = '/usr/bin/chromium'] = process.argv.slice(2);
if (!page_path || !pack_tool) {
  console.error('Usage: node bench/page_bench.mjs PAGE QUENTARO-PACK [CHROMIUM]');
  process.exit(2);
}
const rounds = 12;

// 16 titles of 8 tapes that, with the core, the ROM and the directory,
// fill the console's 32 MiB; or one title of `tapes` tapes.
function make_folder(dir, titles, tapes, tape_size) {
  const lines = ['CORE: core.bin', 'IPLROM: ipl.rom'];
  writeFileSync(join(dir, 'core.bin'), Buffer.alloc(64 << 10, 0x43));
  writeFileSync(join(dir, 'ipl.rom'), Buffer.alloc(32 << 10, 0x52));
  for (let k = 0; k < titles; ++k) {
    lines.push(`TITLE: Title number ${k + 1}`);
    for (let i = 0; i < tapes; ++i) {
      const name = `t${k + 1}-${i + 1}.tape`;
      writeFileSync(join(dir, name), Buffer.alloc(tape_size, (k * 16 + i) & 0xff));
      lines.push(`TAPEIMG: ${name}`);
    }
    lines.push('A: SPACE', 'B: SHIFT', 'START: CR');
  }
  writeFileSync(join(dir, 'QUENTARO.CFG'), `${lines.join('\n')}\n`);
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const ms = (value) => `${value.toFixed(1)} ms`;

// Time from a click to the next frame: the click, then the frame's
// callback, then a task after its paint.
async function click_to_frame(locator) {
  return locator.evaluate((node) => new Promise((done) => {
    const start = performance.now();
    node.click();
    requestAnimationFrame(() => {
      const channel = new MessageChannel();
      channel.port1.onmessage = () => done(performance.now() - start);
      channel.port2.postMessage(null);
    });
  }));
}

// Opens the folder and waits for the form it fills; the time from the files
// being handed over to the result shown and painted.
async function open_folder(page, dir) {
  await page.evaluate(() => {
    window.bench_packed = new Promise((done) => {
      let start = 0;
      document.addEventListener('change', () => { start = performance.now(); }, { capture: true, once: true });
      const status = document.getElementById('status');
      new MutationObserver((_, observer) => {
        if (!status.textContent.startsWith('Packed')) return;
        observer.disconnect();
        requestAnimationFrame(() => setTimeout(() => done(performance.now() - start)));
      }).observe(status, { childList: true, characterData: true, subtree: true });
    });
  });
  await page.getByLabel('Open a folder').setInputFiles(dir);
  return page.evaluate(() => window.bench_packed);
}

// Each kind of click, `rounds` times, on a form filled from `dir`.
async function clicks(page, dir, titles) {
  await open_folder(page, dir);
  const title = (n) => page.getByRole('group', { name: `Title ${n}`, exact: true });
  const middle = title(Math.ceil(titles / 2));
  const times = {};
  const time = async (kind, locator) => (times[kind] ||= []).push(await click_to_frame(locator));
  for (let n = 0; n < rounds; ++n) {
    await time('Add title', page.getByRole('button', { name: 'Add title' }));
    await time('Remove title', title(titles + 1).getByRole('button', { name: 'Remove title' }));
    const tape = middle.getByRole('listitem').nth(1);
    await time('Move down', tape.getByRole('button', { name: 'Move down' }));
    await time('Move up', middle.getByRole('listitem').nth(2).getByRole('button', { name: 'Move up' }));
    await time('Open a key picker', middle.getByRole('button', { name: 'Keys for A' }));
    const keys = middle.getByRole('group', { name: /^Key for A of Title/ });
    await time('Pick a key', keys.getByRole('button', { name: n % 2 ? 'SPACE' : 'CR', exact: true }));
  }
  // Removing tapes, from a title that has them, last.
  for (let n = 0; n < Math.min(rounds, 7); ++n) {
    await time('Remove a tape', middle.getByRole('listitem').first().getByRole('button', { name: 'Remove' }));
  }
  return times;
}

const root = mkdtempSync(join(tmpdir(), 'quentaro-page-bench-'));
try {
  const full = join(root, 'full');
  const small = join(root, 'small');
  for (const dir of [full, small]) spawnSync('mkdir', ['-p', dir]);
  const tape_size = 255 << 10;
  make_folder(full, 16, 8, tape_size);
  make_folder(small, 1, 8, tape_size);

  const native = [];
  for (let n = 0; n < 7; ++n) {
    rmSync(join(full, 'QUENTARO.GBA'), { force: true });
    const start = process.hrtime.bigint();
    const run = spawnSync(resolve(pack_tool), [], { cwd: full });
    native.push(Number(process.hrtime.bigint() - start) / 1e6);
    if (run.status !== 0) throw new Error(`quentaro-pack failed: ${run.stderr}`);
  }
  const image_size = statSync(join(full, 'QUENTARO.GBA')).size;
  rmSync(join(full, 'QUENTARO.GBA'));

  const browser = await chromium.launch({ executablePath: chromium_path });
  const page = await browser.newPage({ viewport: { width: 1280, height: 800 }, locale: 'en-US' });
  await page.goto(pathToFileURL(resolve(page_path)).href);
  await page.locator('body[data-ready=true]').waitFor();

  const packs = [];
  for (let n = 0; n < 5; ++n) packs.push(await open_folder(page, full));
  const full_clicks = await clicks(page, full, 16);
  const small_clicks = await clicks(page, small, 1);
  await browser.close();

  console.log(`Page: ${page_path}, ${statSync(page_path).size.toLocaleString('en')} bytes`);
  console.log(`Click to next frame, median (max) of ${rounds}:`);
  console.log(`  ${'click'.padEnd(20)}${'16 titles x 8 tapes'.padEnd(24)}${'1 title'.padEnd(20)}ratio`);
  for (const kind of Object.keys(full_clicks)) {
    const f = full_clicks[kind];
    const s = small_clicks[kind];
    console.log(`  ${kind.padEnd(20)}${`${ms(median(f))} (${ms(Math.max(...f))})`.padEnd(24)}` +
      `${`${ms(median(s))} (${ms(Math.max(...s))})`.padEnd(20)}${(median(f) / median(s)).toFixed(2)}x`);
  }
  const page_ms = median(packs);
  const native_ms = median(native);
  console.log(`Full cartridge (${image_size.toLocaleString('en')} bytes, 16 x 8 tapes of ` +
    `${tape_size.toLocaleString('en')} bytes), median of ${packs.length}:`);
  console.log(`  page, files handed over to result shown: ${ms(page_ms)} (all: ${packs.map(ms).join(', ')})`);
  console.log(`  quentaro-pack, run to exit: ${ms(native_ms)}`);
  console.log(`  ratio: ${(page_ms / native_ms).toFixed(1)}x`);
} finally {
  rmSync(root, { recursive: true, force: true });
}
