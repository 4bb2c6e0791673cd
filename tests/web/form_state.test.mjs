// The form's state without a browser: its operations as the views call
// them, the configuration text made from it with the page's own module, and
// which control a refusal names.
import { test, describe } from './support.mjs';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import {
  add_tapes, add_title, control, file_entry, fill_form, folder_form, move_tape, new_form, remove_tape,
  remove_title, set_file, set_key, set_name,
} from '../../web/form/form.js';
import { make_config } from '../../web/form/config.js';
import { take_names } from '../../web/module/default_names.js';
import { compile_module, page_module } from '../../web/module/module.js';
import { hand_refusal } from '../../web/refusals/refusal.js';

const page = process.env.QUENTARO_PAGE;
if (!page) throw new Error('QUENTARO_PAGE is not set: run these tests through ctest');
// The module as the built page carries it.
const hex = readFileSync(page, 'latin1').match(/id="module-hex">([0-9a-f]+)</)[1];
const module = page_module(await compile_module(hex));
take_names(module.facts);  // as the page does once its module has started
const config = make_config(module);

const picked = (name, text = name) => file_entry(new File([text], name), name);
const tape_names = (title) => title.tapes.map((t) => t.entry.name);
const text_of = async (blob) => Buffer.from(await blob.arrayBuffer()).toString('latin1');

// A form of two titles as a person fills it, with what each step changed.
function filled() {
  const form = new_form(module.facts.limit.buttons);
  const changes = [
    set_file(form, 'core', picked('core.bin', 'CORE')),
    set_file(form, 'rom', picked('ipl.rom', 'ROM')),
    add_title(form),
    add_title(form),
  ];
  const [first, second] = form.titles;
  changes.push(
    set_name(form, first.id, 'Star Runner'),
    add_tapes(form, first.id, [picked('b.tape'), picked('a.tape'), picked('x.tape')]),
    set_key(form, first.id, 0, 'SPACE'),
    set_name(form, second.id, 'Maze'),
    add_tapes(form, second.id, [picked('x.tape', 'another x')]),
    set_key(form, second.id, 4, 'F1'));
  return { form, first, second, changes };
}

describe("the form's state", () => {
  test('operations change the form and say what they changed', () => {
    const { form, first, second, changes } = filled();
    assert.deepEqual(changes.slice(0, 3), [{ file: 'core' }, { file: 'rom' }, { titles: true, added: first.id }]);
    assert.ok(changes.slice(4).every((change) => change.title === first.id || change.title === second.id));
    assert.equal(form.changed, true);
    assert.deepEqual(first.buttons, ['SPACE', 'none', 'none', 'none', 'none']);

    const [b, a, x] = first.tapes;
    assert.deepEqual(move_tape(form, first.id, a.id, -1), { title: first.id, moved: a.id, at: 0 });
    assert.deepEqual(tape_names(first), ['a.tape', 'b.tape', 'x.tape']);
    assert.equal(move_tape(form, first.id, a.id, -1), null, 'no place before the first');
    assert.equal(move_tape(form, first.id, x.id, 1), null, 'no place after the last');
    assert.deepEqual(remove_tape(form, first.id, b.id), { title: first.id, removed: b.id, at: 1 });
    assert.deepEqual(tape_names(first), ['a.tape', 'x.tape']);

    assert.deepEqual(remove_title(form, first.id), { titles: true, removed: first.id, at: 0 });
    assert.deepEqual(form.titles, [second]);
    assert.equal(remove_title(form, first.id), null);
  });

  test('a form filled from a run is unchanged, its names kept as bytes until typed', () => {
    const form = new_form(module.facts.limit.buttons);
    const roles = module.facts.role;
    const name = new Uint8Array([0x43, 0x61, 0x66, 0xc3]);  // "Caf" and a character cut in two
    const run = {
      sources: [{ role: roles.core, title: -1, key: 'core.bin' }, { role: roles.ipl_rom, title: -1, key: 'r.rom' },
                { role: roles.tape, title: 0, key: 't/1.tape' }, { role: roles.tape, title: 0, key: 'gone.tape' }],
      titles: [{ name, buttons: { 1: 'CR' } }],
    };
    const found = new Map([['core.bin', new Blob(['C'])], ['r.rom', new Blob(['R'])], ['t/1.tape', new Blob(['T'])]]);
    add_title(form);
    assert.deepEqual(fill_form(form, folder_form(run, found, new Map([['r.rom', true]]), roles)),
      { titles: true, filled: true });
    assert.equal(form.changed, false);
    const [title] = form.titles;
    assert.equal(title.name, 'Caf');
    assert.deepEqual(title.stored, name);
    assert.deepEqual(title.buttons, ['none', 'CR', 'none', 'none', 'none']);
    assert.deepEqual(title.tapes.map((t) => [t.entry.name, t.entry.file !== null, t.entry.nested]),
      [['t/1.tape', true, true], ['gone.tape', false, true]]);
    assert.deepEqual([form.core.from_image, form.rom.from_image], [false, true]);
    set_name(form, title.id, 'Café');
    assert.equal(title.stored, null);
  });
});

describe('the configuration made from the form', () => {
  test('has a line for each part, and names each picked file so that no two are one', async () => {
    const { form } = filled();
    const made = config.form_config(form);
    assert.equal(await text_of(made.config), 'CORE: core.bin\nIPLROM: ipl.rom\n' +
      'TITLE: Star Runner\nTAPEIMG: b.tape\nTAPEIMG: a.tape\nTAPEIMG: x.tape\nA: SPACE\n' +
      'TITLE: Maze\nTAPEIMG: x (2).tape\nSTART: F1\n');
    assert.deepEqual(made.files.map((f) => f.key),
      ['QUENTARO.CFG', 'core.bin', 'ipl.rom', 'b.tape', 'a.tape', 'x.tape', 'x (2).tape']);
    assert.deepEqual(made.renames.map((r) => [r.label, r.name]), [['Title 2, tape 1', 'x (2).tape']]);
    assert.deepEqual(made.controls[3], { control: control.tape(form.titles[0].id, form.titles[0].tapes[0].id),
                                         label: 'Title 1, tape 1 (b.tape)' });
  });

  test('a name no line can carry is the problem, said at its field', () => {
    const { form, second } = filled();
    set_name(form, second.id, 'N'.repeat(300));
    const made = config.form_config(form);
    assert.equal(made.config, undefined);
    assert.deepEqual(made.problem, { control: control.name(second.id), text: 'Title 2, Name: The name is 300 ' +
      'bytes, more than a line of QUENTARO.CFG holds: shorten it to build.' });
  });

  test("a refusal by line is about that line's control, named as the form names it", () => {
    const { form, first } = filled();
    const made = config.form_config(form);
    // As the module reports them: the subject apart, and the words without the line's number.
    const { subject } = module.facts;
    const refused = (line, message, reason, about = { subject: subject.none, title: -1, tape: -1 }) => hand_refusal(
      { kind: 1, line, message: `${message}\n`, refusal: { slot: -1, ...about, line, reason } }, made, form,
      module.facts);
    assert.deepEqual(refused(3, '3: Illegal identifier', 'Illegal identifier'),
      { control: control.name(first.id), text: 'Title 1, Name: Illegal identifier' });
    assert.deepEqual(refused(0, "Cannot read 'x (2).tape'", "Cannot read 'x (2).tape'",
      { subject: subject.tape, title: 1, tape: 0 }),
      { control: control.tape(form.titles[1].id, form.titles[1].tapes[0].id), text: "Cannot read 'x (2).tape'" });
  });
});
