// What the tests of saving share: files of patterned bytes and their times,
// a byte-wise comparison that says where two differ, a build and its
// outcome, downloads counted, and the image a .zip's files pack.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdirSync, readdirSync, rmSync, utimesSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { browser_kind, pack_in, read, run_to_end } from './support.mjs';

export const pattern = (length, seed) => Buffer.from(Array.from({ length }, (_, i) => (i * seed + (i >> 5)) & 0xff));

// Every file is given this time of change before it is picked, so that a
// change can put it back.
export const time = new Date('2024-05-01T12:00:00Z');
export function set_times(dir) {
  for (const entry of readdirSync(dir, { recursive: true, withFileTypes: true })) {
    if (entry.isFile()) utimesSync(join(entry.parentPath, entry.name), time, time);
  }
}

// The same bytes, in a message that does not print megabytes of them.
export function same(actual, expected, what) {
  if (actual.equals(expected)) return;
  let at = 0;
  while (at < actual.length && at < expected.length && actual[at] === expected[at]) ++at;
  assert.fail(`${what}: ${actual.length} bytes saved where ${expected.length} were built, the first ` +
    `difference at byte ${at}`);
}

export const field = (scope, label) => scope.getByLabel(label, { exact: true });
export const zip_name = 'Download the files taken from the image (.zip)';

// Ends with what the run ended in: true when built, false when refused.
export async function run_build(page) {
  await run_to_end(page, () => page.getByRole('button', { name: 'Build image' }).click());
  return !(await page.getByRole('alert').isVisible());
}

// Counts the downloads the page begins from now on: () => how many so far.
export async function downloads_seen(page) {
  if (browser_kind === 'chromium') {
    let begun = 0;
    page.on('download', () => ++begun);
    return async () => begun;
  }
  const before = new Set(readdirSync(page.downloads));
  return async () => readdirSync(page.downloads).filter((name) => !before.has(name)).length;
}

// The image that the .zip's files pack, once unzip -t has passed it; they
// are in one folder, named after the image.
export function packed_from_zip(bytes, dir) {
  mkdirSync(dir, { recursive: true });
  writeFileSync(join(dir, 'files.zip'), bytes);
  const tested = spawnSync('unzip', ['-t', 'files.zip'], { cwd: dir });
  assert.equal(tested.status, 0,
    tested.error ? `${tested.error} (apt-get install unzip)` : `unzip -t: ${tested.stdout}`);
  assert.equal(spawnSync('unzip', ['-q', 'files.zip'], { cwd: dir }).status, 0);
  rmSync(join(dir, 'files.zip'));
  assert.deepEqual(readdirSync(dir), ['QUENTARO']);
  const packed = pack_in(join(dir, 'QUENTARO'));
  assert.equal(packed.status, 0, String(packed.stderr));
  return read(join(dir, 'QUENTARO', 'QUENTARO.GBA'));
}
