// Files dragged over the page and dropped: on a title's tapes they join
// them; anywhere else a folder is packed, one file is listed (a .zip opened
// as a folder), and files dropped with their configuration are packed as
// the top of a folder.
import { by_id } from './dom.js';
import { config_name } from '../module/default_names.js';
import { error_text } from '../module/text.js';
import { words } from '../words/words.js';
import { looks_like_zip } from '../zip/zip_folder.js';

// A dropped folder's files, by their paths inside it.
async function dropped_folder(directory) {
  const entries = [];
  const read_all = (reader) => new Promise((resolve, reject) => {
    const batch = [];
    const next = () => reader.readEntries((some) => {
      if (some.length === 0) resolve(batch);
      else { batch.push(...some); next(); }
    }, reject);
    next();
  });
  const walk = async (dir, prefix) => {
    for (const entry of await read_all(dir.createReader())) {
      const path = prefix + entry.name;
      if (entry.isDirectory) await walk(entry, `${path}/`);
      else entries.push({ path, file: await new Promise((ok, no) => entry.file(ok, no)) });
    }
  };
  await walk(directory, '');
  return entries;
}

// Each function below takes the drops' state, as watch_drops makes it.

async function drop_on_page({ open_entries, list_image, open_zip, refuse }, transfer) {
  const items = [...transfer.items].filter((item) => item.kind === 'file');
  const entries = items.map((item) => item.webkitGetAsEntry?.() ?? null);
  const files = [...transfer.files];
  if (entries.length === 1 && entries[0]?.isDirectory) {
    let list;
    try {
      list = await dropped_folder(entries[0]);
    } catch (error) {
      refuse(() => words.drop_refused(error_text(error)));
      return;
    }
    open_entries(list);
  } else if (files.length === 1) {
    if (await looks_like_zip(files[0])) open_zip(files[0]);
    else list_image(files[0]);
  } else if (files.some((file) => file.name === config_name)) {
    // Files dropped together with their configuration: a folder's top.
    open_entries(files.map((file) => ({ path: file.name, file })));
  } else if (files.length > 1) {
    refuse(() => words.drop_what(config_name));
  }
}

// Where a drag of `event` would drop: on a title's tapes, or on the page
// under the overlay; nowhere for none.
function show_drag({ form_view, overlay }, event) {
  const title = event ? form_view.drop_title(event.target) : null;
  overlay.hidden = !event || title !== null;
  form_view.show_drop(title);
}

const carries_files = (event) => [...(event.dataTransfer?.types ?? [])].includes('Files');

function on_drop(drops, event) {
  if (!carries_files(event)) return;
  event.preventDefault();
  drops.drag_depth = 0;
  show_drag(drops, null);
  const title = drops.form_view.drop_title(event.target);
  if (title !== null) drops.add_tapes(title, [...event.dataTransfer.files]);
  else drop_on_page(drops, event.dataTransfer);
}

// `form_view`: which title's tapes are under a drag, and shows it;
// `add_tapes(title_id, files)`, `open_entries(entries)`, `list_image(file)`,
// `open_zip(file)`, and `refuse(text)` for a drop the page cannot take (a
// text as dom.js's `say` takes it).
export function watch_drops({ form_view, add_tapes, open_entries, list_image, open_zip, refuse }) {
  const drops = { form_view, add_tapes, open_entries, list_image, open_zip, refuse,
                  overlay: by_id('drop-overlay'), drag_depth: 0 };
  document.addEventListener('dragenter', (event) => {
    if (!carries_files(event)) return;
    ++drops.drag_depth;
    show_drag(drops, event);
  });
  document.addEventListener('dragover', (event) => {
    if (!carries_files(event)) return;
    event.preventDefault();
    event.dataTransfer.dropEffect = 'copy';
    show_drag(drops, event);
  });
  document.addEventListener('dragleave', () => {
    if (--drops.drag_depth <= 0) { drops.drag_depth = 0; show_drag(drops, null); }
  });
  document.addEventListener('drop', (event) => on_drop(drops, event));
}
