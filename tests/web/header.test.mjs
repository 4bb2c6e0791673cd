// The console's cartridge header, as notes: beside the core's and the IPL
// ROM's pickers, where the core's check fails or the ROM's passes, for files
// picked and for those a folder or an image fills the form with; the title
// of a listed image's core beside its listing and in the edit; a file with
// no directory that starts as a console program is said to look like a core.
// Nothing is refused for it. The headers are the test's own.
// browsers: chromium firefox webkit
// (Opening a folder is tried in Chromium alone: WebDriver picks single files.)
import assert from 'node:assert/strict';
import { join } from 'node:path';
import {
  test, describe, browser_kind, browser_per_file, load, temp_dir, write_files, pack_in, list_in, shown, run_to_end, quoted_message,
  console_program,
} from './support.mjs';

const session = browser_per_file();

const plain = (size, letter) => Buffer.from(letter.repeat(size));
const file = (name, buffer) => ({ name, mimeType: 'application/octet-stream', buffer });

const notes = {
  en: {
    core: 'This file does not start like a console program: is it the emulator core?',
    rom: 'This file starts like a console program: is it the emulator core rather than the IPL ROM?',
    title: 'Console title:',
    image: 'This file starts like a console program: it looks like an emulator core, not an image.',
  },
  ja: {
    core: 'このファイルは本体のプログラムのようには始まっていません。エミュレーターコアで間違いありませんか？',
    rom: 'このファイルは本体のプログラムのように始まっています。IPL ROMではなくエミュレーターコアではありませんか？',
    title: '本体用のタイトル:',
    image: 'このファイルは本体のプログラムのように始まっています。イメージではなく、エミュレーターコアのようです。',
  },
};
const labels = { en: { core: 'Emulator core', rom: 'IPL ROM' }, ja: { core: 'エミュレーターコア', rom: 'IPL ROM' } };

// A control's description as its aria-describedby gives it: the texts of
// the shown nodes it names.
const description = (control) => control.evaluate((node) => node.getAttribute('aria-describedby').split(' ')
  .map((id) => document.getElementById(id)).filter((named) => named && !named.hidden)
  .map((named) => named.textContent).join(' '));

