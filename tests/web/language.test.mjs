// The page in Japanese and in English: the browser's language chooses, the
// control switches and the choice is remembered where the browser lets the
// page keep it. The Japanese page has no English word left but key names,
// file names and the messages it quotes, which are the English page's.
import assert from 'node:assert/strict';
import { join } from 'node:path';
import {
  test, describe, browser_per_file, load, temp_dir, write_files, pack_in, shown, run_to_end,
} from './support.mjs';
import { catalogues } from '../../web/words/words.js';

const session = browser_per_file();

const file = (name, text) => ({ name, mimeType: 'application/octet-stream', buffer: Buffer.from(text) });
const heading = (page) => page.getByRole('heading', { level: 1 });

describe('the catalogues', () => {
  test('hold the same words, each of the same kind', () => {
    const { en, ja } = catalogues;
    assert.deepEqual(Object.keys(ja).sort(), Object.keys(en).sort());
    for (const [name, word] of Object.entries(en)) {
      const kind = (w) => (Array.isArray(w) ? `array of ${w.length}` : typeof w);
      assert.equal(kind(ja[name]), kind(word), name);
      if (typeof word === 'function') assert.equal(ja[name].length, word.length, `${name}'s arguments`);
    }
  });
});

describe('the language', () => {
  // The browser's language, as navigator.language gives it.
  const cases = [
    { locale: 'ja', lang: 'ja' }, { locale: 'ja-JP', lang: 'ja' }, { locale: 'en-US', lang: 'en' },
    { locale: 'de-DE', lang: 'en' }, { locale: 'zh-TW', lang: 'en' },
  ];
  for (const { locale, lang } of cases) {
    test(`is the browser's: ${locale} gives ${lang}`, async (t) => {
      const { page } = await session(t, { locale });
      await load(page);
      assert.equal(await page.evaluate(() => document.documentElement.lang), lang);
      assert.equal(await heading(page).textContent(), lang === 'ja' ? 'カートリッジを作る' : 'Build a cartridge');
      await page.getByRole('button', { name: lang === 'ja' ? 'English' : '日本語', exact: true }).waitFor();
    });
  }

  test('switches with its control and is remembered, from file:// too', async (t) => {
    const { page, context } = await session(t, { locale: 'en-US' });
    await load(page);
    // What the form holds stays through a switch.
    await page.getByRole('button', { name: 'Add title', exact: true }).click();
    await page.getByRole('group', { name: 'Title 1', exact: true }).getByLabel('Name', { exact: true }).fill('Kept');

    await page.getByRole('button', { name: '日本語', exact: true }).click();
    assert.equal(await heading(page).textContent(), 'カートリッジを作る');
    assert.equal(await page.title(), 'quentaro-pack: カートリッジを作る');
    assert.equal(await page.evaluate(() => document.documentElement.lang), 'ja');
    const switched = page.getByRole('button', { name: 'English', exact: true });
    assert.ok(await switched.evaluate((node) => node === document.activeElement && node.lang === 'en'));
    const title = page.getByRole('group', { name: 'タイトル 1', exact: true });
    assert.equal(await title.getByLabel('名前', { exact: true }).inputValue(), 'Kept');

    const again = await context.newPage();
    await load(again);
    assert.equal(await heading(again).textContent(), 'カートリッジを作る');
    await again.close();

    await switched.click();
    assert.equal(await heading(page).textContent(), 'Build a cartridge');
    await page.getByRole('group', { name: 'Title 1', exact: true }).waitFor();
    const back = await context.newPage();
    await load(back);
    assert.equal(await heading(back).textContent(), 'Build a cartridge');
  });

  test('works where the browser keeps nothing for a page', async (t) => {
    const { page, context } = await session(t, { locale: 'ja-JP' });
    await context.addInitScript(() => {
      Object.defineProperty(window, 'localStorage', {
        get() { throw new DOMException('The page may not keep anything.', 'SecurityError'); },
      });
    });
    await load(page);
    assert.equal(await heading(page).textContent(), 'カートリッジを作る');
    await page.getByRole('button', { name: 'English', exact: true }).click();
    assert.equal(await heading(page).textContent(), 'Build a cartridge');
    await page.getByRole('button', { name: 'Add title', exact: true }).click();
    await page.getByRole('group', { name: 'Title 1', exact: true }).waitFor();
    // Not kept: the browser's language again.
    const again = await context.newPage();
    await load(again);
    assert.equal(await heading(again).textContent(), 'カートリッジを作る');
  });
});

