// Open a .zip: a cartridge folder's .zip, however it was made, packs the
// image quentaro-pack makes in the folder, picked or dropped; one that is no
// cartridge folder, or is damaged, is refused in the page's words.
// browsers: chromium firefox webkit
// The drop is left out in WebKit, whose WebDriver cannot drop files.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import {
  mkdirSync, readFileSync, readdirSync, renameSync, rmSync, symlinkSync, truncateSync, writeFileSync,
} from 'node:fs';
import { join } from 'node:path';
import {
  test, describe, browser_kind, browser_per_file, load, temp_dir, pack_in, demo_folder, download, read, run_to_end,
  quoted_message, shown,
} from './support.mjs';
import {
  deflated_zeros, encoded, entry_data, folder_archives, info_zip, python_zip, raw_zip, zeros_crc,
} from './zip_archives.mjs';
import { memory_watch } from './memory.mjs';
import { catalogues } from '../../web/words/words.js';

const session = browser_per_file();
const { en, ja } = catalogues;

// The demo's folder, its archives and the image quentaro-pack makes there.
async function demo(t) {
  const root = temp_dir(t);
  const dir = join(root, 'demo');
  demo_folder(dir);
  mkdirSync(join(root, 'zips'));
  const archives = await folder_archives(dir, join(root, 'zips'));
  assert.equal(pack_in(dir).status, 0);
  return { root, dir, archives, image: read(join(dir, 'QUENTARO.GBA')) };
}

// The demo's folder and the image quentaro-pack makes there, alone.
function demo_image(t) {
  const root = temp_dir(t);
  const dir = join(root, 'demo');
  demo_folder(dir);
  assert.equal(pack_in(dir).status, 0);
  return { root, dir, image: read(join(dir, 'QUENTARO.GBA')) };
}

// The demo folder's files as entries of an archive written here.
const demo_entries = (dir) => readdirSync(dir).filter((name) => name !== 'QUENTARO.GBA')
  .map((name) => ({ name, data: read(join(dir, name)) }));

const open_zip = (page, path, label = en.open_zip) =>
  run_to_end(page, () => page.getByLabel(label, { exact: true }).setInputFiles(path));

// The .zip packed: its status, its image and the form it filled.
async function assert_packed(page, image, what) {
  assert.equal(await page.getByRole('status').textContent(), en.packed(en.the_zip, 'QUENTARO.GBA', image.length),
    what);
  assert.deepEqual(await download(page, 'Download QUENTARO.GBA'), image, what);
  const first = page.getByRole('group', { name: 'Title 1', exact: true });
  assert.equal(await first.getByLabel('Name', { exact: true }).inputValue(), 'Star Runner', what);
  assert.equal(await page.getByRole('group', { name: /^Title \d+$/ }).count(), 3, what);
}

