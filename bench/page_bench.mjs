// The page's benchmark: each figure of the page's work against its
// baseline, as a ratio, in one run. In Chromium: the time from each kind of
// click in a full form to the next frame; a full cartridge folder opened
// against the browser's own concurrent read of its files; an image edited
// (core picked to filled form, filled form to the .zip's link) against
// Python's zipfile (stored) or `zip -0` writing the same files, and against
// the page's own "Open a folder" of them, with quentaro-unpack for scale;
// and the peak memory of each. In WebKit (from file://, where the page reads
// for its worker): the edits' times and memory. It prints figures and never
// fails on time.
// Usage: node bench/page_bench.mjs PAGE TOOLS [ROUNDS]
//   PAGE: the built quentaro.html; TOOLS: the folder of quentaro-pack and
//   quentaro-unpack (build/default). After `npm ci --prefix tests/web`.
//   Chromium is QUENTARO_CHROMIUM or /usr/bin/chromium; WebKit runs when
//   WebKitWebDriver, MiniBrowser and xvfb-run are there.
import { spawnSync } from 'node:child_process';
import { randomFillSync } from 'node:crypto';
import { existsSync, mkdirSync, readdirSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { pathToFileURL } from 'node:url';

const require = createRequire(new URL('../tests/web/package.json', import.meta.url));
const { chromium } = require('playwright-core');

const chromium_path = process.env.QUENTARO_CHROMIUM || '/usr/bin/chromium';
const webkit_driver = process.env.QUENTARO_WEBKIT_DRIVER || '/usr/bin/WebKitWebDriver';
const minibrowser = process.env.QUENTARO_MINIBROWSER ||
  ['/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser', '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.0/MiniBrowser']
    .find((path) => existsSync(path));
const step_timeout = 180000;

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const ms = (value) => (value >= 1000 ? `${(value / 1000).toFixed(2)} s` : `${value.toFixed(1)} ms`);
const mib = (kib) => `${(kib / 1024).toFixed(0)} MiB`;
const timed = (run) => {
  const start = process.hrtime.bigint();
  const value = run();
  return { ms: Number(process.hrtime.bigint() - start) / 1e6, value };
};

// ---- Memory, from /proc: each process's resident set and its peak.

function status_kib(pid, field) {
  try {
    const line = readFileSync(`/proc/${pid}/status`, 'utf8').split('\n').find((l) => l.startsWith(`${field}:`));
    return line ? Number(line.split(/\s+/)[1]) : 0;
  } catch (error) {
    return 0;  // gone
  }
}

// Every process below `root`, and `root`: [{ pid, cmdline }].
function process_tree(root) {
  const parent = new Map();
  for (const name of readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = readFileSync(`/proc/${name}/stat`, 'utf8');
      parent.set(Number(name), Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]));
    } catch (error) { /* gone */ }
  }
  const tree = [root];
  for (let k = 0; k < tree.length; ++k) {
    for (const [pid, ppid] of parent) if (ppid === tree[k]) tree.push(pid);
  }
  return tree.map((pid) => {
    let cmdline = '';
    try { cmdline = readFileSync(`/proc/${pid}/cmdline`, 'utf8').replace(/\0/g, ' '); } catch (error) { /* gone */ }
    return { pid, cmdline };
  });
}

