// Open an image: what the listing found, in the page's words and language,
// with its numbers and names as quentaro-list gives them; the titles in a
// table, a name's bytes that are not text marked; and quentaro-list's own
// text, exactly as it prints it for a file of that name, its messages too,
// quoted as such.
// browsers: chromium firefox webkit
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { truncateSync } from 'node:fs';
import {
  test, describe, browser_per_file, load, temp_dir, write_files, pack_in, list_in, demo_folder, read, quoted_message,
} from './support.mjs';

const session = browser_per_file();

// The listing of the image at `path`, once the earlier one is gone, or the
// command line's message that its refusal quotes.
async function open_image(page, path) {
  const earlier = await page.evaluateHandle(() => [document.querySelector('#listing').firstChild,
    document.querySelector('#list-alert').firstChild]);
  await page.getByLabel(/^(Open an image|イメージを開く)$/).setInputFiles(path);
  await page.waitForFunction((nodes) => nodes.every((node) => !node || !node.isConnected) &&
    (document.querySelector('#listing').textContent !== '' || !document.querySelector('#list-alert').hidden),
  earlier);
  await earlier.dispose();
  if (await page.locator('#list-alert').isVisible()) return `${await quoted_message(page)}\n`;
  return page.getByLabel('What quentaro-list prints', { exact: true }).textContent();
}

const switch_to = (page, lang) => page.getByRole('button', { name: lang === 'ja' ? '日本語' : 'English', exact: true })
  .click();

// The summary quentaro-list's first line stands for, in each language.
function summaries(listing) {
  const [, name, titles, at, tape, size] = listing.match(
    /^(.*): (\d+) titles?, directory at byte (\d+), (\d+) bytes? of tape data, image (\d+) bytes?\n/);
  const en = (n) => Number(n).toLocaleString('en');
  const ja = (n) => Number(n).toLocaleString('ja');
  return {
    en: `${name}: ${titles} ${titles === '1' ? 'title' : 'titles'} with ${en(tape)} ` +
      `${tape === '1' ? 'byte' : 'bytes'} of tape data; the directory at byte ${en(at)}; the image ${en(size)} bytes.`,
    ja: `${name}: タイトル ${titles} 個、テープデータ ${ja(tape)} バイト。ディレクトリは ${ja(at)} バイト目にあり、` +
      `イメージは ${ja(size)} バイトです。`,
  };
}

// Each row's name cell: its text, and the bytes marked as not text.
const name_cells = (page, caption) => page.getByRole('table', { name: caption }).evaluate((table) =>
  [...table.tBodies[0].rows].map((row) => ({ text: row.cells[1].textContent,
    bytes: [...row.cells[1].querySelectorAll('.not-text code')].map((code) => code.textContent) })));

// A packed image in a folder of its own, under the name given.
function packed(root, name, cfg, files) {
  const dir = join(root, name.replace(/\W/g, '_'));
  write_files(dir, { ...files, 'QUENTARO.CFG': cfg });
  const native = pack_in(dir);
  assert.equal(native.status, 0, String(native.stderr));
  return { dir, name: 'QUENTARO.GBA' };
}

