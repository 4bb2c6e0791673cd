// An image too large for the page to keep (past 256 MiB): what is saved is
// made of the bytes a check at the click reads and finds to have the sums the
// build took of them, or refused in words; never other bytes, whatever
// happens to the files before or during that check.
// browsers: chromium firefox
// Not in WebKit: from file:// the page reads its files for the worker, so its builds of 300 MiB and the
// checks at their saves take longer than this file's limit there, and WebKit writes a download under its
// own name as it comes, which a pause in the writing makes look whole.
import assert from 'node:assert/strict';
import { closeSync, openSync, readFileSync, readSync, readdirSync, statSync, truncateSync, unlinkSync, utimesSync,
  writeSync } from 'node:fs';
import { join } from 'node:path';
import { crc32 } from 'node:zlib';
import { test, describe, browser_per_file, browser_kind, load, temp_dir, write_files, pack_in, download, read }
  from './support.mjs';
import { downloads_seen, field, packed_from_zip, pattern, run_build, same, set_times, time, zip_name }
  from './saving.mjs';

const session = browser_per_file();

// Past 256 MiB the page keeps no copy of a tape: its download is checked at
// the click against the sums the build took as it read, and made of the
// bytes that check read. A sparse tape of 300 MiB, real bytes at its start,
// middle and end.
const size = 300 << 20;
const write_at = (path, bytes, at) => {
  const fd = openSync(path, 'r+');
  try {
    writeSync(fd, bytes, 0, bytes.length, at);
  } finally {
    closeSync(fd);
  }
};
const read_at = (path, length, at) => {
  const fd = openSync(path, 'r');
  try {
    const bytes = Buffer.alloc(length);
    readSync(fd, bytes, 0, length, at);
    return bytes;
  } finally {
    closeSync(fd);
  }
};

// 4 KiB at `at` rewritten, and the 4 bytes after them set so that the CRC-32
// of every run of the file that holds them all stays as it was (the whole
// file's, and any slice's): the CRC of the difference, taken with no start
// or end inversion, is cancelled by its own four bytes after it. Its size and
// times stay too.
function crc_preserving_change(path, at) {
  const before = crc32(readFileSync(path));
  const old = read_at(path, 4100, at);
  const changed = Buffer.concat([pattern(4096, 37), Buffer.alloc(4)]);
  let register = 0;
  for (let k = 0; k < 4096; ++k) {
    register ^= old[k] ^ changed[k];
    for (let bit = 0; bit < 8; ++bit) register = register & 1 ? 0xedb88320 ^ (register >>> 1) : register >>> 1;
  }
  for (let k = 0; k < 4; ++k) changed[4096 + k] = old[4096 + k] ^ ((register >>> (8 * k)) & 0xff);
  write_at(path, changed, at);
  utimesSync(path, time, time);
  assert.equal(crc32(readFileSync(path)), before, 'the CRC-32 kept');
  assert.notDeepEqual(read_at(path, 4100, at), old);
}

// A folder of `t`'s with the large tape and its configuration, packed.
function large_folder(t) {
  const dir = temp_dir(t);
  write_files(dir, { 'core.bin': pattern(300, 7), 'ipl.rom': pattern(128, 13), 'big.tape': pattern(4096, 3),
    'QUENTARO.CFG': 'CORE: core.bin\nIPLROM: ipl.rom\nTITLE: Big\nTAPEIMG: big.tape\n' });
  const tape = join(dir, 'big.tape');
  truncateSync(tape, size);
  write_at(tape, pattern(4096, 5), size / 2);
  write_at(tape, pattern(4096, 9), size - 4096);
  assert.equal(pack_in(dir).status, 0);
  set_times(dir);  // the image's too, for an edit of it
  return { dir, tape, built: read(join(dir, 'QUENTARO.GBA')) };
}

const checking = 'Checking the files against the build…';
const not_saved = (saved_as, name) =>
  `${saved_as} was not saved: ${name} has changed since the build. Build again to take the change.`;