// The peak growth of the processes `kind` picks from the tree below `root`,
// over `work`: each one's resident set before, its peak reset (clear_refs),
// then its peak after. The sum of the peaks bounds the peak of the sum.
async function peak_growth(root, kinds, work) {
  const processes = process_tree(root).map((p) => ({ ...p, kind: kinds(p.cmdline) })).filter((p) => p.kind);
  const before = new Map(processes.map((p) => [p.pid, status_kib(p.pid, 'VmRSS')]));
  for (const p of processes) {
    try { writeFileSync(`/proc/${p.pid}/clear_refs`, '5'); } catch (error) { /* not ours to reset */ }
  }
  const value = await work();
  const growth = {};
  for (const p of processes) {
    growth[p.kind] = (growth[p.kind] ?? 0) + status_kib(p.pid, 'VmHWM') - before.get(p.pid);
  }
  return { value, growth };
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
// it, with quentaro-unpack's median time over `rounds`.
function image_of(tools, dir, rounds) {
  tool(tools, 'quentaro-pack', [], dir);
  const image = `${dir}.gba`;
  rmSync(image, { force: true });
  spawnSync('mv', [join(dir, 'QUENTARO.GBA'), image]);
  const unpacked = `${dir}-unpacked`;
  const times = [];
  for (let n = 0; n < rounds; ++n) {
    rmSync(unpacked, { recursive: true, force: true });
    times.push(timed(() => tool(tools, 'quentaro-unpack', ['--core', join(dir, 'core.bin'), image, unpacked])).ms);
  }
  return { image, unpacked, unpack_ms: median(times), core: join(dir, 'core.bin') };
}

// Python's zipfile (stored, timed inside Python) and Info-ZIP's zip -0
// writing the files of `dir`: the faster's median over `rounds`.
function zip_floor(dir, rounds) {
  const out = join(tmpdir(), `quentaro-bench-${process.pid}.zip`);
  const names = readdirSync(dir).sort();
  const python = `
import sys, time, zipfile
start = time.perf_counter()
with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_STORED) as z:
    for name in sys.argv[2:]:
        z.write(name)
print((time.perf_counter() - start) * 1000)`;
  const runs = { python: [], zip: [] };
  for (let n = 0; n < rounds; ++n) {
    rmSync(out, { force: true });
    const run = spawnSync('python3', ['-c', python, out, ...names], { cwd: dir });
    if (run.status === 0) runs.python.push(Number(String(run.stdout)));
    rmSync(out, { force: true });
    const zip = timed(() => spawnSync('zip', ['-0', '-q', out, ...names], { cwd: dir }));
    if (zip.value.status === 0) runs.zip.push(zip.ms);
  }
  rmSync(out, { force: true });
  const floors = Object.entries(runs).filter(([, t]) => t.length).map(([name, t]) => ({ name, ms: median(t) }));
  floors.sort((a, b) => a.ms - b.ms);
  return { best: floors[0], all: floors };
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

async function wait_for(page, what) {
  await page.waitForFunction((name) => window.bench && window.bench[name] > 0, what, { timeout: step_timeout });
  return page.evaluate(() => window.bench);
}

// An edit of `image` with `core`: listed, then the core picked; the times
// from the pick to the filled form and to the .zip's link.
async function edit_image(page, url, { image, core }, titles) {
  await load(page, url);
  await page.locator('#open-image').setInputFiles(image);
  await page.waitForFunction(() => !document.getElementById('edit-image').hidden, null, { timeout: step_timeout });
  await page.locator('#edit-image').click();
  await page.evaluate(watch, { input: 'edit-core', titles });
  return async () => {
    await page.locator('#edit-core').setInputFiles(core);
    return wait_for(page, 'zip');
  };
}

// "Open a folder" of `dir`: the time from the files handed over to the
// result shown.
async function open_folder(page, url, dir, titles) {
  await load(page, url);
  await page.evaluate(watch, { input: 'folder', titles });
  return async () => {
    await page.locator('#folder').setInputFiles(dir);
    return wait_for(page, 'packed');
  };
}

// The browser's own read of the folder's files, all at once.
async function concurrent_read(page, dir) {
  await page.evaluate(() => {
    const input = Object.assign(document.createElement('input'), { type: 'file', id: 'bench-read' });
    input.webkitdirectory = true;
    document.body.append(input);
  });
  await page.locator('#bench-read').setInputFiles(dir);
  return page.evaluate(async () => {
    const files = [...document.getElementById('bench-read').files];
    const start = performance.now();
    await Promise.all(files.map((file) => file.arrayBuffer()));
    const time = performance.now() - start;
    document.getElementById('bench-read').remove();
    return time;
  });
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
  await (await open_folder(page, url, dir, titles))();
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
  for (let n = 0; n < Math.min(rounds, 7); ++n) {
    await time('Remove a tape', middle.getByRole('listitem').first().getByRole('button', { name: 'Remove' }));
  }
  return times;
}

// ---- The browsers.

// Runs `measure(page)` in a fresh Chromium context `rounds` times; the
// first round's memory is kept: the renderer's and the browser's growth.
async function in_chromium(server_pid, browser, rounds, prepare) {
  console.error(`chromium: ${prepare}`);
  const times = [];
  let memory = null;
  for (let n = 0; n < rounds; ++n) {
    const context = await browser.newContext({ viewport: { width: 1280, height: 800 }, locale: 'en-US' });
    const page = await context.newPage();
    page.setDefaultTimeout(step_timeout);
    const go = await prepare(page);
    const { value, growth } = await peak_growth(server_pid, chromium_kind, go);
    times.push(value);
    memory ??= growth;
    await context.close();
  }
  return { times, memory };
}

async function in_webkit(rounds, prepare) {
  const { launch_webdriver } = await import('../tests/web/webdriver.mjs');
  const browser = await launch_webdriver('webkit', { driver: webkit_driver, minibrowser, timeout: step_timeout });
  const times = [];
  let memory = null;
  try {
    for (let n = 0; n < rounds; ++n) {
      const { page, close } = await browser.open();
      const go = await prepare(page);
      const { value, growth } = await peak_growth(browser.pid, webkit_kind, go);
      times.push(value);
      memory ??= growth;
      await close();
    }
  } finally {
    await browser.close();
  }
  return { times, memory };
}

const pick = (runs, name) => runs.times.map((t) => t[name] - (name === 'zip' ? t.filled : 0));
const memory_text = (growth, size_kib) => {
  const main = (growth.renderer ?? 0) + (growth.browser ?? 0) + (growth['web process'] ?? 0) +
    (growth.MiniBrowser ?? 0);
  const parts = Object.entries(growth).map(([kind, kib]) => `${kind} ${mib(kib)}`).join(', ');
  return `${mib(main)} = ${(main / size_kib).toFixed(2)}x the image (${parts})`;
};

// ---- The run.

async function main() {
  const [page_path, tools_arg, rounds_arg] = process.argv.slice(2);
  if (!page_path || !tools_arg) {
    console.error('Usage: node bench/page_bench.mjs PAGE TOOLS [ROUNDS]');
    process.exit(2);
  }
  const tools = resolve(tools_arg);
  const rounds = Number(rounds_arg || 5);
  const url = pathToFileURL(resolve(page_path)).href;
  const root = join(tmpdir(), `quentaro-page-bench-${process.pid}`);
  mkdirSync(root);
  try {
    const full = join(root, 'full');
    const small = join(root, 'small');
    const tiny = join(root, 'tiny');
    const big = join(root, 'big');
    make_folder(full, 16, 8, 255 << 10);
    make_folder(small, 1, 8, 255 << 10);
    make_folder(tiny, 16, 8, 1 << 10);
    make_folder(big, 16, 1, (64 << 20) - (8 << 10));
    const full_image = image_of(tools, full, rounds);
    const big_image = image_of(tools, big, 3);
    const full_kib = statSync(full_image.image).size / 1024;
    const big_kib = statSync(big_image.image).size / 1024;
    const full_zip = zip_floor(full_image.unpacked, rounds);
    const big_zip = zip_floor(big_image.unpacked, 3);

    console.log(`Page: ${page_path}, ${statSync(page_path).size.toLocaleString('en')} bytes`);
    console.log(`Full cartridge: 16 titles x 8 tapes of 255 KiB, ${mib(full_kib)}; large: 16 titles x 1 tape ` +
                `of 64 MiB, ${mib(big_kib)}; random tape bytes, warm cache. Medians of ${rounds} (3 for 1 GiB).`);

    // Launched from here, so that picked files are handed over by their
    // paths (a connected browser gets a copy of each), and found below this
    // process.
    const browser = await chromium.launch({ executablePath: chromium_path,
      args: ['--disable-background-networking', '--disable-component-update', '--no-first-run'] });
    const server_pid = process.pid;
    let chromium_results;
    try {
      const context = await browser.newContext({ viewport: { width: 1280, height: 800 }, locale: 'en-US' });
      const page = await context.newPage();
      page.setDefaultTimeout(step_timeout);
      const full_clicks = await clicks(page, url, full, 16, 12);
      const small_clicks = await clicks(page, url, small, 1, 12);
      const reads = [];
      for (let n = 0; n < rounds; ++n) reads.push(await concurrent_read(page, full));
      await context.close();
      chromium_results = {
        full_clicks, small_clicks, reads,
        pack: await in_chromium(server_pid, browser, rounds, (p) => open_folder(p, url, full, 16)),
        edit: await in_chromium(server_pid, browser, rounds, (p) => edit_image(p, url, full_image, 16)),
        tiny_open: await in_chromium(server_pid, browser, 3, (p) => open_folder(p, url, tiny, 16)),
        big_open: await in_chromium(server_pid, browser, 3, (p) => open_folder(p, url, big_image.unpacked, 16)),
        big_edit: await in_chromium(server_pid, browser, 3, (p) => edit_image(p, url, big_image, 16)),
      };
    } finally {
      await browser.close();
    }

    const c = chromium_results;
    console.log('\nChromium: click to next frame, median (max) of 12 (aim: 16 ms at the median):');
    console.log(`  ${'click'.padEnd(20)}${'16 titles x 8 tapes'.padEnd(24)}${'1 title'.padEnd(20)}`);
    for (const kind of Object.keys(c.full_clicks)) {
      const f = c.full_clicks[kind];
      const s = c.small_clicks[kind];
      console.log(`  ${kind.padEnd(20)}${`${ms(median(f))} (${ms(Math.max(...f))})`.padEnd(24)}` +
                  `${ms(median(s))} (${ms(Math.max(...s))})`);
    }
    const row = (what, ours, base, base_name, aim) => console.log(`  ${what.padEnd(46)}${ms(ours).padStart(10)}` +
      `  vs ${base_name.padEnd(34)}${ms(base).padStart(10)}  ${(ours / base).toFixed(2)}x  (aim ${aim})`);
    console.log('\nChromium, times (page vs baseline, ratio):');
    row('open a folder, full cartridge', median(pick(c.pack, 'packed')), median(c.reads),
        'the browser reading its 131 files', '1.5x');
    row('edit, filled form to .zip link, full', median(pick(c.edit, 'zip')), full_zip.best.ms,
        `${full_zip.best.name} writing the files`, '1.5x');
    row('edit, core picked to filled form, full', median(pick(c.edit, 'filled')), median(pick(c.pack, 'packed')),
        'the page opening its folder', '0.5x');
    row('edit, core picked to filled form, 1 GiB', median(pick(c.big_edit, 'filled')),
        median(pick(c.big_open, 'packed')), 'the page opening its folder', '0.5x');
    row('edit, core picked to filled form, 1 GiB', median(pick(c.big_edit, 'filled')), big_image.unpack_ms,
        'quentaro-unpack (for scale)', '-');
    row('edit, filled form to .zip link, 1 GiB', median(pick(c.big_edit, 'zip')), big_zip.best.ms,
        `${big_zip.best.name} writing the files`, '1.5x');
    console.log(`  (zip floors, full: ${full_zip.all.map((f) => `${f.name} ${ms(f.ms)}`).join(', ')}; ` +
                `1 GiB: ${big_zip.all.map((f) => `${f.name} ${ms(f.ms)}`).join(', ')}; ` +
                `quentaro-unpack, full: ${ms(full_image.unpack_ms)})`);
    console.log('\nChromium, peak growth of the renderer and the browser (aim: 1x the image, 1.2x at 1 GiB):');
    console.log(`  open a folder, full cartridge:  ${memory_text(c.pack.memory, full_kib)}`);
    // The same form over tapes of 1 KiB: what the page's form and workers
    // cost whatever the files hold.
    console.log(`  the same, tapes of 1 KiB:       ${memory_text(c.tiny_open.memory, full_kib)}`);
    console.log(`  edit to .zip link, full:        ${memory_text(c.edit.memory, full_kib)}`);
    console.log(`  open a folder, 1 GiB:           ${memory_text(c.big_open.memory, big_kib)}`);
    console.log(`  edit to .zip link, 1 GiB:       ${memory_text(c.big_edit.memory, big_kib)}`);

    if (!minibrowser || !existsSync(webkit_driver)) {
      console.log('\nWebKit: left out (apt-get install webkit2gtk-driver xvfb xauth)');
      return;
    }
    // WebKit runs on a display of its own: this script again, under xvfb-run.
    const child = spawnSync('xvfb-run', ['-a', process.execPath, new URL(import.meta.url).pathname, '--webkit',
      JSON.stringify({ url, full: full_image, big: big_image, rounds })], { encoding: 'utf8', timeout: 1800000 });
    if (child.status !== 0) {
      console.log(`\nWebKit: failed: ${child.stderr}`);
      return;
    }
    const w = JSON.parse(child.stdout.trim().split('\n').pop());
    console.log('\nWebKit (MiniBrowser from file://: the page reads for its worker), times:');
    row('edit, filled form to .zip link, full', median(pick(w.edit, 'zip')), full_zip.best.ms,
        `${full_zip.best.name} writing the files`, '1.5x');
    row('edit, core picked to filled form, full', median(pick(w.edit, 'filled')), full_image.unpack_ms,
        'quentaro-unpack (for scale)', '-');
    row('edit, core picked to filled form, 1 GiB', median(pick(w.big_edit, 'filled')), big_image.unpack_ms,
        'quentaro-unpack (for scale)', '-');
    row('edit, filled form to .zip link, 1 GiB', median(pick(w.big_edit, 'zip')), big_zip.best.ms,
        `${big_zip.best.name} writing the files`, '1.5x');
    console.log('WebKit, peak growth of the web process and the MiniBrowser (aim: 1x the image, 1.2x at 1 GiB):');
    console.log(`  edit to .zip link, full:        ${memory_text(w.edit.memory, full_kib)}`);
    console.log(`  edit to .zip link, 1 GiB:       ${memory_text(w.big_edit.memory, big_kib)}`);
  } finally {
    rmSync(root, { recursive: true, force: true });
  }
}

// The WebKit part, on the display xvfb-run gives: its results as JSON.
async function webkit_part(settings) {
  const { url, full, big, rounds } = JSON.parse(settings);
  const edit = await in_webkit(Math.min(rounds, 3), (p) => edit_image(p, url, full, 16));
  const big_edit = await in_webkit(1, (p) => edit_image(p, url, big, 16));
  console.log(JSON.stringify({ edit, big_edit }));
}

if (process.argv[2] === '--webkit') await webkit_part(process.argv[3]);
else await main();
