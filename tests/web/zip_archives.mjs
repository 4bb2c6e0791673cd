// .zip archives of a folder as people make them: by Python's zipfile and by
// Info-ZIP's zip (stored, deflated, ZIP64, streamed), with the folder itself
// in them or only its files; and the page's own writer's. Shared by the
// reader's tests and the page's.
import { spawnSync } from 'node:child_process';
import { readFileSync, readdirSync, writeFileSync } from 'node:fs';
import { basename, dirname, join } from 'node:path';
import assert from 'node:assert/strict';

import { crc32_combine } from '../../web/reading/crc32.js';
import { make } from '../../web/zip/zip.js';

// Each of `files` (names in `dir`; all of it by default) in that order,
// under `top/` where a top folder is asked for, with its folder's entry.
const python_script = `
import os, sys, zipfile
src, out, method, top, force = sys.argv[1:6]
names = sys.argv[6:]
kind = {'stored': zipfile.ZIP_STORED, 'deflated': zipfile.ZIP_DEFLATED, 'bzip2': zipfile.ZIP_BZIP2}[method]
with zipfile.ZipFile(out, 'w', kind) as z:
    if top:
        z.writestr(top + '/', b'')
    for name in names or sorted(os.listdir(src)):
        path = (top + '/' if top else '') + name
        with open(os.path.join(src, name), 'rb') as f, z.open(path, 'w', force_zip64=force == '1') as w:
            w.write(f.read())
`;

function ran(what, run) {
  assert.ok(!run.error, `${what}: ${run.error} (python3 and zip are needed: apt-get install zip)`);
  assert.equal(run.status, 0, `${what}: ${run.stderr}`);
  return run.stdout;
}

// The .zip Python's zipfile makes of folder `dir`: `method` 'stored',
// 'deflated' or 'bzip2'; `top` the folder's own name or ''; `zip64` to
// give each file ZIP64 fields.
export function python_zip(dir, out, { method = 'deflated', top = '', zip64 = false, files = [] } = {}) {
  ran('python3', spawnSync('python3', ['-c', python_script, dir, out, method, top, zip64 ? '1' : '0', ...files]));
  return out;
}

// The .zip Info-ZIP's zip makes of folder `dir`, with `options` (-0 stored,
// -fz ZIP64, -P a password); `top` zips the folder itself; `streamed`
// writes it to a pipe, each file's sizes after its data.
export function info_zip(dir, out, { options = [], top = false, streamed = false, files = ['.'] } = {}) {
  const cwd = top ? dirname(dir) : dir;
  const what = top ? [basename(dir)] : files;
  const run = spawnSync('zip', ['-q', '-r', ...options, streamed ? '-' : out, ...what],
                        { cwd, maxBuffer: 1 << 26 });
  const bytes = ran('zip', run);
  if (streamed) writeFileSync(out, bytes);
  return out;
}

// The .zip the page's own writer makes of folder `dir`: stored, ZIP64
// fields from `zip64_from` bytes.
export async function page_zip(dir, out, { zip64_from } = {}) {
  const entries = readdirSync(dir).sort().map((name) => ({ name, blob: new Blob([readFileSync(join(dir, name))]) }));
  writeFileSync(out, Buffer.from(await (await make(entries, { zip64_from })).arrayBuffer()));
  return out;
}

// The archives of the demo's folder `dir` that must open as it, made in
// `out`: [{ name, path }], each name saying how it was made.
export async function folder_archives(dir, out) {
  const at = (name) => join(out, name);
  return [
    { name: 'python-stored.zip', path: python_zip(dir, at('python-stored.zip'), { method: 'stored' }) },
    { name: 'python-deflated-top.zip', path: python_zip(dir, at('python-deflated-top.zip'), { top: 'demo' }) },
    { name: 'python-zip64.zip', path: python_zip(dir, at('python-zip64.zip'), { zip64: true }) },
    { name: 'zip-deflated.zip', path: info_zip(dir, at('zip-deflated.zip')) },
    { name: 'zip-stored-top.zip', path: info_zip(dir, at('zip-stored-top.zip'), { options: ['-0'], top: true }) },
    { name: 'zip-zip64.zip', path: info_zip(dir, at('zip-zip64.zip'), { options: ['-fz'] }) },
    { name: 'zip-streamed-top.zip', path: info_zip(dir, at('zip-streamed-top.zip'), { top: true, streamed: true }) },
    { name: 'page-zip64.zip', path: await page_zip(dir, at('page-zip64.zip'), { zip64_from: 0 }) },
  ];
}

