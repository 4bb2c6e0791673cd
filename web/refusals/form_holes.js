// What a hand build lacks, all of it at once. The module refuses the first
// thing it finds missing; the page asks it again of a copy of the form with
// a stand-in in the control it named, and again, until it takes the copy or
// refuses something that is not an empty control. Which controls must be
// filled stays the module's to say: the page only knows how to fill one.
import { add_tapes, add_title, file_entry, set_file, set_name, title_of } from '../form/form.js';
import { encoder } from '../module/text.js';
import { hand_refusal } from './refusal.js';

// A copy of the form that stand-ins can be added to, the form left as it is.
const copy_of = (form) => ({ ...form, titles: form.titles.map((title) => ({ ...title, tapes: [...title.tapes],
                                                                            buttons: [...title.buttons] })) });

// Whether the form holds nothing in the control `which`.
function is_empty(form, which) {
  const title = which?.title === undefined ? null : title_of(form, which.title);
  switch (which?.kind) {
    case 'core': return !form.core;
    case 'rom': return !form.rom;
    case 'titles': return form.titles.length === 0;
    case 'name': return !!title && (title.stored ?? encoder.encode(title.name)).length === 0;
    case 'tapes': return !!title && title.tapes.length === 0;
    default: return false;
  }
}

// The empty control `which` filled with a stand-in, by the form's own
// operations; a title added is noted in `added`.
function fill(form, which, added) {
  const stand_in = () => file_entry(new Blob(['-']), 'stand-in');
  switch (which.kind) {
    case 'core': set_file(form, 'core', stand_in()); break;
    case 'rom': set_file(form, 'rom', stand_in()); break;
    case 'titles': added.add(add_title(form).added); break;
    case 'name': set_name(form, which.title, 'stand-in'); break;
    default: add_tapes(form, which.title, [stand_in()]);
  }
}

// Where a control stands in the form, top to bottom: the core, the IPL ROM,
// each title's name and tapes, and Add title below them.
function place(form, which) {
  if (which.kind === 'core') return 0;
  if (which.kind === 'rom') return 1;
  if (which.kind === 'titles') return Infinity;
  const k = form.titles.findIndex((title) => title.id === which.title);
  return 2 + 2 * k + (which.kind === 'tapes' ? 1 : 0);
}

// Every empty control that a refused hand build lacks, top to bottom, each
// { control, lead } with the page's words for it; [] where the refusal
// (`run`, of the configuration `made` of `form`) is not of an empty
// control, null when a later run stopped the asking. `check(made)` runs the
// module's check of another configuration; `lead_of(run, form)` gives the
// page's words for a refusal; `same` is config.js's same_files.
export async function form_holes(run, made, { form, same, config, facts, check, lead_of }) {
  const first = hand_refusal(run, made, form, facts).control;
  if (!is_empty(form, first)) return [];
  const holes = [{ control: first, lead: lead_of(run, form) }];
  const copy = copy_of(form);
  const added = new Set();  // the stand-in titles, whose own holes are not the form's
  fill(copy, first, added);
  for (;;) {
    const tried = config.form_config(copy, same);
    if (tried.problem) break;
    const answer = await check(tried);
    if (answer.stopped) return null;
    if (answer.failed !== undefined || answer.kind === facts.failure.none) break;
    const which = hand_refusal(answer, tried, copy, facts).control;
    if (!is_empty(copy, which)) break;
    if (!added.has(which.title)) holes.push({ control: which, lead: lead_of(answer, copy) });
    fill(copy, which, added);
  }
  return holes.sort((a, b) => place(form, a.control) - place(form, b.control));
}
