// The page as a whole: it asks nothing of any network, from file:// or from
// a web server; it can be worked with the keyboard alone; it fits a desktop
// window and a phone; it refuses a file too large for its memory plainly.
// browsers: chromium
// Chromium only: it opens a folder, records requests and emulates colour schemes, as only Playwright does.
import assert from 'node:assert/strict';
import { createServer } from 'node:http';
import { join } from 'node:path';
import { truncateSync } from 'node:fs';
import {
  test, describe, open_browser, load, temp_dir, write_files, pack_in, demo_folder, download, read, page_path,
  page_url,
} from './support.mjs';

async function with_page(t, work) {
  const session = await open_browser();
  t.after(() => session.browser.close());
  return work(session);
}

// Packs the demo's folder and lists the image it gives, as a person would.
async function pack_and_list(page, dir) {
  await page.getByLabel('Open a folder').setInputFiles(dir);
  const image = await download(page, 'Download QUENTARO.GBA');
  assert.deepEqual(image, read(join(dir, 'QUENTARO.GBA')));
  await page.getByLabel('Open an image', { exact: true }).setInputFiles(join(dir, 'QUENTARO.GBA'));
  await page.getByText(/^QUENTARO\.GBA: 3 titles with /).waitFor();
}

// Waits for `done` (a locator) as long as the reading of files moves on: a
// read of gigabytes takes what the machine gives it, and the wait fails once
// the page's progress bars have stood still for `still_ms`.
async function while_reading(page, done, still_ms = 30000) {
  const bars = page.getByRole('progressbar');
  let last = null;
  let since = performance.now();
  while (!(await done.isVisible())) {
    const now = await bars.evaluateAll((found) => found.map((bar) =>
      `${document.getElementById(bar.getAttribute('aria-labelledby'))?.textContent} (${bar.value} of ${bar.max})`)
      .join(', '));
    if (now !== last) {
      [last, since] = [now, performance.now()];
    } else if (performance.now() - since > still_ms) {
      throw new Error(`Waiting for ${done}: the reading stood still for ${still_ms} ms, at ${now || 'no bar'}`);
    }
    await new Promise((resolve) => setTimeout(resolve, 250));
  }
}

function page_only(requests, url) {
  return requests.filter((r) => r !== url && !r.startsWith('blob:'));
}

