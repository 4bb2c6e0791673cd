// Build by hand: the form's image equals what quentaro-pack makes from the
// configuration the page offers, and a refusal names and focuses its control.
// browsers: chromium firefox webkit
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { rmSync, utimesSync, writeFileSync } from 'node:fs';
import {
  test, describe, browser_per_file, load, temp_dir, write_files, pack_in, download, shown, read, run_to_end,
} from './support.mjs';

const session = browser_per_file();

const inputs = {
  'core.bin': 'CORE-0123456789'.repeat(20),
  'ipl.rom': 'IPL-ROM-'.repeat(16),
  'a.tape': 'SIDE-A|'.repeat(30),
  'b.tape': 'SIDE-B|'.repeat(20),
  'c.tape': 'MAZE:'.repeat(40),
  'd.tape': 'TUTOR.'.repeat(25),
};

const title = (page, n) => page.getByRole('group', { name: `Title ${n}`, exact: true });
const field = (scope, label) => scope.getByLabel(label, { exact: true });

async function pick_inputs(page, dir) {
  await field(page, 'Emulator core').setInputFiles(join(dir, 'core.bin'));
  await field(page, 'IPL ROM').setInputFiles(join(dir, 'ipl.rom'));
}

async function add_title(page, n, name, tapes) {
  await page.getByRole('button', { name: 'Add title' }).click();
  const group = title(page, n);
  await field(group, 'Name').fill(name);
  if (tapes.length) await field(group, 'Tape images').setInputFiles(tapes);
  return group;
}

async function build(page) {
  await run_to_end(page, () => page.getByRole('button', { name: 'Build image' }).click());
}

