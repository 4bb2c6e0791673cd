// Edit in the form: a listed image split with its core or its IPL ROM fills
// the form; built unchanged it is the same image, built with changes it is
// what quentaro-pack makes of the unpacked folder with the same changes, and
// the .zip packs it again with nothing added. Refusals are quentaro-unpack's messages.
// browsers: chromium firefox webkit
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdirSync, readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import {
  test, describe, browser_per_file, load, temp_dir, write_files, pack_in, unpack_in, download, shown, read,
  run_to_end, quoted_message,
} from './support.mjs';

const session = browser_per_file();

const pattern = (length, seed) => Buffer.from(Array.from({ length }, (_, i) => (i * seed + (i >> 3)) & 0xff));

// Four titles: one of two tapes, one of 16 bytes ending in a space (its
// line gives one byte more, which the packer cuts), one whose name is not
// UTF-8, buttons in all. The core and the ROM have names of their own, not
// the unpacked folder's.
const inputs = {
  'emu.bin': pattern(1000, 7),
  'boot.rom': pattern(300, 13),
  'a1.tape': pattern(120, 3),
  'a2.tape': pattern(80, 5),
  'b.tape': pattern(64, 11),
  'c.tape': pattern(33, 17),
  'd.tape': pattern(50, 19),
  'QUENTARO.CFG': Buffer.from('CORE: emu.bin\nIPLROM: boot.rom\n' +
    'TITLE: Star Runner\nTAPEIMG: a1.tape\nA: SPACE\nTAPEIMG: a2.tape\nSTART: CR\n' +
    'TITLE: Ends with space !\nTAPEIMG: b.tape\nB: z\nL: F1\n' +
    'TITLE: Third\nTAPEIMG: c.tape\nR: :\n' +
    'TITLE: Caf\xe9 \xe0 Paris\nTAPEIMG: d.tape\n', 'latin1'),
};

function cartridge(t) {
  const dir = join(temp_dir(t), 'made');
  write_files(dir, inputs);
  const packed = pack_in(dir);
  assert.equal(packed.status, 0, String(packed.stderr));
  return { root: join(dir, '..'), dir, image: join(dir, 'QUENTARO.GBA') };
}

const dialog = (page) => page.getByRole('dialog', { name: 'Edit in the form' });
const zip_link = (page) => page.getByRole('link', { name: 'Download the files taken from the image (.zip)' });

// Lists the image, asks to edit it and gives `which` ('Emulator core' or
// 'IPL ROM') from `file`.
async function edit(page, image, which, file) {
  await page.getByLabel('Open an image', { exact: true }).setInputFiles(image);
  await page.getByRole('button', { name: 'Edit in the form' }).click();
  await dialog(page).getByLabel(which, { exact: true }).setInputFiles(file);
}

async function build(page) {
  await run_to_end(page, () => page.getByRole('button', { name: 'Build image' }).click());
  await page.getByText(/^Built QUENTARO.GBA/).waitFor();
  return download(page, 'Download QUENTARO.GBA');
}

// The .zip's files, extracted into `dir`: the one folder they are in, named
// after the image.
function unzip_into(bytes, dir) {
  mkdirSync(dir, { recursive: true });
  writeFileSync(join(dir, 'files.zip'), bytes);
  const run = spawnSync('unzip', ['-q', 'files.zip'], { cwd: dir });
  assert.equal(run.status, 0, run.error ? `${run.error} (apt-get install unzip)` : `unzip: ${run.stderr}`);
  assert.deepEqual(readdirSync(dir).sort(), ['QUENTARO', 'files.zip']);
  return join(dir, 'QUENTARO');
}

// The configuration with title 1 renamed and its A button changed: a later
// button line of a title replaces an earlier one.
function changed(config) {
  const lines = config.split('\n');
  const first = lines.findIndex((line) => line.startsWith('TITLE: '));
  const second = lines.findIndex((line, i) => i > first && line.startsWith('TITLE: '));
  lines[first] = 'TITLE: Renamed';
  lines.splice(second, 0, 'A: X');
  return lines.join('\n');
}

const cases = [
  // `unpacked` is quentaro-unpack's name for the given part.
  { which: 'Emulator core', given: 'emu.bin', option: '--core', keyword: 'CORE', unpacked: 'core.bin' },
  { which: 'IPL ROM', given: 'boot.rom', option: '--ipl-rom', keyword: 'IPLROM', unpacked: 'ipl.rom' },
];

