// The console's cartridge header at the start of a file, as notes: a core
// is a program the console starts and begins with one; an IPL ROM does not;
// an image begins with its core. The module says whether a header passes;
// this reads the bytes and says what it means here. Nothing is refused for it.
import { el } from './dom.js';
import { words } from '../words/words.js';

// The header of `blob` as the module reads it ({ passes, title }), or null
// where the file cannot be read.
export async function console_header_of(module, blob) {
  try {
    const bytes = new Uint8Array(await blob.slice(0, module.console_header_size).arrayBuffer());
    return module.console_header(bytes);
  } catch (error) {
    return null;
  }
}

// The note beside the picker of `which` ('core' or 'rom') for a file with
// `header`, as a function that gives it in the page's language, or null.
export function picked_note(which, header) {
  if (!header) return null;
  if (which === 'core' && !header.passes) return () => words.core_not_a_program;
  if (which === 'rom' && header.passes) return () => words.rom_is_a_program;
  return null;
}

// The title of an image's core, where its header passes and gives one, or null.
export const console_title = (header) => (header?.passes && header.title !== '' ? header.title : null);

// A line that gives the title in an image's core's console header, as the
// header holds it (no word of the page); hidden for none.
export function show_console_title(node, title) {
  node.hidden = title === null;
  if (title === null) node.replaceChildren();
  else if (node.textContent !== `${words.console_title} ${title}`) {
    node.replaceChildren(`${words.console_title} `, el('code', {}, title));
  }
}
