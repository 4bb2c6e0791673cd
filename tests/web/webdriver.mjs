// The page in Firefox and in WebKit, driven through WebDriver: Firefox over
// WebDriver BiDi (puppeteer-core), WebKitGTK's MiniBrowser through
// WebKitWebDriver (selenium-webdriver). Each is put behind the calls of
// Playwright's Page and Locator that the tests make, so that a test file
// runs as it is in Chromium (under Playwright itself) and in these: its
// locators are resolved in the page by `agent` below, by roles and
// accessible names, labels and text as Playwright matches them.
import { spawn } from 'node:child_process';
import { mkdtempSync, readdirSync, readFileSync, statSync, unlinkSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { basename, join } from 'node:path';
import { end_folder, end_group, own_folder, own_group } from './lifetime.mjs';

const poll_ms = 25;

// Settles as `promise` does, or rejects with `failure()` once `ms` have
// passed: a browser or driver that stops answering fails the step that
// waited on it, and the step is named.
function bounded(promise, ms, failure) {
  let timer;
  const limit = new Promise((resolve, reject) => {
    timer = setTimeout(() => reject(failure()), Math.max(0, ms));
  });
  return Promise.race([promise, limit]).finally(() => clearTimeout(timer));
}

const named = (what) => (typeof what === 'function' ? what() : what);
const timed_out = (ms, what) => () => new Error(`Timed out after ${ms} ms waiting for ${named(what)}`);

// The waits under way, so that a test past its own limit can say which it
// was in.
const waits = new Set();
export const waits_under_way = () =>
  [...waits].map(({ what, since }) => `${named(what)} (for ${Math.round(performance.now() - since)} ms)`);

// `run()`, at most `ms` of it, failing as waiting for `what`.
export async function within(ms, what, run, failure = timed_out(ms, what)) {
  const wait = { what, since: performance.now() };
  waits.add(wait);
  try {
    return await bounded(Promise.resolve().then(run), ms, failure);
  } finally {
    waits.delete(wait);
  }
}

// An expression, shortened to name a step.
function short(text) {
  const line = String(text).replace(/\s+/g, ' ');
  return line.length > 160 ? `${line.slice(0, 160)}...` : line;
}

// In the page: finds the elements a locator's steps name, and keeps the
// size of each Blob that an object URL is made for, as a download's is known
// by its link (a page from file:// cannot fetch its own blob: URLs in these
// browsers). Installed once in each document, as window.__quentaro_agent,
// before the test's first look at the page, so before any run.
function agent() {
  const sizes = new Map();
  const make_url = URL.createObjectURL;
  URL.createObjectURL = function (object) {
    const url = make_url.call(this, object);
    if (object instanceof Blob) sizes.set(url, object.size);
    return url;
  };
  const norm = (text) => (text ?? '').replace(/\s+/g, ' ').trim();
  const matcher = (pattern, exact) => {
    if (pattern && pattern.regex !== undefined) {
      const regex = new RegExp(pattern.regex, pattern.flags);
      return (text) => regex.test(text);
    }
    if (exact) return (text) => text === norm(pattern);
    const low = norm(pattern).toLowerCase();
    return (text) => text.toLowerCase().includes(low);
  };
  const hidden = (el) => {
    for (let e = el; e; e = e.parentElement) if (e.getAttribute('aria-hidden') === 'true') return true;
    return !el.checkVisibility({ visibilityProperty: true });
  };
  const visible = (el) => {
    const box = el.getBoundingClientRect();
    return box.width > 0 && box.height > 0 && getComputedStyle(el).visibility === 'visible';
  };
  const inside = (el, tags) => { for (let e = el.parentElement; e; e = e.parentElement) if (tags.includes(e.tagName)) return true; return false; };

  function role_of(el) {
    const explicit = norm(el.getAttribute('role')).split(' ')[0];
    if (explicit) return explicit;
    const tag = el.tagName;
    switch (tag) {
      case 'A': case 'AREA': return el.hasAttribute('href') ? 'link' : null;
      case 'BUTTON': return 'button';
      case 'FIELDSET': case 'DETAILS': case 'OPTGROUP': return 'group';
      case 'UL': case 'OL': case 'MENU': return 'list';
      case 'LI': return 'listitem';
      case 'DIALOG': return 'dialog';
      case 'TABLE': return 'table';
      case 'TR': return 'row';
      case 'TD': return 'cell';
      case 'TH': return el.getAttribute('scope') === 'row' ? 'rowheader' : 'columnheader';
      case 'THEAD': case 'TBODY': case 'TFOOT': return 'rowgroup';
      case 'SECTION': return name_of(el, null) ? 'region' : null;
      case 'OUTPUT': return 'status';
      case 'SELECT': return el.multiple || el.size > 1 ? 'listbox' : 'combobox';
      case 'OPTION': return 'option';
      case 'TEXTAREA': return 'textbox';
      case 'H1': case 'H2': case 'H3': case 'H4': case 'H5': case 'H6': return 'heading';
      case 'IMG': return el.getAttribute('alt') === '' ? 'presentation' : 'img';
      case 'NAV': return 'navigation';
      case 'MAIN': return 'main';
      case 'ASIDE': return 'complementary';
      case 'ARTICLE': return 'article';
      case 'FORM': return name_of(el, null) ? 'form' : null;
      case 'P': return 'paragraph';
      case 'HR': return 'separator';
      case 'PROGRESS': return 'progressbar';
      case 'HEADER': return inside(el, ['ARTICLE', 'ASIDE', 'MAIN', 'NAV', 'SECTION']) ? null : 'banner';
      case 'FOOTER': return inside(el, ['ARTICLE', 'ASIDE', 'MAIN', 'NAV', 'SECTION']) ? null : 'contentinfo';
      case 'INPUT': {
        const type = (el.getAttribute('type') || 'text').toLowerCase();
        if (['button', 'submit', 'reset', 'image'].includes(type)) return 'button';
        if (type === 'checkbox' || type === 'radio') return type;
        if (type === 'range') return 'slider';
        if (type === 'number') return 'spinbutton';
        if (type === 'search') return 'searchbox';
        if (['text', 'email', 'tel', 'url'].includes(type)) return 'textbox';
        return null;
      }
      default: return null;
    }
  }
  const from_content = new Set(['button', 'link', 'cell', 'columnheader', 'rowheader', 'heading', 'option',
    'tab', 'checkbox', 'radio', 'menuitem', 'row', 'tooltip', 'switch', 'treeitem', 'gridcell']);
  const by_ids = (el, attr) => norm(el.getAttribute(attr)).split(' ').filter(Boolean)
    .map((id) => document.getElementById(id)).filter(Boolean);

  // The text of a subtree, as a name from its content takes it.
  function content_text(node, referenced = false) {
    if (node.nodeType === Node.TEXT_NODE) return node.data;
    if (node.nodeType !== Node.ELEMENT_NODE) return '';
    if (!referenced && hidden(node)) return '';
    const label = norm(node.getAttribute('aria-label'));
    if (label) return ` ${label} `;
    if (node.tagName === 'SELECT') return ` ${node.selectedOptions[0]?.textContent ?? ''} `;
    if (node.tagName === 'INPUT' && role_of(node) === 'textbox') return ` ${node.value} `;
    let text = '';
    for (const child of node.childNodes) text += content_text(child);
    return getComputedStyle(node).display === 'inline' ? text : ` ${text} `;
  }

  function name_of(el, role) {
    const labelled = by_ids(el, 'aria-labelledby');
    if (labelled.length) return norm(labelled.map((n) => content_text(n, true)).join(' '));
    const label = norm(el.getAttribute('aria-label'));
    if (label) return label;
    if (el.labels && el.labels.length) return norm([...el.labels].map((n) => content_text(n, true)).join(' '));
    if (el.tagName === 'INPUT' && role === 'button') return norm(el.value);
    if (el.tagName === 'IMG') return norm(el.getAttribute('alt'));
    if (el.tagName === 'FIELDSET') {
      const legend = [...el.children].find((c) => c.tagName === 'LEGEND');
      if (legend) return norm(content_text(legend, true));
    }
    if (el.tagName === 'TABLE' && el.caption) return norm(content_text(el.caption, true));
    if (role && from_content.has(role)) {
      const text = norm(content_text(el, true));
      if (text) return text;
    }
    return norm(el.getAttribute('title'));
  }

  function label_texts(el) {
    const texts = [];
    const labelled = by_ids(el, 'aria-labelledby');
    if (labelled.length) texts.push(norm(labelled.map((n) => content_text(n, true)).join(' ')));
    if (el.hasAttribute('aria-label')) texts.push(norm(el.getAttribute('aria-label')));
    for (const label of el.labels ?? []) texts.push(norm(label.textContent));
    return texts;
  }

  const skipped = new Set(['SCRIPT', 'STYLE', 'HEAD', 'NOSCRIPT', 'TEMPLATE']);
  const own_text = (el) => norm(el.textContent);

  function matches(el, step) {
    if (step.role !== undefined) {
      if (role_of(el) !== step.role || hidden(el)) return false;
      return step.name === undefined || matcher(step.name, step.exact)(name_of(el, step.role));
    }
    if (step.label !== undefined) {
      const match = matcher(step.label, step.exact);
      return label_texts(el).some(match);
    }
    if (step.text !== undefined) {
      if (skipped.has(el.tagName)) return false;
      const match = matcher(step.text, step.exact);
      if (!match(own_text(el))) return false;
      return ![...el.children].some((child) => !skipped.has(child.tagName) && match(own_text(child)));
    }
    return true;
  }

  function apply(scopes, step) {
    if (step.nth !== undefined) {
      const at = step.nth < 0 ? scopes.length + step.nth : step.nth;
      return scopes[at] ? [scopes[at]] : [];
    }
    if (step.has_text !== undefined || step.visible !== undefined) {
      return scopes.filter((el) => (step.has_text === undefined || matcher(step.has_text, false)(own_text(el))) &&
        (step.visible === undefined || visible(el) === step.visible));
    }
    const found = new Set();
    for (const scope of scopes) {
      // Text is matched in the scope itself too, as Playwright matches it.
      if (step.text !== undefined && scope.nodeType === Node.ELEMENT_NODE && matches(scope, step)) found.add(scope);
      for (const el of scope.querySelectorAll(step.css ?? '*')) if (matches(el, step)) found.add(el);
    }
    return [...found].sort((a, b) => (a.compareDocumentPosition(b) & Node.DOCUMENT_POSITION_FOLLOWING ? -1 : 1));
  }

  const handles = new Map();
  let next_handle = 0;
  const revive = (value) => {
    if (Array.isArray(value)) return value.map(revive);
    if (value && typeof value === 'object') {
      if ('__quentaro_handle' in value) return handles.get(value.__quentaro_handle);
      return Object.fromEntries(Object.entries(value).map(([k, v]) => [k, revive(v)]));
    }
    return value;
  };
  return {
    locate: (steps) => steps.reduce(apply, [document]),
    size_of: (url) => sizes.get(url),
    visible,
    revive,
    keep(value) {
      handles.set(++next_handle, value);
      return next_handle;
    },
    drop: (id) => handles.delete(id),
  };
}

const agent_expression = `(window.__quentaro_agent ||= (${agent})())`;
const json = (value) => JSON.stringify(value ?? null);

// A string or a RegExp, as the agent takes it.
const pattern = (value) => (value instanceof RegExp ? { regex: value.source, flags: value.flags } : value);

// An argument for the page: handles stand for what they hold.
const arg_json = (arg) => JSON.stringify(arg ?? null, (key, value) =>
  (value instanceof JSHandle ? { __quentaro_handle: value.id } : value));

// What WebKit's driver says, now and then, of a script's answer that it
// cannot parse while the page is changing.
const unparsed_answer = 'Could not parse script result';

class JSHandle {
  constructor(page, id) {
    this.page = page;
    this.id = id;
  }

  // Letting go twice is letting go once: where WebKit's driver cannot parse
  // the answer (see `until`), it is asked again.
  async dispose() {
    for (let tries = 3; ; --tries) {
      try {
        return await this.page.value(`${agent_expression}.drop(${this.id})`, 'a handle to be let go');
      } catch (error) {
        if (tries === 1 || error?.message !== unparsed_answer) throw error;
      }
    }
  }
}

class Locator {
  constructor(page, steps) {
    this.page = page;
    this.steps = steps;
  }

  with(step) { return new Locator(this.page, [...this.steps, step]); }
  getByRole(role, { name, exact = false } = {}) { return this.with({ role, name: pattern(name), exact }); }
  getByLabel(label, { exact = false } = {}) { return this.with({ label: pattern(label), exact }); }
  getByText(text, { exact = false } = {}) { return this.with({ text: pattern(text), exact }); }
  locator(css) { return this.with({ css }); }
  filter({ hasText, visible } = {}) { return this.with({ has_text: pattern(hasText), visible }); }
  nth(n) { return this.with({ nth: n }); }
  first() { return this.nth(0); }
  last() { return this.nth(-1); }

  found(then) { return `${agent_expression}.locate(${json(this.steps)})${then}`; }
  count() { return this.page.value(this.found('.length'), `the count of ${json(this.steps)}`); }
  allTextContents() {
    return this.page.value(this.found('.map((el) => el.textContent)'), `the texts of ${json(this.steps)}`);
  }

  async waitFor({ state = 'visible', timeout } = {}) {
    const test = {
      visible: '.some((el) => window.__quentaro_agent.visible(el))',
      hidden: '.every((el) => !window.__quentaro_agent.visible(el))',
      attached: '.length > 0',
      detached: '.length === 0',
    }[state];
    await this.page.until(() => this.page.engine.value(this.found(test)), `${state}: ${json(this.steps)}`,
      timeout);
  }

  // Runs `body` (on `el`) on the one element found, once there is one.
  async on_one(body, { actionable = false } = {}) {
    const check = actionable ? ' && window.__quentaro_agent.visible(found[0]) && !found[0].disabled' : '';
    const expression = `(() => { const found = ${this.found('')}; return [found.length, found.length === 1${check}]; })()`;
    await this.page.until(async () => {
      const [count, ready] = await this.page.engine.value(expression);
      if (count > 1) throw new Error(`strict mode: ${count} elements for ${json(this.steps)}`);
      return ready;
    }, `one element: ${json(this.steps)}`);
    return this.page.value(`((el) => ${body})(${this.found('[0]')})`, `${short(body)} on ${json(this.steps)}`);
  }

  textContent() { return this.on_one('el.textContent'); }
  inputValue() { return this.on_one('el.value'); }
  getAttribute(name) { return this.on_one(`el.getAttribute(${json(name)})`); }
  isDisabled() { return this.on_one('el.disabled'); }
  focus() { return this.on_one('(el.focus(), null)'); }
  evaluate(fn, arg) { return this.on_one(`(${fn})(el, ${agent_expression}.revive(${arg_json(arg)}))`); }

  async isVisible() {
    const [count, shown] = await this.page.value(
      this.found('.reduce(([n, v], el) => [n + 1, v || window.__quentaro_agent.visible(el)], [0, false])'),
      `whether ${json(this.steps)} is visible`);
    if (count > 1) throw new Error(`strict mode: ${count} elements for ${json(this.steps)}`);
    return shown;
  }

  // Typed as the browser's own editing inserts text, with its input events.
  fill(value) {
    return this.on_one(`(el.focus(), el.select(), document.execCommand(${json(value)} ? 'insertText' : 'delete',
      false, ${json(value)}), el.value)`, { actionable: true });
  }

  // Chosen as a person chooses it: the value set, then its input and change
  // events. WebKit fires change again when a select whose value a script set
  // loses the focus: that is let happen here, not in the middle of the next
  // click, which it would otherwise part (the page renders on a change).
  selectOption(value) {
    return this.on_one(`(el.value = ${json(value)}, el.dispatchEvent(new Event('input', { bubbles: true })),
      el.dispatchEvent(new Event('change', { bubbles: true })),
      document.activeElement === el && (el.blur(), el.focus()), null)`, { actionable: true });
  }

  dispatchEvent(type, init = {}) {
    const kind = type.startsWith('drag') || type === 'drop' ? 'DragEvent' : 'Event';
    return this.on_one(`(el.dispatchEvent(new ${kind}(${json(type)}, { bubbles: true, cancelable: true,
      composed: true, ...${agent_expression}.revive(${arg_json(init)}) })), null)`);
  }

  // The element is given the focus first, without a scroll, as the press of
  // the click would give it: WebKit scrolls to an element it focuses, which
  // would move it away from under the pointer between press and release.
  // As Playwright does, it waits for the element to stand still, over two frames.
  async click() {
    await this.on_one('(el.scrollIntoView({ block: "center" }), el.focus({ preventScroll: true }), null)',
      { actionable: true });
    const still = `((el) => new Promise((resolve) => requestAnimationFrame(() => {
      const before = JSON.stringify(el.getBoundingClientRect());
      requestAnimationFrame(() => resolve(JSON.stringify(el.getBoundingClientRect()) === before));
    })))(${this.found('[0]')})`;
    await this.page.until(() => this.page.engine.value(still), `a still element: ${json(this.steps)}`);
    await this.page.step(`a click on ${json(this.steps)}`,
      async () => this.page.engine.click(await this.page.engine.element(this.found('[0]'))));
  }

  // Paths, or { name, buffer } files, which are written to a folder first.
  async setInputFiles(files) {
    const list = (Array.isArray(files) ? files : [files]).map((file) => {
      if (typeof file === 'string') return file;
      const path = join(mkdtempSync(join(this.page.scratch, 'file-')), file.name);
      writeFileSync(path, file.buffer);
      return path;
    });
    await this.on_one('null');
    await this.page.step(`the pick of ${list.join(', ')} in ${json(this.steps)}`,
      async () => this.page.engine.upload(await this.page.engine.element(this.found('[0]')), list));
  }
}

// A page of one of these browsers, with the calls of Playwright's Page the
// tests make; `downloads` is the folder the browser saves downloads in.
class Page {
  constructor(engine, { downloads, scratch, timeout }) {
    this.engine = engine;
    this.downloads = downloads;
    this.scratch = scratch;
    this.timeout = timeout;
    this.root = new Locator(this, []);
  }

  // Until `test()` is true, for at most `timeout` ms in all, each look
  // included: one that the browser does not answer fails as the wait.
  until(test, what, timeout = this.timeout) {
    const end = performance.now() + timeout;
    const failure = timed_out(timeout, what);
    return within(timeout, what, async () => {
      for (;;) {
        // WebKit's driver now and then cannot parse a script's answer while the
        // page is changing: for a wait, that is one more poll.
        const polled = Promise.resolve().then(test).catch((error) => {
          if (error?.message === unparsed_answer) return false;
          throw error;
        });
        if (await bounded(polled, end - performance.now(), failure)) return;
        if (performance.now() > end) throw failure();
        await new Promise((resolve) => setTimeout(resolve, poll_ms));
      }
    }, failure);
  }

  // `run()`, which waits on the browser, failing as waiting for `what`.
  step(what, run) { return within(this.timeout, what, run); }
  value(expression, what = `the page to run ${short(expression)}`) {
    return this.step(what, () => this.engine.value(expression));
  }

  goto(url) { return this.step(`${url} to load`, () => this.engine.goto(url)); }
  getByRole(...args) { return this.root.getByRole(...args); }
  getByLabel(...args) { return this.root.getByLabel(...args); }
  getByText(...args) { return this.root.getByText(...args); }
  locator(css) { return this.root.locator(css); }
  evaluate(fn, arg) { return this.value(`(${fn})(${agent_expression}.revive(${arg_json(arg)}))`); }

  async evaluateHandle(fn, arg) {
    const id = await this.value(
      `${agent_expression}.keep((${fn})(${agent_expression}.revive(${arg_json(arg)})))`);
    return new JSHandle(this, id);
  }

  waitForFunction(fn, arg, { timeout } = {}) {
    return this.until(async () => !!(await this.evaluate(fn, arg)), `function ${fn}`, timeout);
  }

  // The bytes of the download that clicking `link` starts, once the browser
  // has saved it whole: under the name the page gives it, as large as what
  // the link holds (a browser may write a file a piece at a time, under its
  // own name or not). The file is removed after, so that the next of the
  // same name is saved under that name too.
  async download(link) {
    const partial = /\.(part|download|wkdownload|crdownload)$/;
    const wanted = await link.getAttribute('download');
    const size = await link.evaluate((el) => window.__quentaro_agent.size_of(el.href));
    if (size === undefined) throw new Error(`the size of what ${JSON.stringify(link.steps)} holds is not known`);
    const before = new Set(readdirSync(this.downloads));
    await link.click();
    let path = null;
    // WebKit now and then takes no notice of a click on a link that the page
    // has just shown: it is clicked once more if no download has begun.
    const again = performance.now() + 3000;
    let clicked_again = false;
    await this.until(async () => {
      const names = readdirSync(this.downloads);
      if (!clicked_again && performance.now() > again && names.every((name) => before.has(name))) {
        clicked_again = true;
        await link.click();
      }
      const fresh = names.filter((name) => !before.has(name) && !name.startsWith('.'));
      if (names.some((name) => partial.test(name)) || fresh.length !== 1) return false;
      if (wanted && fresh[0] !== wanted) return false;
      path = join(this.downloads, fresh[0]);
      try {
        return statSync(path).size === size;
      } catch {
        return false;  // renamed between the look and the stat
      }
    }, () => `the download of ${wanted} (${size} bytes), with ${readdirSync(this.downloads)
      .map((name) => `${name} of ${statSync(join(this.downloads, name), { throwIfNoEntry: false })?.size} bytes`)
      .join(', ') || 'nothing'} in ${this.downloads}`);
    const bytes = readFileSync(path);
    unlinkSync(path);
    return bytes;
  }
}

// A TCP port nothing listens on now, at `host`.
function free_port(host) {
  return new Promise((resolve, reject) => {
    const server = createServer();
    server.on('error', reject);
    server.listen(0, host, () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

// A loopback address of this file's own (all of 127/8 is this machine's), so
// that no other test's driver can take the port its driver is given, nor
// answer in its place.
const own_loopback = () => `127.${[0, 0, 0].map(() => 1 + Math.floor(Math.random() * 254)).join('.')}`;

// Firefox over WebDriver BiDi: one browser, and a context of its own for
// each page. Puppeteer starts it in a process group of its own.
async function firefox({ executable, timeout }) {
  const { default: puppeteer } = await import('puppeteer-core');
  const scratch = own_folder(mkdtempSync(join(tmpdir(), 'quentaro-firefox-')));
  const downloads = join(scratch, 'downloads');
  const browser = await within(60000, `Firefox (${executable}) to start`, () => puppeteer.launch({
    browser: 'firefox',
    executablePath: executable,
    headless: true,
    timeout: 60000,
    protocolTimeout: timeout,
    extraPrefsFirefox: {
      'browser.download.dir': downloads,
      'browser.download.folderList': 2,
      'browser.download.useDownloadDir': true,
      'browser.download.always_ask_before_handling_new_types': false,
      'browser.download.alwaysOpenPanel': false,
      'browser.download.start_downloads_in_tmp_dir': false,
      // The tests read the page in English, whatever this machine's language.
      'intl.accept_languages': 'en-US',
      'intl.locale.requested': 'en-US',
    },
  }));
  const group = browser.process()?.pid;
  if (group) own_group(group);
  return {
    async open() {
      const context = await within(timeout, 'a Firefox context', () => browser.createBrowserContext());
      const page = await within(timeout, 'a Firefox page', () => context.newPage());
      await within(timeout, 'the window size', () => page.setViewport({ width: 1280, height: 800 }));
      // Leaving a changed form asks first; a test's next load leaves it.
      page.on('dialog', (dialog) => dialog.accept());
      const engine = {
        value: (expression) => page.evaluate(expression),
        element: async (expression) => (await page.evaluateHandle(expression)).asElement(),
        click: (element) => element.click(),
        upload: (element, paths) => element.uploadFile(...paths),
        goto: (url) => page.goto(url),
      };
      const close = () => within(timeout, 'the Firefox context to close', () => context.close());
      return { page: new Page(engine, { downloads, scratch, timeout }), close };
    },
    async close() {
      try {
        await within(timeout, 'Firefox to close', () => browser.close());
      } finally {
        if (group) end_group(group);
        end_folder(scratch);
      }
    },
  };
}

// WebKitGTK's MiniBrowser through WebKitWebDriver, on the display the test
// runs on (xvfb-run): a session, and so a browser, of its own for each
// page. The MiniBrowser saves downloads in its home folder, a scratch one.
// The driver leads a process group of its own, which its browsers are in,
// and is ended with it. A browser that ends as it starts (one that cannot
// open the display) leaves the driver's new session unanswered: the wait
// for it says what the driver and its browsers wrote last.
async function webkit({ driver, minibrowser, timeout }) {
  const { Builder } = await import('selenium-webdriver');
  const scratch = own_folder(mkdtempSync(join(tmpdir(), 'quentaro-webkit-')));
  const host = own_loopback();
  const port = await free_port(host);
  // In English, whatever this machine's language, as the tests read the page.
  const server = spawn(driver, [`--host=${host}`, `--port=${port}`], {
    detached: true, stdio: ['ignore', 'ignore', 'pipe'],
    env: { ...process.env, HOME: scratch, LANGUAGE: 'en_US', LC_ALL: 'C.UTF-8', LANG: 'C.UTF-8' },
  });
  own_group(server.pid);
  const last_words = [];
  server.stderr.setEncoding('utf8').on('data', (text) => {
    last_words.push(...text.split('\n').filter(Boolean).map((line) => line.slice(0, 300)));
    last_words.splice(0, last_words.length - 10);
  });
  server.stderr.unref?.();
  const said = () => (last_words.length ? `; its last words: ${last_words.join(' | ')}` : '');
  let exited = null;
  server.on('exit', (code, signal) => { exited = signal ?? `status ${code}`; });
  const end = () => {
    end_group(server.pid);
    end_folder(scratch);
  };
  const url = `http://${host}:${port}`;
  try {
    await within(60000, `${driver} to answer at ${url}/status`, async () => {
      for (;;) {
        if (exited) throw new Error(`${driver} ended (${exited}) before it answered at ${url}`);
        try {
          const answer = await fetch(`${url}/status`, { signal: AbortSignal.timeout(5000) });
          if ((await answer.json()).value.ready) return;
        } catch {
          // not listening yet
        }
        await new Promise((resolve) => setTimeout(resolve, 100));
      }
    });
  } catch (error) {
    end();
    throw error;
  }
  return {
    async open() {
      const session = await within(30000, () => `a WebKit session (${minibrowser}) from ${url}${said()}`, () =>
        new Builder().usingServer(url).withCapabilities({
          browserName: 'MiniBrowser',
          unhandledPromptBehavior: 'accept',
          'webkitgtk:browserOptions': { binary: minibrowser, args: ['--automation'] },
        }).build());
      const quit = () => within(timeout, 'the WebKit session to end', () => session.quit());
      try {
        await within(timeout, 'the window size and the time limits', async () => {
          await session.manage().setTimeouts({ script: timeout, pageLoad: timeout });
          await session.manage().window().setRect({ width: 1280, height: 800 });
        });
      } catch (error) {
        await quit().catch(() => {});
        throw error;
      }
      const run = async (expression) => {
        const { value, error } = await session.executeAsyncScript(`const done = arguments[arguments.length - 1];
          Promise.resolve().then(() => ${expression}).then((value) => done({ value }),
            (error) => done({ error: String(error && error.message || error) }));`);
        if (error !== undefined) throw new Error(error);
        return value;
      };
      const engine = {
        value: run,
        element: run,
        click: (element) => element.click(),
        async upload(element, paths) {
          if (!paths.some((path) => path.includes('\n'))) return element.sendKeys(paths.join('\n'));
          // The protocol parts paths at line feeds: files whose names hold
          // one are made in the page from their bytes, and given as a
          // person's pick gives them.
          const files = paths.map((path) => ({ name: basename(path), bytes: readFileSync(path).toString('base64') }));
          return session.executeScript(`const [input, files] = arguments;
            const picked = new DataTransfer();
            for (const { name, bytes } of files) {
              picked.items.add(new File([Uint8Array.from(atob(bytes), (c) => c.charCodeAt(0))], name));
            }
            input.files = picked.files;
            input.dispatchEvent(new Event('input', { bubbles: true }));
            input.dispatchEvent(new Event('change', { bubbles: true }));`, element, files);
        },
        goto: (to) => session.get(to),
      };
      // Leaving a changed form asks first, and a question open as the
      // window closes would hold the session's end: the page is let go
      // without one (a listener that runs before the page's own).
      const close = async () => {
        await within(timeout, 'the page to be let go', () => session.executeScript(`window.addEventListener(
          'beforeunload', (event) => event.stopImmediatePropagation(), true);`)).catch(() => {});
        await quit();
      };
      return { page: new Page(engine, { downloads: scratch, scratch, timeout }), close };
    },
    async close() { end(); },
  };
}

// The browser `kind` ('firefox' or 'webkit'), launched: { open(), close() },
// where open() gives { page, close() }.
export function launch_webdriver(kind, settings) {
  return kind === 'firefox' ? firefox(settings) : webkit(settings);
}
