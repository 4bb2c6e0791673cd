// Open a folder: the page packs it as quentaro-pack run in it does, byte for
// byte and message for message.
// browsers: chromium
// Chromium only: a folder is handed to a page through Playwright alone (WebDriver hands WebKit one empty
// file in its place).
import { test, describe } from 'node:test';
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { truncateSync, utimesSync, writeFileSync } from 'node:fs';
import {
  browser_per_file, load, temp_dir, write_files, pack_in, demo_folder, download, shown, read, run_to_end, quoted_message,
} from './support.mjs';

const session = browser_per_file();

async function open_folder(page, dir) {
  await run_to_end(page, () => page.getByLabel('Open a folder').setInputFiles(dir));
}

describe('a folder', () => {
  test("the demo's folder gives the command line's image and fills the form", async (t) => {
    const { page } = await session(t);
    await load(page);
    const dir = temp_dir(t);
    demo_folder(dir);
    assert.equal(pack_in(dir).status, 0);
    await open_folder(page, dir);
    assert.deepEqual(await download(page, 'Download QUENTARO.GBA'), read(join(dir, 'QUENTARO.GBA')));
    assert.deepEqual(await download(page, 'Download QUENTARO.CFG'), read(join(dir, 'QUENTARO.CFG')));

    const first = page.getByRole('group', { name: 'Title 1', exact: true });
    assert.equal(await first.getByLabel('Name', { exact: true }).inputValue(), 'Star Runner');
    assert.equal(await first.getByLabel('A', { exact: true }).inputValue(), 'SPACE');
    assert.equal(await first.getByLabel('START', { exact: true }).inputValue(), 'CR');
    assert.equal(await first.getByRole('listitem').count(), 2);
    assert.equal(await page.getByRole('group', { name: /^Title \d+$/ }).count(), 3);

    // The form it filled builds the same image again.
    await run_to_end(page, () => page.getByRole('button', { name: 'Build image' }).click());
    await page.getByText(/^Built QUENTARO.GBA/).waitFor();
    assert.deepEqual(await download(page, 'Download QUENTARO.GBA'), read(join(dir, 'QUENTARO.GBA')));
  });

  // More than Chromium lets one page download within a second: each of them
  // comes, with the bytes of its link.
  test('gives its image and its configuration as often as they are asked for', async (t) => {
    const { page } = await session(t);
    await load(page);
    const dir = temp_dir(t);
    demo_folder(dir);
    assert.equal(pack_in(dir).status, 0);
    await open_folder(page, dir);
    const image = read(join(dir, 'QUENTARO.GBA'));
    const config = read(join(dir, 'QUENTARO.CFG'));
    for (let round = 1; round <= 8; ++round) {
      assert.deepEqual(await download(page, 'Download QUENTARO.GBA'), image, `image ${round}`);
      assert.deepEqual(await download(page, 'Download QUENTARO.CFG'), config, `configuration ${round}`);
    }
  });

  test("paths resolve inside the folder, '\\' separating folders as '/' does", async (t) => {
    const { page } = await session(t);
    await load(page);
    const dir = temp_dir(t);
    write_files(dir, {
      'bin/core.bin': 'CORE'.repeat(50),
      'ipl.rom': 'ROM!'.repeat(30),
      'tapes/side/a.tape': 'A'.repeat(70),
      'tapes/b.tape': 'B'.repeat(90),
      'QUENTARO.CFG': 'CORE: bin\\core.bin\nIPLROM: ./tapes/../ipl.rom\nTITLE: T\n' +
        'TAPEIMG: tapes\\side\\\\a.tape\nTAPEIMG: tapes//side/../b.tape\n',
      'slashes.cfg': 'CORE: bin/core.bin\nIPLROM: ipl.rom\nTITLE: T\n' +
        'TAPEIMG: tapes/side/a.tape\nTAPEIMG: tapes/b.tape\n',
    });
    assert.equal(pack_in(dir, 'slashes.cfg').status, 0);
    await open_folder(page, dir);
    assert.deepEqual(await download(page, 'Download QUENTARO.GBA'), read(join(dir, 'QUENTARO.GBA')));
  });

  // The configuration's paths into subfolders are its own: the form says
  // nothing of them and builds them as they are, and the same files picked
  // again, for the same title or another, are named by those very paths. Two
  // files of the folder alike in all but their paths stay two.
  test('paths into subfolders stay as the configuration gives them, for the same files picked again', async (t) => {
    const { page } = await session(t);
    await load(page);
    const dir = temp_dir(t);
    const head = 'CORE: bin/core.bin\nIPLROM: ipl.rom\n';
    const tutor = 'TITLE: Tutor\nTAPEIMG: tapes/typing-tutor.tape\nTAPEIMG: tapes/maze-walk.tape\n';
    write_files(dir, {
      'bin/core.bin': 'CORE'.repeat(50), 'ipl.rom': 'ROM!'.repeat(30), 'maze-walk.tape': 'M'.repeat(40),
      'tapes/typing-tutor.tape': 'T'.repeat(60), 'tapes/maze-walk.tape': 'M'.repeat(40),
      'QUENTARO.CFG': `${head}TITLE: Maze\nTAPEIMG: maze-walk.tape\n${tutor}`,
    });
    const time = new Date('2024-05-01T12:00:00Z');
    for (const name of ['maze-walk.tape', 'tapes/maze-walk.tape']) utimesSync(join(dir, name), time, time);
    await open_folder(page, dir);
    await page.getByText(/^Packed the folder/).waitFor();
    assert.equal(await page.getByText('No line of QUENTARO.CFG can name').count(), 0);

    const maze = page.getByRole('group', { name: 'Title 1', exact: true });
    await maze.getByLabel('Tape images', { exact: true }).setInputFiles(
      [join(dir, 'maze-walk.tape'), join(dir, 'tapes/typing-tutor.tape')]);
    await maze.getByRole('listitem').nth(2).waitFor();
    assert.equal(await page.getByText('No line of QUENTARO.CFG can name').count(), 0);
    await run_to_end(page, () => page.getByRole('button', { name: 'Build image' }).click());
    await page.getByText(/^Built QUENTARO.GBA/).waitFor();
    const config = await download(page, 'Download QUENTARO.CFG');
    assert.equal(config.toString(), `${head}TITLE: Maze\nTAPEIMG: maze-walk.tape\nTAPEIMG: maze-walk.tape\n` +
      `TAPEIMG: tapes/typing-tutor.tape\n${tutor}`);
    assert.equal(await page.getByRole('list', { name: 'Names to save files under' }).getByRole('listitem').count(),
      0);
    writeFileSync(join(dir, 'QUENTARO.CFG'), config);
    assert.equal(pack_in(dir).status, 0);
    assert.deepEqual(await download(page, 'Download QUENTARO.GBA'), read(join(dir, 'QUENTARO.GBA')));
  });

  // Each case is a folder; the page must show what quentaro-pack prints
  // there, unless the case gives the message itself.
  const tape = 'TAPE'.repeat(10);
  const base = 'CORE: core.bin\nIPLROM: ipl.rom\n';
  const inputs = { 'core.bin': 'CORE'.repeat(8), 'ipl.rom': 'ROM!'.repeat(4), 't.tape': tape };
  const refusals = [
    { name: 'no configuration', files: { 't.tape': tape } },
    { name: 'the configuration is a folder', files: { 'QUENTARO.CFG/inside.txt': 'x' } },
    { name: 'no title', cfg: base },
    { name: 'a missing tape', cfg: `${base}TITLE: T\nTAPEIMG: missing.tape\n` },
    { name: 'an empty tape', cfg: `${base}TITLE: T\nTAPEIMG: empty.tape\n`, files: { 'empty.tape': '' } },
    { name: 'a tape that is a folder', cfg: `${base}TITLE: T\nTAPEIMG: sub\n`, files: { 'sub/x': 'x' } },
    { name: 'a path of bytes that are not UTF-8', cfg: Buffer.concat([
      Buffer.from(`${base}TITLE: T\nTAPEIMG: `), Buffer.from([0xff, 0xfe, 0x41]), Buffer.from('\n')]) },
    { name: 'an unknown key', cfg: `${base}TITLE: T\nTAPEIMG: t.tape\nA: SPACEBAR\n` },
    { name: 'a parameter missing', cfg: `${base}TITLE:\n` },
    { name: 'a tape before any title', cfg: `${base}TAPEIMG: t.tape\n` },
    { name: 'a title without tapes', cfg: `${base}TITLE: T\nTITLE: U\nTAPEIMG: t.tape\n` },
    { name: 'the default core missing', cfg: 'IPLROM: ipl.rom\nTITLE: T\nTAPEIMG: t.tape\n' },
    { name: 'no IPL ROM', cfg: 'CORE: core.bin\nTITLE: T\nTAPEIMG: t.tape\n' },
    { name: 'an illegal identifier', cfg: `${base}  TITLE: T\n` },
    { name: 'a line cut at 255 bytes', cfg: `${base}TITLE: ${'N'.repeat(300)}\nTAPEIMG: t.tape\n` },
    { name: 'too many titles', cfg: base + 'TITLE: T\nTAPEIMG: t.tape\n'.repeat(17) },
    { name: 'too many tapes', cfg: `${base}TITLE: T\n${'TAPEIMG: t.tape\n'.repeat(17)}` },
    { name: 'too much tape data', cfg: `${base}TITLE: T\nTAPEIMG: big1.tape\nTAPEIMG: big2.tape\n`,
      sparse: { 'big1.tape': 1.5 * 2 ** 30, 'big2.tape': 1.5 * 2 ** 30 } },
    { name: 'an absolute path', cfg: (dir) => `${base}TITLE: T\nTAPEIMG: ${dir}/t.tape\n`,
      message: (dir) => `4: Cannot find '${dir}/t.tape'` },
    { name: 'a path through a missing folder', cfg: `${base}TITLE: T\nTAPEIMG: nosuch/../t.tape\n` },
    { name: 'a path past a file', cfg: `${base}TITLE: T\nTAPEIMG: t.tape/\n` },
    { name: "a path past a file to '.'", cfg: `${base}TITLE: T\nTAPEIMG: t.tape/.\n` },
    { name: 'a path that leaves the folder', cfg: `${base}TITLE: T\nTAPEIMG: ../outside.tape\n`,
      message: () => "4: Cannot find '../outside.tape'" },
  ];

  test('refusals quote the command line messages', async (t) => {
    const { page } = await session(t);
    await load(page);
    for (const refusal of refusals) {
      const root = temp_dir(t);
      const dir = join(root, 'folder');
      write_files(root, { 'outside.tape': tape });
      write_files(dir, { ...inputs, ...refusal.files });
      if (refusal.cfg) {
        const cfg = typeof refusal.cfg === 'function' ? refusal.cfg(dir) : refusal.cfg;
        writeFileSync(join(dir, 'QUENTARO.CFG'), cfg);
      }
      for (const [name, size] of Object.entries(refusal.sparse ?? {})) {
        writeFileSync(join(dir, name), '');
        truncateSync(join(dir, name), size);
      }
      let expected;
      if (refusal.message) {
        expected = refusal.message(dir);
      } else {
        const native = pack_in(dir);
        assert.equal(native.status, 255, refusal.name);
        expected = shown(native.stderr);
      }
      await open_folder(page, dir);
      assert.equal(await quoted_message(page), expected, refusal.name);
      assert.equal(await page.getByRole('link', { name: 'Download QUENTARO.GBA' }).count(), 0);
    }
  });
});
