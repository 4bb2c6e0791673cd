// The page's benchmark: each figure of the page's work against its
// baseline, as a ratio, each pair measured in the same round, in one run. In
// Chromium: the time from each kind of click in a full form to the next
// frame; a folder opened (a full cartridge, and 1 GiB) against the browser's
// own concurrent read of its files; its image saved (the click on "Download
// QUENTARO.GBA" to the file saved whole) against the same read; an image
// edited (core picked to filled form, filled form to the .zip's link)
// against the page's own "Open a folder" of its files, against Python's
// zipfile (stored) or `zip -0` writing the same files, and against
// quentaro-unpack for scale; warm, and cold (the files' cached pages
// dropped before each run); and the peak memory of each. In WebKit (from
// file://, where the page reads for its worker): the edits' times and
// memory. It prints figures and never fails on time.
// Usage: node bench/page_bench.mjs PAGE TOOLS [ROUNDS] [PARTS]
//   PAGE: the built quentaro.html; TOOLS: the folder of quentaro-pack and
//   quentaro-unpack (build/default); PARTS: which of clicks, full-warm,
//   full-cold, big-warm, big-cold and webkit to run, with commas (all by
//   default). After `npm ci --prefix tests/web`.
//   Chromium is QUENTARO_CHROMIUM or /usr/bin/chromium; WebKit runs when
//   WebKitWebDriver, MiniBrowser and xvfb-run are there.
import { spawnSync } from 'node:child_process';
import { randomFillSync } from 'node:crypto';
import { existsSync, mkdirSync, readdirSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { pathToFileURL } from 'node:url';

import { process_tree, status_kib } from '../tests/web/memory.mjs';

const require = createRequire(new URL('../tests/web/package.json', import.meta.url));
const { chromium } = require('playwright-core');

const chromium_path = process.env.QUENTARO_CHROMIUM || '/usr/bin/chromium';
const webkit_driver = process.env.QUENTARO_WEBKIT_DRIVER || '/usr/bin/WebKitWebDriver';
const minibrowser = process.env.QUENTARO_MINIBROWSER ||
  ['/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser', '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.0/MiniBrowser']
    .find((path) => existsSync(path));
const step_timeout = 30000;

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const ms = (value) => (value >= 1000 ? `${(value / 1000).toFixed(2)} s` : `${value.toFixed(1)} ms`);
const mib = (kib) => `${(kib / 1024).toFixed(0)} MiB`;
const timed = (run) => {
  const start = process.hrtime.bigint();
  const value = run();
  return { ms: Number(process.hrtime.bigint() - start) / 1e6, value };
};
// `promise`, or a failure that names `what` once the step's time is past.
async function within(promise, what) {
  let timer;
  const late = new Promise((_, fail) => {
    timer = setTimeout(() => fail(new Error(`waiting for ${what}: past ${step_timeout} ms`)), step_timeout);
  });
  try {
    return await Promise.race([promise, late]);
  } finally {
    clearTimeout(timer);
  }
}
const files_in = (dir) => readdirSync(dir).sort().map((name) => join(dir, name));

// ---- The cache: a cold run's inputs dropped from it just before the run.

const drop_script = `
import os, sys
for path in sys.argv[1:]:
    fd = os.open(path, os.O_RDONLY)
    try:
        os.fdatasync(fd)  # only clean pages can be dropped
        os.posix_fadvise(fd, 0, 0, os.POSIX_FADV_DONTNEED)
    finally:
        os.close(fd)`;

// What the drops left: pages still held after them, of how many.
const dropped = { held: 0, pages: 0, unseen: false };

function drop_cache(files) {
  const drop = spawnSync('python3', ['-c', drop_script, ...files]);
  if (drop.status !== 0) throw new Error(`the cache could not be dropped: ${drop.stderr}`);
  const seen = spawnSync('fincore', ['--bytes', '--noheadings', '--raw', '--output', 'RES,SIZE', ...files],
                         { encoding: 'utf8' });
  if (seen.status !== 0) {
    dropped.unseen = true;
    return;
  }
  for (const line of seen.stdout.trim().split('\n')) {
    const [held, size] = line.split(/\s+/).map(Number);
    dropped.held += Math.ceil(held / 4096);
    dropped.pages += Math.ceil(size / 4096);
  }
}

// ---- Memory, from /proc: each process's resident set and its peak.

// The peak growth of the processes `kinds` picks from the tree below
// `root`, from now on: each one's resident set now, its peak reset
// (clear_refs), and its peak read at each `peak()`, which gives the growth of
// each kind at its peak so far. The sum of the peaks bounds the peak of the
// sum.
function memory_watch(root, kinds) {
  const processes = process_tree(root).map((p) => ({ ...p, kind: kinds(p.cmdline) })).filter((p) => p.kind);
  const before = new Map(processes.map((p) => [p.pid, status_kib(p.pid, 'VmRSS')]));
  const highest = new Map(before);
  for (const p of processes) {
    try { writeFileSync(`/proc/${p.pid}/clear_refs`, '5'); } catch (error) { /* not ours to reset */ }
  }
  return {
    peak() {
      const growth = {};
      for (const p of processes) {
        highest.set(p.pid, Math.max(highest.get(p.pid), status_kib(p.pid, 'VmHWM')));
        growth[p.kind] = (growth[p.kind] ?? 0) + highest.get(p.pid) - before.get(p.pid);
      }
      return growth;
    },
  };
}

const chromium_kind = (cmdline) => {
  if (!cmdline.startsWith('/usr/lib/chromium') && !cmdline.includes('chrom')) return null;
  if (cmdline.includes('--type=renderer')) return 'renderer';
  if (!cmdline.includes('--type=') && /chromium(\s|$)/.test(cmdline.split(' --')[0])) return 'browser';
  return cmdline.includes('--type=') ? 'other' : null;
};
const webkit_kind = (cmdline) => {
  if (cmdline.includes('WebKitWebProcess')) return 'web process';
  if (cmdline.includes('MiniBrowser')) return 'MiniBrowser';
  if (cmdline.includes('WebKitNetworkProcess')) return 'network process';
  return null;
};
// What the aims count: the page's own processes, the others apart.
const main_kib = (growth) => (growth.renderer ?? 0) + (growth.browser ?? 0) + (growth['web process'] ?? 0) +
  (growth.MiniBrowser ?? 0);

// ---- The workloads: folders of random tape bytes, and images of them.

function make_folder(dir, titles, tapes, tape_size) {
  mkdirSync(dir, { recursive: true });
  const lines = ['CORE: core.bin', 'IPLROM: ipl.rom'];
  writeFileSync(join(dir, 'core.bin'), randomFillSync(Buffer.alloc(64 << 10)));
  writeFileSync(join(dir, 'ipl.rom'), randomFillSync(Buffer.alloc(32 << 10)));
  const bytes = Buffer.alloc(tape_size);
  for (let k = 0; k < titles; ++k) {
    lines.push(`TITLE: Title number ${k + 1}`);
    for (let i = 0; i < tapes; ++i) {
      const name = `t${k + 1}-${i + 1}.tape`;
      writeFileSync(join(dir, name), randomFillSync(bytes));
      lines.push(`TAPEIMG: ${name}`);
    }
    lines.push('A: SPACE', 'B: SHIFT', 'START: CR');
  }
  writeFileSync(join(dir, 'QUENTARO.CFG'), `${lines.join('\n')}\n`);
}

function tool(tools, name, args, cwd) {
  const run = spawnSync(join(tools, name), args, { cwd });
  if (run.status !== 0) throw new Error(`${name} ${args.join(' ')} failed: ${run.stderr}`);
}

// The image of `dir`, packed, and the folder that quentaro-unpack makes of
// it.
function image_of(tools, dir) {
  tool(tools, 'quentaro-pack', [], dir);
  const image = `${dir}.gba`;
  rmSync(image, { force: true });
  spawnSync('mv', [join(dir, 'QUENTARO.GBA'), image]);
  const unpacked = `${dir}-unpacked`;
  const core = join(dir, 'core.bin');
  tool(tools, 'quentaro-unpack', ['--core', core, image, unpacked]);
  return { image, unpacked, core, size: statSync(image).size };
}

// ---- The baselines outside the browser.

// quentaro-unpack of the image, for scale.
function unpack_once(tools, { image, core }, ready) {
  const out = join(tmpdir(), `quentaro-bench-${process.pid}-unpacked`);
  rmSync(out, { recursive: true, force: true });
  ready([image, core]);
  const time = timed(() => tool(tools, 'quentaro-unpack', ['--core', core, image, out])).ms;
  rmSync(out, { recursive: true, force: true });
  return { unpack: time };
}

// Python's zipfile (stored, timed inside Python) and Info-ZIP's zip -0
// writing the files of `dir`, one after the other; `floor` is the faster.
function zip_once(dir, ready) {
  const out = join(tmpdir(), `quentaro-bench-${process.pid}.zip`);
  const names = readdirSync(dir).sort();
  const python = `
import sys, time, zipfile
start = time.perf_counter()
with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_STORED) as z:
    for name in sys.argv[2:]:
        z.write(name)
print((time.perf_counter() - start) * 1000)`;
  const times = {};
  rmSync(out, { force: true });
  ready(files_in(dir));
  const run = spawnSync('python3', ['-c', python, out, ...names], { cwd: dir });
  if (run.status === 0) times.python = Number(String(run.stdout));
  rmSync(out, { force: true });
  spawnSync('sync');
  ready(files_in(dir));
  const zip = timed(() => spawnSync('zip', ['-0', '-q', out, ...names], { cwd: dir }));
  if (zip.value.status === 0) times.zip = zip.ms;
  rmSync(out, { force: true });
  const floor = Object.entries(times).sort((a, b) => a[1] - b[1])[0];
  if (!floor) throw new Error('neither python3 nor zip wrote the files');
  return { ...times, floor: floor[1], floor_name: floor[0] };
}

// ---- In the page.

// Watches a run from a change of the input `input` (its id) on: the times
// to the form filled with `titles` titles, to the result packed and to the
// .zip's link, each after the next paint, in window.bench.
function watch({ input, titles }) {
  const times = { start: 0, filled: 0, packed: 0, zip: 0 };
  window.bench = times;
  const after_paint = (name) => requestAnimationFrame(() => setTimeout(() => {
    times[name] = performance.now() - times.start;
  }));
  const seen = new Set();
  const check = () => {
    if (!times.start) return;
    const dialog = document.getElementById('edit-dialog');
    if (!seen.has('filled') && !(dialog && dialog.open) &&
        document.querySelectorAll('#titles fieldset.title').length === titles) {
      seen.add('filled');
      after_paint('filled');
    }
    if (!seen.has('packed') && document.getElementById('status').textContent.startsWith('Packed')) {
      seen.add('packed');
      after_paint('packed');
    }
    const zip = document.getElementById('download-files');
    if (!seen.has('zip') && !zip.hidden && zip.getAttribute('href')) {
      seen.add('zip');
      after_paint('zip');
    }
  };
  document.addEventListener('change', (event) => {
    if (event.target.id === input && !times.start) times.start = performance.now();
  }, true);
  new MutationObserver(check).observe(document.body,
    { subtree: true, childList: true, attributes: true, characterData: true });
}

// The page loaded, its spare workers started: what a run costs is measured
// apart from what the page's start costs.
async function load(page, url) {
  await page.goto(url);
  await page.locator('body[data-ready=true]').waitFor();
}

// The times, once `what` has been reached; past the step's time, what the
// page says instead.
async function wait_for(page, what) {
  try {
    await page.waitForFunction((name) => window.bench && window.bench[name] > 0, what, { timeout: step_timeout });
  } catch (error) {
    const says = await page.evaluate(() => ['status', 'alert'].map((id) => document.getElementById(id)?.textContent))
      .catch(() => ['?', '?']);
    throw new Error(`waiting for "${what}": ${error.message}; the status says "${says[0]}", the alert "${says[1]}"`);
  }
  return page.evaluate(() => window.bench);
}

// An edit of `image` with `core`: listed, then the core picked; the times
// from the pick to the filled form and from there to the .zip's link, and
// the peak memory from the pick to the link.
async function edit_image(page, url, { image, core }, titles, ready, watch_memory) {
  await load(page, url);
  await page.locator('#open-image').setInputFiles(image);
  await page.waitForFunction(() => !document.getElementById('edit-image').hidden, null, { timeout: step_timeout });
  await page.locator('#edit-image').click();
  await page.evaluate(watch, { input: 'edit-core', titles });
  const memory = watch_memory();
  ready([image, core]);
  await page.locator('#edit-core').setInputFiles(core);
  const times = await wait_for(page, 'zip');
  return { filled: times.filled, zip: times.zip - times.filled, edit_memory: memory.peak() };
}

// The click on "Download QUENTARO.GBA" until the file is saved whole.
async function save_image(page, size) {
  const link = page.getByRole('link', { name: 'Download QUENTARO.GBA', exact: true });
  await link.waitFor({ timeout: step_timeout });
  const start = performance.now();
  const [download] = await Promise.all([page.waitForEvent('download', { timeout: step_timeout }),
                                        link.evaluate((node) => node.click())]);
  const path = await within(download.path(), 'the download saved whole');
  const time = performance.now() - start;
  const saved = statSync(path).size;
  await download.delete();
  if (saved !== size) throw new Error(`the saved image has ${saved} bytes, not ${size}`);
  return time;
}

// "Open a folder" of `dir`, from the files handed over to the result shown,
// then its image saved; the peak memory of the open, and of the open and the
// save together.
async function open_and_save(page, url, dir, titles, size, ready, watch_memory) {
  await load(page, url);
  await page.evaluate(watch, { input: 'folder', titles });
  const memory = watch_memory();
  ready(files_in(dir));
  await page.locator('#folder').setInputFiles(dir);
  const { packed } = await wait_for(page, 'packed');
  const open_memory = memory.peak();
  spawnSync('sync');
  ready(files_in(dir));
  const save = await save_image(page, size);
  return { open: packed, save, open_memory, save_memory: memory.peak() };
}

// The browser's own read of the folder's files, all at once, in the page.
async function concurrent_read(page, url, dir, ready, watch_memory) {
  await load(page, url);
  await page.evaluate(() => {
    const input = Object.assign(document.createElement('input'), { type: 'file', id: 'bench-read' });
    input.webkitdirectory = true;
    document.body.append(input);
  });
  await page.locator('#bench-read').setInputFiles(dir);
  const memory = watch_memory();
  ready(files_in(dir));
  const read = await page.evaluate(async () => {
    const files = [...document.getElementById('bench-read').files];
    const start = performance.now();
    await Promise.all(files.map((file) => file.arrayBuffer()));
    const time = performance.now() - start;
    document.getElementById('bench-read').remove();
    return time;
  });
  return { read, read_memory: memory.peak() };
}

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

// Each kind of click, `rounds` times, on a form filled from `dir`.
async function clicks(page, url, dir, titles, rounds) {
  await load(page, url);
  await page.evaluate(watch, { input: 'folder', titles });
  await page.locator('#folder').setInputFiles(dir);
  await wait_for(page, 'packed');
  const title = (n) => page.getByRole('group', { name: `Title ${n}`, exact: true });
  const middle = title(Math.ceil(titles / 2));
  const times = {};
  const time = async (kind, locator) => (times[kind] ||= []).push(await click_to_frame(locator));
  // A form as full as an image holds has no room for one more: its last
  // title is removed first, then added again.
  const add = page.getByRole('button', { name: 'Add title' });
  const full = await add.isDisabled();
  const remove = (n) => time('Remove title', title(n).getByRole('button', { name: 'Remove title' }));
  for (let n = 0; n < rounds; ++n) {
    if (full) await remove(titles);
    await time('Add title', add);
    if (!full) await remove(titles + 1);
    const tape = middle.getByRole('listitem').nth(1);
    await time('Move down', tape.getByRole('button', { name: 'Move down' }));
    await time('Move up', middle.getByRole('listitem').nth(2).getByRole('button', { name: 'Move up' }));
    await time('Open a key picker', middle.getByRole('button', { name: 'Keys for A' }));
    const keys = middle.getByRole('group', { name: /^Key for A of Title/ });
    await time('Pick a key', keys.getByRole('button', { name: n % 2 ? 'SPACE' : 'CR', exact: true }));
  }
  for (let n = 0; n < Math.min(rounds, 7); ++n) {
    await time('Remove a tape', middle.getByRole('listitem').first().getByRole('button', { name: 'Remove' }));
  }
  return times;
}

// ---- Rounds: each measure and its baselines, interleaved.

// The runs that failed and were run again, each with what it said.
const failures = [];
const tries = 3;

// Runs each of `runs` once a round, after a round of warm-up, the order
// turning each round so that none always follows the same one; `sync` before
// each, and when `cold` each drops the cached pages of its inputs just before
// what it times (`ready(files)`). Each run gives an object of figures; the
// result is, for each round, the figures of all the runs together. A run
// that fails (a step past its time) is kept in `failures` and run again in
// its place, up to `tries` times; past that its figures are left out of the
// round.
async function in_rounds(name, runs, rounds, cold) {
  const ready = cold ? drop_cache : () => {};
  const results = [];
  for (let round = 0; round <= rounds; ++round) {
    const figures = {};
    for (let turn = 0; turn < runs.length; ++turn) {
      const which = (round + turn) % runs.length;
      for (let attempt = 1; ; ++attempt) {
        spawnSync('sync');
        try {
          Object.assign(figures, await runs[which](ready));
          break;
        } catch (error) {
          failures.push(`${name}, round ${round}, run ${which + 1}: ${error.message.split('\n')[0]}`);
          console.error(failures[failures.length - 1]);
          if (attempt === tries) break;
        }
      }
    }
    if (round > 0) results.push(figures);
  }
  return results;
}

// `run(page)` in a Chromium context of its own.
async function in_context(browser, run) {
  const context = await browser.newContext({ viewport: { width: 1280, height: 800 }, locale: 'en-US',
                                             acceptDownloads: true });
  try {
    const page = await context.newPage();
    page.setDefaultTimeout(step_timeout);
    return await run(page);
  } finally {
    await context.close();
  }
}

// What the WebKit part runs, on the display xvfb-run gives: each edit with
// its baselines in the same round; its results as JSON.
async function webkit_part(settings) {
  const { url, tools, full, big, full_rounds, big_rounds } = JSON.parse(settings);
  const { launch_webdriver } = await import('../tests/web/webdriver.mjs');
  const browser = await launch_webdriver('webkit', { driver: webkit_driver, minibrowser, timeout: step_timeout });
  const watch_memory = () => memory_watch(browser.pid, webkit_kind);
  const edit = (image) => async (ready) => {
    const { page, close } = await browser.open();
    try {
      return await edit_image(page, url, image, 16, ready, watch_memory);
    } finally {
      await close();
    }
  };
  const with_baselines = (image) => [edit(image), (ready) => zip_once(image.unpacked, ready),
                                     (ready) => unpack_once(tools, image, ready)];
  try {
    const results = {
      full: await in_rounds('WebKit, full', with_baselines(full), full_rounds, false),
      big: await in_rounds('WebKit, 1 GiB', with_baselines(big), big_rounds, false),
    };
    console.log(JSON.stringify({ ...results, failures }));
  } finally {
    await browser.close();
  }
}

// ---- The report.

// Each round's `of(figures)` over `base(figures)`: median, min and max, of
// the rounds that have both.
function ratios(results, of, base) {
  const each = results.map((figures) => of(figures) / base(figures)).sort((a, b) => a - b);
  return { median: median(each), min: each[0], max: each[each.length - 1] };
}

function print_ratio(what, all, of, base, base_name, aim) {
  const results = all.filter((figures) => of(figures) !== undefined && base(figures) !== undefined);
  if (!results.length) {
    console.log(`  ${what.padEnd(44)}     (none: every round's run failed)`);
    return;
  }
  const r = ratios(results, of, base);
  const spread = `${r.median.toFixed(2)}x (${r.min.toFixed(2)}-${r.max.toFixed(2)})`;
  const short = results.length < all.length ? `  (${results.length} of ${all.length} rounds)` : '';
  console.log(`  ${what.padEnd(44)}${ms(median(results.map(of))).padStart(10)}  vs ${base_name.padEnd(34)}` +
              `${ms(median(results.map(base))).padStart(10)}  ${spread.padEnd(21)} ${aim}${short}`);
}

// The median and the highest of the rounds' peak growth of `name`, each as
// a multiple of the image; `over`, the growth of the same form over tapes of
// 1 KiB, is taken off where given.
function print_memory(what, all, name, size, over = null) {
  const results = all.filter((figures) => figures[name]);
  if (!results.length) return;
  const totals = results.map((figures) => main_kib(figures[name]));
  const middle = median(totals);
  const at = results[totals.indexOf(middle)][name];
  const image_kib = size / 1024;
  const parts = Object.entries(at).map(([kind, kib]) => `${kind} ${mib(kib)}`).join(', ');
  let line = `  ${what.padEnd(36)}${mib(middle).padStart(9)} (max ${mib(Math.max(...totals))}) = ` +
    `${(middle / image_kib).toFixed(2)}x the image`;
  if (over !== null) line += `; ${mib(middle - over)} = ${((middle - over) / image_kib).toFixed(2)}x above the form`;
  console.log(`${line}  (${parts})`);
}

function print_failures(failed) {
  if (!failed.length) return;
  console.log(`Runs that failed (${failed.length}), each run again in its round, and left out of it after ` +
              `${tries} tries:`);
  for (const text of failed) console.log(`  ${text}`);
}

// ---- The run.

// The folders and images the runs take, in `root`.
function make_workloads(root, tools) {
  const dirs = Object.fromEntries(['full', 'small', 'tiny', 'big'].map((name) => [name, join(root, name)]));
  make_folder(dirs.full, 16, 8, 255 << 10);
  make_folder(dirs.small, 1, 8, 255 << 10);
  make_folder(dirs.tiny, 16, 8, 1 << 10);
  make_folder(dirs.big, 16, 1, (64 << 20) - (8 << 10));
  return { dirs, images: { full: image_of(tools, dirs.full), big: image_of(tools, dirs.big),
                           tiny: image_of(tools, dirs.tiny) } };
}

function print_clicks(full_clicks, small_clicks) {
  console.log('\nChromium: click to next frame, median (max) of 12 (aim: 16 ms at the median):');
  console.log(`  ${'click'.padEnd(20)}${'16 titles x 8 tapes'.padEnd(24)}${'1 title'.padEnd(20)}`);
  for (const kind of Object.keys(full_clicks)) {
    const f = full_clicks[kind];
    const s = small_clicks[kind];
    console.log(`  ${kind.padEnd(20)}${`${ms(median(f))} (${ms(Math.max(...f))})`.padEnd(24)}` +
                `${ms(median(s))} (${ms(Math.max(...s))})`);
  }
}

// The Chromium part: the clicks, then each workload of `parts` warm and
// cold, then the form over tapes of 1 KiB; { results, clicks }.
async function chromium_part({ url, tools, rounds, parts, dirs, images }) {
  // Launched from here, so that picked files are handed over by their
  // paths (a connected browser gets a copy of each), and found below this
  // process.
  const browser = await chromium.launch({ executablePath: chromium_path,
    args: ['--disable-background-networking', '--disable-component-update', '--no-first-run'] });
  const watch_memory = () => memory_watch(process.pid, chromium_kind);
  const results = {};
  const in_page = (run) => in_context(browser, run);
  try {
    const clicked = parts.has('clicks') ? [await in_page((page) => clicks(page, url, dirs.full, 16, 12)),
      await in_page((page) => clicks(page, url, dirs.small, 1, 12))] : null;
    // Each workload's runs: its folder opened and saved, the browser's own
    // read of it, its image edited, the zip floors and quentaro-unpack.
    const runs = (dir, image) => [
      (ready) => in_page((page) => open_and_save(page, url, dir, 16, image.size, ready, watch_memory)),
      (ready) => in_page((page) => concurrent_read(page, url, dir, ready, watch_memory)),
      (ready) => in_page((page) => edit_image(page, url, image, 16, ready, watch_memory)),
      (ready) => zip_once(image.unpacked, ready),
      (ready) => unpack_once(tools, image, ready),
    ];
    for (const cache of ['warm', 'cold']) {
      for (const [workload, label] of [['full', 'full cartridge'], ['big', '1 GiB']]) {
        if (!parts.has(`${workload}-${cache}`)) continue;
        console.error(`chromium: ${label}, ${cache}`);
        results[`${workload} ${cache}`] = await in_rounds(`${label}, ${cache}`, runs(dirs[workload], images[workload]),
          rounds, cache === 'cold');
      }
    }
    console.error('chromium: tapes of 1 KiB');
    results.tiny = await in_rounds('tapes of 1 KiB', [(ready) => in_page(
      (page) => open_and_save(page, url, dirs.tiny, 16, images.tiny.size, ready, watch_memory))], 3, false);
    return { results, clicked };
  } finally {
    await browser.close();
  }
}

const of = (name) => (figures) => figures[name];

function print_times(results) {
  console.log('\nChromium, times (page vs baseline, medians; the ratio of each round, median (min-max); aim):');
  for (const [workload, label] of [['full', 'full'], ['big', '1 GiB']]) {
    for (const cache of ['warm', 'cold']) {
      const r = results[`${workload} ${cache}`];
      if (!r) continue;
      const what = (text) => `${text}, ${label}, ${cache}`;
      print_ratio(what('open a folder'), r, of('open'), of('read'), 'the browser reading its files', '1.5x');
      print_ratio(what('save QUENTARO.GBA'), r, of('save'), of('read'), 'the browser reading its files',
                  workload === 'big' ? '1.2x' : '-');
      print_ratio(what('edit, core to filled form'), r, of('filled'), of('open'), 'the page opening its folder',
                  '0.5x');
      print_ratio(what('edit, core to filled form'), r, of('filled'), of('unpack'), 'quentaro-unpack (for scale)',
                  '-');
      print_ratio(what('edit, filled form to .zip'), r, of('zip'), of('floor'), 'the faster zip writing the files',
                  '1.5x');
      const floors = ['python', 'zip'].map((name) => `${name} ${ms(median(r.map(of(name))))}`).join(', ');
      console.log(`  (${label}, ${cache}: zip floors ${floors}; the floor was python in ` +
                  `${r.filter((x) => x.floor_name === 'python').length} of ${r.length} rounds)`);
    }
  }
}

function print_memories(results, images) {
  const fixed = median(results.tiny.filter((figures) => figures.open_memory)
    .map((figures) => main_kib(figures.open_memory)));
  console.log('\nChromium, peak growth of the renderer and the browser, median of the rounds (aims: 1.25x the ' +
              'image above the form for a full cartridge opened, and for its edit to the .zip; 1.3x at 1 GiB). ' +
              'The same form over tapes of 1 KiB, for what the page takes whatever the files hold:');
  print_memory('open a folder, tapes of 1 KiB', results.tiny, 'open_memory', images.full.size);
  for (const [workload, label] of [['full', 'full'], ['big', '1 GiB']]) {
    for (const cache of ['warm', 'cold']) {
      const r = results[`${workload} ${cache}`];
      if (!r) continue;
      const what = (text) => `${text}, ${label}, ${cache}:`;
      print_memory(what('open a folder'), r, 'open_memory', images[workload].size, fixed);
      print_memory(what('open and save'), r, 'save_memory', images[workload].size, fixed);
      print_memory(what('edit to .zip link'), r, 'edit_memory', images[workload].size, fixed);
      print_memory(what('the browser reading'), r, 'read_memory', images[workload].size);
    }
  }
  if (dropped.unseen) console.log('\nCold runs: fincore (util-linux) is missing: what the drops left is not known.');
  else if (dropped.pages) {
    console.log(`\nCold runs: ${dropped.held} of ${dropped.pages} pages of their inputs still held after the ` +
                `drop (${((100 * dropped.held) / dropped.pages).toFixed(2)}%).`);
  }
}

// The WebKit part, on a display of its own: this script again, under xvfb-run.
function run_webkit({ url, tools, rounds, images }) {
  if (!minibrowser || !existsSync(webkit_driver)) {
    console.log('\nWebKit: left out (apt-get install webkit2gtk-driver xvfb xauth)');
    return;
  }
  console.error('webkit: full cartridge and 1 GiB, warm');
  const settings = { url, tools, full: images.full, big: images.big, full_rounds: Math.min(rounds, 3),
                     big_rounds: Math.min(rounds, 3) };
  const child = spawnSync('xvfb-run', ['-a', process.execPath, new URL(import.meta.url).pathname, '--webkit',
    JSON.stringify(settings)], { encoding: 'utf8', timeout: 1800000 });
  if (child.status !== 0) {
    console.log(`\nWebKit: failed: ${child.stderr}`);
    return;
  }
  const w = JSON.parse(child.stdout.trim().split('\n').pop());
  console.log(`\nWebKit (MiniBrowser from file://: the page reads for its worker), warm, ` +
              `${settings.full_rounds} round(s) after a warm-up, times:`);
  for (const [workload, label] of [['full', 'full'], ['big', '1 GiB']]) {
    const r = w[workload];
    print_ratio(`edit, core to filled form, ${label}`, r, of('filled'), of('unpack'),
                'quentaro-unpack (for scale)', '-');
    print_ratio(`edit, filled form to .zip, ${label}`, r, of('zip'), of('floor'),
                'the faster zip writing the files', '1.5x');
  }
  console.log('WebKit, peak growth of the web process and the MiniBrowser, median of the rounds:');
  print_memory('edit to .zip link, full:', w.full, 'edit_memory', images.full.size);
  print_memory('edit to .zip link, 1 GiB:', w.big, 'edit_memory', images.big.size);
  print_failures(w.failures);
}

async function main() {
  const [page_path, tools_arg, rounds_arg, parts_arg] = process.argv.slice(2);
  if (!page_path || !tools_arg) {
    console.error('Usage: node bench/page_bench.mjs PAGE TOOLS [ROUNDS] [PARTS]');
    process.exit(2);
  }
  const run = { tools: resolve(tools_arg), rounds: Math.max(1, Number(rounds_arg || 5)),
                url: pathToFileURL(resolve(page_path)).href,
                parts: new Set((parts_arg || 'clicks,full-warm,full-cold,big-warm,big-cold,webkit').split(',')) };
  const root = join(tmpdir(), `quentaro-page-bench-${process.pid}`);
  mkdirSync(root);
  try {
    Object.assign(run, make_workloads(root, run.tools));
    console.log(`Page: ${page_path}, ${statSync(page_path).size.toLocaleString('en')} bytes`);
    console.log(`Full cartridge: 16 titles x 8 tapes of 255 KiB, ${mib(run.images.full.size / 1024)}; large: 16 ` +
                `titles x 1 tape of 64 MiB, ${mib(run.images.big.size / 1024)}; random tape bytes. ${run.rounds} ` +
                'round(s) after a warm-up, each measure and its baselines in every round, in an order turning from ' +
                'round to round.');
    console.log('Warm: the files in memory. Cold: the cached pages of what a run reads dropped just before it ' +
                '(posix_fadvise POSIX_FADV_DONTNEED). Times: medians; ratio: median (min-max) of the rounds\' ratios.');
    const { results, clicked } = await chromium_part(run);
    if (clicked) print_clicks(...clicked);
    print_times(results);
    print_memories(results, run.images);
    print_failures(failures);
    if (run.parts.has('webkit')) run_webkit(run);
  } finally {
    rmSync(root, { recursive: true, force: true });
  }
}

if (process.argv[2] === '--webkit') await webkit_part(process.argv[3]);
else await main();
