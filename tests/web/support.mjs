// Shared by the page's browser tests: the tools and the page from the build,
// a browser on the page as a person opens it (from file://), fresh folders,
// and runs of the native tools whose output the page is held to.
//
// The browser is QUENTARO_BROWSER's: Chromium (the default) under
// Playwright, or Firefox or WebKit through WebDriver (webdriver.mjs), each
// behind the same calls of Playwright's Page, so that a test file runs as it
// is in each. A file says in a line `// browsers: ...` which it runs in
// (tests/web/CMakeLists.txt reads it), and why it leaves one out.
import { spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync, mkdirSync, copyFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { before, after } from 'node:test';
import { chromium } from 'playwright-core';
import { launch_webdriver } from './webdriver.mjs';

function setting(name) {
  const value = process.env[name];
  if (!value) throw new Error(`${name} is not set: run these tests through ctest`);
  return value;
}

export const page_path = setting('QUENTARO_PAGE');
export const page_url = pathToFileURL(page_path).href;
const pack_tool = setting('QUENTARO_PACK');
const list_tool = setting('QUENTARO_LIST');
const unpack_tool = setting('QUENTARO_UNPACK');
const cmake = setting('CMAKE_COMMAND');
const source_dir = setting('QUENTARO_SOURCE_DIR');

const step_timeout_ms = 15000;

// 'chromium', 'firefox' or 'webkit'.
export const browser_kind = process.env.QUENTARO_BROWSER || 'chromium';

function launch() {
  if (browser_kind === 'firefox') {
    return launch_webdriver('firefox', { executable: setting('QUENTARO_FIREFOX'), timeout: step_timeout_ms });
  }
  if (browser_kind === 'webkit') {
    return launch_webdriver('webkit', { driver: setting('QUENTARO_WEBKIT_DRIVER'),
      minibrowser: setting('QUENTARO_MINIBROWSER'), timeout: step_timeout_ms });
  }
  return chromium.launch({
    executablePath: setting('QUENTARO_CHROMIUM'),
    args: ['--disable-background-networking', '--disable-component-update', '--no-first-run'],
    timeout: 30000,
  });
}

// A context of its own in `browser`, with one page; every request the page
// makes is recorded (in Chromium). In English but where `options`
// (Playwright's context options, in Chromium) say otherwise.
async function open_context(browser, options = {}) {
  if (browser_kind !== 'chromium') {
    const { page, close } = await browser.open();
    return { browser, context: { close }, page, requests: [], errors: [] };
  }
  const context = await browser.newContext({ acceptDownloads: true, viewport: { width: 1280, height: 800 },
                                             locale: 'en-US', ...options });
  context.setDefaultTimeout(step_timeout_ms);
  const requests = [];
  context.on('request', (request) => requests.push(request.url()));
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(String(error)));
  return { browser, context, page, requests, errors };
}

// A browser of its own, with one page.
export async function open_browser() {
  return open_context(await launch());
}

// One browser for the tests of a file, each test in a context of its own:
//   const session = browser_per_file();
//   test('...', async (t) => { const { page } = await session(t); ... });
// The context is closed when the test ends; `session(t, options)` gives it
// Playwright's context options (a locale, a colour scheme, a viewport).
export function browser_per_file() {
  let browser = null;
  before(async () => { browser = await launch(); });
  after(async () => { await browser?.close(); });
  return async (t, options) => {
    const opened = await open_context(browser, options);
    t.after(() => opened.context.close());
    return opened;
  };
}

export async function load(page, url = page_url) {
  await page.goto(url);
  await page.locator('body[data-ready=true]').waitFor();
}

export function temp_dir(t) {
  const dir = mkdtempSync(join(tmpdir(), 'quentaro-web-'));
  t.after(() => rmSync(dir, { recursive: true, force: true }));
  return dir;
}

// Files by name under `dir`: a string or bytes each; a name may hold '/'.
export function write_files(dir, files) {
  for (const [name, bytes] of Object.entries(files)) {
    mkdirSync(dirname(join(dir, name)), { recursive: true });
    writeFileSync(join(dir, name), bytes);
  }
}

function run(tool, args, cwd) {
  const run = spawnSync(tool, args, { cwd, timeout: 30000 });
  return { status: run.status, stdout: run.stdout, stderr: run.stderr };
}

