// Open a .zip: a cartridge folder's .zip, however it was made, packs the
// image quentaro-pack makes in the folder, picked or dropped; one that is no
// cartridge folder, or is damaged, is refused in the page's words.
// browsers: chromium firefox webkit
// The drop is left out in WebKit, whose WebDriver cannot drop files.
import { test, describe } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import {
  browser_kind, browser_per_file, load, temp_dir, pack_in, demo_folder, download, read, run_to_end,
} from './support.mjs';
import { entry_data, folder_archives, python_zip } from './zip_archives.mjs';
import { catalogues } from '../../web/words.js';

const session = browser_per_file();
const { en, ja } = catalogues;

// The demo's folder, its archives and the image quentaro-pack makes there.
async function demo(t) {
  const root = temp_dir(t);
  const dir = join(root, 'demo');
  demo_folder(dir);
  mkdirSync(join(root, 'zips'));
  const archives = await folder_archives(dir, join(root, 'zips'));
  assert.equal(pack_in(dir).status, 0);
  return { root, dir, archives, image: read(join(dir, 'QUENTARO.GBA')) };
}

const open_zip = (page, path, label = en.open_zip) =>
  run_to_end(page, () => page.getByLabel(label, { exact: true }).setInputFiles(path));

// The .zip packed: its status, its image and the form it filled.
async function assert_packed(page, image, what) {
  assert.equal(await page.getByRole('status').textContent(), en.packed(en.the_zip, 'QUENTARO.GBA', image.length),
    what);
  assert.deepEqual(await download(page, 'Download QUENTARO.GBA'), image, what);
  const first = page.getByRole('group', { name: 'Title 1', exact: true });
  assert.equal(await first.getByLabel('Name', { exact: true }).inputValue(), 'Star Runner', what);
  assert.equal(await page.getByRole('group', { name: /^Title \d+$/ }).count(), 3, what);
}

describe('a .zip', () => {
  test("of the demo's folder, stored or deflated, ZIP64, with its folder or without, packs the demo's image",
    async (t) => {
      const { page } = await session(t);
      await load(page);
      const { archives, image } = await demo(t);
      for (const { name, path } of archives) {
        await open_zip(page, path);
        await assert_packed(page, image, name);
      }
    });

  test('that is no cartridge folder, or is damaged, is refused in the words of the page', async (t) => {
    const { page } = await session(t);
    await load(page);
    const { root, dir } = await demo(t);
    const deflated = readFileSync(python_zip(dir, join(root, 'deflated.zip')));
    const flipped = Buffer.from(deflated);
    const { from, size } = entry_data(flipped, 'core.bin');
    flipped[from + (size >> 1)] ^= 0x55;
    const cases = [
      { name: 'no-config.zip', bytes: readFileSync(python_zip(dir, join(root, 'no-config.zip'),
        { files: ['core.bin', 'ipl.rom', 'maze-walk.tape'] })), says: (w) => w.zip_not_cartridge('no-config.zip',
        'QUENTARO.CFG') },
      { name: 'cut-short.zip', bytes: deflated.subarray(0, deflated.length - 30),
        says: (w) => w.zip_damaged('cut-short.zip') },
      { name: 'flipped.zip', bytes: flipped, says: (w) => w.zip_entry_damaged('flipped.zip', 'core.bin') },
    ];
    for (const { name, bytes, says } of cases) {
      const path = join(root, 'refused', name);
      mkdirSync(join(root, 'refused'), { recursive: true });
      writeFileSync(path, bytes);
      await open_zip(page, path);
      assert.equal(await page.getByRole('alert').textContent(), says(en), name);
      assert.equal(await page.getByRole('link', { name: 'Download QUENTARO.GBA' }).count(), 0, name);
    }
    // In Japanese, the same refusal in the Japanese words, and the next one too.
    await page.getByRole('button', { name: ja.language_name, exact: true }).click();
    assert.equal(await page.getByRole('alert').textContent(), cases[2].says(ja));
    await run_to_end(page, () => page.getByLabel(ja.open_zip, { exact: true })
      .setInputFiles(join(root, 'refused', cases[0].name)));
    assert.equal(await page.getByRole('alert').textContent(), cases[0].says(ja));
  });

  // Drops are synthetic, as in drop.test.mjs.
  test('dropped on the page is packed as picked, by its name or by its first bytes', {
    skip: browser_kind === 'webkit' && "WebKit's WebDriver cannot drop files",
  }, async (t) => {
    const { page } = await session(t);
    await load(page);
    const { archives, image } = await demo(t);
    const bytes = readFileSync(archives.find((archive) => archive.name === 'zip-deflated.zip').path);
    for (const name of ['demo.zip', 'cartridge']) {
      await run_to_end(page, async () => {
        const transfer = await page.evaluateHandle(({ name, bytes }) => {
          const data = new DataTransfer();
          data.items.add(new File([new Uint8Array(bytes)], name));
          return data;
        }, { name, bytes: [...bytes] });
        for (const type of ['dragenter', 'dragover', 'drop']) {
          await page.locator('main').dispatchEvent(type, { dataTransfer: transfer });
        }
      });
      await assert_packed(page, image, name);
    }
  });
});