describe('a .zip', () => {
  test("of the demo's folder, stored or deflated, ZIP64, with its folder or without, packs the demo's image",
    async (t) => {
      const { page } = await session(t);
      await load(page);
      const { archives, image } = await demo(t);
      for (const { name, path } of archives) {
        await open_zip(page, path);
        await assert_packed(page, image, name);
      }
    });

  test('that is no cartridge folder, or is damaged, is refused in the words of the page', async (t) => {
    const { page } = await session(t);
    await load(page);
    const { root, dir } = await demo(t);
    const deflated = readFileSync(python_zip(dir, join(root, 'deflated.zip')));
    const flipped = Buffer.from(deflated);
    const { from, size } = entry_data(flipped, 'core.bin');
    flipped[from + (size >> 1)] ^= 0x55;
    const cases = [
      { name: 'no-config.zip', bytes: readFileSync(python_zip(dir, join(root, 'no-config.zip'),
        { files: ['core.bin', 'ipl.rom', 'maze-walk.tape'] })), says: (w) => w.zip_not_cartridge('no-config.zip',
        'QUENTARO.CFG') },
      { name: 'cut-short.zip', bytes: deflated.subarray(0, deflated.length - 30),
        says: (w) => w.zip_damaged('cut-short.zip') },
      { name: 'flipped.zip', bytes: flipped, says: (w) => w.zip_entry_damaged('flipped.zip', 'core.bin') },
    ];
    for (const { name, bytes, says } of cases) {
      const path = join(root, 'refused', name);
      mkdirSync(join(root, 'refused'), { recursive: true });
      writeFileSync(path, bytes);
      await open_zip(page, path);
      assert.equal(await page.getByRole('alert').textContent(), says(en), name);
      assert.equal(await page.getByRole('link', { name: 'Download QUENTARO.GBA' }).count(), 0, name);
    }
    // In Japanese, the same refusal in the Japanese words, and the next one too.
    await page.getByRole('button', { name: ja.language_name, exact: true }).click();
    assert.equal(await page.getByRole('alert').textContent(), cases[2].says(ja));
    await run_to_end(page, () => page.getByLabel(ja.open_zip, { exact: true })
      .setInputFiles(join(root, 'refused', cases[0].name)));
    assert.equal(await page.getByRole('alert').textContent(), cases[0].says(ja));
  });

  // Drops are synthetic, as in drop.test.mjs.
  test('dropped on the page is packed as picked, by its name or by its first bytes', {
    skip: browser_kind === 'webkit' && "WebKit's WebDriver cannot drop files",
  }, async (t) => {
    const { page } = await session(t);
    await load(page);
    const { archives, image } = await demo(t);
    const bytes = readFileSync(archives.find((archive) => archive.name === 'zip-deflated.zip').path);
    for (const name of ['demo.zip', 'cartridge']) {
      await run_to_end(page, async () => {
        const transfer = await page.evaluateHandle(({ name, bytes }) => {
          const data = new DataTransfer();
          data.items.add(new File([new Uint8Array(bytes)], name));
          return data;
        }, { name, bytes: [...bytes] });
        for (const type of ['dragenter', 'dragover', 'drop']) {
          await page.locator('main').dispatchEvent(type, { dataTransfer: transfer });
        }
      });
      await assert_packed(page, image, name);
    }
  });
});

// What quentaro-pack makes of `zip` unzipped into a folder of its own: its
// image, or its message.
function pack_unzipped(zip, dir) {
  mkdirSync(dir);
  const unzipped = spawnSync('unzip', ['-q', zip], { cwd: dir });
  assert.equal(unzipped.status, 0, unzipped.error ? `${unzipped.error} (apt-get install unzip)` : `${unzipped.stderr}`);
  const run = pack_in(dir);
  return run.status === 0 ? { image: read(join(dir, 'QUENTARO.GBA')) } : { message: shown(run.stderr) };
}

// The .zip opened: its image, or its refusal's message and notes.
async function outcome(page, path) {
  await open_zip(page, path);
  if (await page.getByRole('link', { name: 'Download QUENTARO.GBA' }).count() === 1) {
    return { image: await download(page, 'Download QUENTARO.GBA') };
  }
  return { message: await quoted_message(page), notes: await page.locator('#notes').textContent() };
}

