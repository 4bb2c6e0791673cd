// What a refused run shows, and which control of the form it is about:
// plain functions of a run's result and the form's state. The module gives
// a refusal apart from its message (module.js's `refusal`): its subject, its
// line and its words without the line's number.
import { control, same_control, title_number } from '../form/form.js';
import { read_notes } from './read_notes.js';
import { words } from '../words/words.js';

// A message as the page shows it: without the line feed that ends it.
export const message_text = (message) => message.replace(/\n$/, '');

// What a run that could not finish says, or '' for one that finished.
export const failed_text = (result) => (result.failed === undefined ? '' : words.run_failed(result.failed));

// The control of the form that a refusal's subject names, or null: the
// subject's title and tape count in the order of the configuration, which
// is the form's.
export function subject_control(refusal, form, facts) {
  if (!refusal) return null;
  const title = form.titles[refusal.title];
  switch (refusal.subject) {
    case facts.subject.core: return control.core();
    case facts.subject.ipl_rom: return control.rom();
    case facts.subject.titles: return control.titles();
    case facts.subject.tapes: return title ? control.tapes(title.id) : null;
    case facts.subject.tape: {
      const tape = title?.tapes[refusal.tape];
      return tape ? control.tape(title.id, tape.id) : null;
    }
    case facts.subject.title: return title ? control.name(title.id) : null;
    case facts.subject.button: return title ? control.key(title.id, refusal.slot) : null;
    default: return null;
  }
}

// The name a message gives a control that no line of the configuration stands for.
function control_label(which, form) {
  switch (which?.kind) {
    case 'core': return words.emulator_core;
    case 'rom': return words.ipl_rom;
    case 'titles': return words.titles;
    case 'tapes': {
      const n = title_number(form, which.title);
      return n > 0 ? words.title_tape_images(n) : undefined;
    }
    default: return undefined;
  }
}

// A hand build's refusal: its control, and its words after the control's
// name where the command line gives a line of a text the user never saw.
// `config` is what config.js's form_config made for the run: a refusal
// about nothing in the form is about its line's control.
export function hand_refusal(result, config, form, facts) {
  const { refusal } = result;
  const by_line = refusal.line > 0 ? config.controls[refusal.line - 1] : null;
  const which = subject_control(refusal, form, facts) ?? by_line?.control ?? null;
  const label = control_label(which, form) ?? config.controls.find((c) => same_control(c.control, which))?.label;
  const text = refusal.line > 0 && label ? words.labelled(label, refusal.reason) : message_text(result.message);
  return { control: which, text };
}

// The module's note of this kind (its name in `facts.note`) on a run, or
// undefined: what the run found where it looked, as the tools find it.
export const noted = (run, facts, kind) => (run.notes ?? []).find((note) => note.kind === facts.note[kind]);

// The name of a number of one of the module's groups of facts.
const name_in = (group, number) => Object.keys(group).find((name) => group[name] === number) ?? '';

// What a refusal calls the control its subject names, as a sentence begins
// with it: `name` the file it names, where it is about one.
function subject_text(refusal, form, facts, name) {
  const title = refusal.title + 1;
  switch (name_in(facts.subject, refusal.subject)) {
    case 'core': return words.the_core_named(form?.core?.name ?? name);
    case 'ipl_rom': return words.the_ipl_rom_named(form?.rom?.name ?? name);
    case 'tapes': case 'title': return words.title(title);
    case 'tape': {
      const tape = form?.titles[refusal.title]?.tapes[refusal.tape];
      return words.title_tape_named(title, refusal.tape + 1, tape?.entry.name ?? name);
    }
    case 'button': return words.title_key(title, facts.buttons[refusal.slot]);
    default: return '';
  }
}

// The page's words for a refused run, in the form's terms: what is wrong
// and what to do, as the catalogue has it for the run's failure kind.
// `where`: 'form', 'folder', 'image' or 'edit' (see the catalogue's
// `refusals`); `form`: the form it is about, if any. What the run found of
// the file it names (empty, a folder) is the module's notes'.
export function refusal_words(run, facts, { where, form = null, config, image }) {
  const refusal = run.refusal ?? { subject: facts.subject.none, title: -1, tape: -1, slot: -1 };
  const name = run.text;
  const context = () => ({
    where, config, image, name, titles: facts.limit.titles,
    subject: subject_text(refusal, form, facts, name),
    subject_kind: name_in(facts.subject, refusal.subject),
    empty: !!noted(run, facts, 'empty_file'),
    folder: !!noted(run, facts, 'folder_named'),
  });
  return () => words.refusals[name_in(facts.failure, run.kind)]?.(context()) ?? '';
}

// How every run ends, for each action alike: null when a later run in its
// lane stopped it; { refusal } when it could not finish or the module
// refused it; { done } otherwise. A refusal is { text, control, notes }:
// `text` as dom.js's `say` takes it, the control of the form it is about
// (or null), and the notes that go with it. `how` says what the action
// shows of a refusal: `lead` (the page's words, refusal_words's), `quote()`
// (the message as the command line gives it, quoted after them; the run's
// own by default, none where it is null), `control()` and `notes()`, and
// `refused(run)`, whether a finished run is a refusal (the module's failure
// kind by default).
export function run_end(run, facts, how) {
  if (run.stopped) return null;
  if (run.failed !== undefined) return { refusal: { text: () => failed_text(run), control: null, notes: [] } };
  const refused = how.refused ? how.refused(run) : run.kind !== facts.failure.none;
  if (!refused) return { done: run };
  const quote = how.quote === null ? null : how.quote ? how.quote() : message_text(run.message);
  return { refusal: {
    text: quote === null ? how.lead : { lead: how.lead, quote },
    control: how.control ? how.control() : null,
    notes: how.notes ? how.notes() : read_notes(run),
  } };
}

// A refusal's text with its notes after the message, for a place that
// shows no list of notes of its own (the listing, the edit's dialog).
export const with_notes = ({ text, notes }) => (typeof text === 'object' ? { ...text, notes } : text);
