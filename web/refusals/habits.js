// Where a habit of Windows explains why a folder was refused: its
// configuration saved as UTF-16 or a path in the quotes Explorer's "Copy as
// path" puts around it, which the module's notes say (as the tools' notes
// do), the configuration one folder down, or a path in Japanese Windows' code
// page (Shift_JIS), which quentaro-pack.exe reads there and the page does
// not. What the page says of it stands beside the command line's message,
// which stays as it is. (A byte order mark of UTF-8 is read as none.)
import { config_name } from '../module/default_names.js';
import { words } from '../words/words.js';

// The name that a path which is not UTF-8 has in Shift_JIS, or null.
function shift_jis_name(bytes) {
  try {
    new TextDecoder('utf-8', { fatal: true }).decode(bytes);
    return null;
  } catch {
    try {
      return new TextDecoder('shift_jis', { fatal: true }).decode(bytes);
    } catch {
      return null;
    }
  }
}

// What to say beside the refusal `run` ({ kind, text, notes }) of a folder
// whose files have `paths`. `facts`: the module's.
export function habit_notes(run, { paths, facts }) {
  if (run.kind === facts.failure.config_not_found) {
    const folders = paths.filter((path) => path.endsWith(`/${config_name}`) &&
      path.indexOf('/') === path.length - config_name.length - 1).map((path) => path.split('/')[0]);
    return folders.length ? [() => words.config_one_folder_down(config_name, folders)] : [];
  }
  const notes = [];
  for (const { kind, args } of run.notes ?? []) {
    if (kind === facts.note.config_utf16) notes.push(() => words.config_as_utf16(config_name));
    else if (kind === facts.note.in_quotes) notes.push(() => words.path_in_quotes(args[0], args[1]));
  }
  const missing = run.kind === facts.failure.cannot_find || run.kind === facts.failure.core_not_found;
  const name = missing ? shift_jis_name(run.text_bytes) : null;
  if (name !== null) notes.push(() => words.path_in_shift_jis(config_name, name));
  return notes;
}