export const pack_in = (dir, ...args) => run(pack_tool, args, dir);
export const list_in = (dir, name) => run(list_tool, [name], dir);
export const unpack_in = (dir, ...args) => run(unpack_tool, args, dir);

// The demo's inputs and configuration in `dir`, as the demo target makes them.
export function demo_folder(dir) {
  mkdirSync(dir, { recursive: true });
  const made = run(cmake, [`-DOUT=${dir}`, '-P', join(source_dir, 'examples/demo/make_inputs.cmake')], dir);
  if (made.status !== 0) throw new Error(`make_inputs failed: ${made.stderr}`);
  copyFileSync(join(source_dir, 'examples/demo/QUENTARO.CFG'), join(dir, 'QUENTARO.CFG'));
}

// Chromium drops, without a word, a download that a frame asks for after ten
// when less than a second has passed since the first of them (Blink's burst
// limit, LocalFrame::ShouldThrottleDownload). A page's downloads are spaced so
// that no eleven fall within one second: the eleventh waits until a second has
// passed since the first of the ten before it was seen, which is after the
// frame counted it.
const burst_limit = 10;
const burst_ms = 1000;
const recent_downloads = new WeakMap();  // page -> when its last downloads were seen

// The bytes behind a download link, once it is shown.
export async function download(page, name) {
  if (browser_kind !== 'chromium') return page.download(page.getByRole('link', { name, exact: true }));
  const seen = recent_downloads.get(page) ?? [];
  recent_downloads.set(page, seen);
  for (let left; seen.length === burst_limit && (left = seen[0] + burst_ms - performance.now()) >= 0;) {
    await new Promise((resolve) => setTimeout(resolve, left + 1));
  }
  const link = page.getByRole('link', { name, exact: true });
  const [file] = await Promise.all([page.waitForEvent('download'), link.click()]);
  seen.push(performance.now());
  if (seen.length > burst_limit) seen.shift();
  return readFileSync(await file.path());
}

// What the build shows in its one alert, once a run has ended.
export async function alert_text(page) {
  return page.getByRole('alert').textContent();
}

// A message as the page shows it: decoded as TextDecoder decodes, without its line feed.
export const shown = (bytes) => new TextDecoder().decode(bytes).replace(/\n$/, '');

export const read = (path) => readFileSync(path);

// Whether the element is the focused one, and wholly inside the viewport.
export const is_focused = (locator) => locator.evaluate((node) => node === document.activeElement);
export async function in_view(page, locator) {
  const box = await locator.boundingBox();
  const view = page.viewportSize();
  return !!box && box.y >= 0 && box.y + box.height <= view.height;
}

// Does `action`, which starts a run, and waits until that run has ended in a
// result or an alert. What the status and the alert said of an earlier run
// must be gone first: a run starts by clearing them.
export async function run_to_end(page, action) {
  const earlier = await page.evaluateHandle(() =>
    ['#status', '#alert'].map((id) => document.querySelector(id).firstChild).filter((node) => node));
  await action();
  await page.waitForFunction((nodes) => nodes.every((node) => !node.isConnected), earlier);
  await earlier.dispose();
  await page.waitForFunction(() => {
    const status = document.querySelector('#status').textContent;
    return !status.startsWith('Building') && !status.startsWith('Packing') &&
      (!document.querySelector('#alert').hidden || !document.querySelector('#downloads').hidden);
  });
}

// The command line's message that a refusal quotes after the page's words
// (in `scope`, the page or a dialog).
export const quoted_message = (scope) => scope.getByRole('alert').locator('span[lang=en]').textContent();

// The start of a console program, made here: patterned bytes, its
// cartridge header's title padded with NULs, a game code, the fixed byte
// 0x96 and the complement check that makes the bytes from the title to the
// check, with 0x19, add up to a multiple of 256.
export function console_program(title, size = 256) {
  const bytes = Buffer.alloc(size);
  for (let i = 0; i < size; ++i) bytes[i] = (i * 7 + 3) & 0xff;
  bytes.fill(0, 0xa0, 0xac);
  bytes.write(title, 0xa0, 'latin1');
  bytes.write('AQPE', 0xac, 'latin1');
  bytes[0xb2] = 0x96;
  let sum = 0x19;
  for (let at = 0xa0; at < 0xbd; ++at) sum += bytes[at];
  bytes[0xbd] = (0x100 - (sum & 0xff)) & 0xff;
  return bytes;
}