// Where the local header of the entry named `name` begins in `bytes`,
// where its data begins, and its packed size.
export function entry_data(bytes, name) {
  const wanted = Buffer.from(name);
  for (let at = bytes.indexOf('PK\x03\x04'); at >= 0; at = bytes.indexOf('PK\x03\x04', at + 4)) {
    const name_length = bytes.readUInt16LE(at + 26);
    if (!bytes.subarray(at + 30, at + 30 + name_length).equals(wanted)) continue;
    return { header: at, from: at + 30 + name_length + bytes.readUInt16LE(at + 28), size: bytes.readUInt32LE(at + 18) };
  }
  throw new Error(`no entry ${name}`);
}

// ---- Archives written here byte by byte, as no tool writes them: names in
// any bytes and flags, symbolic links, two entries of one name, entries
// that share their bytes, end records that lie.

const max32 = 0xffffffff;
const crc_table = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});

// The CRC-32 of `bytes`, bit by bit as the format defines it.
export function crc_of(bytes) {
  let crc = max32;
  for (const b of bytes) crc = crc_table[(crc ^ b) & 0xff] ^ (crc >>> 8);
  return (crc ^ max32) >>> 0;
}

// The CRC-32 of `size` zero bytes, by the sum of runs of them doubled.
export function zeros_crc(size) {
  let crc = 0;
  for (let run = crc_of([0]), length = 1, left = size; left > 0; run = crc32_combine(run, run, length),
    length *= 2) {
    if (left % 2) crc = crc32_combine(crc, run, length);
    left = Math.floor(left / 2);
  }
  return crc;
}

// A raw deflate stream of `size` zero bytes, written here as one block of
// its own codes: a literal 0, then copies of 258 bytes from one back, each
// two bits (both 0), so that 4 GiB take 4 MiB; then literals to the size.
export function deflated_zeros(size) {
  const matches = Math.floor((size - 1) / 258);
  const literals = size - 1 - matches * 258;
  const out = Buffer.alloc(Math.ceil((140 + 2 * matches + 2 * literals) / 8));
  let at = 0;
  const put = (value, count) => {
    for (let i = 0; i < count; ++i, ++at) if ((value >> i) & 1) out[at >> 3] |= 1 << (at & 7);
  };
  const code = (value, length) => { for (let i = length - 1; i >= 0; --i) put((value >> i) & 1, 1); };
  put(1, 1); put(2, 2);  // the last block, its codes its own
  put(29, 5); put(0, 5); put(14, 4);  // 286 literal or length codes, 1 distance code, 18 code length codes
  const lengths = { 18: 1, 2: 2, 1: 2 };
  for (const symbol of [16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1]) put(lengths[symbol] ?? 0, 3);
  // The code lengths: 0 (a literal 0) and 256 (the end) two bits, 285 (258 bytes) and distance 1 one.
  code(3, 2); code(0, 1); put(127, 7); code(0, 1); put(106, 7); code(3, 2); code(0, 1); put(17, 7);
  code(2, 2); code(2, 2);
  code(2, 2);
  at += 2 * matches;
  for (let k = 0; k < literals; ++k) code(2, 2);
  code(3, 2);
  return out.subarray(0, Math.ceil(at / 8));
}

const dos_date = (1 << 5) | 1;  // 1980-01-01
const unix_file = 0o100644;

