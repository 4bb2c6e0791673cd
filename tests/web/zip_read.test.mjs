// The reader of a .zip opened as a folder (web/zip/zip_folder.js), in node (no
// browser): archives made by Python's zipfile, Info-ZIP's zip and the page's
// own writer give the folder's files by their paths in it; which folder is
// the top; and every damage it refuses, planted once each in a good archive.
import { test, describe } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, readFileSync, readdirSync, renameSync, symlinkSync } from 'node:fs';
import { deflateRawSync } from 'node:zlib';
import { join } from 'node:path';

import { demo_folder, temp_dir, write_files } from './support.mjs';
import {
  crc_of, decoded, deflated_zeros, encoded, entry_data, folder_archives, info_zip, page_zip, python_zip, raw_zip,
  zeros_crc,
} from './zip_archives.mjs';
import { catalogues } from '../../web/words/words.js';
import { take_names } from '../../web/module/default_names.js';
import { compile_module, page_module } from '../../web/module/module.js';
import { make } from '../../web/zip/zip.js';
import { looks_like_zip, zip_folder_entries } from '../../web/zip/zip_folder.js';
import { unpack } from '../../web/zip/zip_unpack.js';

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

// What the reader makes of `bytes`: the files by path (unpacked), the
// links that name no file, and the names by their stored bytes; or the
// words of its refusal.
async function read_zip(bytes, name = 'cartridge.zip') {
  const got = await zip_folder_entries(new File([bytes], name));
  if (got.refused) return { refused: got.refused() };
  const { files } = await opened(bytes, name);
  return { files, links: got.links, byte_names: got.byte_names, byte_folders: got.byte_folders };
}

const text_files = (files) => Object.fromEntries(Object.entries(files).map(([path, bytes]) => [path, String(bytes)]));
const cfg_entry = { name: 'QUENTARO.CFG', data: Buffer.from('CORE: core.bin\n') };
const link = (name, target, more = {}) => ({ name, data: Buffer.from(target), mode: 0o120777, ...more });

describe('a .zip read as unzip and quentaro-pack in the unzipped folder read it', () => {
  test('a symbolic link is the file it names inside the .zip; one that names none is said, and where it leads',
    async () => {
      const got = await read_zip(raw_zip([
        cfg_entry, { name: 'real/emu.bin', data: Buffer.from('EMU') },
        link('core.bin', 'real/emu.bin'), link('real/up.bin', '../core.bin'), link('real/same.bin', './/emu.bin'),
        link('zipped.bin', 'real/emu.bin', { deflated: { bytes: deflateRawSync('real/emu.bin'), size: 12,
          crc: crc_of(Buffer.from('real/emu.bin')) } }),
        // A Unix mode from a system that keeps none is no link.
        link('dos.bin', 'real/emu.bin', { host: 0 }),
        link('out.bin', '../elsewhere/emu.bin'), link('real/out.bin', '../../emu.bin'), link('abs.bin', '/etc/hosts'),
        link('dir.bin', 'real'), link('top.bin', '.'), link('through.bin', 'dir.bin/emu.bin'),
        link('loop1.bin', 'loop2.bin'), link('loop2.bin', './loop1.bin'), link('self.bin', 'self.bin'),
        link('none.bin', 'real/none.bin'), link('past.bin', 'real/emu.bin/x'),
      ]));
      assert.deepEqual(text_files(got.files), { 'QUENTARO.CFG': 'CORE: core.bin\n', 'real/emu.bin': 'EMU',
        'core.bin': 'EMU', 'real/up.bin': 'EMU', 'real/same.bin': 'EMU', 'zipped.bin': 'EMU',
        'dos.bin': 'real/emu.bin' });
      assert.deepEqual(got.links.map(({ path, target, why }) => [path, target, why]), [
        ['out.bin', '../elsewhere/emu.bin', 'outside'], ['real/out.bin', '../../emu.bin', 'outside'],
        ['abs.bin', '/etc/hosts', 'outside'], ['dir.bin', 'real', 'folder'], ['top.bin', '.', 'folder'],
        ['through.bin', 'dir.bin/emu.bin', 'folder'], ['loop1.bin', 'loop2.bin', 'loop'],
        ['loop2.bin', './loop1.bin', 'loop'], ['self.bin', 'self.bin', 'loop'],
        ['none.bin', 'real/none.bin', 'missing'], ['past.bin', 'real/emu.bin/x', 'missing']]);
    });

  test("Info-ZIP's zip -y keeps a link as a link, and it is read as the file it names", async (t) => {
    const root = temp_dir(t);
    const dir = join(root, 'demo');
    demo_folder(dir);
    mkdirSync(join(dir, 'real'));
    renameSync(join(dir, 'core.bin'), join(dir, 'real', 'emu.bin'));
    symlinkSync('real/emu.bin', join(dir, 'core.bin'));
    const got = await read_zip(readFileSync(info_zip(dir, join(root, 'y.zip'), { options: ['-y'] })));
    assert.deepEqual(got.files['core.bin'], readFileSync(join(dir, 'real', 'emu.bin')));
    assert.deepEqual(got.links, []);
  });

  const twice = (a, b, first = a, second = b) => ({ entries: [{ name: a, data: Buffer.from('1') },
    { name: b, data: Buffer.from('2') }], says: en.zip_duplicate('cartridge.zip', first, second) });
  const duplicates = [
    ['the same name', twice('a.tape', 'a.tape')],
    ['names that differ in letter case', twice('A.TAPE', 'a.tape')],
    ['a doubled slash', twice('t//a.tape', 't/a.tape')],
    ['a leading ./', twice('./a.tape', 'a.tape')],
    ['one Unicode form and another', twice('e\u0301.tape', '\u00e9.tape')],
    ['a file and a folder of one name', twice('t', 'T/a.tape', 'T/a.tape', 't')],
    ['a folder and a file of one name', twice('t/a.tape', 't', 't/a.tape', 't')],
    ['a folder entry and a file', twice('t/', 't', 't/', 't')],
  ];
  for (const [what, { entries, says }] of duplicates) {
    test(`two entries of one name are refused, naming both: ${what}`, async () => {
      assert.deepEqual(await read_zip(raw_zip([cfg_entry, ...entries])), { refused: says });
    });
  }

  test('one whose path leads out of its folder is refused', async () => {
    for (const name of ['../a.tape', 'a/../../b.tape', 'a/..']) {
      assert.deepEqual(await read_zip(raw_zip([cfg_entry, { name, data: Buffer.from('A') }])),
        { refused: en.zip_path_outside('cartridge.zip', name) }, name);
    }
  });

  test('a name with the folders of MS-DOS separated by "\\" is a path into them; elsewhere "\\" is a letter',
    async () => {
      const got = await read_zip(raw_zip([cfg_entry, { name: 'tapes\\a.tape', data: Buffer.from('A'), host: 0 },
        { name: 'b\\c.tape', data: Buffer.from('B') }]));
      assert.deepEqual(Object.keys(got.files).sort(), ['QUENTARO.CFG', 'b\\c.tape', 'tapes/a.tape']);
    });
});