// Until `look()` gives something, polled; bounded, and named when it is not.
async function until(what, look, timeout = 45000) {
  const end = performance.now() + timeout;
  for (;;) {
    const found = await look();
    if (found) return found;
    if (performance.now() > end) {
      throw new Error(`Timed out after ${timeout} ms waiting for ${typeof what === 'function' ? await what() : what}`);
    }
    await new Promise((resolve) => setTimeout(resolve, 25));
  }
}

// How far the page's check has read, by the progress it shows (none once hidden).
const checked_so_far = (page) => page.evaluate(() =>
  document.querySelector('#result .progress:not([hidden]) progress')?.value ?? 0);

// Clicks download `name`, makes `change()` once the page's check has read
// past the first 8 MiB (or has ended already), and ends with what came of
// the click: { bytes } saved whole, or { refused } in words, which are then
// checked, as is that no download began.
async function saved_or_refused(page, name, refused_file, change = () => {}) {
  const link = page.getByRole('link', { name, exact: true });
  const saved_as = await link.getAttribute('download');
  const seen = [];
  page.on?.('download', (started) => seen.push(started));
  const before = browser_kind === 'chromium' ? null : new Set(readdirSync(page.downloads));
  const size = browser_kind === 'chromium' ? 0
    : await link.evaluate((el) => window.__quentaro_agent.size_of(el.href));
  const alert = page.getByRole('alert');
  const fresh = () => (before ? readdirSync(page.downloads).filter((file) => !before.has(file)) : seen);
  await link.click();
  await until(`"${checking}" past 8 MiB, or the end of the save`, async () => fresh().length > 0 ||
    await alert.isVisible() || (await page.getByText(checking, { exact: true }).isVisible() &&
                                await checked_so_far(page) >= 8 << 20));
  change();
  const outcome = await until(async () => `the download of ${saved_as} or its refusal (the status says ` +
    `"${await page.locator('#status').textContent()}", ${await checked_so_far(page)} bytes checked, the downloads ` +
    `${JSON.stringify(before ? readdirSync(page.downloads) : seen.length)})`, async () => {
    if (await alert.isVisible()) return { refused: await alert.textContent() };
    if (seen.length) return { bytes: readFileSync(await seen[0].path()) };
    const whole = fresh().find((file) => file === saved_as && statSync(join(page.downloads, file)).size === size);
    if (!whole) return null;
    // Taken away, so that the next download of that name is saved under it too.
    const bytes = readFileSync(join(page.downloads, whole));
    unlinkSync(join(page.downloads, whole));
    return { bytes };
  });
  if (outcome.refused !== undefined) {
    assert.equal(outcome.refused, not_saved(saved_as, refused_file));
    await page.locator('#downloads').waitFor({ state: 'hidden' });
    assert.equal(fresh().length, 0, 'downloads begun');
  }
  return outcome;
}

// What is saved while a tape changes: as built, or nothing (refused).
const saved_as_built = (outcome, built, what) => {
  if (outcome.bytes) same(outcome.bytes, built, what);
};

// The tape's first 4 KiB rewritten, its time of change put back or left new.
const during_check = [
  { name: 'its time of change put back', make: (tape, at = 0) => {
    write_at(tape, pattern(4096, 23), at);
    utimesSync(tape, time, time);
  } },
  { name: 'its time of change new', make: (tape, at = 0) => write_at(tape, pattern(4096, 23), at) },
];

