// What is saved is what was built: whatever happens to the picked files after
// a build, the image, the configuration and the edit's .zip are saved with
// the bytes the build read, and a new build takes the change. An image too
// large for the page to keep: saved_large.test.mjs.
// browsers: chromium firefox webkit
// Open a folder in Chromium alone: WebDriver hands neither Firefox nor WebKit a folder.
import assert from 'node:assert/strict';
import { appendFileSync, copyFileSync, mkdirSync, rmSync, statSync, truncateSync, utimesSync, writeFileSync }
  from 'node:fs';
import { join } from 'node:path';
import {
  test, describe, browser_per_file, browser_kind, load, temp_dir, write_files, pack_in, unpack_in, download, read,
  run_to_end,
} from './support.mjs';
import { field, packed_from_zip, pattern, run_build, same, set_times, time, zip_name } from './saving.mjs';

const session = browser_per_file();

// The changes made on disk after a build. `told`: the browsers in which the
// page can tell, so it must say so beside the result. Chromium's File has
// the file's size and time as they are now; Firefox's and WebKit's keep
// those it had when picked, so there the page sees a file cut short or gone
// (its last byte unread), not one grown. `readable`: a new build may read
// the file as it is now.
const every_browser = ['chromium', 'firefox', 'webkit'];
const changes = {
  truncated: (to) => ({ told: every_browser, readable: true, make: (path) => truncateSync(path, to) }),
  grown: { told: ['chromium'], readable: true, make: (path) => appendFileSync(path, pattern(77, 29)) },
  // The same size, other bytes, and the time of change put back (as cp -p,
  // touch -r and rsync -t do): nothing a browser tells a page of the file
  // shows it, but the bytes at its ends, read again.
  rewritten: {
    told: every_browser, readable: true, make: (path) => {
      writeFileSync(path, pattern(statSync(path).size, 31));
      utimesSync(path, time, time);
    },
  },
  // The same, its time of change left new: Firefox's File keeps the time it
  // had when picked, so there too the bytes alone show it.
  rewritten_now: {
    told: every_browser, readable: true, make: (path) => writeFileSync(path, pattern(statSync(path).size, 31)),
  },
  deleted: { told: every_browser, readable: false, make: (path) => rmSync(path) },
  folder: {
    told: [], readable: false, make: (path) => {
      rmSync(path);
      mkdirSync(path);
    },
  },
};

const note = (name) => `${name} has changed since the build. The downloads hold it as the build read it: build ` +
  'again to take the change.';
const changed_notes = (page) => page.locator('#notes li').filter({ hasText: 'has changed since the build' });

// Where the page can tell, it says so once a download has been clicked,
// of the changed file alone, named as the form shows it.
async function says_changed(page, change, name) {
  if (!change.told.includes(browser_kind)) return;
  await changed_notes(page).first().waitFor();
  assert.deepEqual(await changed_notes(page).allTextContents(), [note(name)]);
}

// After a change, a new build either takes it or, where the browser no
// longer reads a file changed since it was picked (Chromium), refuses the
// file (`subject`, as the refusal names it): never the bytes of the last build.
async function built_again(page, subject) {
  const built = await run_build(page);
  assert.equal(await changed_notes(page).count(), 0, 'no note of the last build');
  if (!built) {
    assert.equal(await page.getByRole('alert').textContent(),
      `${subject} could not be read: check that the file is still there and may be read, then try again.`);
  }
  return built;
}