describe('a refusal in Japanese', () => {
  // A hand build of a title without tapes, in `locale`: the alert's text and
  // the part of it marked as English.
  async function refused_build(t, locale, labels) {
    const { page } = await session(t, { locale });
    await load(page);
    await page.getByLabel(labels.core, { exact: true }).setInputFiles(file('emu.bin', 'CORE'));
    await page.getByLabel('IPL ROM', { exact: true }).setInputFiles(file('boot.rom', 'ROM'));
    await page.getByRole('button', { name: labels.add, exact: true }).click();
    await page.getByLabel(labels.name, { exact: true }).fill('x');
    await page.getByRole('button', { name: labels.build, exact: true }).click();
    const alert = page.getByRole('alert');
    await alert.waitFor();
    return { page, text: await alert.textContent(), english: await alert.locator('[lang=en]').allTextContents() };
  }

  test('of a hand build says in Japanese, in the form\'s terms, what is wrong, with no English sentence',
    async (t) => {
      const english = await refused_build(t, 'en-US',
        { core: 'Emulator core', add: 'Add title', name: 'Name', build: 'Build image' });
      assert.equal(english.text, 'Title 1 has no tape: pick its tapes.');
      assert.deepEqual(english.english, []);
      const japanese = await refused_build(t, 'ja-JP',
        { core: 'エミュレーターコア', add: 'タイトルを追加', name: '名前', build: 'イメージを作成' });
      assert.equal(japanese.text, 'タイトル 1にテープがありません。テープを選んでください。');
      assert.deepEqual(japanese.english, []);

      // Switched, the alert says it in the other language, still beside its control.
      await japanese.page.getByRole('button', { name: 'English', exact: true }).click();
      assert.equal(await japanese.page.getByRole('alert').textContent(), english.text);
      const tapes = japanese.page.getByLabel('Tape images', { exact: true });
      assert.equal(await tapes.getAttribute('aria-invalid'), 'true');
    });

  test("of a folder quotes quentaro-pack's message", async (t) => {
    const { page } = await session(t, { locale: 'ja-JP' });
    await load(page);
    const dir = temp_dir(t);
    write_files(dir, { 'core.bin': 'CORE', 'ipl.rom': 'ROM', 'QUENTARO.CFG': 'CORE: core.bin\nIPLROM: ipl.rom\n' +
      'TITLE: 星\nTAPEIMG: nowhere.tape\n' });
    const native = pack_in(dir);
    assert.equal(native.status, 255);
    await page.getByLabel('フォルダーを開く', { exact: true }).setInputFiles(dir);
    const alert = page.getByRole('alert');
    await alert.waitFor();
    assert.equal(await alert.textContent(), 'タイトル 1、テープ 1（nowhere.tape）がフォルダーにありません。ファイルを' +
      `加えるか、QUENTARO.CFGの名前を直してください。\nコマンドラインのメッセージ（英語）: ${shown(native.stderr)}`);
    assert.deepEqual(await alert.locator('[lang=en]').allTextContents(), [shown(native.stderr)]);
  });
});