describe('a .zip read as unzip and quentaro-pack in the unzipped folder read it', () => {
  // The demo's folder, its core a link (zip -y keeps links) to where each case puts it.
  const links = [
    { what: 'to the core inside the .zip', target: 'real/emu.bin' },
    { what: 'out of the .zip', target: '../elsewhere/emu.bin', why: 'zip_link_outside' },
    { what: 'to a folder', target: 'real', why: 'zip_link_folder' },
    { what: 'in a loop', target: 'core.bin', why: 'zip_link_loop' },
  ];
  test('a symbolic link packs as the file it names, or is refused as the command line refuses it', async (t) => {
    const { page } = await session(t);
    await load(page);
    const root = temp_dir(t);
    for (const [k, { what, target, why }] of links.entries()) {
      const dir = join(root, `${k}`, 'demo');
      demo_folder(dir);
      mkdirSync(join(dir, 'real'));
      renameSync(join(dir, 'core.bin'), join(dir, 'real', 'emu.bin'));
      symlinkSync(target, join(dir, 'core.bin'));
      const zip = info_zip(dir, join(root, `${k}`, 'demo.zip'), { options: ['-y'] });
      const expected = pack_unzipped(zip, join(root, `${k}`, 'unzipped'));
      const got = await outcome(page, zip);
      if (!why) {
        assert.deepEqual(got, expected, what);
        continue;
      }
      assert.equal(got.message, expected.message, what);
      assert.ok(got.notes.includes(en[why]('demo.zip', 'core.bin', target)), `${what}: ${got.notes}`);
    }
    // The last one's note in Japanese.
    await page.getByRole('button', { name: ja.language_name, exact: true }).click();
    assert.ok((await page.locator('#notes').textContent()).includes(ja.zip_link_loop('demo.zip', 'core.bin',
      'core.bin')));
  });

  test('two files of names one folder holds as one, or an end record that lies, are refused in words',
    async (t) => {
      const { page } = await session(t);
      await load(page);
      const { root, dir } = demo_image(t);
      const files = demo_entries(dir);
      const evil = { name: 'quentaro.cfg', data: Buffer.from('TITLE: EVIL\n') };
      const cases = [
        { name: 'twice.zip', bytes: raw_zip([...files, evil]), says: (w) => w.zip_duplicate('twice.zip',
          'QUENTARO.CFG', 'quentaro.cfg') },
        { name: 'lies.zip', bytes: raw_zip(files, { end: { count: -1 } }), says: (w) => w.zip_damaged('lies.zip') },
      ];
      for (const { name, bytes, says } of cases) {
        writeFileSync(join(root, name), bytes);
        await open_zip(page, join(root, name));
        assert.equal(await page.getByRole('alert').textContent(), says(en), name);
      }
      await page.getByRole('button', { name: ja.language_name, exact: true }).click();
      assert.equal(await page.getByRole('alert').textContent(), cases[1].says(ja));
    });
});

describe('a refused .zip', () => {
  test("fills the form with what it names, whose files are unpacked when it is built by hand", async (t) => {
    const { page } = await session(t);
    await load(page);
    const { root, dir, image } = demo_image(t);
    const cfg = join(dir, 'QUENTARO.CFG');
    writeFileSync(cfg, `${read(cfg)}TAPEIMG: missing.tape\n`);
    const expected = pack_in(dir);
    const zip = python_zip(dir, join(root, 'missing.zip'), { files: readdirSync(dir).filter((name) =>
      name !== 'QUENTARO.GBA') });
    await open_zip(page, zip);
    assert.equal(await quoted_message(page), shown(expected.stderr));
    const last = page.getByRole('group', { name: 'Title 3', exact: true });
    await last.getByRole('listitem').filter({ hasText: 'missing.tape' }).getByRole('button', { name: 'Remove' })
      .click();
    await run_to_end(page, () => page.getByRole('button', { name: 'Build image' }).click());
    assert.deepEqual(await download(page, 'Download QUENTARO.GBA'), image);
  });
});

