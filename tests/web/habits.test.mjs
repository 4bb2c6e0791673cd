// Where a habit of Windows went wrong, a folder's refusal gets a note beside
// it: the configuration saved as UTF-16, a path in the quotes of Explorer's
// "Copy as path", the configuration one folder down, a path in Shift_JIS
// (Japanese Windows' "ANSI"). The message itself stays quentaro-pack's. A
// configuration saved as UTF-8 with BOM is no longer refused: it packs as the
// same file without the mark.
import assert from 'node:assert/strict';
import { join } from 'node:path';
import {
  test, describe, browser_per_file, load, temp_dir, write_files, pack_in, demo_folder, shown, run_to_end,
  quoted_message, download, read,
} from './support.mjs';

const session = browser_per_file();

const inputs = { 'core.bin': 'CORE'.repeat(8), 'ipl.rom': 'ROM!'.repeat(4), 't.tape': 'TAPE'.repeat(10) };
const config = 'CORE: core.bin\nIPLROM: ipl.rom\nTITLE: T\nTAPEIMG: t.tape\n';

// Each case is a folder (`opened`, or in it the folder `inside`); `note` is
// what the page says beside quentaro-pack's message there, if anything.
const cases = [
  { name: 'UTF-16, as PowerShell 5 writes it', files: { 'QUENTARO.CFG': Buffer.from(`\ufeff${config}`, 'utf16le') },
    note: 'QUENTARO.CFG is saved as UTF-16 (PowerShell 5\'s ">", Notepad\'s "Unicode"), which the tools do not ' +
      'read: save it as UTF-8 and open the folder again.' },
  { name: 'UTF-16 big-endian', files: { 'QUENTARO.CFG': Buffer.from(`\ufeff${config}`, 'utf16le').swap16() },
    note: 'QUENTARO.CFG is saved as UTF-16 (PowerShell 5\'s ">", Notepad\'s "Unicode"), which the tools do not ' +
      'read: save it as UTF-8 and open the folder again.' },
  { name: 'a path in quotes', files: { 'QUENTARO.CFG': config.replace('t.tape', '"t.tape"') },
    note: 'The path "t.tape" has quotes around it, as Explorer\'s "Copy as path" gives it, and they count as ' +
      'part of the name: write it without them, as t.tape.' },
  { name: 'the configuration one folder down', inside: 'demo',
    note: 'QUENTARO.CFG is not at the top of the folder opened but one folder down, in "demo": open the folder ' +
      'demo instead.' },
  { name: 'configurations two folders down', inside: ['a', 'b'],
    note: 'QUENTARO.CFG is not at the top of the folder opened but one folder down, in "a" and "b": open one of ' +
      'those folders instead.' },
  // A tape テープ1.tape and a core 表.bin, named in code page 932.
  { name: 'a path in Shift_JIS', files: { 'QUENTARO.CFG': Buffer.concat([Buffer.from(config.replace('t.tape\n', '')),
    Buffer.from([0x83, 0x65, 0x81, 0x5b, 0x83, 0x76, 0x31]), Buffer.from('.tape\n')]) },
    note: 'QUENTARO.CFG names "テープ1.tape" in Shift_JIS, as Japanese Windows saves "ANSI" text: quentaro-pack.exe ' +
      'on Japanese Windows reads it so, but the page needs UTF-8: save QUENTARO.CFG as UTF-8 and open the folder again.' },
  { name: 'a core\'s path in Shift_JIS', files: { 'QUENTARO.CFG': Buffer.concat([Buffer.from('CORE: '),
    Buffer.from([0x95, 0x5c]), Buffer.from(config.replace('CORE: core.bin', '.bin'))]) },
    note: 'QUENTARO.CFG names "表.bin" in Shift_JIS, as Japanese Windows saves "ANSI" text: quentaro-pack.exe ' +
      'on Japanese Windows reads it so, but the page needs UTF-8: save QUENTARO.CFG as UTF-8 and open the folder again.' },
  // Not UTF-8, and no Shift_JIS either: only what the browser may have left out.
  { name: 'a path in neither', files: { 'QUENTARO.CFG': Buffer.concat([Buffer.from(config.replace('t.tape\n', '')),
    Buffer.from([0xff, 0x80]), Buffer.from('.tape\n')]) },
    note: 'If "\ufffd\ufffd.tape" is in the folder, it may be a symbolic link or have a name that is not UTF-8: a ' +
      'browser gives a page neither.' },
  // Refusals of the same kinds that no habit explains.
  { name: 'an illegal identifier', files: { 'QUENTARO.CFG': `  ${config}` } },
  { name: 'no configuration anywhere', files: { 'demo/other.cfg': config, 'deeper/demo/QUENTARO.CFG': config } },
];

const notes = /UTF-8|UTF-16|quotes around it|one folder down|Shift_JIS|symbolic link/;

describe('a habit of Windows', () => {
  test('is said beside the message of the folder it made refused', async (t) => {
    const { page } = await session(t);
    await load(page);
    for (const c of cases) {
      const dir = temp_dir(t);
      if (c.inside) {
        for (const folder of [c.inside].flat()) demo_folder(join(dir, folder));
      } else {
        write_files(dir, { ...inputs, ...c.files });
      }
      const native = pack_in(dir);
      assert.equal(native.status, 255, c.name);
      await run_to_end(page, () => page.getByLabel('Open a folder').setInputFiles(dir));
      assert.equal(await quoted_message(page), shown(native.stderr), c.name);
      const said = await page.getByRole('listitem').filter({ hasText: notes }).allTextContents();
      assert.deepEqual(said, c.note ? [c.note] : [], c.name);
    }
  });

  test('of a byte order mark no longer refuses: the folder packs as without it', async (t) => {
    const { page } = await session(t);
    await load(page);
    const plain = temp_dir(t);
    const marked = temp_dir(t);
    write_files(plain, { ...inputs, 'QUENTARO.CFG': config });
    write_files(marked, { ...inputs, 'QUENTARO.CFG': Buffer.from(`\ufeff${config}`) });
    assert.equal(pack_in(plain).status, 0);
    const native = pack_in(marked);
    assert.equal(native.status, 0);
    assert.equal(shown(native.stderr), '');
    const image = read(join(plain, 'QUENTARO.GBA'));
    assert.deepEqual(read(join(marked, 'QUENTARO.GBA')), image);
    await run_to_end(page, () => page.getByLabel('Open a folder').setInputFiles(marked));
    assert.deepEqual(await download(page, 'Download QUENTARO.GBA'), image);
    assert.deepEqual(await page.getByRole('listitem').filter({ hasText: notes }).allTextContents(), []);
  });

  test('is said in Japanese on the Japanese page: a path in Shift_JIS', async (t) => {
    const { page } = await session(t, { locale: 'ja-JP' });
    await load(page);
    const dir = temp_dir(t);
    write_files(dir, { ...inputs, ...cases.find((c) => c.name === 'a path in Shift_JIS').files });
    await run_to_end(page, () => page.getByLabel('フォルダーを開く').setInputFiles(dir));
    assert.deepEqual(await page.getByRole('listitem').filter({ hasText: 'Shift_JIS' }).allTextContents(), [
      'QUENTARO.CFGは「テープ1.tape」を Shift_JISで書いています（日本語版 Windowsで「ANSI」として保存した' +
        'テキストです）。日本語版 Windowsの quentaro-pack.exeはそのまま読めますが、このページは UTF-8しか' +
        '読めません。QUENTARO.CFGを UTF-8で保存して、フォルダーをもう一度開いてください。',
    ]);
  });
});