// Every word the page shows or names a node by, but what is not the page's
// own: key names (the menus' keys and the picker's rows), file names, the
// configuration shown, code, and what is marked as English (the command
// line's text, quoted).
function english_left() {
  const skipped = 'script, style, #config-text, code, [lang=en], option:not([value=none]), .key-row[role=group]';
  const pieces = [document.title];
  const walker = document.createTreeWalker(document.documentElement, NodeFilter.SHOW_TEXT);
  for (let node = walker.nextNode(); node; node = walker.nextNode()) {
    if (!node.parentElement.closest(skipped)) pieces.push(node.data);
  }
  for (const node of document.querySelectorAll('[aria-label], [title], [placeholder], [alt]')) {
    if (node.closest(skipped)) continue;
    for (const name of ['aria-label', 'title', 'placeholder', 'alt']) {
      if (node.hasAttribute(name)) pieces.push(node.getAttribute(name));
    }
  }
  // File names, the names of tools and formats, and the buttons and keys of the test's titles.
  const names = new RegExp(['[^\\s、。「」（）:]*\\.(tape|bin|rom|CFG|GBA|zip)\\b', 'IPL ROM', 'MiB', 'UTF-8',
    'WebAssembly', 'quentaro-\\w+', '\\b(A|B|L|R|START|SPACE|CR)\\b'].join('|'), 'g');
  return pieces.map((piece) => piece.replace(names, '')).filter((piece) => /[A-Za-z]/.test(piece));
}

// A folder of two titles with Japanese names, packed by quentaro-pack too.
function japanese_folder(t) {
  const dir = temp_dir(t);
  write_files(dir, {
    'core.bin': 'C'.repeat(300), 'ipl.rom': 'R'.repeat(64), 'tapes/あ.tape': 'T'.repeat(99), 'い.tape': 'U'.repeat(40),
    'QUENTARO.CFG': 'CORE: core.bin\nIPLROM: ipl.rom\nTITLE: 星の旅\nTAPEIMG: tapes/あ.tape\nA: SPACE\n' +
      'TITLE: 月\nTAPEIMG: い.tape\nSTART: CR\n',
  });
  assert.equal(pack_in(dir).status, 0);
  return dir;
}

test('the Japanese page has no English word left in any state a person reaches', async (t) => {
  const { page } = await session(t, { locale: 'ja-JP' });
  const dir = japanese_folder(t);
  const left = [];
  const check = async (state) => {
    for (const piece of await page.evaluate(english_left)) left.push(`${state}: ${piece}`);
  };

  await load(page);
  await check('opened');

  await page.getByLabel('フォルダーを開く', { exact: true }).setInputFiles(dir);
  await page.getByRole('status').filter({ hasText: /^フォルダーをパックしました/ }).waitFor();
  await page.getByText('QUENTARO.CFGを表示', { exact: true }).click();
  await check('a folder packed');

  const first = page.getByRole('group', { name: 'タイトル 1', exact: true });
  await first.getByRole('button', { name: 'キー（A）', exact: true }).click();
  await first.getByRole('group', { name: 'タイトル 1の Aのキー', exact: true }).waitFor();
  await check('a key picker open');
  await page.keyboard.press('Escape');

  await page.getByRole('button', { name: 'タイトルを追加', exact: true }).click();
  await page.getByRole('button', { name: 'イメージを作成', exact: true }).click();
  await page.getByRole('alert').waitFor();
  await check('a hand build refused');

  await page.getByLabel('.zipを開く', { exact: true }).setInputFiles(
    { name: 'cartridge.zip', mimeType: 'application/zip', buffer: Buffer.from('PK\x05\x06') });
  await page.getByRole('alert').filter({ hasText: /^cartridge.zipは .zipとして読めません/ }).waitFor();
  await check('a .zip refused');

  await page.getByLabel('イメージを開く', { exact: true }).setInputFiles(join(dir, 'QUENTARO.GBA'));
  await page.getByRole('table', { name: 'タイトル' }).waitFor();
  await check('an image listed');

  await page.getByRole('button', { name: 'フォームで編集', exact: true }).click();
  await page.getByRole('dialog', { name: 'フォームで編集' }).waitFor();
  await check('the edit dialog open');

  assert.deepEqual(left, []);
});

