// Every word the page shows, in English: the views say what they show
// through `words` alone, which gives the page's language's catalogue (this
// one, or words_ja.js of the same names). Key names, file names and the
// command line's messages are not words of the page and pass through as
// they are.
import { japanese } from './words_ja.js';

const number_format = new Intl.NumberFormat('en');
const bytes_text = (n) => `${number_format.format(n)} ${n === 1 ? 'byte' : 'bytes'}`;
const mib_text = (n) => `${(n / 1048576).toFixed(1)} MiB`;

const english = {
  // The language: its tag, and its own name, which the control that switches to it shows.
  lang: 'en',
  language_name: 'English',

  bytes: bytes_text,
  mib: mib_text,
  reading: (name, done, total) => `Reading ${name}: ${mib_text(done)} of ${mib_text(total)}`,
  unpacking: (name, done, total) => `Unpacking ${name}: ${mib_text(done)} of ${mib_text(total)}`,

  // The template's words (data-word and data-word-label in quentaro.html.in):
  // a text, or one made from the names of the configuration and the image
  // ({ config, image }); a name in backquotes is shown as code.
  page_title: 'quentaro-pack: build a cartridge',
  page_heading: 'Build a cartridge',
  page_about: ({ image }) => `Packs \`${image}\` and lists images with the same code as \`quentaro-pack\` and ` +
    '`quentaro-list`, here on your machine: nothing is installed and nothing leaves this page.',
  pack_a_folder: 'Pack a folder',
  folder_about: ({ config }) => `A folder with \`${config}\` at its top is packed as \`quentaro-pack\` would ` +
    'pack it run there, and its titles fill the form below.',
  open_folder: 'Open a folder',
  choose_folder: 'Choose a folder…',
  drop_folder_hint: 'Or drop the folder anywhere on this page.',
  build_by_hand: 'Build by hand',
  add_title: 'Add title',
  titles_full: (titles) => `An image holds at most ${titles} titles: remove one to add another.`,
  build_image: 'Build image',
  image: 'Image',
  download_image: ({ image }) => `Download ${image}`,
  download_config: ({ config }) => `Download ${config}`,
  download_files: 'Download the files taken from the image (.zip)',
  renames_label: 'Names to save files under',
  show_config: ({ config }) => `Show ${config}`,
  config_text: ({ config }) => config,
  list_an_image: 'List an image',
  open_image: 'Open an image',
  drop_image_hint: 'Or drop the image anywhere on this page.',
  listing: 'Listing',
  what_list_prints: 'What `quentaro-list` prints',
  drop_overlay: 'Drop a folder to pack it, or an image to list it',

  // The form.
  emulator_core: 'Emulator core',
  ipl_rom: 'IPL ROM',
  titles: 'Titles',
  none_chosen: 'Required: none chosen',
  choose_files: 'Choose files…',
  choose_file: 'Choose a file…',
  title: (n) => `Title ${n}`,
  tapes_of_title: (n) => `Tapes of title ${n}`,
  name: 'Name',
  tape_images: 'Tape images',
  drop_tapes_here: 'Drop the tapes here to add them',
  remove_title: 'Remove title',
  removed_title: (n) => `Removed title ${n}.`,
  move_up: 'Move up',
  move_down: 'Move down',
  remove: 'Remove',
  removed: (name) => `Removed ${name}.`,
  moved: (name, place, count) => `${name} is now tape ${place} of ${count}.`,
  added_tapes: (count, title) => `Added ${count} to title ${title}.`,
  file: (name, size, from_image) => `${name}, ${bytes_text(size)}${from_image ? ' (taken from the image)' : ''}`,
  not_in_folder: (name) => `${name}: not in the folder`,
  folder_not_file: (name) => `${name}: a folder, not a file`,
  no_key: 'none',
  keys: 'Keys',
  keys_for: (slot) => `Keys for ${slot}`,
  key_for: (slot, title) => `Key for ${slot} of Title ${title}`,
  key_row: (first, last) => `${first} to ${last}`,

  // What a line of the configuration can carry.
  name_breaks_line: 'A name cannot hold a line break.',
  name_too_long: (size, config_name) =>
    `The name is ${bytes_text(size)}, more than a line of ${config_name} holds: shorten it to build.`,
  name_spaces_dropped: 'Spaces at its start and end are dropped.',
  name_cut: (size, limit, kept, cut) => `The name is ${size} bytes in UTF-8; only the first ${limit} are kept: ` +
    `"${kept}"${cut ? ', its last character cut in two.' : '.'}`,
  file_name_renamed: (name, config_name) => `No line of ${config_name} can name "${name}" as it is: it gets ` +
    'another name there, given beside the download.',

  // What a message calls a part of the form.
  title_tape: (title, tape) => `Title ${title}, tape ${tape}`,
  title_tape_named: (title, tape, name) => `Title ${title}, tape ${tape} (${name})`,
  title_name: (title) => `Title ${title}, Name`,
  title_key: (title, slot) => `Title ${title}, ${slot}`,
  title_tape_images: (title) => `Title ${title}, Tape images`,
  labelled: (label, text) => `${label}: ${text}`,

  // Runs and their results.
  building: 'Building…',
  packing: (what) => `Packing ${what}…`,
  the_folder: 'the folder',
  the_image_parts: "the image's parts",
  built: (image_name, size) => `Built ${image_name}, ${bytes_text(size)}.`,
  packed: (what, image_name, size) => `Packed ${what}: ${image_name}, ${bytes_text(size)}. Its titles are in the form.`,
  save_as: (label, name, size, saved_as) =>
    `Save the file picked as ${label} (${name}, ${bytes_text(size)}) as "${saved_as}".`,
  not_given_by_browser: (name) => `If "${name}" is in the folder, it may be a symbolic link or have a name ` +
    'that is not UTF-8: a browser gives a page neither.',
  checking: 'Checking the files against the build…',
  changed_since_build: (name) => `${name} has changed since the build. The downloads hold it as the build read ` +
    'it: build again to take the change.',
  changed_not_kept: (name) => `${name} has changed since the build. This image is too large for the page to ` +
    'keep a copy of it, so it cannot be saved: build again to take the change.',
  not_saved: (saved_as, name) => `${saved_as} was not saved: ${name} has changed since the build. Build again ` +
    'to take the change.',
  not_held: (saved_as) => `${saved_as} was not saved: the browser could not keep the bytes the check read, as ` +
    'its room for what a page makes is full. Close other tabs or windows and click the download again.',
  run_failed: (reason) => `The page could not finish this run: ${reason}. Nothing was kept; you can run it again.`,
  module_did_not_start: (error) => `its WebAssembly module did not start (${error})`,
  worker_did_not_start: (error) => `its worker did not start (${error})`,
  worker_stopped: 'the worker stopped',
  page_did_not_start: (error) => `The page could not start its WebAssembly module: ${error}. ` +
    'Open it in a current Firefox, Chrome, Edge or Safari.',

  // Drops.
  drop_refused: (error) => `The browser did not give the page the dropped folder's files (${error}): ` +
    'open it with "Choose a folder…" instead.',
  drop_what: (config_name) =>
    `Drop one image to list it, a folder with ${config_name} to pack it, or tapes on a title.`,

  // The picture of the cartridge space.
  core_and_rom: 'Emulator core and IPL ROM',
  directory: 'Directory',
  region_title: (n, name) => `Title ${n} "${name}"`,
  region: (label, size) => `${label}: ${bytes_text(size)}`,
  console_space: "The console's 32 MiB",
  too_large: (size, space) => `Too large: the image is ${bytes_text(size)}, ${bytes_text(size - space)} more ` +
    `than the console's 32 MiB (${bytes_text(space)}) of cartridge space.`,
  fits: (size, space) => `The image is ${bytes_text(size)}, ${((size / space) * 100).toFixed(1)}% of the ` +
    `console's 32 MiB of cartridge space; ${bytes_text(space - size)} are free.`,
  free: (size) => `Free: ${bytes_text(size)}`,

  // The listing: what it found, and its table, where a name's bytes that
  // are not text are shown by their values.
  listed: (name, titles, tape_size, directory_at, image_size) => `${name}: ${titles} ` +
    `${titles === 1 ? 'title' : 'titles'} with ${bytes_text(tape_size)} of tape data; the directory at byte ` +
    `${number_format.format(directory_at)}; the image ${bytes_text(image_size)}.`,
  table_heads: ['Title', 'Name', 'Tape data', 'At'],
  not_text: 'Bytes that are not text, by their values in hexadecimal',

  // Edit in the form, and its .zip.
  edit_in_form: 'Edit in the form',
  edit_about: 'The image does not record where the emulator core ends and the IPL ROM begins, nor where one ' +
    'tape of a title ends and the next begins. Give the emulator core or the IPL ROM this image was ' +
    'made with: the other is taken from the image, and so is each title\'s tape data, as one tape ' +
    'per title, which packs to the same bytes.',
  cancel: 'Cancel',
  splitting: 'Splitting the image…',
  splitting_reading: (name, done, total) =>
    `Splitting the image… reading ${name}: ${mib_text(done)} of ${mib_text(total)}`,

  // Where a habit of Windows went wrong, said beside the command line's
  // message; and what the .zip after Edit in the form holds.
  config_as_utf16: (config_name) => `${config_name} is saved as UTF-16 (PowerShell 5's ">", Notepad's ` +
    '"Unicode"), which the tools do not read: save it as UTF-8 and open the folder again.',
  path_in_quotes: (quoted, bare) => `The path ${quoted} has quotes around it, as Explorer's "Copy as path" ` +
    `gives it, and they count as part of the name: write it without them, as ${bare}.`,
  config_one_folder_down: (config_name, folders) => `${config_name} is not at the top of the folder opened ` +
    `but one folder down, in ${folders.map((folder) => `"${folder}"`).join(' and ')}: open ` +
    (folders.length === 1 ? `the folder ${folders[0]}` : 'one of those folders') + ' instead.',
  zip_holds_all: (config_name, folder) => `The .zip holds the folder ${folder}, with ${config_name} and every ` +
    'file it names, yours too: unzipped, quentaro-pack run in that folder makes this very image.',

  // A read the browser refused, said beside the command line's message
  // (`error`: the name the browser gave its failure).
  read_refused: (name, error) => `This browser did not let the page read "${name}" (${error}), although the ` +
    'file may well be fine. Pick it again; if it still cannot be read, open the page in another browser, or ' +
    'from a web server (http://) rather than from a file.',
  read_gone: (name) => `The browser no longer finds "${name}" where it was picked: it may have been moved, ` +
    'renamed or deleted since. Pick it again.',

  // A path in Japanese Windows' code page, said beside the command line's message.
  path_in_shift_jis: (config_name, name) => `${config_name} names "${name}" in Shift_JIS, as Japanese ` +
    'Windows saves "ANSI" text: quentaro-pack.exe on Japanese Windows reads it so, but the page needs ' +
    `UTF-8: save ${config_name} as UTF-8 and open the folder again.`,

  // A refusal, in the form's terms: one entry for each failure kind (the
  // module's facts.failure), said of the control it is about and what to do.
  // `c`: { where: 'form' (a hand build), 'folder', 'image' (a listing) or
  // 'edit'; subject: the control as a sentence begins with it ('' for
  // none); name: the file or key the refusal names; empty: that file is of
  // 0 bytes; folder: that name is a folder; config, image: the default
  // names; titles: how many titles an image holds }.
  refusals: {
    none: () => '',
    config_not_found: (c) => `The folder has no ${c.config} at its top: put the configuration there, or open ` +
      'the folder that holds it.',
    cannot_read: (c) => `${c.subject || c.name} could not be read: check that the file is still there and may ` +
      'be read, then try again.',
    no_title: (c) => (c.where === 'form' ? 'Add a title, then pick its tapes.'
      : `${c.config} names no title: add a TITLE line, then a TAPEIMG line for each of its tapes.`),
    no_tape_image: (c) => (c.where === 'form' ? `${c.subject} has no tape: pick its tapes.`
      : `${c.subject} has no tape: add a TAPEIMG line for each of its tapes after its TITLE line.`),
    core_not_found: (c) => (c.empty ? `${c.subject} is empty: a file of 0 bytes cannot go into the image.`
      : c.where === 'form' ? 'Pick the emulator core.'
        : c.folder ? `${c.subject} is a folder, not a file: name the emulator core on the CORE line.`
          : `${c.subject} is not in the folder: add it, or name the right file on the CORE line.`),
    no_ipl_rom: (c) => (c.where === 'form' ? 'Pick the IPL ROM.'
      : `${c.config} names no IPL ROM: add an IPLROM line that names it.`),
    parameter_missing: (c) => (c.subject_kind === 'title' ? `${c.subject} needs a name.`
      : `A line of ${c.config} has a keyword but no value after its colon: give the value, or remove the line.`),
    cannot_find: (c) => (c.empty ? `${c.subject} is empty: a file of 0 bytes cannot go into the image.`
      : c.folder ? `${c.subject} is a folder, not a file: name a file there.`
        : c.where === 'form' ? `${c.subject} can no longer be found: pick it again.`
          : `${c.subject} is not in the folder: add it, or correct its name in ${c.config}.`),
    too_many_titles: (c) => `An image holds at most ${c.titles} titles: remove some, or make a second image.`,
    title_first: (c) => `A line of ${c.config} before its first TITLE line names a tape or a key: put the ` +
      'TITLE line first.',
    illegal_identifier: (c) => `A line of ${c.config} begins with a word that is no keyword: correct it, or ` +
      'remove the line.',
    too_many_tapes: (c) => `${c.subject} has more tapes than a title holds: remove some, or give them a title ` +
      'of their own.',
    too_much_tape_data: () => 'The tapes add up to more than an image can hold: remove some, or make a second image.',
    unknown_key: (c) => `${c.subject}: no key is called ${c.name}: pick one of the keys the list offers.`,
    cannot_create_output: () => 'The page could not make the image: close other tabs and try again.',
    cannot_write_output: () => 'The page could not make the image: close other tabs and try again.',
    changed_while_writing: (c) => `${c.subject || c.name} changed while the image was being made: leave it as ` +
      'it is and build again.',
    out_of_memory: (c) => `There was not enough memory to copy ${c.name}: close other tabs and try again.`,
    image_not_found: (c) => `${c.name} can no longer be found: open it again.`,
    image_not_a_file: (c) => `${c.name} is not a file: open the image's own file.`,
    image_empty: (c) => `${c.name} is empty: a file of 0 bytes is no image.`,
    no_directory: (c) => `${c.name} is not a ${c.image} image: no title directory was found in it. Open an ` +
      'image that quentaro-pack made.',
    no_directory_at: (c) => `${c.name} holds no title directory where it was looked for: open it again.`,
    cannot_write_listing: () => 'The listing could not be written.',
    list_usage: () => 'The listing was asked for wrongly.',
    no_memory_to_read: (c) => `There was not enough memory to read ${c.name}: close other tabs and try again.`,
    ipl_rom_not_found: (c) => `${c.name} can no longer be found: pick the IPL ROM again.`,
    core_not_at_start: (c) => `The image does not begin with this emulator core (${c.name}): give the core the ` +
      'image was made with, or its IPL ROM instead.',
    core_leaves_no_ipl_rom: (c) => `This emulator core (${c.name}) is too large for the image: give the core ` +
      'the image was made with, or its IPL ROM instead.',
    ipl_rom_not_before_directory: (c) => `The image does not hold this IPL ROM (${c.name}): give the IPL ROM ` +
      'the image was made with, or its emulator core instead.',
    ipl_rom_leaves_no_core: (c) => `This IPL ROM (${c.name}) leaves no room for an emulator core in the ` +
      'image: give the IPL ROM the image was made with, or its emulator core instead.',
    title_name_empty: (c) => `${c.subject} of the image has an empty name, which the form cannot hold.`,
    title_name_line_break: (c) => `${c.subject} of the image has a line break in its name, which the form ` +
      'cannot hold.',
    title_name_leading_space: (c) => `${c.subject} of the image has a name that begins with a space, which the ` +
      'form cannot hold.',
    title_name_trailing_space: (c) => `${c.subject} of the image has a name that ends with a space, which the ` +
      'form cannot hold.',
    title_name_after_nul: (c) => `${c.subject} of the image has bytes after a NUL in its name, which the form ` +
      'cannot hold.',
    title_sixth_slot: (c) => `${c.subject} of the image gives a key to a button the console does not have, ` +
      'which the form cannot hold.',
    title_no_data: (c) => `${c.subject} of the image has no tape data, which the form cannot hold.`,
    folder_exists: (c) => `${c.name} already exists.`,
    cannot_create_folder: (c) => `The folder ${c.name} could not be made.`,
    cannot_write_folder: (c) => `The folder ${c.name} could not be written.`,
    unpack_usage: () => 'The image was asked to be split wrongly.',
    unpack_without_given_part: () => 'Give the emulator core or the IPL ROM the image was made with.',
    cannot_write_help: () => 'The help could not be written.',
    cannot_enter_folder: (c) => `The folder of ${c.name} could not be entered.`,
  },
  // A refusal's own message as the command line gives it, quoted after the
  // page's words, and a file nearly named as the one asked for.
  command_line_says: 'The command line says:',
  did_you_mean: (asked, found) => `There is no ${asked} in the folder, but there is ${found}: did you mean it?`,
  // What a refusal calls a control, as a sentence begins with it.
  the_core_named: (name) => `The emulator core (${name})`,
  the_ipl_rom_named: (name) => `The IPL ROM (${name})`,

  // A .zip opened as a folder (zip_folder.js): the picker, and each refusal
  // (`name`: the .zip's; `entry`: a file's path in it).
  open_zip: 'Open a .zip',
  choose_zip: 'Choose a .zip…',
  zip_not_image: (name) => `${name} is a .zip: to pack the folder in it, open it with "Open a .zip" above.`,
  zip_hint: 'A .zip of the folder opens as the folder does, with the folder itself in it or not: pick it here, ' +
    'or drop it anywhere on this page.',
  the_zip: 'the .zip',
  zip_not_cartridge: (name, config_name) => `${name} is not a cartridge folder: it has no ${config_name} at its ` +
    `top, nor in the one folder it holds. Zip the folder that holds ${config_name}, and open that .zip.`,
  zip_damaged: (name) => `${name} cannot be read as a .zip: it is damaged, or was only partly downloaded. ` +
    'Download it again, or zip the folder again.',
  zip_entry_damaged: (name, entry) => `"${entry}" in ${name} is damaged: its bytes are not those the .zip ` +
    'recorded. Download the .zip again, or zip the folder again.',
  zip_encrypted: (name, entry) => `"${entry}" in ${name} is protected by a password, which the page cannot ` +
    'open. Zip the folder again without a password.',
  zip_method: (name, entry) => `"${entry}" in ${name} is compressed in a way the page cannot read: it reads ` +
    "files stored as they are or compressed in the .zip's usual way. Zip the folder again so, or unzip it and " +
    'open the folder.',
  zip_split: (name) => `${name} is one part of a .zip split into several, which the page cannot open. Zip the ` +
    'folder again as one .zip.',
  zip_no_inflate: (name) => `This browser cannot unpack the compressed files in ${name}. Open the page in a ` +
    'current Firefox, Chrome, Edge or Safari, or unzip the .zip and open the folder.',
  zip_too_large: (name, entry, size) => `"${entry}" in ${name} unpacks to ${bytes_text(size)}, more than this ` +
    'browser lets a page hold of what it unpacks. Unzip the .zip and open the folder, or open the page in Firefox.',
  zip_overlap: (name, entry, other) => `${name} is made to unpack to far more than it holds (a "zip bomb"): ` +
    `"${entry}" and "${other}" share their bytes, which no .zip of a folder does. The page does not open it, ` +
    'and unzip refuses it too.',
  zip_duplicate: (name, entry, other) => `${name} holds both "${entry}" and "${other}", which one folder ` +
    'cannot hold together (Windows and macOS take names that differ only in letter case as one): unzip would ' +
    'ask which to keep. Keep one of them and zip the folder again.',
  zip_path_outside: (name, entry) => `"${entry}" in ${name} leads out of its folder (its path goes up with ` +
    '".."), which unzip does not follow. Zip the folder again.',
  // Beside a file that is not found: the symbolic link of that name in the .zip, and where it leads.
  zip_link_outside: (name, link, target) => `"${link}" in ${name} is a symbolic link to "${target}", outside ` +
    'the .zip: unzipped, it would name a file of your disk, and the page reads only what the .zip holds. Zip ' +
    'the folder with the file itself in place of the link.',
  zip_link_folder: (name, link, target) => `"${link}" in ${name} is a symbolic link to "${target}", a folder: ` +
    'no file, and the page follows no link to a folder. Zip the folder with the files themselves in place of ' +
    'the link.',
  zip_link_loop: (name, link, target) => `"${link}" in ${name} is a symbolic link to "${target}", whose links ` +
    'lead round in a loop and name no file.',
  zip_link_missing: (name, link, target) => `"${link}" in ${name} is a symbolic link to "${target}", which the ` +
    '.zip does not hold.',

  // The console's cartridge header: a note beside the core's and the IPL
  // ROM's pickers, the title of a listed image's core, and a file with no
  // directory that starts as the console's programs do.
  core_not_a_program: 'This file does not start like a console program: is it the emulator core?',
  rom_is_a_program: 'This file starts like a console program: is it the emulator core rather than the IPL ROM?',
  console_title: 'Console title:',
  looks_like_a_core: 'This file starts like a console program: it looks like an emulator core, not an image.',
};

// The catalogues by language tag; `words` is the one in use.
export const catalogues = { en: english, ja: japanese };
let in_use = english;
export const words = new Proxy({}, { get: (_, name) => in_use[name] });

export const use_language = (lang) => { in_use = catalogues[lang]; };
export const language = () => in_use.lang;

// What `make()` gives in English, whatever the page's language: the message
// as the English page shows it, quoted in a refusal in another language.
export function in_english(make) {
  const was = in_use;
  in_use = english;
  try {
    return make();
  } finally {
    in_use = was;
  }
}