describe('building by hand', () => {
  test("the form's image is quentaro-pack's from the offered configuration", async (t) => {
    const { page } = await session(t);
    await load(page);
    const dir = temp_dir(t);
    write_files(dir, inputs);
    await pick_inputs(page, dir);

    // Tapes picked out of order and put right; one picked too many.
    const first = await add_title(page, 1, 'Star Runner', [join(dir, 'b.tape'), join(dir, 'a.tape')]);
    await field(first, 'Tape images').setInputFiles(join(dir, 'd.tape'));
    await first.getByRole('listitem').filter({ hasText: 'a.tape' })
      .getByRole('button', { name: 'Move up' }).click();
    await first.getByRole('listitem').filter({ hasText: 'd.tape' })
      .getByRole('button', { name: 'Remove' }).click();
    const listed = await first.getByRole('listitem').allTextContents();
    assert.deepEqual(listed.map((text) => text.split('Move')[0]), ['a.tape, 210 bytes', 'b.tape, 140 bytes']);
    await field(first, 'A').focus();
    await field(first, 'A').selectOption('SPACE');
    await first.getByRole('button', { name: 'Keys for B' }).click();
    await first.getByRole('group', { name: 'BREAK to SHIFT' }).getByRole('button', { name: 'SHIFT' }).click();
    assert.equal(await field(first, 'B').inputValue(), 'SHIFT');

    // A name past 16 bytes of UTF-8, cut inside its "é".
    const second = await add_title(page, 2, 'Über Maze Walké', [join(dir, 'c.tape')]);
    await second.getByText('only the first 16 are kept: "Über Maze Walk\uFFFD", its last character cut in two.')
      .waitFor();
    await field(second, 'START').focus();
    await field(second, 'START').selectOption('F1');
    const third = await add_title(page, 3, 'Gone', [join(dir, 'd.tape')]);
    await third.getByRole('button', { name: 'Remove title' }).click();
    assert.equal(await page.getByRole('group', { name: /^Title \d+$/ }).count(), 2);

    await build(page);
    const image = await download(page, 'Download QUENTARO.GBA');
    writeFileSync(join(dir, 'QUENTARO.CFG'), await download(page, 'Download QUENTARO.CFG'));
    const native = pack_in(dir);
    assert.equal(native.status, 0, String(native.stderr));
    assert.deepEqual(image, read(join(dir, 'QUENTARO.GBA')));
    await page.getByText('Title 2 "Über Maze Walk\uFFFD": 200 bytes').waitFor();
  });

  // Each case sets up the form; `cfg` is the configuration it stands for,
  // which quentaro-pack refuses too. The page says what is wrong in the
  // form's terms (`says`): no line number, no name the user never gave;
  // where controls are empty, every one of them at once, top to bottom,
  // each marked and the first focused (`controls`).
  const refusals = [
    { name: 'an empty form', controls: [['Emulator core'], ['IPL ROM'], ['Add title', 'button']], core: false,
      rom: false, says: 'Pick the emulator core.\nPick the IPL ROM.\nAdd a title, then pick its tapes.', cfg: '',
      form: async () => {} },
    { name: "no IPL ROM, and a title's name and tapes",
      controls: [['IPL ROM'], ['Name', 'Title 1'], ['Tape images', 'Title 1']], rom: false,
      says: 'Pick the IPL ROM.\nTitle 1 needs a name.\nTitle 1 has no tape: pick its tapes.',
      cfg: 'CORE: core.bin\nTITLE: \nTITLE: U\nTAPEIMG: a.tape\n',
      form: async (page, dir) => {
        await add_title(page, 1, '', []);
        await add_title(page, 2, 'U', [join(dir, 'a.tape')]);
      } },
    { name: 'no title', control: ['Add title', 'button'], says: 'Add a title, then pick its tapes.',
      cfg: 'CORE: core.bin\nIPLROM: ipl.rom\n', form: async () => {} },
    { name: 'a title without tapes', control: ['Tape images', 'Title 1'], says: 'Title 1 has no tape: pick its tapes.',
      cfg: 'CORE: core.bin\nIPLROM: ipl.rom\nTITLE: T\nTITLE: U\nTAPEIMG: a.tape\n',
      form: async (page, dir) => {
        await add_title(page, 1, 'T', []);
        await add_title(page, 2, 'U', [join(dir, 'a.tape')]);
      } },
    { name: 'an empty name', control: ['Name', 'Title 1'], says: 'Title 1 needs a name.',
      cfg: 'CORE: core.bin\nIPLROM: ipl.rom\nTITLE: \nTAPEIMG: a.tape\n',
      form: async (page, dir) => { await add_title(page, 1, '', [join(dir, 'a.tape')]); } },
    { name: 'an empty tape', control: ['empty.tape', 'Title 1'],
      says: 'Title 1, tape 2 (empty.tape) is empty: a file of 0 bytes cannot go into the image.',
      cfg: 'CORE: core.bin\nIPLROM: ipl.rom\nTITLE: T\nTAPEIMG: a.tape\nTAPEIMG: empty.tape\n',
      form: async (page, dir) => {
        await add_title(page, 1, 'T', [join(dir, 'a.tape'), join(dir, 'empty.tape')]);
      } },
    { name: 'an empty core', control: ['Emulator core'], core: 'empty.tape',
      says: 'The emulator core (empty.tape) is empty: a file of 0 bytes cannot go into the image.',
      cfg: 'CORE: empty.tape\nIPLROM: ipl.rom\nTITLE: T\nTAPEIMG: a.tape\n',
      form: async (page, dir) => { await add_title(page, 1, 'T', [join(dir, 'a.tape')]); } },
    { name: 'no core', control: ['Emulator core'], core: false, says: 'Pick the emulator core.',
      cfg: 'IPLROM: ipl.rom\nTITLE: T\nTAPEIMG: a.tape\n',
      form: async (page, dir) => { await add_title(page, 1, 'T', [join(dir, 'a.tape')]); } },
    { name: 'no IPL ROM', control: ['IPL ROM'], rom: false, says: 'Pick the IPL ROM.',
      cfg: 'CORE: core.bin\nTITLE: T\nTAPEIMG: a.tape\n',
      form: async (page, dir) => { await add_title(page, 1, 'T', [join(dir, 'a.tape')]); } },
    { name: 'a tape gone since it was picked', control: ['gone.tape', 'Title 1'],
      says: 'Title 1, tape 2 (gone.tape) could not be read: check that the file is still there and may be read, ' +
        'then try again.',
      form: async (page, dir) => {
        await add_title(page, 1, 'T', [join(dir, 'a.tape'), join(dir, 'gone.tape')]);
        rmSync(join(dir, 'gone.tape'));
      } },
  ];

  function control(page, [label, where]) {
    if (where === 'button') return page.getByRole('button', { name: label, exact: true });
    const scope = where ? title(page, where.slice(-1)) : page;
    if (label.endsWith('.tape')) {
      return scope.getByRole('listitem', { name: new RegExp(`^${label.replace('.', '\\.')},`) });
    }
    return field(scope, label);
  }

  test('refusals say in the form\'s terms what is wrong, and focus their control', async (t) => {
    const { page } = await session(t);
    for (const refusal of refusals) {
      await load(page);
      const dir = temp_dir(t);
      write_files(dir, { ...inputs, 'empty.tape': '', 'gone.tape': 'GONE' });
      if (refusal.cfg) {
        writeFileSync(join(dir, 'QUENTARO.CFG'), refusal.cfg);
        assert.equal(pack_in(dir).status, 255, refusal.name);
      }
      if (refusal.core !== false) await field(page, 'Emulator core').setInputFiles(join(dir, refusal.core ?? 'core.bin'));
      if (refusal.rom !== false) await field(page, 'IPL ROM').setInputFiles(join(dir, 'ipl.rom'));
      await refusal.form(page, dir);
      await build(page);
      assert.equal(await page.getByRole('alert').textContent(), refusal.says, refusal.name);
      const marked = (refusal.controls ?? [refusal.control]).map((which) => control(page, which));
      for (const node of marked) assert.equal(await node.getAttribute('aria-invalid'), 'true', refusal.name);
      assert.equal(await page.locator('main [aria-invalid=true]').count(), marked.length, refusal.name);
      assert.ok(await marked[0].evaluate((node) => node === document.activeElement), refusal.name);
    }

    // The last refusal leaves the page ready to build again.
    await title(page, 1).getByRole('listitem', { name: /^gone\.tape,/ })
      .getByRole('button', { name: 'Remove' }).click();
    await build(page);
    await page.getByRole('link', { name: 'Download QUENTARO.GBA' }).waitFor();
  });

  test('Add title stops at as many titles as an image holds, and says so', async (t) => {
    const { page } = await session(t);
    await load(page);
    const add = page.getByRole('button', { name: 'Add title' });
    const note = 'An image holds at most 16 titles: remove one to add another.';
    for (let n = 1; n <= 16; ++n) {
      assert.equal(await add.isDisabled(), false, `before title ${n}`);
      await add.click();
      await title(page, n).waitFor();
    }
    assert.equal(await add.isDisabled(), true);
    await page.getByText(note, { exact: true }).waitFor();
    assert.equal(await add.evaluate((node) => document.getElementById(node.getAttribute('aria-describedby'))
      .textContent), note);
    await title(page, 3).getByRole('button', { name: 'Remove title' }).click();
    assert.equal(await add.isDisabled(), false);
    await page.getByText(note, { exact: true }).waitFor({ state: 'hidden' });
  });

  test('a file gone since it was picked is said so beside the message', async (t) => {
    const { page } = await session(t);
    await load(page);
    const dir = temp_dir(t);
    write_files(dir, { ...inputs, 'gone.tape': 'GONE' });
    await pick_inputs(page, dir);
    await add_title(page, 1, 'T', [join(dir, 'gone.tape')]);
    rmSync(join(dir, 'gone.tape'));
    await build(page);
    assert.equal(await page.getByRole('alert').textContent(), 'Title 1, tape 1 (gone.tape) could not be read: ' +
      'check that the file is still there and may be read, then try again.');
    // As gone (Chromium, WebKit), or as a read the browser refused (Firefox).
    await page.getByText(/^(The browser no longer finds|This browser did not let the page read) "gone\.tape".* Pick it again/)
      .waitFor();
  });

  test('every picked file goes in, whatever its name, and the page says what to save it as', async (t) => {
    const { page } = await session(t);
    await load(page);
    const dir = temp_dir(t);
    write_files(dir, { ...inputs, 'one/x.tape': 'first', 'two/x.tape': 'second one',
                       'three/QUENTARO.CFG': 'a tape named as the configuration', 'four/X.TAPE': 'fourth' });
    await pick_inputs(page, dir);
    await add_title(page, 1, 'T', ['one/x.tape', 'two/x.tape', 'three/QUENTARO.CFG', 'four/X.TAPE']
      .map((name) => join(dir, name)));
    await build(page);
    const image = await download(page, 'Download QUENTARO.GBA');
    const config = await download(page, 'Download QUENTARO.CFG');
    const saves = await page.getByRole('list', { name: 'Names to save files under' }).getByRole('listitem')
      .allTextContents();
    assert.deepEqual(saves, [
      'Save the file picked as Title 1, tape 2 (x.tape, 10 bytes) as "x (2).tape".',
      'Save the file picked as Title 1, tape 3 (QUENTARO.CFG, 33 bytes) as "QUENTARO (2).CFG".',
      'Save the file picked as Title 1, tape 4 (X.TAPE, 6 bytes) as "X (3).TAPE".',
    ]);

    // A folder saved as the page says packs the very same image.
    const saved = temp_dir(t);
    write_files(saved, { 'core.bin': inputs['core.bin'], 'ipl.rom': inputs['ipl.rom'], 'x.tape': 'first',
                         'x (2).tape': 'second one', 'QUENTARO (2).CFG': 'a tape named as the configuration',
                         'X (3).TAPE': 'fourth', 'QUENTARO.CFG': config });
    const native = pack_in(saved);
    assert.equal(native.status, 0, String(native.stderr));
    assert.deepEqual(image, read(join(saved, 'QUENTARO.GBA')));
  });
});