describe('a .zip built to unpack to far more than it holds', () => {
  // The demo's folder with more: entries of deflated zeros, each of a
  // stream of its own or one stream for all.
  const bomb_size = 1 + 258 * 16646772;  // 4 GiB less 118 bytes: no ZIP64
  const kernel = () => ({ bytes: deflated_zeros(bomb_size), size: bomb_size, crc: zeros_crc(bomb_size) });
  const refused_in = 10000;
  const memory_bound = 1 << 30;

  // The .zip opened within `refused_in`, the page's memory within
  // `memory_bound` of what it was before (Chromium's processes, which this
  // machine's /proc shows).
  async function opened_in_bounds(page, path) {
    const watch = browser_kind === 'chromium' ? memory_watch() : null;
    await page.getByLabel(en.open_zip, { exact: true }).setInputFiles(path);
    await page.waitForFunction(() => !document.querySelector('#alert').hidden ||
      !document.querySelector('#downloads').hidden, null, { timeout: refused_in });
    if (watch) assert.ok(watch.peak() < memory_bound, `the page grew by ${watch.peak()} bytes`);
  }

  test('of 4 GiB of zeros in 4 MiB that the configuration does not name packs, within seconds', async (t) => {
    const { page } = await session(t);
    await load(page);
    const { root, dir, image } = demo_image(t);
    const path = join(root, 'bomb.zip');
    writeFileSync(path, raw_zip([...demo_entries(dir), { name: 'zeros.bin', deflated: kernel() }]));
    await opened_in_bounds(page, path);
    await assert_packed(page, image, 'bomb.zip');
  });

  test('of a tape that says 1 MiB and unpacks to 4 GiB is damaged, within seconds', async (t) => {
    const { page } = await session(t);
    await load(page);
    const { root, dir } = demo_image(t);
    const path = join(root, 'bomb.zip');
    writeFileSync(path, raw_zip(demo_entries(dir).map((entry) => (entry.name === 'maze-walk.tape'
      ? { name: entry.name, deflated: { ...kernel(), size: 1 << 20 } } : entry))));
    await opened_in_bounds(page, path);
    assert.equal(await page.getByRole('alert').textContent(), en.zip_entry_damaged('bomb.zip', 'maze-walk.tape'));
  });

  test('of 16 tapes of one deflate stream of 4 GiB is refused, within seconds', async (t) => {
    const { page } = await session(t);
    await load(page);
    const { root, dir } = demo_image(t);
    const tapes = Array.from({ length: 16 }, (_, k) => `t${k + 1}.tape`);
    const cfg = { name: 'QUENTARO.CFG', data: Buffer.from('CORE: core.bin\nIPLROM: ipl.rom\nTITLE: Bomb\n' +
      tapes.map((tape) => `TAPEIMG: ${tape}\n`).join('')) };
    const shared = kernel();
    const files = demo_entries(dir).filter(({ name }) => name !== 'QUENTARO.CFG');
    const path = join(root, 'bomb.zip');
    writeFileSync(path, raw_zip([cfg, ...files, ...tapes.map((name, k) => ({ name, deflated: shared,
      shares: k === 0 ? undefined : files.length + 1 }))]));
    await opened_in_bounds(page, path);
    assert.equal(await page.getByRole('alert').textContent(), en.zip_overlap('bomb.zip', 't1.tape', 't2.tape'));
    await page.getByRole('button', { name: ja.language_name, exact: true }).click();
    assert.equal(await page.getByRole('alert').textContent(), ja.zip_overlap('bomb.zip', 't1.tape', 't2.tape'));
  });
});