describe('an image too large to keep', () => {
  async function hand_build(page, dir, tapes = ['big.tape']) {
    await load(page);
    await field(page, 'Emulator core').setInputFiles(join(dir, 'core.bin'));
    await field(page, 'IPL ROM').setInputFiles(join(dir, 'ipl.rom'));
    await page.getByRole('button', { name: 'Add title' }).click();
    const title = page.getByRole('group', { name: 'Title 1', exact: true });
    await field(title, 'Name').fill('Big');
    await field(title, 'Tape images').setInputFiles(tapes.map((tape) => join(dir, tape)));
    assert.ok(await run_build(page), 'built');
  }

  test('downloads as built, and not at all once a tape has changed', async (t) => {
    const { page } = await session(t);
    const { dir, tape, built } = large_folder(t);
    await hand_build(page, dir);
    same(await download(page, 'Download QUENTARO.GBA'), built, 'unchanged');

    // New bytes in the middle, the size and the time as they were.
    write_at(tape, pattern(4096, 17), size / 2);
    utimesSync(tape, time, time);
    const saved = await downloads_seen(page);
    await page.getByRole('link', { name: 'Download QUENTARO.GBA', exact: true }).click();
    await page.getByRole('alert').waitFor();
    assert.equal(await page.getByRole('alert').textContent(), not_saved('QUENTARO.GBA', 'big.tape'));
    await page.locator('#downloads').waitFor({ state: 'hidden' });
    assert.doesNotMatch(await page.locator('#status').textContent(), /Built/);
    assert.equal(await saved(), 0, 'downloads begun');
  });

  // A change the check would pass if its sums were CRC-32s.
  test('a change that keeps the CRC-32, the size and the times: refused', async (t) => {
    const { page } = await session(t);
    const { dir, tape } = large_folder(t);
    await hand_build(page, dir);
    crc_preserving_change(tape, size / 2);
    assert.ok((await saved_or_refused(page, 'Download QUENTARO.GBA', 'big.tape')).refused, 'refused');
  });

  // Two tapes of 150 MiB: each under 256 MiB, together past it, so neither
  // is kept, whichever the page reads first.
  for (const changed of ['a.tape', 'b.tape']) {
    test(`two tapes past 256 MiB together, ${changed} changed: refused`, async (t) => {
      const { page } = await session(t);
      const dir = temp_dir(t);
      write_files(dir, { 'core.bin': pattern(300, 7), 'ipl.rom': pattern(128, 13), 'a.tape': pattern(4096, 3),
        'b.tape': pattern(4096, 11) });
      for (const tape of ['a.tape', 'b.tape']) truncateSync(join(dir, tape), size / 2);
      set_times(dir);
      await hand_build(page, dir, ['a.tape', 'b.tape']);
      write_at(join(dir, changed), pattern(4096, 17), size / 4);
      utimesSync(join(dir, changed), time, time);
      assert.ok((await saved_or_refused(page, 'Download QUENTARO.GBA', changed)).refused, 'refused');
    });
  }

  for (const c of during_check) {
    test(`a tape changed while the check reads it, ${c.name}: saved as built or refused`, async (t) => {
      const { page } = await session(t);
      const { dir, tape, built } = large_folder(t);
      await hand_build(page, dir);
      const outcome = await saved_or_refused(page, 'Download QUENTARO.GBA', 'big.tape', () => c.make(tape));
      saved_as_built(outcome, built, 'the image');
    });
  }
});

// An edit of an image too large to keep, built again: its .zip holds the
// tape as a slice of the opened image, which its save reads and checks.
describe("an image too large to keep, edited: its .zip after Build again", () => {
  const cases = [
    { name: 'a change that keeps its CRC-32, size and times', crc: true },
    ...during_check.map((c) => ({ name: `its tape changed while the check reads it, ${c.name}`, make: c.make })),
  ];

  for (const c of cases) {
    test(`${c.name}: the .zip saved as built or refused`, { timeout: 90000 }, async (t) => {
      const { page } = await session(t);
      const { dir, built } = large_folder(t);
      const image = join(dir, 'QUENTARO.GBA');
      const tape_at = built.length - size;
      await load(page);
      await page.getByLabel('Open an image', { exact: true }).setInputFiles(image);
      await page.getByRole('button', { name: 'Edit in the form' }).click();
      const dialog = page.getByRole('dialog', { name: 'Edit in the form' });
      await field(dialog, 'Emulator core').setInputFiles(join(dir, 'core.bin'));
      await page.getByText(/^Packed the image's parts: QUENTARO.GBA/).waitFor();
      assert.ok(await run_build(page), 'built again');
      await page.getByRole('link', { name: zip_name, exact: true }).waitFor();

      if (c.crc) crc_preserving_change(image, tape_at + size / 2);
      // The form names the tape as the edit took it from the image.
      const outcome = await saved_or_refused(page, zip_name, 'title01.tape', () => c.make?.(image, tape_at));
      if (c.crc) assert.ok(outcome.refused, 'refused');
      if (outcome.bytes) same(packed_from_zip(outcome.bytes, join(dir, 'zip')), built, "the .zip's files packed");
    });
  }
});
