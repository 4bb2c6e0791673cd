// The page's .zip writer, read back by Info-ZIP's unzip: every file's bytes
// and CRC-32, with and without ZIP64 fields.
import { test } from './support.mjs';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

import * as crc32 from '../../web/reading/crc32.js';
import * as zip from '../../web/zip/zip.js';

const big = new Uint8Array(2 * (8 << 20) + 5).map((_, i) => (i * 7 + (i >> 11)) & 0xff);
const files = [
  { name: 'QUENTARO.CFG', bytes: new TextEncoder().encode('TITLE: x\nTAPEIMG: TITLE01.TAP\n') },
  { name: 'TITLE01.TAP', bytes: big },  // crosses the CRC's slices
  { name: 'tapes/Bänd 2.tap', bytes: new Uint8Array([0, 255, 10, 13]) },
  { name: 'empty', bytes: new Uint8Array(0) },
];

function unzipped(t, archive) {
  const dir = mkdtempSync(join(tmpdir(), 'quentaro-zip-'));
  t.after(() => rmSync(dir, { recursive: true, force: true }));
  writeFileSync(join(dir, 'a.zip'), archive);
  const check = spawnSync('unzip', ['-t', 'a.zip'], { cwd: dir });
  assert.ok(!check.error, `${check.error}: these tests read the archive with unzip (apt-get install unzip)`);
  assert.equal(check.status, 0, String(check.stdout) + String(check.stderr));
  const out = spawnSync('unzip', ['-q', 'a.zip', '-d', 'out'], { cwd: dir });
  assert.equal(out.status, 0, String(out.stderr));
  return (name) => readFileSync(join(dir, 'out', name));
}

test('CRC-32 of the check string, and of every alignment and length a slice can have', async () => {
  assert.equal(await zip.crc32(new Blob(['123456789']), () => false), 0xcbf43926);
  // Bit by bit, as the polynomial says.
  const plain = (bytes) => {
    let crc = 0xffffffff;
    for (const byte of bytes) {
      crc ^= byte;
      for (let k = 0; k < 8; ++k) crc = crc & 1 ? 0xedb88320 ^ (crc >>> 1) : crc >>> 1;
    }
    return (crc ^ 0xffffffff) >>> 0;
  };
  const bytes = big.subarray(0, 80);
  for (let from = 0; from < 4; ++from) {
    for (let length = 0; from + length <= bytes.length; ++length) {
      const part = bytes.subarray(from, from + length);
      assert.equal((crc32.crc32_update(0xffffffff, part) ^ 0xffffffff) >>> 0, plain(part), `${from}+${length}`);
    }
  }
});

test('stored files read back whole, with ZIP64 fields only where asked for', async (t) => {
  const entries = files.map(({ name, bytes }) => ({ name, blob: new Blob([bytes]) }));
  const name_bytes = (name) => new TextEncoder().encode(name).length;
  for (const zip64_from of [undefined, 0, 1 << 20]) {
    const archive = Buffer.from(await (await zip.make(entries, { zip64_from })).arrayBuffer());
    const read = unzipped(t, archive);
    for (const { name, bytes } of files) assert.deepEqual(read(name), Buffer.from(bytes), name);
    if (zip64_from === undefined) {
      // Plain headers only: no byte beyond what each file and its names take.
      const plain = files.reduce((sum, f) => sum + 76 + 2 * name_bytes(f.name) + f.bytes.length, 22);
      assert.equal(archive.length, plain);
    }
  }
});

test('a stopped archive gives nothing', async () => {
  const entries = [{ name: 'a', blob: new Blob([big]) }];
  assert.equal(await zip.make(entries, { stopped: () => true }), null);
});

test('the sums of slices make the sum of the whole, at every cut', async () => {
  const whole = (bytes) => (crc32.crc32_update(0xffffffff, bytes) ^ 0xffffffff) >>> 0;
  const bytes = big.subarray(0, 4099);
  for (const slice of [1, 2, 3, 64, 1000, 4096, 4099, 8192]) {
    const sums = [];
    for (let at = 0; at < bytes.length; at += slice) sums.push(whole(bytes.subarray(at, at + slice)));
    assert.equal(crc32.crc32_of_slices(sums, bytes.length, slice), whole(bytes), `slices of ${slice}`);
  }
  assert.equal(crc32.crc32_combine(whole(bytes), 0, 0), whole(bytes));
  assert.equal(crc32.crc32_of_slices([], 0, 4096), 0);
  // Lengths past 2^32 (a tape of several GiB): 6 GiB of zero bytes sum the
  // same as 1 GiB then 5 GiB and as 5 GiB then 1 GiB.
  const zeros = new Map([[1, whole(new Uint8Array(1))]]);
  const of_zeros = (n) => {
    if (!zeros.has(n)) {
      const half = Math.floor(n / 2);
      zeros.set(n, crc32.crc32_combine(of_zeros(half), of_zeros(n - half), n - half));
    }
    return zeros.get(n);
  };
  assert.equal(of_zeros(4096), whole(new Uint8Array(4096)));
  const gib = 2 ** 30;
  assert.equal(crc32.crc32_combine(of_zeros(gib), of_zeros(5 * gib), 5 * gib),
               crc32.crc32_combine(of_zeros(5 * gib), of_zeros(gib), gib));
});

test('an entry given its sum is not read for it', async (t) => {
  const bytes = new TextEncoder().encode('kept bytes');
  const crc = (crc32.crc32_update(0xffffffff, bytes) ^ 0xffffffff) >>> 0;
  let reads = 0;
  const blob = new Blob([bytes]);
  const counted = { size: blob.size, slice: (...args) => { ++reads; return blob.slice(...args); } };
  const archive = await zip.make([{ name: 'a', blob: new Blob([bytes]) }, { name: 'b', blob: counted, crc }]);
  assert.equal(reads, 0);
  // The archive's Blob takes the entry as it is: give it a real Blob to read back.
  const real = await zip.make([{ name: 'a', blob: new Blob([bytes]) }, { name: 'b', blob, crc }]);
  const read = unzipped(t, Buffer.from(await real.arrayBuffer()));
  assert.deepEqual(read('b'), Buffer.from(bytes));
  assert.ok(archive === null || archive.size > 0);
});