describe('a .zip that lies or is built to unpack to far more than it holds', () => {
  // A field of the end record that is not what is there; each planted in a
  // good .zip (Python's, deflated) that opens before it.
  const end_record = (bytes) => bytes.lastIndexOf('PK\x05\x06');
  const lies = [
    ['a count one short', 10, -1, 2], ['a count one more', 10, 1, 2], ['a directory one byte shorter', 12, -1, 4],
    ['a directory one byte longer', 12, 1, 4], ['a directory that begins a byte early', 16, -1, 4],
    ['a directory that begins a byte late', 16, 1, 4],
  ];
  for (const [what, at, by, width] of lies) {
    test(`an end record with ${what} is damaged`, async (t) => {
      const dir = temp_dir(t);
      demo_folder(join(dir, 'demo'));
      const bytes = readFileSync(python_zip(join(dir, 'demo'), join(dir, 'demo.zip')));
      assert.ok((await read_zip(bytes, 'demo.zip')).files);
      const planted = Buffer.from(bytes);
      const field = end_record(planted) + at;
      if (width === 2) planted.writeUInt16LE(planted.readUInt16LE(field) + by, field);
      else planted.writeUInt32LE(planted.readUInt32LE(field) + by, field);
      assert.deepEqual(await read_zip(planted, 'demo.zip'), { refused: en.zip_damaged('demo.zip') });
    });
  }

  // unzip -t: "reported length of central directory is -4 bytes too long".
  test('bytes between the directory and its end record are damage', async (t) => {
    const dir = temp_dir(t);
    demo_folder(join(dir, 'demo'));
    const bytes = readFileSync(python_zip(join(dir, 'demo'), join(dir, 'demo.zip')));
    const at = end_record(bytes);
    const planted = Buffer.concat([bytes.subarray(0, at), Buffer.from('JUNK'), bytes.subarray(at)]);
    assert.deepEqual(await read_zip(planted, 'demo.zip'), { refused: en.zip_damaged('demo.zip') });
  });

  test('ZIP64: an end record that says other than the ZIP64 end record is damaged', async (t) => {
    const dir = temp_dir(t);
    demo_folder(dir);
    const bytes = readFileSync(await page_zip(dir, join(dir, 'a.zip'), { zip64_from: 0 }));
    assert.ok((await read_zip(bytes, 'a.zip')).files);
    const at64 = bytes.lastIndexOf('PK\x06\x06');
    const plants = [
      (b) => b.writeUInt16LE(b.readUInt16LE(at64 + 32) - 1, end_record(b) + 10),  // a count, where it holds it
      (b) => b.writeBigUInt64LE(b.readBigUInt64LE(at64 + 32) - 1n, at64 + 32),
      (b) => b.writeBigUInt64LE(b.readBigUInt64LE(at64 + 40) + 1n, at64 + 40),
    ];
    for (const [k, plant] of plants.entries()) {
      const planted = Buffer.from(bytes);
      plant(planted);
      assert.deepEqual(await read_zip(planted, 'a.zip'), { refused: en.zip_damaged('a.zip') }, `plant ${k}`);
    }
  });

  // 16 tapes of 4 GiB of zeros, all of one deflate stream of 4 MiB: each
  // entry's own header, or one for all.
  const bomb_size = 1 + 258 * 16646772;
  const tapes = Array.from({ length: 16 }, (_, k) => `t${k + 1}.tape`);
  const bomb_cfg = { name: 'QUENTARO.CFG', data: Buffer.from(`CORE: c\nIPLROM: r\nTITLE: T\n${
    tapes.map((tape) => `TAPEIMG: ${tape}\n`).join('')}`) };
  test('entries that share one deflate stream are refused as a bomb, naming two, and nothing is unpacked',
    async () => {
      const kernel = { bytes: deflated_zeros(bomb_size), size: bomb_size, crc: zeros_crc(bomb_size) };
      const one_header = raw_zip([bomb_cfg, ...tapes.map((name, k) => (k === 0 ? { name, deflated: kernel }
        : { name, deflated: kernel, shares: 1 }))]);
      assert.deepEqual(await read_zip(one_header), { refused: en.zip_overlap('cartridge.zip', 't1.tape', 't2.tape') });
      // Headers one after another, the last one's stream the bytes of all.
      const heads = tapes.map((name) => ({ name, data: Buffer.alloc(0) }));
      heads[15] = { name: tapes[15], deflated: kernel };
      const spans = raw_zip([bomb_cfg, ...heads]);
      const end = spans.indexOf('PK\x01\x02');
      for (let k = 0, at = spans.indexOf('PK\x03\x04', 1); k < 15; ++k, at = spans.indexOf('PK\x03\x04', at + 4)) {
        heads[k].packed = end - at - 30 - heads[k].name.length;
      }
      assert.deepEqual(await read_zip(raw_zip([bomb_cfg, ...heads])),
        { refused: en.zip_overlap('cartridge.zip', 't1.tape', 't2.tape') });
    });
});