describe('a hand build', () => {
  const inputs = {
    'core.bin': pattern(300, 7), 'ipl.rom': pattern(128, 13), 'a.tape': pattern(210, 3), 'b.tape': pattern(140, 5),
  };
  const config = 'CORE: core.bin\nIPLROM: ipl.rom\nTITLE: T\nTAPEIMG: a.tape\nTAPEIMG: b.tape\n';
  const subjects = { 'core.bin': 'The emulator core (core.bin)', 'a.tape': 'Title 1, tape 1 (a.tape)',
                     'b.tape': 'Title 1, tape 2 (b.tape)' };
  const cases = [
    { name: 'a tape truncated (210 to 50 bytes)', file: 'a.tape', change: changes.truncated(50) },
    { name: 'the core grown', file: 'core.bin', change: changes.grown },
    { name: 'a 20 MiB tape cut to 10 MiB', file: 'b.tape', files: { 'b.tape': pattern(20 << 20, 11) },
      change: changes.truncated(10 << 20) },
    { name: 'a tape of the same size with new bytes, its time put back', file: 'b.tape', change: changes.rewritten },
    { name: 'a tape of the same size with new bytes, its time new', file: 'a.tape', change: changes.rewritten_now },
    { name: 'a tape deleted', file: 'a.tape', change: changes.deleted },
    { name: 'a tape replaced by a folder', file: 'b.tape', change: changes.folder },
  ];

  // The inputs in a folder of `t`'s, built by hand: the image quentaro-pack
  // makes of them, as they are before any change.
  async function hand_build(t, page, files = {}) {
    await load(page);
    const dir = temp_dir(t);
    write_files(dir, { ...inputs, ...files, 'QUENTARO.CFG': config });  // the form does not read it
    set_times(dir);
    assert.equal(pack_in(dir).status, 0);
    await field(page, 'Emulator core').setInputFiles(join(dir, 'core.bin'));
    await field(page, 'IPL ROM').setInputFiles(join(dir, 'ipl.rom'));
    await page.getByRole('button', { name: 'Add title' }).click();
    const title = page.getByRole('group', { name: 'Title 1', exact: true });
    await field(title, 'Name').fill('T');
    await field(title, 'Tape images').setInputFiles([join(dir, 'a.tape'), join(dir, 'b.tape')]);
    assert.ok(await run_build(page), 'built');
    return { dir, built: read(join(dir, 'QUENTARO.GBA')) };
  }

  for (const c of cases) {
    test(`${c.name}: saved as built, and built again`, async (t) => {
      const { page } = await session(t);
      const { dir, built } = await hand_build(t, page, c.files);

      c.change.make(join(dir, c.file));
      same(await download(page, 'Download QUENTARO.GBA'), built, 'the image');
      assert.equal((await download(page, 'Download QUENTARO.CFG')).toString(), config);
      await says_changed(page, c.change, c.file);

      if (c.change.readable && await built_again(page, subjects[c.file])) {
        assert.equal(pack_in(dir).status, 0);
        same(await download(page, 'Download QUENTARO.GBA'), read(join(dir, 'QUENTARO.GBA')), 'built again');
      }
    });
  }

  test('the note of a changed file is in either language', async (t) => {
    const { page } = await session(t);
    const { dir } = await hand_build(t, page);
    changes.deleted.make(join(dir, 'a.tape'));
    await download(page, 'Download QUENTARO.CFG');
    await says_changed(page, changes.deleted, 'a.tape');
    await page.getByRole('button', { name: '日本語', exact: true }).click();
    await page.getByText('a.tapeは作成の後で変更されています。ダウンロードされるのは作成時に読んだ' +
      '内容です。変更を反映するには、もう一度作成してください。', { exact: true }).waitFor();
    assert.equal(await page.locator('#notes li').count(), 1);
  });
});

describe('an opened folder', () => {
  // Two tapes of one name: the form, and a note, name each by its path.
  const inputs = {
    'core.bin': pattern(300, 7), 'ipl.rom': pattern(128, 13), 'a.tape': pattern(210, 3),
    'tapes/a.tape': pattern(140, 5),
    'QUENTARO.CFG': 'CORE: core.bin\nIPLROM: ipl.rom\nTITLE: T\nTAPEIMG: a.tape\nTAPEIMG: tapes/a.tape\n',
  };
  const cases = [
    { name: 'a tape truncated', file: 'a.tape', change: changes.truncated(50) },
    { name: 'a tape in a subfolder grown', file: 'tapes/a.tape', change: changes.grown },
    { name: 'the core of the same size with new bytes, its time put back', file: 'core.bin',
      change: changes.rewritten },
    { name: 'the configuration of the same size with new bytes, its time put back', file: 'QUENTARO.CFG',
      change: { ...changes.rewritten, make: (path) => {
        writeFileSync(path, read(path).toString().replace('TITLE: T', 'TITLE: U'));
        utimesSync(path, time, time);
      } } },
    { name: 'a tape in a subfolder deleted', file: 'tapes/a.tape', change: changes.deleted },
    { name: 'the configuration replaced by a folder', file: 'QUENTARO.CFG', change: changes.folder },
  ];
  const skip = browser_kind !== 'chromium' && 'WebDriver hands this browser no folder';

  for (const c of cases) {
    test(`${c.name}: saved as built, and opened again`, { skip }, async (t) => {
      const { page } = await session(t);
      await load(page);
      const dir = temp_dir(t);
      write_files(dir, inputs);
      set_times(dir);
      assert.equal(pack_in(dir).status, 0);
      const built = read(join(dir, 'QUENTARO.GBA'));
      rmSync(join(dir, 'QUENTARO.GBA'));
      const open = () => run_to_end(page, () => page.getByLabel('Open a folder').setInputFiles(dir));
      await open();
      await page.getByText(/^Packed the folder/).waitFor();
      await page.getByText('tapes/a.tape, 140 bytes', { exact: true }).waitFor();

      c.change.make(join(dir, c.file));
      same(await download(page, 'Download QUENTARO.GBA'), built, 'the image');
      assert.equal((await download(page, 'Download QUENTARO.CFG')).toString(), inputs['QUENTARO.CFG']);
      await says_changed(page, c.change, c.file);  // by its path, as the form shows it

      // Opened again, the folder is packed as it is now.
      if (!c.change.readable) return;
      await open();
      await page.getByText(/^Packed the folder/).waitFor();
      assert.equal(pack_in(dir).status, 0);
      same(await download(page, 'Download QUENTARO.GBA'), read(join(dir, 'QUENTARO.GBA')), 'opened again');
    });
  }
});