// Waits, for at most 10 s, until the control's description is `expected`.
async function described_as(control, expected, step) {
  const end = performance.now() + 10000;
  for (let now; (now = await description(control)) !== expected;) {
    if (performance.now() > end) throw new Error(`${step}: the description is still "${now}", not "${expected}"`);
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}

const switch_to = async (page, lang) => page.getByRole('button', { name: lang === 'ja' ? '日本語' : 'English',
                                                                     exact: true }).click();

describe("the pickers' notes", () => {
  test('appear and go as the files change, in English and in Japanese, and refuse nothing', async (t) => {
    const { page } = await session(t);
    await load(page);
    const core = page.getByLabel('Emulator core', { exact: true });
    const rom = page.getByLabel('IPL ROM', { exact: true });
    const steps = [
      { control: core, file: file('plain.bin', plain(300, 'C')), says: `plain.bin, 300 bytes ${notes.en.core}` },
      { control: core, file: file('emu.bin', console_program('STARRUNNER')), says: 'emu.bin, 256 bytes' },
      { control: rom, file: file('emu.bin', console_program('STARRUNNER')), says: `emu.bin, 256 bytes ${notes.en.rom}` },
      { control: rom, file: file('boot.rom', plain(64, 'R')), says: 'boot.rom, 64 bytes' },
      // Too short to hold a header: not a console program.
      { control: core, file: file('short.bin', console_program('SHORT').subarray(0, 0xbf)),
        says: `short.bin, 191 bytes ${notes.en.core}` },
      { control: rom, file: file('emu.bin', console_program('STARRUNNER')), says: `emu.bin, 256 bytes ${notes.en.rom}` },
    ];
    for (const [k, step] of steps.entries()) {
      await step.control.setInputFiles(step.file);
      await described_as(step.control, step.says, `step ${k + 1}, ${step.file.name}`);
    }

    // In Japanese, the notes shown are said again, and a new pick's too.
    await switch_to(page, 'ja');
    const core_ja = page.getByLabel(labels.ja.core, { exact: true });
    await described_as(core_ja, `short.bin、191 バイト ${notes.ja.core}`, 'the core in Japanese');
    await described_as(rom, `emu.bin、256 バイト ${notes.ja.rom}`, 'the IPL ROM in Japanese');
    await core_ja.setInputFiles(file('emu.bin', console_program('STARRUNNER')));
    await described_as(core_ja, 'emu.bin、256 バイト', 'a core picked in Japanese');
    await rom.setInputFiles(file('plain.bin', plain(300, 'C')));
    await described_as(rom, 'plain.bin、300 バイト', 'an IPL ROM picked in Japanese');

    // A core that fails its check and an IPL ROM that passes build as any other.
    await switch_to(page, 'en');
    await core.setInputFiles(file('plain.bin', plain(300, 'C')));
    await rom.setInputFiles(file('emu.bin', console_program('STARRUNNER')));
    await described_as(rom, `emu.bin, 256 bytes ${notes.en.rom}`, 'the IPL ROM before the build');
    await page.getByRole('button', { name: 'Add title', exact: true }).click();
    await page.getByLabel('Name', { exact: true }).fill('T');
    await page.getByLabel('Tape images', { exact: true }).setInputFiles(file('a.tape', plain(10, 'A')));
    await run_to_end(page, () => page.getByRole('button', { name: 'Build image', exact: true }).click());
    await page.getByText(/^Built QUENTARO.GBA/).waitFor();
  });

  test("are given for a folder's core and IPL ROM as the form fills from it",
    { skip: browser_kind !== 'chromium' && 'WebDriver picks single files, not folders' }, async (t) => {
      const { page } = await session(t);
      await load(page);
      const root = temp_dir(t);
      const cfg = 'CORE: core.bin\nIPLROM: ipl.rom\nTITLE: T\nTAPEIMG: a.tape\n';
      // The core and the IPL ROM the wrong way round, then the right way.
      const swapped = join(root, 'swapped');
      write_files(swapped, { 'core.bin': plain(64, 'R'), 'ipl.rom': console_program('STARRUNNER'), 'a.tape': 'A',
                             'QUENTARO.CFG': cfg });
      const right = join(root, 'right');
      write_files(right, { 'core.bin': console_program('STARRUNNER'), 'ipl.rom': plain(64, 'R'), 'a.tape': 'A',
                           'QUENTARO.CFG': cfg });
      const core = page.getByLabel('Emulator core', { exact: true });
      const rom = page.getByLabel('IPL ROM', { exact: true });
      await run_to_end(page, () => page.getByLabel('Open a folder', { exact: true }).setInputFiles(swapped));
      await page.getByText(/^Packed the folder/).waitFor();
      await described_as(core, `core.bin, 64 bytes ${notes.en.core}`, "the swapped folder's core");
      await described_as(rom, `ipl.rom, 256 bytes ${notes.en.rom}`, "the swapped folder's IPL ROM");
      await run_to_end(page, () => page.getByLabel('Open a folder', { exact: true }).setInputFiles(right));
      await described_as(core, 'core.bin, 256 bytes', "the right folder's core");
      await described_as(rom, 'ipl.rom, 64 bytes', "the right folder's IPL ROM");
    });
});

// The listing of the image at `path`, once the earlier one is gone, or the
// command line's message that its refusal quotes.
async function open_image(page, path) {
  const earlier = await page.evaluateHandle(() => [document.querySelector('#listing').firstChild,
    document.querySelector('#list-alert').firstChild]);
  await page.getByLabel(/^(Open an image|イメージを開く)$/).setInputFiles(path);
  await page.waitForFunction((nodes) => nodes.every((node) => !node || !node.isConnected) &&
    (document.querySelector('#listing').textContent !== '' || !document.querySelector('#list-alert').hidden),
  earlier);
  await earlier.dispose();
}

// A packed image of one title, its core `core`, in a folder of its own.
function packed(root, name, core) {
  const dir = join(root, name);
  write_files(dir, { 'emu.bin': core, 'boot.rom': plain(64, 'R'), 'a.tape': plain(99, 'T'),
                     'QUENTARO.CFG': 'CORE: emu.bin\nIPLROM: boot.rom\nTITLE: Star Runner\nTAPEIMG: a.tape\n' });
  const native = pack_in(dir);
  assert.equal(native.status, 0, String(native.stderr));
  return { dir, image: join(dir, 'QUENTARO.GBA') };
}

const dialog = (page) => page.getByRole('dialog', { name: /^(Edit in the form|フォームで編集)$/ });
const title_line = (scope, lang) => scope.getByText(new RegExp(`^${notes[lang].title} `));

describe('a listed image', () => {
  test("shows its core's console title beside the listing and in the edit", async (t) => {
    const { page } = await session(t);
    await load(page);
    const root = temp_dir(t);
    const named = packed(root, 'named', console_program('STARRUNNER', 300));
    await open_image(page, named.image);
    // The listing itself is quentaro-list's, the title beside it.
    const native = list_in(named.dir, 'QUENTARO.GBA');
    assert.equal(await page.getByLabel('What quentaro-list prints', { exact: true }).textContent(),
      new TextDecoder().decode(native.stdout));
    assert.equal(await title_line(page, 'en').textContent(), `${notes.en.title} STARRUNNER`);
    await switch_to(page, 'ja');
    assert.equal(await title_line(page, 'ja').textContent(), `${notes.ja.title} STARRUNNER`);
    await page.getByRole('button', { name: 'フォームで編集', exact: true }).click();
    assert.equal(await title_line(dialog(page), 'ja').textContent(), `${notes.ja.title} STARRUNNER`);
    await dialog(page).getByRole('button', { name: 'キャンセル' }).click();
    await dialog(page).waitFor({ state: 'hidden' });
    await switch_to(page, 'en');
    await page.getByRole('button', { name: 'Edit in the form', exact: true }).click();
    assert.equal(await title_line(dialog(page), 'en').textContent(), `${notes.en.title} STARRUNNER`);
    await dialog(page).getByRole('button', { name: 'Cancel' }).click();
    await dialog(page).waitFor({ state: 'hidden' });

    // A core whose check fails has no title; edited, the form's core is noted.
    const unnamed = packed(root, 'unnamed', plain(300, 'C'));
    await open_image(page, unnamed.image);
    await page.getByRole('table', { name: 'Titles' }).waitFor();
    assert.equal(await title_line(page, 'en').count(), 0);
    await page.getByRole('button', { name: 'Edit in the form', exact: true }).click();
    await dialog(page).getByText(/^The image does not record/).waitFor();
    assert.equal(await title_line(dialog(page), 'en').count(), 0);
    await dialog(page).getByLabel('IPL ROM', { exact: true }).setInputFiles(join(unnamed.dir, 'boot.rom'));
    await page.getByText(/^Packed the image's parts/).waitFor();
    await described_as(page.getByLabel('Emulator core', { exact: true }),
      `core.bin, 300 bytes (taken from the image) ${notes.en.core}`, "the edited image's core");
    await described_as(page.getByLabel('IPL ROM', { exact: true }), 'boot.rom, 64 bytes', 'the given IPL ROM');
  });

  test('of a core alone is refused saying it looks like an emulator core', async (t) => {
    const { page } = await session(t);
    await load(page);
    const dir = temp_dir(t);
    write_files(dir, { 'emu.bin': console_program('STARRUNNER', 4096), 'plain.bin': plain(4096, 'C') });
    const alert = page.getByRole('alert');
    for (const c of [{ name: 'emu.bin', note: true }, { name: 'plain.bin', note: false }]) {
      await open_image(page, join(dir, c.name));
      const native = list_in(dir, c.name);
      assert.equal(native.status, 255, c.name);
      assert.equal(await quoted_message(page), shown(native.stderr), c.name);
      const lines = (await alert.textContent()).split('\n');
      assert.equal(lines[0], `${c.name} is not a QUENTARO.GBA image: no title directory was found in it. Open an ` +
        'image that quentaro-pack made.', c.name);
      assert.deepEqual(lines.slice(2), c.note ? [notes.en.image] : [], c.name);
    }
    await open_image(page, join(dir, 'emu.bin'));
    await switch_to(page, 'ja');
    assert.equal((await alert.textContent()).split('\n').at(-1), notes.ja.image);
  });
});