describe('a file picked again', () => {
  // One file picked twice, the second time for another title, is one file
  // of the configuration; another of the same name, size and time, but not
  // the same bytes, is not.
  test('keeps its name, and another of its name, size and time does not', async (t) => {
    const { page } = await session(t);
    await load(page);
    const dir = temp_dir(t);
    write_files(dir, { ...inputs, 'maze.tape': 'MAZE-ONE', 'other/maze.tape': 'MAZE-TWO' });
    const time = new Date('2024-05-01T12:00:00Z');
    for (const name of ['maze.tape', 'other/maze.tape']) utimesSync(join(dir, name), time, time);
    await pick_inputs(page, dir);
    await add_title(page, 1, 'One', [join(dir, 'maze.tape')]);
    await add_title(page, 2, 'Two', [join(dir, 'maze.tape'), join(dir, 'other/maze.tape')]);
    await build(page);
    const config = await download(page, 'Download QUENTARO.CFG');
    assert.equal(config.toString(), 'CORE: core.bin\nIPLROM: ipl.rom\nTITLE: One\nTAPEIMG: maze.tape\n' +
      'TITLE: Two\nTAPEIMG: maze.tape\nTAPEIMG: maze (2).tape\n');
    const saves = await page.getByRole('list', { name: 'Names to save files under' }).getByRole('listitem')
      .allTextContents();
    assert.deepEqual(saves, ['Save the file picked as Title 2, tape 2 (maze.tape, 8 bytes) as "maze (2).tape".']);
    const saved = temp_dir(t);
    write_files(saved, { 'core.bin': inputs['core.bin'], 'ipl.rom': inputs['ipl.rom'], 'maze.tape': 'MAZE-ONE',
                         'maze (2).tape': 'MAZE-TWO', 'QUENTARO.CFG': config });
    const native = pack_in(saved);
    assert.equal(native.status, 0, String(native.stderr));
    assert.deepEqual(await download(page, 'Download QUENTARO.GBA'), read(join(saved, 'QUENTARO.GBA')));
  });
});

