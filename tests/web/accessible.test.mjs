// The page passes axe-core, with the WCAG 2.2 A and AA rules, the best
// practices and the experimental rules, in every state a person reaches:
// opened, a folder packed, a key picker open, a hand build refused, a .zip
// refused, an image listed and the edit dialog open, the console header's
// notes and title shown; in both languages, light and dark, at a desktop's
// width and a phone's.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { join } from 'node:path';
import {
  test, browser_per_file, load, temp_dir, demo_folder, pack_in, write_files, console_program,
} from './support.mjs';
import { catalogues } from '../../web/words/words.js';

const session = browser_per_file();
const require = createRequire(import.meta.url);
const axe_source = readFileSync(require.resolve('axe-core/axe.min.js'), 'utf8');
const axe_tags = ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa', 'wcag22aa', 'best-practice', 'experimental'];

// axe-core's run of the whole page; its violations, each with the nodes it
// found, and its summary line.
async function axe_check(page, state) {
  if (!await page.evaluate(() => 'axe' in window)) await page.addScriptTag({ content: axe_source });
  const result = await page.evaluate(async (tags) => {
    const run = await window.axe.run(document, { runOnly: { type: 'tag', values: tags },
                                                 resultTypes: ['violations'] });
    return {
      version: window.axe.version,
      passes: run.passes.length,
      inapplicable: run.inapplicable.length,
      incomplete: run.incomplete.map((r) => r.id),
      violations: run.violations.map((r) => ({
        id: r.id, impact: r.impact, help: r.help,
        nodes: r.nodes.map((n) => `${n.target.join(' ')}: ${n.failureSummary}`),
      })),
    };
  }, axe_tags);
  const summary = `axe-core ${result.version}, ${state}: ${result.violations.length} violations, ` +
    `${result.passes} rules passed, ${result.inapplicable} inapplicable, ${result.incomplete.length} to review` +
    (result.incomplete.length ? ` (${result.incomplete.join(', ')})` : '');
  return { summary, violations: result.violations };
}

const layouts = [
  { lang: 'en', locale: 'en-US', scheme: 'light', viewport: { width: 1280, height: 800 } },
  { lang: 'en', locale: 'en-US', scheme: 'dark', viewport: { width: 390, height: 844 } },
  { lang: 'en', locale: 'en-US', scheme: 'dark', viewport: { width: 1280, height: 800 } },
  { lang: 'en', locale: 'en-US', scheme: 'light', viewport: { width: 390, height: 844 } },
  { lang: 'ja', locale: 'ja-JP', scheme: 'light', viewport: { width: 1280, height: 800 } },
  { lang: 'ja', locale: 'ja-JP', scheme: 'dark', viewport: { width: 390, height: 844 } },
  { lang: 'ja', locale: 'ja-JP', scheme: 'dark', viewport: { width: 1280, height: 800 } },
  { lang: 'ja', locale: 'ja-JP', scheme: 'light', viewport: { width: 390, height: 844 } },
];

for (const { lang, locale, scheme, viewport } of layouts) {
  const where = `${lang}, ${scheme}, ${viewport.width} wide`;
  test(`no violation in any state: ${where}`, async (t) => {
    const { page } = await session(t, { locale, colorScheme: scheme, viewport });
    const words = catalogues[lang];
    const dir = temp_dir(t);
    demo_folder(dir);
    assert.equal(pack_in(dir).status, 0);
    const image = join(dir, 'QUENTARO.GBA');

    const found = [];
    const check = async (state) => {
      const { summary, violations } = await axe_check(page, `${where}, ${state}`);
      t.diagnostic(summary);
      for (const v of violations) found.push(`${state}: ${v.id} (${v.impact}) ${v.help}\n  ${v.nodes.join('\n  ')}`);
    };

    await load(page);
    assert.equal(await page.evaluate(() => document.documentElement.lang), lang);
    await check('opened');

    await page.getByLabel(words.open_folder, { exact: true }).setInputFiles(dir);
    await page.getByRole('link', { name: words.download_image({ image: 'QUENTARO.GBA' }) }).waitFor();
    await page.locator('#build-picture figure').waitFor();
    await page.getByText(words.show_config({ config: 'QUENTARO.CFG' }), { exact: true }).click();
    await check('a folder packed, its configuration shown');

    const first = page.getByRole('group', { name: words.title(1), exact: true });
    await first.getByRole('button', { name: words.keys_for('A'), exact: true }).click();
    await first.getByRole('group', { name: words.key_for('A', 1), exact: true }).waitFor();
    await check('a key picker open');
    await page.keyboard.press('Escape');

    await page.getByRole('button', { name: words.add_title, exact: true }).click();
    await page.getByRole('button', { name: words.build_image, exact: true }).click();
    await page.getByRole('alert').waitFor();
    await check('a hand build refused');

    const not_zip = 'not-a.zip';
    await page.getByLabel(words.open_zip, { exact: true }).setInputFiles(
      { name: not_zip, mimeType: 'application/zip', buffer: Buffer.from('not a .zip') });
    await page.getByRole('alert').filter({ hasText: words.zip_damaged(not_zip) }).waitFor();
    await check('a .zip refused');

    await page.getByLabel(words.open_image, { exact: true }).setInputFiles(image);
    await page.getByRole('table', { name: words.titles }).waitFor();
    await page.getByText(words.what_list_prints.replaceAll('`', ''), { exact: true }).click();
    await page.getByRole('region', { name: words.what_list_prints.replaceAll('`', ''), exact: true }).waitFor();
    await check('an image listed, with what quentaro-list prints');

    await page.getByRole('button', { name: words.edit_in_form, exact: true }).click();
    await page.getByRole('dialog', { name: words.edit_in_form }).waitFor();
    await check('the edit dialog open');
    await page.getByRole('button', { name: words.cancel, exact: true }).click();
    // Its content gone, hidden or not: the form's IPL ROM is then the only
    // control of that label.
    await page.getByRole('dialog', { name: words.edit_in_form, includeHidden: true })
      .waitFor({ state: 'detached' });

    // An image whose core gives a console title and whose title's name holds
    // a byte that is not text, and a picked IPL ROM noted as a console program.
    const titled = join(dir, 'titled');
    write_files(titled, { 'core.bin': console_program('STARRUNNER'), 'ipl.rom': 'R'.repeat(64), 'a.tape': 'A',
                          'QUENTARO.CFG': 'CORE: core.bin\nIPLROM: ipl.rom\nTITLE: T\x01\nTAPEIMG: a.tape\n' });
    assert.equal(pack_in(titled).status, 0);
    await page.getByLabel(words.ipl_rom, { exact: true }).setInputFiles(join(titled, 'core.bin'));
    await page.getByText(words.rom_is_a_program, { exact: true }).waitFor();
    await page.getByLabel(words.open_image, { exact: true }).setInputFiles(join(titled, 'QUENTARO.GBA'));
    await page.getByText(`${words.console_title} STARRUNNER`, { exact: true }).waitFor();
    await page.getByRole('table', { name: words.titles }).locator('.not-text').waitFor();
    await check('an image with a console title and a byte that is not text listed, an IPL ROM noted');
    await page.getByRole('button', { name: words.edit_in_form, exact: true }).click();
    await page.getByRole('dialog', { name: words.edit_in_form }).getByText(`${words.console_title} STARRUNNER`,
      { exact: true }).waitFor();
    await check('the edit dialog open with a console title');

    assert.deepEqual(found, []);
  });
}
