// The page says what it needs and shows what it does: required files, how
// disabled buttons look, its choosers' words, no empty result before a run,
// a colour for each title, a question before a changed form is left, and an
// alert when its module or its worker cannot start.
// browsers: chromium
// Chromium only: the question before leaving and the colour schemes are Playwright's to answer and emulate.
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { writeFileSync } from 'node:fs';
import { test, describe, open_browser, load, temp_dir, write_files, pack_in, read, page_path } from './support.mjs';
import { pathToFileURL } from 'node:url';

async function with_page(t, work) {
  const session = await open_browser();
  t.after(() => session.browser.close());
  return work(session);
}

describe('a finished page', () => {
  test('says what it needs, and shows no result before there is one', async (t) => {
    await with_page(t, async ({ page }) => {
      await load(page);
      for (const label of ['Emulator core', 'IPL ROM']) {
        const input = page.getByLabel(label, { exact: true });
        assert.equal(await input.evaluate((node) => node.required), true, label);
        assert.match(await input.evaluate((node) => node.getAttribute('aria-describedby').split(' ')
          .map((id) => document.getElementById(id).textContent).join(' ')), /^Required/, label);
      }
      await page.getByText('Choose a folder…', { exact: true }).waitFor();
      assert.equal(await page.getByText('Choose a file…', { exact: true }).count(), 3);
      assert.equal(await page.getByRole('region', { name: 'Image', exact: true }).count(), 0);
      assert.equal(await page.getByLabel('What quentaro-list prints', { exact: true }).isVisible(), false);

      await page.getByRole('button', { name: 'Add title' }).click();
      const dir = temp_dir(t);
      write_files(dir, { 'a.tape': 'AAAA' });
      await page.getByLabel('Tape images', { exact: true }).setInputFiles(join(dir, 'a.tape'));
      const opacity = (name) => page.getByRole('button', { name, exact: true })
        .evaluate((node) => Number(getComputedStyle(node).opacity));
      assert.ok(await page.getByRole('button', { name: 'Move up' }).isDisabled());
      assert.ok(await opacity('Move up') < 0.6);
      assert.equal(await opacity('Remove'), 1);
    });
  });

  test('gives each of 16 titles its own colour, in light and in dark', async (t) => {
    const dir = temp_dir(t);
    const lines = ['CORE: core.bin', 'IPLROM: ipl.rom'];
    for (let k = 1; k <= 16; ++k) lines.push(`TITLE: T${k}`, 'TAPEIMG: t.tape');
    write_files(dir, { 'core.bin': 'C'.repeat(64), 'ipl.rom': 'R'.repeat(16), 't.tape': 'T'.repeat(4096),
                       'QUENTARO.CFG': `${lines.join('\n')}\n` });
    assert.equal(pack_in(dir).status, 0);
    await with_page(t, async ({ page }) => {
      await load(page);
      await page.getByLabel('Open an image', { exact: true }).setInputFiles(join(dir, 'QUENTARO.GBA'));
      const bar = page.locator('#list-picture').getByRole('img');
      await bar.waitFor();
      for (const scheme of ['light', 'dark']) {
        await page.emulateMedia({ colorScheme: scheme });
        const colours = await bar.evaluate((node) => [...node.children].slice(2)
          .map((part) => getComputedStyle(part).backgroundColor));
        assert.equal(colours.length, 16, scheme);
        assert.equal(new Set(colours).size, 16, scheme);
      }
    });
  });

  test('asks before a changed form is left, and only then', async (t) => {
    await with_page(t, async ({ page, context }) => {
      await load(page);
      const dialogs = [];
      page.on('dialog', (dialog) => { dialogs.push(dialog.type()); dialog.dismiss(); });
      await page.close({ runBeforeUnload: true });
      assert.deepEqual(dialogs, []);

      const second = await context.newPage();
      second.on('dialog', (dialog) => { dialogs.push(dialog.type()); dialog.accept(); });
      await load(second);
      await second.getByRole('button', { name: 'Add title' }).click();
      await second.getByLabel('Name', { exact: true }).fill('Changed');
      const closed = second.waitForEvent('close');
      await second.close({ runBeforeUnload: true });
      await closed;
      assert.deepEqual(dialogs, ['beforeunload']);
    });
  });

  // Copies of the page with its module or its worker broken.
  const broken = [
    { name: 'a module that does not compile', cut: (html) => html.replace(/(id="module-hex">)[0-9a-f]{16}/, '$10000000000000000'),
      ready: 'failed', alert: /^The page could not start its WebAssembly module: / },
    { name: 'a worker that does not start',
      cut: (html) => html.replace('<script type="text/plain" id="worker-source">', '$&\nthrow new Error("broken");'),
      ready: 'true', alert: /^The page could not finish this run: .*broken.*\. Nothing was kept; you can run it again\.$/ },
  ];

  test('says so when its module or its worker cannot start', async (t) => {
    for (const c of broken) {
      const copy = join(temp_dir(t), 'quentaro.html');
      writeFileSync(copy, c.cut(read(page_path).toString()));
      await with_page(t, async ({ page }) => {
        await page.goto(pathToFileURL(copy).href);
        await page.locator(`body[data-ready=${c.ready}]`).waitFor();
        if (c.ready === 'true') await page.getByRole('button', { name: 'Build image' }).click();
        const alert = page.getByRole('alert');
        await alert.waitFor();
        assert.match(await alert.textContent(), c.alert, c.name);
        assert.equal(await page.getByText('Building…').count(), 0, c.name);
      });
    }
  });
});