// An archive of `entries`, each { name (text, or the bytes of a name as a
// Buffer), data (a Buffer, stored) or deflated ({ bytes, size, crc }),
// flags (bit 11 where the name is text but for `flags` given), host (3,
// Unix, by default; 0 for MS-DOS), mode (its Unix mode), extra (a Buffer of
// extra fields), shares (the index of an earlier entry whose local header
// and bytes it points to), packed (its packed size, where it is said
// otherwise) }. `end` changes the end record's fields as written: {
// count, size, offset } added to each.
export function raw_zip(entries, { end = {} } = {}) {
  const parts = [];
  const central = [];
  const offsets = [];
  let at = 0;
  for (const [k, entry] of entries.entries()) {
    const name = Buffer.isBuffer(entry.name) ? entry.name : Buffer.from(entry.name);
    const flags = entry.flags ?? (Buffer.isBuffer(entry.name) ? 0 : 0x800);
    const body = entry.deflated?.bytes ?? entry.data ?? Buffer.alloc(0);
    const size = entry.deflated?.size ?? body.length;
    const crc = entry.deflated?.crc ?? crc_of(body);
    const method = entry.deflated ? 8 : 0;
    const extra = entry.extra ?? Buffer.alloc(0);
    const packed = entry.packed ?? body.length;
    const head = (local) => {
      const b = Buffer.alloc(local ? 30 : 46);
      let f = 0;
      const u16 = (v) => { b.writeUInt16LE(v, f); f += 2; };
      const u32 = (v) => { b.writeUInt32LE(v >>> 0, f); f += 4; };
      u32(local ? 0x04034b50 : 0x02014b50);
      if (!local) u16(((entry.host ?? 3) << 8) | 20);
      u16(20); u16(flags); u16(method); u16(0); u16(dos_date); u32(crc); u32(packed); u32(size);
      u16(name.length); u16(extra.length);
      if (!local) { u16(0); u16(0); u16(0); u32((entry.mode ?? unix_file) * 0x10000); u32(offsets[k]); }
      return Buffer.concat([b, name, extra]);
    };
    if (entry.shares !== undefined) {
      offsets.push(offsets[entry.shares]);
    } else {
      offsets.push(at);
      const local = head(true);
      parts.push(local, body);
      at += local.length + body.length;
    }
    central.push(head(false));
  }
  const directory = Buffer.concat(central);
  const count = entries.length + (end.count ?? 0);
  return Buffer.concat([...parts, directory, ...end_records(count, directory.length + (end.size ?? 0),
    at + (end.offset ?? 0))]);
}

// The end record of a directory of `count` entries and `size` bytes at
// `offset`, after its ZIP64 end record and locator where the count needs them.
function end_records(count, size, offset) {
  const record = Buffer.alloc(22);
  record.writeUInt32LE(0x06054b50, 0);
  record.writeUInt16LE(Math.min(count, 0xffff), 8);
  record.writeUInt16LE(Math.min(count, 0xffff), 10);
  record.writeUInt32LE(size, 12);
  record.writeUInt32LE(offset, 16);
  if (count < 0xffff) return [record];
  const wide = Buffer.alloc(56 + 20);
  wide.writeUInt32LE(0x06064b50, 0);
  wide.writeBigUInt64LE(44n, 4);
  wide.writeUInt16LE(45, 12);
  wide.writeUInt16LE(45, 14);
  wide.writeBigUInt64LE(BigInt(count), 24);
  wide.writeBigUInt64LE(BigInt(count), 32);
  wide.writeBigUInt64LE(BigInt(size), 40);
  wide.writeBigUInt64LE(BigInt(offset), 48);
  wide.writeUInt32LE(0x07064b50, 56);
  wide.writeBigUInt64LE(BigInt(offset + size), 64);
  wide.writeUInt32LE(1, 72);
  return [wide, record];
}

// `text` in code page `codec` ('cp932', 'cp437'), as Python encodes it;
// and `bytes` decoded so, as Python decodes them.
export const encoded = (text, codec) => Buffer.from(ran('python3', spawnSync('python3', ['-c',
  'import sys; sys.stdout.buffer.write(sys.argv[1].encode(sys.argv[2]))', text, codec])));
export const decoded = (bytes, codec) => ran('python3', spawnSync('python3', ['-c',
  'import sys; sys.stdout.buffer.write(bytes.fromhex(sys.argv[1]).decode(sys.argv[2]).encode())',
  Buffer.from(bytes).toString('hex'), codec])).toString();
