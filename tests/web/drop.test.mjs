// Dropping files on the page: a folder's files are packed as "Open a folder"
// packs them, one file is listed as "Open an image" lists it, and files
// dropped on a title's tapes join them. Drops are synthetic: a real drag from
// the desktop cannot be scripted.
// browsers: chromium firefox
// Not in WebKit: its WebDriver cannot drop files, nor hand the page a folder.
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { readdirSync } from 'node:fs';
import {
  test, describe, browser_per_file, load, temp_dir, write_files, pack_in, list_in, demo_folder, download, read,
  run_to_end,
} from './support.mjs';

const session = browser_per_file();

// A drag of these files over `target`, then optionally the drop.
async function drag(page, target, files, { drop = true } = {}) {
  const transfer = await page.evaluateHandle((list) => {
    const data = new DataTransfer();
    for (const { name, bytes } of list) data.items.add(new File([new Uint8Array(bytes)], name));
    return data;
  }, files.map(({ name, bytes }) => ({ name, bytes: [...bytes] })));
  await target.dispatchEvent('dragenter', { dataTransfer: transfer });
  await target.dispatchEvent('dragover', { dataTransfer: transfer });
  if (drop) await target.dispatchEvent('drop', { dataTransfer: transfer });
}

const from_dir = (dir, names) => names.map((name) => ({ name, bytes: read(join(dir, name)) }));

describe('a drop', () => {
  test("a folder's files dropped on the page are packed as the folder is", async (t) => {
    const { page } = await session(t);
    await load(page);
    const dir = temp_dir(t);
    demo_folder(dir);
    assert.equal(pack_in(dir).status, 0);
    const files = from_dir(dir, readdirSync(dir).filter((name) => name !== 'QUENTARO.GBA'));
    await drag(page, page.locator('header'), files, { drop: false });
    await page.getByText('Drop a folder to pack it, or an image to list it').waitFor();
    await run_to_end(page, () => drag(page, page.locator('header'), files));
    assert.equal(await page.getByText('Drop a folder to pack it, or an image to list it').isVisible(), false);
    assert.deepEqual(await download(page, 'Download QUENTARO.GBA'), read(join(dir, 'QUENTARO.GBA')));
    assert.equal(await page.getByRole('group', { name: /^Title \d+$/ }).count(), 3);
  });

  test('one file dropped on the page is listed', async (t) => {
    const { page } = await session(t);
    await load(page);
    const dir = temp_dir(t);
    demo_folder(dir);
    assert.equal(pack_in(dir).status, 0);
    await drag(page, page.locator('main'), from_dir(dir, ['QUENTARO.GBA']));
    await page.getByRole('table', { name: 'Titles' }).waitFor();
    assert.equal(await page.getByLabel('What quentaro-list prints', { exact: true }).textContent(),
      list_in(dir, 'QUENTARO.GBA').stdout.toString());
  });

  test("files dropped on a title's tapes join them", async (t) => {
    const { page } = await session(t);
    await load(page);
    const dir = temp_dir(t);
    write_files(dir, { 'a.tape': 'AAAA', 'b.tape': 'BBBBBB' });
    await page.getByRole('button', { name: 'Add title' }).click();
    await page.getByRole('button', { name: 'Add title' }).click();
    const second = page.getByRole('group', { name: 'Title 2', exact: true });
    const zone = second.getByRole('list', { name: 'Tapes of title 2' });
    await drag(page, zone, from_dir(dir, ['a.tape', 'b.tape']), { drop: false });
    await second.getByText('Drop the tapes here to add them').waitFor();
    await drag(page, zone, from_dir(dir, ['a.tape', 'b.tape']));
    assert.deepEqual((await second.getByRole('listitem').allTextContents()).map((text) => text.split('Move')[0]),
      ['a.tape, 4 bytes', 'b.tape, 6 bytes']);
    const first = page.getByRole('group', { name: 'Title 1', exact: true });
    assert.equal(await first.getByRole('listitem').count(), 0);
    assert.equal(await page.getByText('Drop the tapes here to add them').filter({ visible: true }).count(), 0);
  });
});