test('switched to Japanese after a folder, a refusal and a listing, the page shows them in Japanese', async (t) => {
  const { page } = await session(t, { locale: 'en-US' });
  const dir = japanese_folder(t);
  await load(page);
  await page.getByLabel('Open a folder', { exact: true }).setInputFiles(dir);
  await page.getByRole('status').filter({ hasText: /^Packed the folder/ }).waitFor();
  await page.getByRole('button', { name: 'Add title', exact: true }).click();
  await page.getByRole('button', { name: 'Build image', exact: true }).click();
  const alert = page.getByRole('alert');
  await alert.waitFor();
  const message = await alert.textContent();
  await page.getByLabel('Open an image', { exact: true }).setInputFiles(join(dir, 'QUENTARO.GBA'));
  await page.getByRole('table', { name: 'Titles' }).waitFor();

  await page.getByRole('button', { name: '日本語', exact: true }).click();
  assert.deepEqual(await page.evaluate(english_left), []);
  assert.equal(message, 'Title 3 needs a name.\nTitle 3 has no tape: pick its tapes.');
  assert.equal(await alert.textContent(), 'タイトル 3に名前を付けてください。\nタイトル 3にテープがありません。テープを選んで' +
    'ください。');
  await page.getByRole('table', { name: 'タイトル' }).waitFor();
  // The refused control is marked still, with the alert beside it.
  const third = page.getByRole('group', { name: 'タイトル 3', exact: true });
  assert.equal(await third.getByLabel('名前', { exact: true }).getAttribute('aria-invalid'), 'true');
  assert.equal(await third.getByRole('alert').count(), 1);
});

