// The reader of a .zip opened as a folder (web/zip_folder.js), in node (no
// browser): archives made by Python's zipfile, Info-ZIP's zip and the page's
// own writer give the folder's files by their paths in it; which folder is
// the top; and every damage it refuses, planted once each in a good archive.
import { test, describe } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, readFileSync, readdirSync } from 'node:fs';
import { join } from 'node:path';

import { demo_folder, temp_dir, write_files } from './support.mjs';
import { entry_data, folder_archives, info_zip, page_zip, python_zip } from './zip_archives.mjs';
import { catalogues } from '../../web/words.js';
import { take_names } from '../../web/config.js';
import { compile_module, page_module } from '../../web/module.js';
import { make } from '../../web/zip.js';
import { looks_like_zip, zip_folder_entries } from '../../web/zip_folder.js';
import { unpack } from '../../web/zip_unpack.js';

const en = catalogues.en;

// What the reader gives for `bytes` as a .zip named `name`: the files by
// path, or the words of its refusal.
async function opened(bytes, name = 'cartridge.zip') {
  const got = await zip_folder_entries(new File([bytes], name));
  if (got.refused) return { refused: got.refused() };
  const unpacked = await unpack([...new Set(got.entries.map(({ file }) => file))]);
  if (unpacked.refused) return { refused: unpacked.refused() };
  const files = {};
  for (const { path, file } of got.entries) files[path] = Buffer.from(await unpacked.unpacked.get(file).arrayBuffer());
  return { files };
}

// The default names from the built page's module, as the page takes them.
const page = process.env.QUENTARO_PAGE;
if (!page) throw new Error('QUENTARO_PAGE is not set: run these tests through ctest');
take_names(page_module(await compile_module(readFileSync(page, 'latin1').match(/id="module-hex">([0-9a-f]+)</)[1])).facts);

const folder_files = (dir) => Object.fromEntries(readdirSync(dir).map((name) => [name, readFileSync(join(dir, name))]));

// A stored .zip of these files, { name: bytes }, by the page's writer.
async function zip_of(files, options) {
  const entries = Object.entries(files).map(([name, bytes]) => ({ name, blob: new Blob([bytes]) }));
  return Buffer.from(await (await make(entries, options)).arrayBuffer());
}

describe('a .zip of a folder', () => {
  test('gives the folder\'s files by their paths, however it was made', async (t) => {
    const root = temp_dir(t);
    const dir = join(root, 'demo');
    demo_folder(dir);
    const expected = folder_files(dir);
    mkdirSync(join(root, 'zips'));
    for (const { name, path } of await folder_archives(dir, join(root, 'zips'))) {
      assert.deepEqual(await opened(readFileSync(path), name), { files: expected }, name);
    }
  });

  // Python flags a UTF-8 name as such; Info-ZIP writes the name's bytes as they are.
  test('gives names in UTF-8 and paths into folders as they are', async (t) => {
    const root = temp_dir(t);
    const dir = join(root, 'folder');
    const files = { 'QUENTARO.CFG': 'TAPEIMG: テープ/あ.tape\n', 'テープ/あ.tape': 'A', 'tapes/b.tape': 'B' };
    write_files(dir, files);
    const expected = Object.fromEntries(Object.entries(files).map(([name, text]) => [name, Buffer.from(text)]));
    const made = [python_zip(dir, join(root, 'python.zip'), { files: Object.keys(files) }),
                  info_zip(dir, join(root, 'zip.zip'))];
    for (const path of made) assert.deepEqual(await opened(readFileSync(path)), { files: expected }, path);
  });

  const cfg = 'CORE: core.bin\n';
  const cases = [
    { name: 'the configuration at the top, beside folders',
      files: { 'QUENTARO.CFG': cfg, 'tapes/a.tape': 'A', 'tapes/b/c.tape': 'C' },
      paths: ['QUENTARO.CFG', 'tapes/a.tape', 'tapes/b/c.tape'] },
    { name: 'one folder holding all', files: { 'demo/': '', 'demo/QUENTARO.CFG': cfg, 'demo/t/a.tape': 'A' },
      paths: ['QUENTARO.CFG', 't/a.tape'] },
    { name: 'what the Finder adds beside the folder', files: { 'demo/QUENTARO.CFG': cfg, '__MACOSX/': '',
      '__MACOSX/demo/._QUENTARO.CFG': 'xattr', 'demo/a.tape': 'A' }, paths: ['QUENTARO.CFG', 'a.tape'] },
    { name: 'the configuration in one of two folders', files: { 'a/QUENTARO.CFG': cfg, 'b/x.tape': 'X' } },
    { name: 'the configuration two folders down', files: { 'a/b/QUENTARO.CFG': cfg, 'a/b/x.tape': 'X' } },
    { name: 'the configuration in a file beside the folder', files: { 'demo/QUENTARO.CFG': cfg, 'x.tape': 'X' } },
    { name: 'no file at all', files: {} },
    { name: 'the configuration under another case', files: { 'quentaro.cfg': cfg } },
  ];
  for (const { name, files, paths } of cases) {
    test(`whose top is: ${name}`, async () => {
      const got = await opened(await zip_of(files));
      if (paths) assert.deepEqual(Object.keys(got.files ?? {}).sort(), paths);
      else assert.deepEqual(got, { refused: en.zip_not_cartridge('cartridge.zip', 'QUENTARO.CFG') });
    });
  }

  test('is seen as one by its name or its first bytes', async () => {
    const local = Buffer.from('PK\x03\x04rest');
    const cases = [['a.zip', 'anything', true], ['A.ZIP', '', true], ['cartridge', local, true],
                   ['QUENTARO.GBA', 'PK\x05\x06', false], ['x.zip.gba', 'CORE', false], ['PK', 'PK\x03', false]];
    for (const [name, bytes, zip] of cases) assert.equal(await looks_like_zip(new File([bytes], name)), zip, name);
  });
});