describe('the page', () => {
  test('makes no request but for itself, from file:// and from a web server', async (t) => {
    const dir = temp_dir(t);
    demo_folder(dir);
    assert.equal(pack_in(dir).status, 0);

    await with_page(t, async ({ page, requests, errors }) => {
      await load(page);
      await pack_and_list(page, dir);
      assert.deepEqual(page_only(requests, page_url), []);
      assert.deepEqual(errors, []);
    });

    const served = [];
    const server = createServer((request, response) => {
      served.push(request.url);
      if (request.url !== '/quentaro.html') return response.writeHead(404).end();
      response.writeHead(200, { 'content-type': 'text/html' }).end(read(page_path));
    });
    await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
    t.after(() => server.close());
    const url = `http://127.0.0.1:${server.address().port}/quentaro.html`;
    await with_page(t, async ({ page, requests, errors }) => {
      await load(page, url);
      await pack_and_list(page, dir);
      assert.deepEqual(page_only(requests, url), []);
      assert.deepEqual(served, ['/quentaro.html']);
      assert.deepEqual(errors, []);
    });
  });

  test('works with the keyboard alone', async (t) => {
    await with_page(t, async ({ page }) => {
      await load(page);
      const focused = () => page.evaluate(() => document.activeElement.id);
      for (let n = 0; n < 12 && await focused() !== 'add-title'; ++n) await page.keyboard.press('Tab');
      assert.equal(await focused(), 'add-title');
      await page.keyboard.press('Enter');
      const title = page.getByRole('group', { name: 'Title 1', exact: true });
      const name = title.getByLabel('Name', { exact: true });
      assert.ok(await name.evaluate((node) => node === document.activeElement));
      await page.keyboard.type('Keys');

      const picker = title.getByRole('button', { name: 'Keys for A' });
      await picker.focus();
      await page.keyboard.press('Enter');
      const keys = title.getByRole('group', { name: 'Key for A of Title 1' });
      assert.equal(await keys.getByRole('button').count(), 65);  // none and the 64 keys
      const on_key = () => page.evaluate(() => document.activeElement.textContent);
      assert.equal(await on_key(), 'none');
      // One stop for Tab; the arrow keys move by key and by row.
      await page.keyboard.press('ArrowDown');
      assert.equal(await on_key(), 'KANA');
      await page.keyboard.press('ArrowRight');
      assert.equal(await on_key(), 'GRAPH');
      for (let n = 0; n < 6; ++n) await page.keyboard.press('ArrowDown');
      assert.equal(await on_key(), '+');
      await page.keyboard.press('ArrowRight');
      await page.keyboard.press('ArrowRight');
      assert.equal(await on_key(), 'SPACE');
      await page.keyboard.press('Enter');
      const select = title.getByLabel('A', { exact: true });
      assert.equal(await select.inputValue(), 'SPACE');
      assert.ok(await select.evaluate((node) => node === document.activeElement));
      assert.equal(await keys.count(), 0);

      await picker.focus();
      await page.keyboard.press('Enter');
      assert.equal(await on_key(), 'SPACE');
      await page.keyboard.press('Tab');
      assert.equal(await on_key(), 'Remove title');
      await page.keyboard.press('Shift+Tab');
      assert.equal(await on_key(), 'SPACE');
      await page.keyboard.press('Escape');
      assert.equal(await keys.count(), 0);
      assert.ok(await picker.evaluate((node) => node === document.activeElement));
    });
  });

  test('keeps the focus with what a click moved or took away', async (t) => {
    const dir = temp_dir(t);
    write_files(dir, { 'a.tape': 'A', 'b.tape': 'BB', 'c.tape': 'CCC' });
    await with_page(t, async ({ page }) => {
      await load(page);
      await page.getByRole('button', { name: 'Add title' }).click();
      await page.getByLabel('Tape images', { exact: true }).setInputFiles(
        ['a.tape', 'b.tape', 'c.tape'].map((name) => join(dir, name)));
      const tape = (name) => page.getByRole('listitem').filter({ hasText: name });
      const focused = () => page.evaluate(() => document.activeElement.textContent);
      await tape('a.tape').getByRole('button', { name: 'Move down' }).click();
      assert.equal(await focused(), 'Move down');
      await tape('a.tape').getByRole('button', { name: 'Move down' }).click();
      // On the last place: the tape itself, not "Move up", which would undo the move.
      assert.ok(await tape('a.tape').evaluate((node) => node === document.activeElement));
      assert.equal(await page.getByText('a.tape is now tape 3 of 3.').count(), 1);
      await tape('c.tape').getByRole('button', { name: 'Remove' }).click();
      assert.ok(await tape('a.tape').getByRole('button', { name: 'Remove' })
        .evaluate((node) => node === document.activeElement));
      assert.deepEqual((await page.getByRole('listitem').allTextContents()).map((text) => text.split(',')[0]),
        ['b.tape', 'a.tape']);
    });
  });

  test('opens files held in memory as a folder, those taken from an image said so', async (t) => {
    await with_page(t, async ({ page }) => {
      await load(page);
      await page.evaluate(() => window.quentaro.openFolderEntries([
        { path: 'QUENTARO.CFG', file: new Blob(['CORE: c.bin\nIPLROM: r.rom\nTITLE: T\nTAPEIMG: t/1.tape\n']) },
        { path: 'c.bin', file: new Blob(['CORE']) },
        { path: 'r.rom', file: new Blob(['ROM']), fromImage: true },
        { path: 't/1.tape', file: new Blob(['TAPE']), fromImage: true },
      ]));
      await page.getByText(/^Packed the folder/).waitFor();
      await page.getByText('r.rom, 3 bytes (taken from the image)').waitFor();
      await page.getByRole('listitem').filter({ hasText: 't/1.tape, 4 bytes (taken from the image)' }).waitFor();
      assert.equal(await page.getByText('c.bin, 4 bytes', { exact: true }).count(), 1);
    });
  });

  test('fits a desktop window and a phone, in light and in dark', async (t) => {
    const dir = temp_dir(t);
    write_files(dir, { [`${'long-tape-name-'.repeat(6)}.tape`]: 'T'.repeat(10) });
    await with_page(t, async ({ page }) => {
      await load(page);
      await page.getByRole('button', { name: 'Add title' }).click();
      await page.getByLabel('Tape images', { exact: true }).setInputFiles(
        join(dir, `${'long-tape-name-'.repeat(6)}.tape`));
      for (const width of [1280, 360]) {
        await page.setViewportSize({ width, height: 800 });
        assert.ok(await page.evaluate(() => document.documentElement.scrollWidth) <= width, `${width}`);
      }
      const background = () => page.evaluate(() => getComputedStyle(document.body).backgroundColor);
      await page.emulateMedia({ colorScheme: 'light' });
      const light = await background();
      await page.emulateMedia({ colorScheme: 'dark' });
      assert.notEqual(await background(), light);
    });
  });

  // The page's image is made of the picked files themselves, so a file
  // larger than the module's memory can address (4 GiB) is packed as it is:
  // one just past it shows that, and reads through in the test's time.
  // About 45 s on a two-core machine beside the other suites, and longer on a
  // busier one: it waits while the read moves on, within a limit of its own.
  const reads_gigabytes = { timeout: 200000 };
  test('a file larger than the module can hold is packed, and the next build works', reads_gigabytes, async (t) => {
    const dir = temp_dir(t);
    const core_size = 4 * 2 ** 30 + 64 * 2 ** 10;
    write_files(dir, { 'core.bin': '', 'ipl.rom': 'R'.repeat(64), 't.tape': 'T'.repeat(99) });
    truncateSync(join(dir, 'core.bin'), core_size);
    await with_page(t, async ({ page }) => {
      await load(page);
      await page.getByLabel('Emulator core', { exact: true }).setInputFiles(join(dir, 'core.bin'));
      await page.getByLabel('IPL ROM', { exact: true }).setInputFiles(join(dir, 'ipl.rom'));
      await page.getByRole('button', { name: 'Add title' }).click();
      await page.getByLabel('Name', { exact: true }).fill('Big');
      await page.getByLabel('Tape images', { exact: true }).setInputFiles(join(dir, 't.tape'));
      await page.getByRole('button', { name: 'Build image' }).click();
      const size = core_size + 64 + 2 * 32 + 99;
      await while_reading(page, page.getByText(`Built QUENTARO.GBA, ${size.toLocaleString('en')} bytes.`,
        { exact: true }));

      await page.getByLabel('Emulator core', { exact: true }).setInputFiles(join(dir, 'ipl.rom'));
      await page.getByRole('button', { name: 'Build image' }).click();
      await page.getByRole('link', { name: 'Download QUENTARO.GBA' }).waitFor();
    });
  });
});