describe('an opened image', () => {
  test("lists as quentaro-list lists a file of that name", async (t) => {
    const { page } = await session(t);
    await load(page);
    const root = temp_dir(t);
    const demo = join(root, 'demo');
    demo_folder(demo);
    assert.equal(pack_in(demo).status, 0);
    const inputs = { 'core.bin': 'C'.repeat(300), 'ipl.rom': 'R'.repeat(64), 't.tape': 'T'.repeat(99) };
    const escapes = packed(root, 'escapes',
      'CORE: core.bin\nIPLROM: ipl.rom\nTITLE: say "hi" \\ \x01 ä\nTAPEIMG: t.tape\nL: f5\n', inputs);
    write_files(root, {
      'not an image.bin': 'nothing here but text\n'.repeat(40),
      'empty.gba': '',
      'Bild ä.gba': Buffer.concat([Buffer.from('xxxxx'), read(join(demo, 'QUENTARO.GBA'))]),
    });
    const cases = [
      { dir: demo, name: 'QUENTARO.GBA', titles: 3, first: 'Star Runner' },
      { ...escapes, titles: 1 },
      { dir: root, name: 'Bild ä.gba', titles: 3 },
      { dir: root, name: 'not an image.bin' },
      { dir: root, name: 'empty.gba' },
    ];
    for (const c of cases) {
      const native = list_in(c.dir, c.name);
      const expected = new TextDecoder().decode(native.status === 0 ? native.stdout : native.stderr);
      assert.equal(await open_image(page, join(c.dir, c.name)), expected, c.name);
      const summary = page.locator('#listing-summary');
      assert.equal(await summary.isVisible(), native.status === 0, c.name);
      if (native.status === 0) assert.equal(await summary.textContent(), summaries(expected).en, c.name);
      const rows = page.getByRole('table', { name: 'Titles' }).getByRole('row');
      assert.equal(await rows.count(), c.titles ? c.titles + 1 : 0, c.name);
      if (c.first) assert.equal(await rows.nth(1).getByRole('cell').nth(1).textContent(), c.first);
    }
  });

  test('shows its names as text where they are text, in either language, and marks the bytes that are not',
    async (t) => {
      const { page } = await session(t);
      await load(page);
      const dir = temp_dir(t);
      const titles = [
        ['星の旅', '星の旅', []],
        ['say "hi" \\ \x01 ä', 'say "hi" \\ 01 ä', ['01']],
        // 21 bytes, cut to 16 inside its sixth character.
        ['ブロックくずし', 'ブロックくE3', ['E3']],
        ['a\xffb\xc3', 'aFFbC3', ['FF', 'C3']],
      ];
      const cfg = Buffer.concat([Buffer.from('CORE: core.bin\nIPLROM: ipl.rom\n'), ...titles.map(([name]) =>
        Buffer.concat([Buffer.from('TITLE: '), Buffer.from(name, name.includes('\xff') ? 'latin1' : 'utf8'),
          Buffer.from('\nTAPEIMG: t.tape\n')]))]);
      write_files(dir, { 'core.bin': 'C'.repeat(300), 'ipl.rom': 'R'.repeat(64), 't.tape': 'T'.repeat(99),
                         'QUENTARO.CFG': cfg });
      assert.equal(pack_in(dir).status, 0);
      const native = new TextDecoder().decode(list_in(dir, 'QUENTARO.GBA').stdout);
      assert.equal(await open_image(page, join(dir, 'QUENTARO.GBA')), native);
      const expected = titles.map(([, text, bytes]) => ({ text, bytes }));
      assert.deepEqual(await name_cells(page, 'Titles'), expected);
      await switch_to(page, 'ja');
      assert.equal(await page.locator('#listing-summary').textContent(), summaries(native).ja);
      assert.deepEqual(await name_cells(page, 'タイトル'), expected);
      // The command line's text is the quote's alone, as it prints it, and marked as English.
      const quote = page.getByLabel('quentaro-listの出力（英語）', { exact: true });
      assert.equal(await quote.textContent(), native);
      assert.equal(await quote.getAttribute('lang'), 'en');
      await page.getByText('quentaro-listの出力（英語）', { exact: true }).click();
      await quote.waitFor();
    });

  test('a .zip opened as an image points to "Open a .zip", in either language', async (t) => {
    const { page } = await session(t);
    await load(page);
    const dir = temp_dir(t);
    const local = Buffer.concat([Buffer.from('PK\x03\x04'), Buffer.alloc(60)]);
    write_files(dir, { 'cartridge.zip': 'not a .zip at all', 'archive.bin': local, 'plain.bin': 'plain' });
    const notes = {
      en: (name) => `${name} is a .zip: to pack the folder in it, open it with "Open a .zip" above.`,
      ja: (name) => `${name}は .zipです。中のフォルダーをパックするには、上の「.zipを開く」で開いてください。`,
    };
    for (const [name, zip] of [['cartridge.zip', true], ['archive.bin', true], ['plain.bin', false]]) {
      const native = list_in(dir, name);
      assert.equal(native.status, 255, name);
      assert.equal(await open_image(page, join(dir, name)), new TextDecoder().decode(native.stderr), name);
      const lines = (await page.getByRole('alert').textContent()).split('\n');
      assert.equal(lines.includes(notes.en(name)), zip, name);
    }
    await switch_to(page, 'ja');
    await open_image(page, join(dir, 'cartridge.zip'));
    assert.equal((await page.getByRole('alert').textContent()).split('\n').at(-1), notes.ja('cartridge.zip'));
  });

  test('an image past 32 MiB is shown as too large', async (t) => {
    const { page } = await session(t);
    await load(page);
    const root = temp_dir(t);
    const dir = join(root, 'big');
    write_files(dir, { 'core.bin': '', 'ipl.rom': 'R'.repeat(64), 't.tape': 'T'.repeat(99),
      'QUENTARO.CFG': 'CORE: core.bin\nIPLROM: ipl.rom\nTITLE: Big\nTAPEIMG: t.tape\n' });
    truncateSync(join(dir, 'core.bin'), 33 << 20);
    assert.equal(pack_in(dir).status, 0);
    const native = list_in(dir, 'QUENTARO.GBA');
    assert.equal(await open_image(page, join(dir, 'QUENTARO.GBA')), new TextDecoder().decode(native.stdout));
    await page.getByText(/^Too large: the image is 34,603,[0-9]{3} bytes/).waitFor();
  });
});