describe('an image edited in the form', () => {
  for (const c of cases) {
    test(`with its ${c.which}: unchanged, changed, and from the .zip's files`, async (t) => {
      const { page } = await session(t);
      await load(page);
      const { root, dir, image } = cartridge(t);
      const original = read(image);
      const folder = join(root, 'unpacked');
      const native = unpack_in(dir, c.option, c.given, 'QUENTARO.GBA', folder);
      assert.equal(native.status, 0, String(native.stderr));
      await edit(page, image, c.which, join(dir, c.given));
      await page.getByText(/^Packed the image's parts: QUENTARO.GBA/).waitFor();
      await zip_link(page).waitFor();
      assert.deepEqual(await download(page, 'Download QUENTARO.GBA'), original);
      assert.deepEqual(await download(page, 'Download QUENTARO.CFG'), read(join(folder, 'QUENTARO.CFG')),
        "quentaro-unpack's configuration");

      // The .zip holds quentaro-unpack's files, the given one under its name
      // there, and packs the image as it is.
      const unpacked = unzip_into(await download(page, 'Download the files taken from the image (.zip)'),
        join(root, 'from-zip'));
      const zipped = readdirSync(unpacked).sort();
      assert.deepEqual(zipped, readdirSync(folder).sort());
      for (const name of zipped) assert.deepEqual(read(join(unpacked, name)), read(join(folder, name)), name);
      assert.deepEqual(read(join(unpacked, c.unpacked)), read(join(dir, c.given)));
      assert.equal(pack_in(unpacked).status, 0);
      assert.deepEqual(read(join(unpacked, 'QUENTARO.GBA')), original, "packed from the .zip's files");

      // The part split off and the tapes are shown as taken from the image,
      // the given part by the name it was picked by.
      const taken = (text, yes) => page.getByText(`${text}${yes ? ' (taken from the image)' : ''}`, { exact: true });
      const core_given = c.given === 'emu.bin';
      await taken(`${core_given ? c.given : 'core.bin'}, 1,000 bytes`, !core_given).waitFor();
      await taken(`${core_given ? 'ipl.rom' : c.given}, 300 bytes`, core_given).waitFor();
      await taken('title01.tape, 200 bytes', true).waitFor();
      const first = page.getByRole('group', { name: 'Title 1', exact: true });
      assert.equal(await first.getByLabel('Name', { exact: true }).inputValue(), 'Star Runner');
      assert.equal(await first.getByLabel('START', { exact: true }).inputValue(), 'CR');
      assert.equal(await first.getByRole('listitem').count(), 1);
      const second = page.getByRole('group', { name: 'Title 2', exact: true });
      assert.equal(await second.getByLabel('Name', { exact: true }).inputValue(), 'Ends with space ');
      assert.deepEqual(await build(page), original, 'built with nothing changed');

      // Built from the form, the .zip's files, the given one among them under
      // its own name, as the form's configuration gives it, pack the image as they are.
      const files = unzip_into(await download(page, 'Download the files taken from the image (.zip)'),
        join(root, 'built-zip'));
      const config = readFileSync(join(files, 'QUENTARO.CFG'), 'latin1');
      const [, named] = config.match(new RegExp(`^${c.keyword}: *(.*)$`, 'm'));
      assert.equal(named, c.given);
      assert.deepEqual(read(join(files, named)), read(join(dir, c.given)));
      assert.equal(pack_in(files).status, 0);
      assert.deepEqual(read(join(files, 'QUENTARO.GBA')), original, "packed from the .zip's files");

      // The same changes in the form and in the unpacked folder's configuration.
      await first.getByLabel('Name', { exact: true }).fill('Renamed');
      await first.getByLabel('A', { exact: true }).focus();
      await first.getByLabel('A', { exact: true }).selectOption('X');
      const edited = await build(page);
      const cfg = join(folder, 'QUENTARO.CFG');
      writeFileSync(cfg, changed(readFileSync(cfg, 'latin1')), 'latin1');
      assert.equal(pack_in(folder).status, 0);
      assert.notDeepEqual(edited, original);
      assert.deepEqual(edited, read(join(folder, 'QUENTARO.GBA')), 'built with a name and a button changed');
    });
  }

  // Each refusal in the page's words (`says`), with quentaro-unpack's message
  // for the same files by the same names quoted.
  const refusals = [
    { name: 'a core that is not the beginning of the image', which: 'Emulator core', option: '--core',
      given: 'boot.rom', says: /^The image does not begin with this emulator core \(boot\.rom\): give the core/ },
    // Title 3's sixth key slot holds SPACE: the directory is well formed,
    // but no configuration can set that slot.
    { name: 'a title whose sixth key slot is set', which: 'IPL ROM', option: '--ipl-rom', given: 'boot.rom',
      patch: { at: 1300 + 2 * 32 + 30, bytes: [0x10, 0xf6] },
      says: /^Title 3 of the image gives a key to a button the console does not have/ },
  ];
  for (const r of refusals) {
    test(`${r.name} is refused as quentaro-unpack refuses it`, async (t) => {
      const { page } = await session(t);
      await load(page);
      const { root, dir, image } = cartridge(t);
      if (r.patch) {
        const bytes = read(image);
        bytes.set(r.patch.bytes, r.patch.at);
        writeFileSync(image, bytes);
      }
      await edit(page, image, r.which, join(dir, r.given));
      const refusal = dialog(page).getByRole('alert');
      await refusal.waitFor();
      const native = unpack_in(dir, r.option, r.given, 'QUENTARO.GBA', join(root, 'refused'));
      assert.equal(native.status, 255);
      assert.equal(await quoted_message(dialog(page)), shown(native.stderr));
      assert.match(await refusal.textContent(), r.says);
      await dialog(page).getByRole('button', { name: 'Cancel' }).click();
      await dialog(page).waitFor({ state: 'hidden' });
      assert.equal(await page.evaluate(() => document.activeElement.textContent), 'Edit in the form');
    });
  }
});
