// Where a habit of Windows explains why a folder was refused: its
// configuration saved with a byte order mark or as UTF-16, a path in the
// quotes Explorer's "Copy as path" puts around it, the configuration one
// folder down, or a path in Japanese Windows' code page (Shift_JIS), which
// quentaro-pack.exe reads there and the page does not. What the page says of it stands beside the command line's
// message, which stays as it is.
import { config_name } from './config.js';
import { words } from './words.js';

// How many bytes of the configuration habit_notes looks at.
export const head_size = 3;

// Text saved as UTF-16 by Windows begins with its byte order mark, in
// either order.
const utf16 = (head) => (head[0] === 0xff && head[1] === 0xfe) || (head[0] === 0xfe && head[1] === 0xff);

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

// What to say beside the refusal `run` ({ kind, text }) of a folder whose
// files have `paths` and whose configuration begins with the bytes `head`
// (none when it has no configuration). `facts`: the module's.
export function habit_notes(run, { head, paths, facts }) {
  if (run.kind === facts.failure.config_not_found) {
    const folders = paths.filter((path) => path.endsWith(`/${config_name}`) &&
      path.indexOf('/') === path.length - config_name.length - 1).map((path) => path.split('/')[0]);
    return folders.length ? [() => words.config_one_folder_down(config_name, folders)] : [];
  }
  const notes = [];
  if (head[0] === 0xef && head[1] === 0xbb && head[2] === 0xbf) notes.push(() => words.config_with_bom(config_name));
  else if (utf16(head)) notes.push(() => words.config_as_utf16(config_name));
  if (run.text.length > 2 && run.text.startsWith('"') && run.text.endsWith('"')) {
    notes.push(() => words.path_in_quotes(run.text, run.text.slice(1, -1)));
  }
  const missing = run.kind === facts.failure.cannot_find || run.kind === facts.failure.core_not_found;
  const name = missing ? shift_jis_name(run.text_bytes) : null;
  if (name !== null) notes.push(() => words.path_in_shift_jis(config_name, name));
  return notes;
}