describe('a large .zip', () => {
  // Every text the progress line and the status show from now on, in
  // order, kept in the page: the status's as "status: …".
  const record_progress = (page) => page.evaluate(() => {
    window.progress_seen = [];
    const label = document.getElementById('result-progress');
    const status = document.getElementById('status');
    new MutationObserver(() => window.progress_seen.push(label.textContent))
      .observe(label, { childList: true, characterData: true, subtree: true });
    new MutationObserver(() => window.progress_seen.push(`status: ${status.textContent}`))
      .observe(status, { childList: true, characterData: true, subtree: true });
  });
  const progress_seen = (page) => page.evaluate(() => window.progress_seen);

  test('is stopped by another picked while it is unpacked, which wins', async (t) => {
    const { page } = await session(t);
    await load(page);
    const { root, dir, image } = demo_image(t);
    const size = 480 << 20;
    const big = join(root, 'big.zip');
    writeFileSync(big, raw_zip([{ name: 'QUENTARO.CFG', data: Buffer.from('CORE: core.bin\nIPLROM: ipl.rom\n' +
      'TITLE: Big\nTAPEIMG: big.tape\n') }, { name: 'core.bin', data: read(join(dir, 'core.bin')) },
    { name: 'ipl.rom', data: read(join(dir, 'ipl.rom')) },
    { name: 'big.tape', deflated: { bytes: deflated_zeros(size), size, crc: zeros_crc(size) } }]));
    await record_progress(page);
    await page.getByLabel(en.open_zip, { exact: true }).setInputFiles(big);
    await page.getByText(/^Unpacking big\.tape: /).waitFor();
    const demo_zip = join(root, 'demo.zip');
    writeFileSync(demo_zip, raw_zip(demo_entries(dir)));
    await open_zip(page, demo_zip);
    await assert_packed(page, image, 'the .zip picked second');
    // A last run, after which the first one, had it gone on, would have shown its reading again.
    await open_zip(page, demo_zip);
    await assert_packed(page, image, 'the .zip picked last');
    const seen = await progress_seen(page);
    const packing = `status: ${en.packing(en.the_zip)}`;
    const second = seen.indexOf(packing, seen.indexOf(packing) + 1);
    assert.ok(second > 0 && seen.slice(second).every((text) => !/^(Unpacking|Reading) big\.tape/.test(text)),
      seen.join('; '));
  });

  // The 400 MiB tape, which Chromium refused as unreadable, and one
  // of 600 MiB, past what Chromium lets a page hold of what it makes where
  // the system's memory is short (about 500 MiB in all, here at times): it
  // packs, or Chromium refuses it in those words, never as unreadable.
  for (const mib of [400, 600]) {
    test(`with a tape of ${mib} MiB packs as quentaro-pack packs the folder, or says why this browser cannot`, {
      timeout: 180000,
      skip: mib > 500 && browser_kind !== 'chromium' && 'a browser that holds all it makes packs it as 400 MiB',
    }, async (t) => {
      const { page } = await session(t);
      await load(page);
      const { root, dir } = demo_image(t);
      const size = mib << 20;
      const cfg = join(dir, 'QUENTARO.CFG');
      writeFileSync(cfg, `${read(cfg)}TAPEIMG: big.tape\n`);
      writeFileSync(join(dir, 'big.tape'), '');
      truncateSync(join(dir, 'big.tape'), size);
      assert.equal(pack_in(dir).status, 0);
      const expected = createHash('sha256').update(read(join(dir, 'QUENTARO.GBA'))).digest('hex');
      const path = join(root, 'big.zip');
      const files = readdirSync(dir).filter((name) => name !== 'QUENTARO.GBA' && name !== 'big.tape')
        .map((name) => ({ name, data: read(join(dir, name)) }));
      writeFileSync(path, raw_zip([...files,
        { name: 'big.tape', deflated: { bytes: deflated_zeros(size), size, crc: zeros_crc(size) } }]));
      rmSync(join(dir, 'big.tape'));
      await open_zip(page, path);
      if (browser_kind === 'chromium' && mib > 500 && await page.getByRole('alert').count() === 1) {
        assert.equal(await page.getByRole('alert').textContent(), en.zip_too_large('big.zip', 'big.tape', size));
        return;
      }
      await record_progress(page);
      const image = await download(page, 'Download QUENTARO.GBA');
      assert.equal(createHash('sha256').update(image).digest('hex'), expected);
      // What the page unpacked is its own, which no change on disk can reach:
      // saved without a check (and the copy of the tape a check would make).
      assert.ok(!(await progress_seen(page)).includes(`status: ${en.checking}`), 'checked before it was saved');
    });
  }

  test('of 70,000 files shows its progress, and packs', { timeout: 120000 }, async (t) => {
    const { page } = await session(t);
    await load(page);
    const { root, dir, image } = demo_image(t);
    const path = join(root, 'many.zip');
    const many = Array.from({ length: 70000 }, (_, k) => ({ name: `many/f${k}.bin`, data: Buffer.from('x') }));
    writeFileSync(path, raw_zip([...demo_entries(dir), ...many]));
    await record_progress(page);
    await open_zip(page, path);
    await assert_packed(page, image, 'many.zip');
    assert.ok((await progress_seen(page)).some((text) => text.startsWith('Reading many.zip: ')));
  });
});