describe('names no line can carry', () => {
  test('a title name is said at once by its field, and the build names the field', async (t) => {
    const { page } = await session(t);
    await load(page);
    await page.getByRole('button', { name: 'Add title' }).click();
    const name = field(title(page, 1), 'Name');
    await name.fill('  Padded  ');
    await title(page, 1).getByText('Spaces at its start and end are dropped.').waitFor();
    await name.fill('N'.repeat(300));
    const warning = 'The name is 300 bytes, more than a line of QUENTARO.CFG holds: shorten it to build.';
    await title(page, 1).getByText(warning).waitFor();
    await page.getByRole('button', { name: 'Build image' }).click();
    const alert = page.getByRole('alert');
    await alert.waitFor();
    assert.equal(await alert.textContent(), `Title 1, Name: ${warning}`);
    assert.ok(await name.evaluate((node) => node === document.activeElement));
    assert.equal(await name.getAttribute('aria-invalid'), 'true');
  });

  test('a file name is said at once by its tape, and the file goes in under a name a line can carry',
    async (t) => {
      const { page } = await session(t);
      await load(page);
      const dir = temp_dir(t);
      const odd = [' spaced.tape ', 'back\\slash.tape', 'line\nfeed.tape'];
      write_files(dir, { ...inputs, [odd[0]]: 'one', [odd[1]]: 'two', [odd[2]]: 'three' });
      await pick_inputs(page, dir);
      const group = await add_title(page, 1, 'T', odd.map((name) => join(dir, name)));
      assert.equal(await group.getByText('No line of QUENTARO.CFG can name').count(), 3);
      await build(page);
      const saves = await page.getByRole('list', { name: 'Names to save files under' }).getByRole('listitem')
        .allTextContents();
      assert.deepEqual(saves.map((text) => text.replace(/^[\s\S]* as /, '')),
        ['"spaced.tape".', '"back_slash.tape".', '"line_feed.tape".']);
      const saved = temp_dir(t);
      write_files(saved, { 'core.bin': inputs['core.bin'], 'ipl.rom': inputs['ipl.rom'], 'spaced.tape': 'one',
        'back_slash.tape': 'two', 'line_feed.tape': 'three',
        'QUENTARO.CFG': await download(page, 'Download QUENTARO.CFG') });
      const native = pack_in(saved);
      assert.equal(native.status, 0, String(native.stderr));
      assert.deepEqual(await download(page, 'Download QUENTARO.GBA'), read(join(saved, 'QUENTARO.GBA')));
    });
});