describe('an edit', () => {
  // A cartridge, listed and split with its core: its tapes are taken from
  // the opened image, its core is the picked file.
  const inputs = {
    'emu.bin': pattern(1000, 7), 'boot.rom': pattern(300, 13), 'a.tape': pattern(120, 3),
    'b.tape': pattern(64, 11),
    'QUENTARO.CFG': 'CORE: emu.bin\nIPLROM: boot.rom\nTITLE: One\nTAPEIMG: a.tape\nA: SPACE\n' +
      'TITLE: Two\nTAPEIMG: b.tape\n',
  };
  const cases = [
    { name: 'the core of the same size with new bytes, its time put back', file: 'emu.bin',
      change: changes.rewritten },
    { name: 'the core grown', file: 'emu.bin', change: changes.grown },
    { name: 'the core deleted', file: 'emu.bin', change: changes.deleted },
    { name: 'the opened image cut short', file: 'QUENTARO.GBA', change: changes.truncated(1100) },
    { name: 'the opened image of the same size with new bytes, its time put back', file: 'QUENTARO.GBA',
      change: changes.rewritten },
  ];

  for (const c of cases) {
    test(`${c.name}: the image, its configuration and the .zip saved as built, and built again`, async (t) => {
      const { page } = await session(t);
      await load(page);
      const root = temp_dir(t);
      const dir = join(root, 'made');
      write_files(dir, inputs);
      assert.equal(pack_in(dir).status, 0);
      set_times(dir);
      const built = read(join(dir, 'QUENTARO.GBA'));
      const unpacked = join(root, 'unpacked');
      assert.equal(unpack_in(dir, '--core', 'emu.bin', 'QUENTARO.GBA', unpacked).status, 0);

      await page.getByLabel('Open an image', { exact: true }).setInputFiles(join(dir, 'QUENTARO.GBA'));
      await page.getByRole('button', { name: 'Edit in the form' }).click();
      const dialog = page.getByRole('dialog', { name: 'Edit in the form' });
      await field(dialog, 'Emulator core').setInputFiles(join(dir, 'emu.bin'));
      await page.getByText(/^Packed the image's parts: QUENTARO.GBA/).waitFor();
      await page.getByRole('link', { name: zip_name, exact: true }).waitFor();
      await page.getByText('emu.bin, 1,000 bytes', { exact: true }).waitFor();

      c.change.make(join(dir, c.file));
      same(await download(page, 'Download QUENTARO.GBA'), built, 'the image');
      same(await download(page, 'Download QUENTARO.CFG'), read(join(unpacked, 'QUENTARO.CFG')), 'the configuration');
      same(packed_from_zip(await download(page, zip_name), join(root, 'zip')), built, "the .zip's files packed");
      if (c.file === 'emu.bin') await says_changed(page, c.change, 'emu.bin');  // as the form shows it

      // Built again, the core as it is now and the tapes taken from the
      // image: the .zip's sums are of the bytes this build read.
      if (c.file !== 'emu.bin' || !c.change.readable) return;
      if (!await built_again(page, 'The emulator core (emu.bin)')) return;
      await page.getByRole('link', { name: zip_name, exact: true }).waitFor();
      copyFileSync(join(dir, 'emu.bin'), join(unpacked, 'core.bin'));
      assert.equal(pack_in(unpacked).status, 0);
      const rebuilt = read(join(unpacked, 'QUENTARO.GBA'));
      assert.notDeepEqual(rebuilt, built);
      same(await download(page, 'Download QUENTARO.GBA'), rebuilt, 'built again');
      same(packed_from_zip(await download(page, zip_name), join(root, 'zip again')), rebuilt,
        "the .zip's files packed, built again");
    });
  }
});
