// What a refused run shows, and which control of the form it is about:
// plain functions of a run's result and the form's state.
import { control, same_control, title_number } from './form.js';
import { words } from './words.js';

// A message as the page shows it: without the line feed that ends it.
export const message_text = (message) => message.replace(/\n$/, '');

// What a run that could not finish says, or '' for one that finished.
export const failed_text = (result) => (result.failed === undefined ? '' : words.run_failed(result.failed));

// The control of the form that a refusal's subject names, or null.
export function subject_control(refused, form, facts) {
  if (!refused) return null;
  const title = form.titles[refused.title];
  switch (refused.subject) {
    case facts.subject.core: return control.core();
    case facts.subject.ipl_rom: return control.rom();
    case facts.subject.titles: return control.titles();
    case facts.subject.tapes: return title ? control.tapes(title.id) : null;
    case facts.subject.tape: {
      const tape = title?.tapes[refused.tape];
      return tape ? control.tape(title.id, tape.id) : null;
    }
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

// A hand build's refusal: its control, and its message with the control's
// name where the command line gives a line of a text the user never saw.
// `config` is what config.js's form_config made for the run.
export function hand_refusal(result, config, form, facts) {
  const by_line = result.line > 0 ? config.controls[result.line - 1] : null;
  const by_text = result.text ? config.items.find(({ entry }) => entry.name === result.text) ??
    config.renames.find(({ name }) => name === result.text) : null;
  const which = subject_control(result.refused, form, facts) ?? by_line?.control ?? by_text?.control ?? null;
  const label = control_label(which, form) ??
    config.controls.find((c) => same_control(c.control, which))?.label ?? by_text?.label;
  let text = message_text(result.message);
  const prefix = `${result.line}: `;
  if (result.line > 0 && text.startsWith(prefix) && label) text = words.labelled(label, text.slice(prefix.length));
  return { control: which, text };
}