describe('a .zip refused', () => {
  // Each case makes its archive, or plants a fault in the good one (a
  // deflated .zip of the demo's folder), and names the words it is refused with.
  const good_name = 'demo.zip';
  const central = (bytes) => bytes.indexOf('PK\x01\x02');
  const end = (bytes) => bytes.lastIndexOf('PK\x05\x06');
  const cases = [
    { name: 'cut short by half', plant: (b) => b.subarray(0, b.length >> 1), says: en.zip_damaged(good_name) },
    { name: 'its last byte gone', plant: (b) => b.subarray(0, b.length - 1), says: en.zip_damaged(good_name) },
    { name: 'only its end left', plant: (b) => b.subarray(end(b)), says: en.zip_damaged(good_name) },
    { name: 'no .zip at all', plant: () => Buffer.from('CORE'.repeat(100)), says: en.zip_damaged(good_name) },
    { name: 'an empty file', plant: () => Buffer.alloc(0), says: en.zip_damaged(good_name) },
    { name: 'a byte of a deflated file flipped',
      plant: (b) => { const { from, size } = entry_data(b, 'core.bin'); b[from + (size >> 1)] ^= 0x55; return b; },
      says: en.zip_entry_damaged(good_name, 'core.bin') },
    { name: 'a deflated file longer than the size recorded for it',
      plant: (b) => {
        const at = central_of(b, 'core.bin') + 24;
        b.writeUInt32LE(b.readUInt32LE(at) - 1, at);
        return b;
      },
      says: en.zip_entry_damaged(good_name, 'core.bin') },
    { name: 'a sum that does not match', plant: (b) => { b[central_of(b, 'ipl.rom') + 16] ^= 1; return b; },
      says: en.zip_entry_damaged(good_name, 'ipl.rom') },
    { name: 'a local header gone', plant: (b) => { b.write('XX', entry_data(b, 'ipl.rom').header); return b; },
      says: en.zip_damaged(good_name) },
    { name: 'the directory past the end record', plant: (b) => { b.writeUInt32LE(b.length, end(b) + 16); return b; },
      says: en.zip_damaged(good_name) },
    { name: 'an entry past the directory',
      plant: (b) => { b.writeUInt32LE(central(b) - 10, central_of(b, 'ipl.rom') + 42); return b; },
      says: en.zip_damaged(good_name) },
    { name: 'fewer entries in the directory than its end records',
      plant: (b) => { const e = end(b); b.writeUInt16LE(b.readUInt16LE(e + 10) + 1, e + 10); return b; },
      says: en.zip_damaged(good_name) },
    { name: 'one part of several', plant: (b) => { b.writeUInt16LE(1, end(b) + 4); return b; },
      says: en.zip_split(good_name) },
    { name: 'a file in a part of its own',
      plant: (b) => { b.writeUInt16LE(1, central_of(b, 'ipl.rom') + 34); return b; }, says: en.zip_split(good_name) },
    { name: 'no configuration', make: (dir, out) => python_zip(dir, out, { files: ['core.bin', 'ipl.rom'] }),
      says: en.zip_not_cartridge(good_name, 'QUENTARO.CFG') },
    { name: 'a password', make: (dir, out) => info_zip(dir, out, { options: ['-P', 'secret'],
      files: ['QUENTARO.CFG', 'core.bin'] }), says: en.zip_encrypted(good_name, 'QUENTARO.CFG') },
    { name: 'bzip2', make: (dir, out) => python_zip(dir, out, { method: 'bzip2' }),
      says: en.zip_method(good_name, 'QUENTARO.CFG') },
    { name: 'a stored file of two sizes',
      make: (dir, out) => python_zip(dir, out, { method: 'stored' }),
      plant: (b) => { b.writeUInt32LE(1, central_of(b, 'ipl.rom') + 24); return b; },
      says: en.zip_entry_damaged(good_name, 'ipl.rom') },
  ];
  for (const { name, make: make_zip = python_zip, plant, says } of cases) {
    test(name, async (t) => {
      const dir = temp_dir(t);
      demo_folder(join(dir, 'demo'));
      const bytes = readFileSync(make_zip(join(dir, 'demo'), join(dir, good_name)));
      // A fault is planted in an archive that opens before it.
      if (plant) assert.ok((await opened(bytes, good_name)).files, 'the archive before its fault');
      assert.deepEqual(await opened(plant ? plant(Buffer.from(bytes)) : bytes, good_name), { refused: says });
    });
  }

  test('ZIP64: its end record where its locator does not point to one', async (t) => {
    const dir = temp_dir(t);
    demo_folder(dir);
    const bytes = readFileSync(await page_zip(dir, join(dir, 'a.zip'), { zip64_from: 0 }));
    assert.ok((await opened(bytes, good_name)).files);
    const locator = bytes.lastIndexOf('PK\x06\x07');
    for (const at of [0, bytes.length, 2 ** 40]) {
      const planted = Buffer.from(bytes);
      planted.writeBigUInt64LE(BigInt(at), locator + 8);
      assert.deepEqual(await opened(planted, good_name), { refused: en.zip_damaged(good_name) }, `at ${at}`);
    }
  });
});

// Where the central directory's entry for `name` begins.
function central_of(bytes, name) {
  for (let at = bytes.indexOf('PK\x01\x02'); at >= 0; at = bytes.indexOf('PK\x01\x02', at + 4)) {
    const length = bytes.readUInt16LE(at + 28);
    if (bytes.subarray(at + 46, at + 46 + length).toString() === name) return at;
  }
  throw new Error(`no entry ${name}`);
}