describe('a name not flagged UTF-8', () => {
  // Each name as a system writes it, and as it reads: Python's codecs say
  // how Japanese Windows (cp932) and MS-DOS (cp437) read their bytes.
  const high = Buffer.from(Array.from({ length: 128 }, (_, k) => 0x80 + k));
  const unicode_path = (raw, text) => {
    const utf8 = Buffer.from(text);
    const field = Buffer.alloc(9);
    field.writeUInt16LE(0x7075, 0);
    field.writeUInt16LE(5 + utf8.length, 2);
    field[4] = 1;
    field.writeUInt32LE(crc_of(raw), 5);
    return Buffer.concat([field, utf8]);
  };
  const japanese = encoded('テープ/表ソ.tape', 'cp932');
  const western = Buffer.concat([Buffer.from('caf'), encoded('é', 'cp437'), Buffer.from('.tape')]);
  const cases = [
    { what: 'in code page 932, as Japanese Windows writes it', raw: japanese, path: decoded(japanese, 'cp932') },
    { what: 'in UTF-8 but for its flag, as Info-ZIP writes it', raw: Buffer.from('テープ/あ.tape'),
      path: 'テープ/あ.tape' },
    { what: 'flagged UTF-8', raw: Buffer.from('テープ/い.tape'), flags: 0x800, path: 'テープ/い.tape' },
    { what: 'neither, in code page 437', raw: western, path: decoded(western, 'cp437') },
    { what: 'every byte of code page 437 above ASCII', raw: Buffer.concat([high, Buffer.from('.tape')]),
      path: `${decoded(high, 'cp437')}.tape` },
    { what: 'with a Unicode Path field of its sum', raw: western, extra: unicode_path(western, 'テープ.tape'),
      path: 'テープ.tape' },
    { what: 'with a Unicode Path field of another sum', raw: western,
      extra: unicode_path(Buffer.from('other'), 'テープ.tape'), path: 'café.tape' },
  ];
  for (const { what, raw, flags = 0, extra, path } of cases) {
    test(`is read as the system that wrote it reads it: ${what}`, async () => {
      const got = await read_zip(raw_zip([cfg_entry, { name: raw, flags, extra, data: Buffer.from('T') }]));
      assert.deepEqual(Object.keys(got.files).sort(), ['QUENTARO.CFG', path].sort());
    });
  }

  test('in code page 932 is named also by its bytes, split at each "/" and "\\" of them', async () => {
    const name = (text) => encoded(text, 'cp932');
    const got = await read_zip(raw_zip([{ name: name('demo/'), data: Buffer.alloc(0) },
      { name: name('demo/QUENTARO.CFG'), data: Buffer.from('CORE: c\n') },
      { name: name('demo/表/ソフト.tape'), data: Buffer.from('T') }]));
    const text = (bytes) => String.fromCharCode(...bytes);
    // 表 and ソ end in 0x5C, a "\" where the bytes are read as ASCII.
    assert.deepEqual(got.byte_names, [
      [`${text(name('表')).slice(0, -1)}/${text(name('ソフト.tape')).slice(0, 1)}/${text(name('フト.tape'))}`,
        '表/ソフト.tape']]);
    assert.deepEqual(got.byte_folders, [text([0x95]), `${text([0x95])}/${text([0x83])}`]);
  });
});