// What each refusal says, in each language: the page's words in the form's
// terms, and for a folder the command line's message quoted after them.
describe('a refusal in either language', () => {
  const core = file('emu.bin', 'CORE');
  const rom = file('boot.rom', 'ROM');
  const hand_builds = [
    { name: 'an empty form', en: 'Pick the emulator core.\nPick the IPL ROM.\nAdd a title, then pick its tapes.',
      ja: 'エミュレーターコアを選んでください。\nIPL ROMを選んでください。\nタイトルを追加して、そのテープを選んでください。' },
    { name: 'no core', rom, tapes: [file('a.tape', 'A')], title: 'T', en: 'Pick the emulator core.',
      ja: 'エミュレーターコアを選んでください。' },
    { name: 'no IPL ROM', core, tapes: [file('a.tape', 'A')], title: 'T', en: 'Pick the IPL ROM.',
      ja: 'IPL ROMを選んでください。' },
    { name: 'a nameless title', core, rom, tapes: [file('a.tape', 'A')], title: '', en: 'Title 1 needs a name.',
      ja: 'タイトル 1に名前を付けてください。' },
    { name: 'an empty tape', core, rom, tapes: [file('empty.tape', '')], title: 'T',
      en: 'Title 1, tape 1 (empty.tape) is empty: a file of 0 bytes cannot go into the image.',
      ja: 'タイトル 1、テープ 1（empty.tape）は空です。0 バイトのファイルはイメージに入れられません。' },
  ];
  const labels = {
    en: { core: 'Emulator core', rom: 'IPL ROM', add: 'Add title', name: 'Name', tapes: 'Tape images',
          build: 'Build image', folder: 'Open a folder' },
    ja: { core: 'エミュレーターコア', rom: 'IPL ROM', add: 'タイトルを追加', name: '名前', tapes: 'テープイメージ',
          build: 'イメージを作成', folder: 'フォルダーを開く' },
  };
  for (const lang of ['en', 'ja']) {
    const l = labels[lang];
    test(`of a hand build, in ${lang}`, async (t) => {
      const { page } = await session(t, { locale: lang === 'ja' ? 'ja-JP' : 'en-US' });
      for (const c of hand_builds) {
        await load(page);
        if (c.core) await page.getByLabel(l.core, { exact: true }).setInputFiles(c.core);
        if (c.rom) await page.getByLabel(l.rom, { exact: true }).setInputFiles(c.rom);
        if (c.tapes) {
          await page.getByRole('button', { name: l.add, exact: true }).click();
          await page.getByLabel(l.name, { exact: true }).fill(c.title);
          await page.getByLabel(l.tapes, { exact: true }).setInputFiles(c.tapes);
        }
        await run_to_end(page, () => page.getByRole('button', { name: l.build, exact: true }).click());
        assert.equal(await page.getByRole('alert').textContent(), c[lang], c.name);
        assert.equal(await page.getByRole('alert').locator('[lang=en]').count(), 0, c.name);
      }
    });

    test(`of a folder, with the notes that point at the fix, in ${lang}`, async (t) => {
      const { page } = await session(t, { locale: lang === 'ja' ? 'ja-JP' : 'en-US' });
      await load(page);
      const base = 'CORE: core.bin\nIPLROM: ipl.rom\nTITLE: T\n';
      const folders = [
        { name: 'a misspelt tape', files: { 'maze.tape': 'M' }, cfg: `${base}TAPEIMG: maze2.tape\n`,
          en: 'Title 1, tape 1 (maze2.tape) is not in the folder: add it, or correct its name in QUENTARO.CFG.',
          ja: 'タイトル 1、テープ 1（maze2.tape）がフォルダーにありません。ファイルを加えるか、QUENTARO.CFGの名前を' +
            '直してください。',
          note: { en: 'There is no maze2.tape in the folder, but there is maze.tape: did you mean it?',
                  ja: 'フォルダーに maze2.tapeはありませんが、maze.tapeがあります。こちらのことですか？' } },
        { name: 'a tape of 0 bytes', files: { 'empty.tape': '' }, cfg: `${base}TAPEIMG: empty.tape\n`,
          en: 'Title 1, tape 1 (empty.tape) is empty: a file of 0 bytes cannot go into the image.',
          ja: 'タイトル 1、テープ 1（empty.tape）は空です。0 バイトのファイルはイメージに入れられません。' },
        { name: 'a folder named as a tape', files: { 'tapes/a.tape': 'A' }, cfg: `${base}TAPEIMG: tapes\n`,
          en: 'Title 1, tape 1 (tapes) is a folder, not a file: name a file there.',
          ja: 'タイトル 1、テープ 1（tapes）はフォルダーで、ファイルではありません。そこにはファイルを指定してください。',
          row: { en: 'tapes: a folder, not a file', ja: 'tapes: フォルダーで、ファイルではありません' } },
      ];
      for (const c of folders) {
        const dir = temp_dir(t);
        write_files(dir, { 'core.bin': 'CORE', 'ipl.rom': 'ROM', ...c.files, 'QUENTARO.CFG': c.cfg });
        const native = pack_in(dir);
        assert.equal(native.status, 255, c.name);
        await run_to_end(page, () => page.getByLabel(l.folder, { exact: true }).setInputFiles(dir));
        const said = lang === 'ja' ? 'コマンドラインのメッセージ（英語）:' : 'The command line says:';
        assert.equal(await page.getByRole('alert').textContent(), `${c[lang]}\n${said} ${shown(native.stderr)}`,
          c.name);
        assert.deepEqual(await page.getByRole('alert').locator('[lang=en]').allTextContents(), [shown(native.stderr)]);
        const notes = await page.locator('#notes li').allTextContents();
        assert.deepEqual(notes, c.note ? [c.note[lang]] : [], c.name);
        // Beside the tape it is about: the alert, then its notes, in the title's group.
        const first = page.getByRole('group', { name: lang === 'ja' ? 'タイトル 1' : 'Title 1', exact: true });
        assert.ok(await first.getByRole('alert').evaluate((alert) => alert.nextElementSibling.id === 'notes'), c.name);
        if (c.row) assert.equal(await first.getByRole('listitem', { name: c.row[lang], exact: true }).count(), 1);
      }
    });
  }
});