describe('a .zip of names in a code page', () => {
  // The demo's core and IPL ROM with tapes of Japanese names (表 and ソ end
  // in 0x5C, a "\" where the bytes are read as ASCII) or of an accent, a
  // configuration in UTF-8 or in Shift_JIS naming them, and the .zip's names
  // in code page 932 (as Explorer on Japanese Windows writes them), flagged
  // UTF-8, or in code page 437.
  const japanese = ['テープ/表ソフト.tape', 'ゲーム.tape'];
  const cases = [
    { what: 'names in code page 932, a configuration in UTF-8', tapes: japanese, names: 'cp932', config: 'utf8' },
    { what: 'names in code page 932, a configuration in Shift_JIS', tapes: japanese, names: 'cp932',
      config: 'cp932' },
    { what: 'names flagged UTF-8, a configuration in UTF-8', tapes: japanese, names: 'utf8', config: 'utf8' },
    { what: 'names in code page 437, a configuration in UTF-8', tapes: ['café.tape'], names: 'cp437',
      config: 'utf8' },
  ];
  test('packs the image that quentaro-pack makes of the folder its configuration names, its names shown as text',
    async (t) => {
      const { page } = await session(t);
      await load(page);
      const { root, dir } = demo_image(t);
      const bytes_of = (text, code_page) => (code_page === 'utf8' ? Buffer.from(text) : encoded(text, code_page));
      for (const [k, { what, tapes, names, config }] of cases.entries()) {
        const cfg = Buffer.concat([Buffer.from('CORE: core.bin\nIPLROM: ipl.rom\nTITLE: '),
          bytes_of('タイトル', config === 'cp932' ? 'cp932' : 'utf8'), Buffer.from('\n'),
          ...tapes.flatMap((tape) => [Buffer.from('TAPEIMG: '), bytes_of(tape, config), Buffer.from('\n')])]);
        const files = [{ name: 'QUENTARO.CFG', data: cfg }, { name: 'core.bin', data: read(join(dir, 'core.bin')) },
          { name: 'ipl.rom', data: read(join(dir, 'ipl.rom')) },
          ...tapes.map((tape, n) => ({ name: tape, data: Buffer.from(`tape ${n}`) }))];
        // The folder as the configuration names it, for quentaro-pack on this system.
        const folder = join(root, `${k}`);
        for (const { name, data } of files) {
          const path = Buffer.concat([Buffer.from(`${folder}/`), bytes_of(name, config)]);
          mkdirSync(path.subarray(0, path.lastIndexOf(0x2f)), { recursive: true });
          writeFileSync(path, data);
        }
        assert.equal(pack_in(folder).status, 0, what);
        const zip = join(root, `${k}.zip`);
        writeFileSync(zip, raw_zip(files.map(({ name, data }) => (names === 'utf8' ? { name, data }
          : { name: bytes_of(name, names), data, host: 0 }))));
        await open_zip(page, zip);
        assert.deepEqual(await download(page, 'Download QUENTARO.GBA'), read(join(folder, 'QUENTARO.GBA')), what);
        const title = await page.getByRole('group', { name: 'Title 1', exact: true }).textContent();
        assert.ok(tapes.every((tape) => title.includes(tape)), `${what}: ${title}`);
      }
    });
});
