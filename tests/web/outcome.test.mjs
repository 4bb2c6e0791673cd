// What a run leaves: the outcome in view and focused, a refused folder in the
// form up to its refused line, the configuration shown on request, and a
// folder built again unchanged giving the same bytes.
// browsers: chromium
// Chromium only: most of these open a folder, which only Playwright can hand a page.
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { mkdirSync, symlinkSync, writeFileSync } from 'node:fs';
import {
  test, describe, browser_per_file, load, temp_dir, write_files, pack_in, demo_folder, download, shown, read,
  is_focused, in_view, run_to_end, quoted_message,
} from './support.mjs';

const session = browser_per_file();

const title = (page, n) => page.getByRole('group', { name: `Title ${n}`, exact: true });
const titles = (page) => page.getByRole('group', { name: /^Title \d+$/ });

async function open_folder(page, dir) {
  await run_to_end(page, () => page.getByLabel('Open a folder').setInputFiles(dir));
}

describe('the outcome', () => {
  test('a packed folder and a build are shown, in view and focused', async (t) => {
    const { page } = await session(t);
    await load(page);
    const dir = temp_dir(t);
    demo_folder(dir);
    await open_folder(page, dir);
    const status = page.getByRole('status');
    assert.match(await status.textContent(), /^Packed the folder/);
    assert.ok(await is_focused(status));
    assert.ok(await in_view(page, status));

    await page.getByRole('button', { name: 'Add title' }).focus();
    await run_to_end(page, () => page.getByRole('button', { name: 'Build image' }).click());
    assert.match(await status.textContent(), /^Built QUENTARO.GBA/);
    assert.ok(await is_focused(status));
    assert.ok(await in_view(page, page.getByRole('link', { name: 'Download QUENTARO.GBA' })));

    // The configuration built, on request.
    const shown_config = page.getByLabel('QUENTARO.CFG', { exact: true });
    assert.equal(await shown_config.isVisible(), false);
    await page.getByText('Show QUENTARO.CFG').click();
    assert.equal(await shown_config.textContent(),
      (await download(page, 'Download QUENTARO.CFG')).toString());
  });

  test('a refused folder fills the form up to its refused line, which is marked', async (t) => {
    const { page } = await session(t);
    await load(page);
    const demo = temp_dir(t);
    demo_folder(demo);
    await open_folder(page, demo);
    assert.equal(await titles(page).count(), 3);

    const dir = temp_dir(t);
    write_files(dir, {
      'core.bin': 'C'.repeat(40), 'ipl.rom': 'R'.repeat(16), 'a.tape': 'A'.repeat(30), 'b.tape': 'B'.repeat(20),
      'QUENTARO.CFG': 'CORE: core.bin\nIPLROM: ipl.rom\nTITLE: First\nTAPEIMG: a.tape\nA: SPACE\n' +
        'TITLE: Second\nTAPEIMG: b.tape\nTAPEIMG: missing.tape\nTITLE: Never read\nTAPEIMG: a.tape\n',
    });
    const native = pack_in(dir);
    assert.equal(native.status, 255);
    await open_folder(page, dir);
    const alert = page.getByRole('alert');
    // The page's words, in the form's terms, then the command line's message.
    assert.equal(await alert.textContent(), 'Title 2, tape 2 (missing.tape) is not in the folder: add it, or ' +
      `correct its name in QUENTARO.CFG.\nThe command line says: ${shown(native.stderr)}`);
    assert.equal(await titles(page).count(), 2);
    assert.equal(await title(page, 1).getByLabel('A', { exact: true }).inputValue(), 'SPACE');
    const missing = title(page, 2).getByRole('listitem', { name: /^missing\.tape:/ });
    assert.equal(await missing.getAttribute('aria-invalid'), 'true');
    assert.ok(await is_focused(missing));
    assert.ok(await in_view(page, alert));
    assert.equal(await page.getByRole('link', { name: 'Download QUENTARO.GBA' }).count(), 0);

    // Fixed there, it builds what the folder fixed the same way packs.
    await missing.getByRole('button', { name: 'Remove' }).click();
    await run_to_end(page, () => page.getByRole('button', { name: 'Build image' }).click());
    writeFileSync(join(dir, 'QUENTARO.CFG'),
      'CORE: core.bin\nIPLROM: ipl.rom\nTITLE: First\nTAPEIMG: a.tape\nA: SPACE\nTITLE: Second\nTAPEIMG: b.tape\n');
    assert.equal(pack_in(dir).status, 0);
    assert.deepEqual(await download(page, 'Download QUENTARO.GBA'), read(join(dir, 'QUENTARO.GBA')));
  });

  // Whatever the refusal's subject is, its control is marked: a key, or the
  // core whose line has no value.
  test('a refused folder marks the control its refusal is about', async (t) => {
    const { page } = await session(t);
    await load(page);
    const inputs = { 'core.bin': 'C'.repeat(40), 'ipl.rom': 'R'.repeat(16), 'a.tape': 'A'.repeat(30) };
    const cases = [
      { cfg: 'CORE: core.bin\nIPLROM: ipl.rom\nTITLE: T\nTAPEIMG: a.tape\nB: NOKEY\n',
        control: () => title(page, 1).getByLabel('B', { exact: true }) },
      { cfg: 'CORE:\nIPLROM: ipl.rom\nTITLE: T\nTAPEIMG: a.tape\n',
        control: () => page.getByLabel('Emulator core', { exact: true }) },
    ];
    for (const c of cases) {
      const dir = temp_dir(t);
      write_files(dir, { ...inputs, 'QUENTARO.CFG': c.cfg });
      const native = pack_in(dir);
      assert.equal(native.status, 255);
      await open_folder(page, dir);
      assert.equal(await quoted_message(page), shown(native.stderr));
      assert.equal(await c.control().getAttribute('aria-invalid'), 'true', c.cfg);
      assert.ok(await is_focused(c.control()), c.cfg);
    }
  });

  test('an empty folder is said, and clears what came before', async (t) => {
    const { page } = await session(t);
    await load(page);
    const demo = temp_dir(t);
    demo_folder(demo);
    await open_folder(page, demo);
    const empty = join(temp_dir(t), 'empty');
    mkdirSync(empty);
    await open_folder(page, empty);
    assert.equal(await page.getByRole('alert').textContent(), 'The folder has no QUENTARO.CFG at its top: put the ' +
      "configuration there, or open the folder that holds it.\nThe command line says: Config file 'QUENTARO.CFG' " +
      'was not found');
    assert.equal(await page.getByRole('link', { name: 'Download QUENTARO.GBA' }).count(), 0);
    assert.equal(await titles(page).count(), 0);
    assert.equal(await page.getByText('Required: none chosen').count(), 2);
  });

  test('a file the browser leaves out is said beside the message', async (t) => {
    const { page } = await session(t);
    await load(page);
    const dir = temp_dir(t);
    write_files(dir, { 'core.bin': 'C'.repeat(40), 'ipl.rom': 'R'.repeat(16), 'a.tape': 'A'.repeat(30),
      'QUENTARO.CFG': 'CORE: core.bin\nIPLROM: ipl.rom\nTITLE: T\nTAPEIMG: link.tape\n' });
    symlinkSync('a.tape', join(dir, 'link.tape'));
    assert.equal(pack_in(dir).status, 0);
    await open_folder(page, dir);
    assert.equal(await quoted_message(page), "4: Cannot find 'link.tape'");
    await page.getByText('"link.tape" is in the folder, it may be a symbolic link').waitFor();
  });

  test('a folder built again unchanged gives its image byte for byte', async (t) => {
    const { page } = await session(t);
    await load(page);
    const dir = temp_dir(t);
    write_files(dir, {
      'core.bin': 'C'.repeat(40), 'ipl.rom': 'R'.repeat(16), 'a.tape': 'A'.repeat(30),
      // Names cut inside a character, cut after spaces, and not UTF-8.
      'QUENTARO.CFG': Buffer.concat([
        Buffer.from('CORE: core.bin\nIPLROM: ipl.rom\nTITLE: Fifteen bytes é cut\nTAPEIMG: a.tape\n'),
        Buffer.from('TITLE: Spaces then  cut\nTAPEIMG: a.tape\nTITLE: \xff\xfe bytes\nTAPEIMG: a.tape\n', 'latin1'),
        Buffer.from('TITLE: Fourteen bytes\t  cut\nTAPEIMG: a.tape\nB: f1\n')]),
    });
    assert.equal(pack_in(dir).status, 0);
    const packed = read(join(dir, 'QUENTARO.GBA'));
    await open_folder(page, dir);
    assert.deepEqual(await download(page, 'Download QUENTARO.GBA'), packed);
    await run_to_end(page, () => page.getByRole('button', { name: 'Build image' }).click());
    assert.equal(await page.getByRole('alert').isVisible(), false);
    assert.deepEqual(await download(page, 'Download QUENTARO.GBA'), packed);
  });
});
