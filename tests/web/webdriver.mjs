// The page in Firefox and in WebKit, driven through WebDriver: Firefox over
// WebDriver BiDi (puppeteer-core), WebKitGTK's MiniBrowser through
// WebKitWebDriver (selenium-webdriver). Each is put behind the calls of
// Playwright's Page and Locator that the tests make, so that a test file
// runs as it is in Chromium (under Playwright itself) and in these: its
// locators are resolved in the page by `agent` below, by roles and
// accessible names, labels and text as Playwright matches them.
import { spawn } from 'node:child_process';
import { mkdtempSync, readdirSync, readFileSync, rmSync, statSync, unlinkSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { basename, join } from 'node:path';

const poll_ms = 25;

// In the page: finds the elements a locator's steps name. Installed once
// in each document, as window.__quentaro_agent.
function agent() {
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

class JSHandle {
  constructor(page, id) {
    this.page = page;
    this.id = id;
  }

  async dispose() {
    await this.page.engine.value(`${agent_expression}.drop(${this.id})`);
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
  count() { return this.page.engine.value(this.found('.length')); }
  allTextContents() { return this.page.engine.value(this.found('.map((el) => el.textContent)')); }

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
    return this.page.engine.value(`((el) => ${body})(${this.found('[0]')})`);
  }

  textContent() { return this.on_one('el.textContent'); }
  inputValue() { return this.on_one('el.value'); }
  getAttribute(name) { return this.on_one(`el.getAttribute(${json(name)})`); }
  isDisabled() { return this.on_one('el.disabled'); }
  focus() { return this.on_one('(el.focus(), null)'); }
  evaluate(fn, arg) { return this.on_one(`(${fn})(el, ${agent_expression}.revive(${arg_json(arg)}))`); }

  async isVisible() {
    const [count, shown] = await this.page.engine.value(
      this.found('.reduce(([n, v], el) => [n + 1, v || window.__quentaro_agent.visible(el)], [0, false])'));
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
    await this.page.engine.click(await this.page.engine.element(this.found('[0]')));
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
    await this.page.engine.upload(await this.page.engine.element(this.found('[0]')), list);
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

  async until(test, what, timeout = this.timeout) {
    const end = performance.now() + timeout;
    for (;;) {
      if (await test()) return;
      if (performance.now() > end) {
        throw new Error(`Timed out after ${timeout} ms waiting for ${typeof what === 'function' ? what() : what}`);
      }
      await new Promise((resolve) => setTimeout(resolve, poll_ms));
    }
  }

  goto(url) { return this.engine.goto(url); }
  getByRole(...args) { return this.root.getByRole(...args); }
  getByLabel(...args) { return this.root.getByLabel(...args); }
  getByText(...args) { return this.root.getByText(...args); }
  locator(css) { return this.root.locator(css); }
  evaluate(fn, arg) { return this.engine.value(`(${fn})(${agent_expression}.revive(${arg_json(arg)}))`); }

  async evaluateHandle(fn, arg) {
    const id = await this.engine.value(
      `${agent_expression}.keep((${fn})(${agent_expression}.revive(${arg_json(arg)})))`);
    return new JSHandle(this, id);
  }

  waitForFunction(fn, arg, { timeout } = {}) {
    return this.until(async () => !!(await this.evaluate(fn, arg)), `function ${fn}`, timeout);
  }

  // The bytes of the download that clicking `link` starts, once the browser
  // has saved it whole; the file is removed after, so that the next of the
  // same name is saved under that name too.
  async download(link) {
    const partial = /\.(part|download|wkdownload|crdownload)$/;
    // The name the page gives the file: a browser may write it under names
    // of its own first and rename it once whole.
    const wanted = await link.getAttribute('download');
    const before = new Set(readdirSync(this.downloads));
    await link.click();
    let last = null;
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
      let size;
      try {
        size = statSync(path).size;
      } catch {
        return false;  // renamed between the look and the stat
      }
      const settled = size === last;
      last = size;
      return settled;
    }, () => `a download, with ${readdirSync(this.downloads).join(', ')} in ${this.downloads}`);
    const bytes = readFileSync(path);
    unlinkSync(path);
    return bytes;
  }
}

// A TCP port nothing listens on now.
function free_port() {
  return new Promise((resolve, reject) => {
    const server = createServer();
    server.on('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

// Firefox over WebDriver BiDi: one browser, and a context of its own for
// each page.
async function firefox({ executable, timeout }) {
  const { default: puppeteer } = await import('puppeteer-core');
  const scratch = mkdtempSync(join(tmpdir(), 'quentaro-firefox-'));
  const downloads = join(scratch, 'downloads');
  const browser = await puppeteer.launch({
    browser: 'firefox',
    executablePath: executable,
    headless: true,
    timeout: 30000,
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
  });
  return {
    async open() {
      const context = await browser.createBrowserContext();
      const page = await context.newPage();
      await page.setViewport({ width: 1280, height: 800 });
      // Leaving a changed form asks first; a test's next load leaves it.
      page.on('dialog', (dialog) => dialog.accept());
      const engine = {
        value: (expression) => page.evaluate(expression),
        element: async (expression) => (await page.evaluateHandle(expression)).asElement(),
        click: (element) => element.click(),
        upload: (element, paths) => element.uploadFile(...paths),
        goto: (url) => page.goto(url),
      };
      return { page: new Page(engine, { downloads, scratch, timeout }), close: () => context.close() };
    },
    async close() {
      await browser.close();
      rmSync(scratch, { recursive: true, force: true });
    },
  };
}

// WebKitGTK's MiniBrowser through WebKitWebDriver, on the display the test
// runs on (xvfb-run): a session, and so a browser, of its own for each
// page. The MiniBrowser saves downloads in its home folder, a scratch one.
async function webkit({ driver, minibrowser, timeout }) {
  const { Builder } = await import('selenium-webdriver');
  const scratch = mkdtempSync(join(tmpdir(), 'quentaro-webkit-'));
  const port = await free_port();
  // In English, whatever this machine's language, as the tests read the page.
  const server = spawn(driver, [`--port=${port}`], {
    stdio: 'ignore', env: { ...process.env, HOME: scratch, LANGUAGE: 'en_US', LC_ALL: 'C.UTF-8', LANG: 'C.UTF-8' },
  });
  const url = `http://127.0.0.1:${port}`;
  const started = performance.now();
  for (;;) {
    try {
      if ((await (await fetch(`${url}/status`)).json()).value.ready) break;
    } catch (error) {
      if (performance.now() - started > 30000) throw new Error(`${driver} did not start: ${error}`);
    }
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  return {
    async open() {
      const session = await new Builder().usingServer(url).withCapabilities({
        browserName: 'MiniBrowser',
        unhandledPromptBehavior: 'accept',
        'webkitgtk:browserOptions': { binary: minibrowser, args: ['--automation'] },
      }).build();
      await session.manage().window().setRect({ width: 1280, height: 800 });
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
        await session.executeScript(`window.addEventListener('beforeunload',
          (event) => event.stopImmediatePropagation(), true);`).catch(() => {});
        await session.quit();
      };
      return { page: new Page(engine, { downloads: scratch, scratch, timeout }), close };
    },
    pid: server.pid,  // the driver's: the browsers it starts are below it
    async close() {
      server.kill();
      rmSync(scratch, { recursive: true, force: true });
    },
  };
}

// The browser `kind` ('firefox' or 'webkit'), launched: { open(), close() },
// where open() gives { page, close() }.
export function launch_webdriver(kind, settings) {
  return kind === 'firefox' ? firefox(settings) : webkit(settings);
}
