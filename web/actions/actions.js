// What the page does when asked: build the form's image, pack a folder's
// files and fill the form from them, open a .zip as a folder, list an image,
// save a download. Each runs the module through the runner and changes the
// state through the store; the views show it. Each function below takes the
// page's state, as make_actions makes it.
import { fill_form, folder_form } from '../form/form.js';
import { config_name, image_name } from '../module/default_names.js';
import { text_of } from '../module/text.js';
import { job_kind } from '../module/worker_protocol.js';
import { keep_limit } from '../reading/read_through.js';
import { form_holes } from '../refusals/form_holes.js';
import { habit_notes } from '../refusals/habits.js';
import { read_notes } from '../refusals/read_notes.js';
import { hand_refusal, message_text, noted, refusal_words, run_end, subject_control, with_notes }
  from '../refusals/refusal.js';
import { console_header_of, console_title } from '../views/console_header.js';
import { begin_listing, set_listing } from '../views/listing.js';
import { clear_result, set_alert, set_built, set_changed, set_notes, set_status, set_unsaved, set_zip }
  from '../views/results.js';
import { words } from '../words/words.js';
import { files_zip, taken_from_image } from '../zip/files_zip.js';
import { looks_like_zip, zip_folder_entries } from '../zip/zip_folder.js';
import { is_zipped, unpack } from '../zip/zip_unpack.js';
import { make_save_check } from './saving.js';

// The default names as a refusal's words take them, once the module has given them.
const names = () => ({ config: config_name, image: image_name });

// A change of the result's state, by one of results.js's operations.
const result = (page, operation, ...args) => page.store.update('result', operation, ...args);

// Whether the result is still that of `generation`: a later run has not begun.
const current = (page, generation) => page.store.state.result.generation === generation;

// The outcome of a run that could not finish, or of a refusal, shown:
// `text` as dom.js's `say` takes it, beside `invalid`, with the other
// controls it is about (`also`) marked too.
function refused(page, text, invalid = null, also = []) {
  result(page, set_alert, text, invalid, also);
  page.results_view.bring_to_view();
}

// A run's refusal (refusal.js's run_end) in the result: its notes (or a
// promise of them), its message beside the control it is about.
async function show_refusal(page, { text, control, also = [], notes }) {
  const { generation } = page.store.state.result;
  const all = await notes;
  if (!current(page, generation)) return;  // another run has begun
  result(page, set_notes, all);
  refused(page, text, control, also);
}

// A pack of `files`: with each file's CRC-32 made as it is read where
// some of them were taken from an image, for the .zip offered beside it.
const pack_job = (files) => ({ kind: job_kind.pack, files, with_crc: files.some((f) => taken_from_image(f.blob)) });

// A check of `files`' configuration, which reads no other file.
const check_job = (files) => ({ kind: job_kind.check, files, reads: [config_name] });

const check_passed = (page, checked) => checked.failed === undefined && checked.kind === page.facts.failure.none;

// After a build: the image and its configuration offered, and the .zip
// when files of it came from an image; each is what the build read
// (run.built), and `config_blob` the configuration's own where the page
// made it.
async function offer(page, run, config_blob, files, status, renames = [], shown = new Map()) {
  const built = run.built ?? files.map(({ key, blob }) => ({ key, file: blob, blob, sums: null, crc: null }));
  const config = config_blob ?? built.find((entry) => entry.key === config_name).blob;
  const config_text = text_of(new Uint8Array(await config.arrayBuffer()));
  const { generation } = page.store.state.result;
  const stopped = () => !current(page, generation);
  const zip_of = (of) => files_zip(config, run.sources, of, stopped);
  zip_of(built).then((zip) => { if (zip) result(page, set_zip, generation, zip.archive, zip.name, zip.note); });
  const saving = make_save_check({ built, image_parts: run.image_parts ?? [run.image],
    sources: run.sources.map((source) => source.key), config_key: config_name, shown,
    zip_of: async (of) => (await zip_of(of))?.archive ?? null, check: page.runner.check,
    progress: page.build_progress });
  result(page, set_built, { status, image: run.image, config, config_text, renames,
                            layout: run.layout, titles: run.titles, saving: { check: saving, status } });
  page.results_view.bring_to_view();
}

// What the page can tell of the picked files since the build, said beside
// the result.
async function look(page) {
  const { saving, generation } = page.store.state.result;
  if (!saving) return;
  const changed = await saving.check.changed();
  result(page, set_changed, generation, changed.map(({ name, kept }) =>
    (kept ? () => words.changed_since_build(name) : () => words.changed_not_kept(name))));
}

// The download `saved` found unchanged, given to `link` and clicked: the
// link's last checked download is let go.
function click_checked(page, link, saved) {
  const url = URL.createObjectURL(saved.blob);
  if (page.checked_urls.has(link)) URL.revokeObjectURL(page.checked_urls.get(link));
  page.checked_urls.set(link, url);
  page.store.state.result.urls.push(url);
  link.href = url;
  link.checked_click = true;
  link.click();
}

// A download's click: saved at once where the downloads hold the build's
// copy; otherwise the files it holds that the build did not keep are read
// once, and it is saved, made of what that read found, only if they are
// still what the build read.
async function save(page, which, event, link) {
  if (link.checked_click) {
    link.checked_click = false;
    return;
  }
  look(page);
  const { saving, generation } = page.store.state.result;
  if (!saving?.check.needs_check(which)) return;
  event.preventDefault();
  const stopped = () => !current(page, generation);
  result(page, set_status, () => words.checking);
  const saved = await saving.check.saved(which, stopped);
  if (stopped()) return;
  if (saved === null || saved.failed !== undefined) {
    result(page, set_status, saving.status);
    if (saved) refused(page, () => words.run_failed(saved.failed));
    return;
  }
  const saved_as = link.getAttribute('download');
  if (saved.refused) {
    result(page, set_unsaved, generation, () => words.not_saved(saved_as, saved.refused));
    page.results_view.bring_to_view();
    return;
  }
  result(page, set_status, saving.status);
  if (saved.unheld) refused(page, () => words.not_held(saved_as));
  else click_checked(page, link, saved);
}

// The .zip files among `zipped` (zipped_file each, each once) unpacked: {
// unpacked } or a refusal, null once `stopped()`; kept as a build keeps
// its files.
const unpack_files = (page, zipped, stopped) => unpack(zipped, { stopped, progress: page.build_progress,
                                                                 keep_limit: keep_limit(page.facts) });

// A hand build's files, where the form holds files of a .zip not yet
// unpacked (a refused .zip's): checked first as the .zip was, and only
// then unpacked. { files }, { run } where the check ended the build, {
// refused } where a file cannot be unpacked; null once `stopped()`.
async function unpacked_for_build(page, files, stopped) {
  const zipped = [...new Set(files.map((f) => f.blob).filter(is_zipped))];
  if (zipped.length === 0) return { files };
  const checked = await page.runner.run('check', check_job(files));
  if (checked.stopped || !check_passed(page, checked)) return { run: checked };
  const got = await unpack_files(page, zipped, stopped);
  if (got === null || got.refused) return got;
  return { files: files.map((f) => ({ ...f, blob: got.unpacked.get(f.blob) ?? f.blob })) };
}

async function build_by_hand(page) {
  const { store, config, facts } = page;
  result(page, clear_result);
  const { generation } = store.state.result;
  const same = await config.same_files(store.state.form);
  const made = config.form_config(store.state.form, same);
  if (made.problem) {
    refused(page, made.problem.text, made.problem.control);
    return;
  }
  result(page, set_status, () => words.building);
  const ready = await unpacked_for_build(page, made.files, () => !current(page, generation));
  if (ready === null || ready.refused) {
    if (ready) refused(page, ready.refused);
    return;
  }
  const run = ready.run ?? await page.runner.run('build', pack_job(ready.files), page.build_progress);
  // In the form's terms alone: the command line's message speaks of a
  // configuration the user never wrote.
  const lead_of = (refused_run, form) => refusal_words(refused_run, facts, { where: 'form', form, ...names() });
  const end = run_end(run, facts, {
    lead: lead_of(run, store.state.form),
    quote: null,
    control: () => hand_refusal(run, made, store.state.form, facts).control,
  });
  if (!end) return;
  if (end.refusal) {
    await show_hand_refusal(page, { run, made, same, lead_of, generation }, end.refusal);
    return;
  }
  result(page, set_status, '');
  const renames = made.renames.map((item) => () => words.save_as(item.label, item.entry.name,
    item.entry.file.size, item.name));
  // The form shows a renamed file under its own name.
  const shown = new Map(made.renames.map((item) => [item.name, item.entry.name]));
  await offer(page, run, made.config, ready.files, () => words.built(image_name, run.image.size), renames, shown);
}

// A hand build's refusal; where it is of an empty control, with every other
// empty control the form lacks, each said on a line of its own, top to
// bottom, and marked, the alert beside the first.
async function show_hand_refusal(page, { run, made, same, lead_of, generation }, refusal) {
  const { store, config, facts } = page;
  const holes = run.refusal ? await form_holes(run, made, {
    form: store.state.form, same, config, facts, lead_of,
    check: (tried) => page.runner.run('build', check_job(tried.files)),
  }) : [];
  if (holes === null || !current(page, generation)) return;  // a later run
  result(page, set_status, '');
  if (holes.length < 2) {
    await show_refusal(page, refusal);
    return;
  }
  await show_refusal(page, { ...refusal, text: () => holes.map(({ lead }) => lead()).join('\n'),
                             control: holes[0].control, also: holes.slice(1).map(({ control }) => control) });
}

// What the page knows of a folder's refusal beyond its message: the
// habits its configuration shows; for a file it cannot find, a name in the
// folder nearly that one (the module's note), or else, where the name is
// neither a folder nor a file of 0 bytes there, that the browser may have
// left it out (for a .zip, the link of that name, if it is one); and the
// reads it refused.
function folder_notes({ facts }, run, found, files, zip) {
  const notes = habit_notes(run, { paths: files.map((f) => f.key), facts });
  const not_found = [facts.failure.cannot_find, facts.failure.core_not_found].includes(run.kind);
  if (notes.length === 0 && zip && (not_found || run.kind === facts.failure.config_not_found)) {
    notes.push(...zip_link_notes(run, zip));
  }
  if (notes.length === 0 && not_found && !found.has(run.text)) {
    const near = noted(run, facts, 'near_name');
    if (near) notes.push(() => words.did_you_mean(near.args[0], near.args[1]));
    else if (!noted(run, facts, 'folder_named') && !zip && run.kind === facts.failure.cannot_find) {
      notes.push(() => words.not_given_by_browser(run.text));
    }
  }
  notes.push(...read_notes(run));
  return notes;
}

// The links of a .zip that name no file of it, where the path a refusal
// names is one, or leads through one.
function zip_link_notes(run, zip) {
  const paths = [run.text, ...run.sources.filter((source) => source.size === 0).map((source) => source.key)];
  return zip.links.filter(({ path }) => paths.some((p) => p === path || p.startsWith(`${path}/`)))
    .map(({ path, target, why }) => () => words[`zip_link_${why}`](zip.name, path, target));
}

// The form filled from a folder's check, which gives what its
// configuration names (up to where it stopped), by `found`'s files.
function fill_from(page, checked, found, marks = new Map(), picked = new Map()) {
  if (checked.failed === undefined) {
    page.store.update('form', fill_form, folder_form(checked, found, marks, page.facts.role, picked));
  }
}

// The end of a folder's pack: its refusal, or its image offered.
async function show_pack(page, run, { found, files, what, zip = null, picked = new Map() }) {
  const { store, facts } = page;
  const end = run_end(run, facts, {
    lead: refusal_words(run, facts, { where: 'folder', form: store.state.form, ...names() }),
    control: () => subject_control(run.refusal, store.state.form, facts),
    notes: () => folder_notes(page, run, found, files, zip),
  });
  if (!end) return;
  result(page, set_status, '');
  if (end.refusal) {
    await show_refusal(page, end.refusal);
    return;
  }
  await offer(page, run, null, files, () => words.packed(words[what], image_name, run.image.size), [], picked);
}

// Packs a folder's files, given by their paths inside it with '/', and
// fills the form from its configuration. The folder picker, a dropped
// folder and an image opened for editing all come this way: entries are
// { path, file, from_image, picked_as } (`picked_as`: the name of a file
// the user picked, which the form shows and names it by, where the
// folder's configuration gives it another), and `what` names them in the
// status (an image opened for editing is no folder): the name of its word.
async function open_folder_entries(page, list, { what = 'the_folder' } = {}) {
  const { runner } = page;
  result(page, clear_result);
  const files = list.map(({ path, file }) => ({ key: path, blob: file }));
  const marks = new Map(list.map(({ path, from_image }) => [path, !!from_image]));
  const picked = new Map(list.filter((entry) => entry.picked_as).map(({ path, picked_as }) => [path, picked_as]));
  const found = new Map(files.map((f) => [f.key, f.blob]));
  result(page, set_status, () => words.packing(words[what]));
  // The image is made while a second run, which reads only the
  // configuration, gives it for the form: the form is filled meanwhile.
  // The pack is asked first, so that its worker reads the first files
  // while the page learns the sizes of the others (in Chromium, one call
  // to the browser that waits for its answer for each).
  const packing = runner.run('build', pack_job(files), page.build_progress);
  const checking = runner.run('check', check_job(files));
  const checked = await checking;
  if (checked.stopped) return;
  fill_from(page, checked, found, marks, picked);
  const passed = check_passed(page, checked);
  if (!passed) runner.stop('build');
  await show_pack(page, passed ? await packing : checked, { found, files, what, picked });
}

// Opens a .zip as a folder: its directory read (its progress shown where
// it is large), then packed as the folder would be, each file unpacked
// only once the configuration names it (zip_pack). Anything opened or
// built after it stops it.
async function open_zip(page, file) {
  result(page, clear_result);
  const { generation } = page.store.state.result;
  const stopped = () => !current(page, generation);
  result(page, set_status, () => words.packing(words.the_zip));
  const zip = await zip_folder_entries(file, { stopped, progress: page.build_progress });
  if (zip === null || stopped()) return;
  const found = new Map(zip.refused ? [] : zip.entries.map((entry) => [entry.path, entry.file]));
  const run = zip.refused ? zip : await zip_pack(page, found, { ...zip, name: file.name, stopped });
  if (run === null || stopped()) return;
  if (run.refused) {
    result(page, set_status, '');
    refused(page, run.refused);
    return;
  }
  const files = [...found].map(([key, blob]) => ({ key, blob }));
  await show_pack(page, run, { found, files, what: 'the_zip', zip: { ...zip, name: file.name } });
}

// The files of `found` (each key's Blob, or its zipped_file) whose keys
// are `keys` unpacked in place: null once `zip.stopped()`, or a refusal.
async function unpack_keys(page, keys, found, zip) {
  const zipped = [...new Set(keys.map((key) => found.get(key)).filter(is_zipped))];
  const got = await unpack_files(page, zipped, zip.stopped);
  if (got === null || got.refused) return got;
  for (const [key, file] of found) if (got.unpacked.has(file)) found.set(key, got.unpacked.get(file));
  return {};
}

// A job of `kind` on a .zip's files (`found`), which reads only `reads`; the
// configuration comes first: no file after a stand-in is read.
const zip_job = (kind, found, zip, reads, file_of = (key, file) => file) => ({ kind, reads,
  files: [...found.keys()].sort((a, b) => (b === config_name) - (a === config_name))
    .map((key) => ({ key, blob: file_of(key, found.get(key)) })),
  byte_names: zip.byte_names, byte_folders: zip.byte_folders });

// A .zip's runs, on `found` (zip_folder.js's entries by their keys): its
// configuration unpacked and checked; where the check passes, the files it
// names unpacked and the form filled, then the pack, which reads those
// alone. The run that ends it, or a refusal; null once `zip.stopped()`.
async function zip_pack(page, found, zip) {
  const config = await unpack_keys(page, [config_name], found, zip);
  if (config === null || config.refused) return config;
  const checked = await page.runner.run('check', zip_job(job_kind.check, found, zip, [config_name]));
  if (checked.stopped || zip.stopped()) return null;
  if (!check_passed(page, checked)) {
    fill_from(page, checked, found);
    return checked;
  }
  const reads = [config_name, ...checked.sources.map((source) => source.key)];
  const named = await unpack_keys(page, reads, found, zip);
  fill_from(page, checked, found);
  if (named === null || named.refused) return named;
  // A file no run reads stands in by whether it is empty: a line that a
  // later one replaces is measured, not read.
  const stand_in = (key, file) => (is_zipped(file) ? { size: Math.min(file.size, 1) } : file);
  const run = await page.runner.run('build', zip_job(job_kind.pack, found, zip, reads, stand_in), page.build_progress);
  const unread = run.sources?.find((source) => is_zipped(found.get(source.key)));
  return unread ? { failed: `${unread.key} was not unpacked` } : run;
}

// An image begins with its core: its console title is shown beside the
// listing, and a file with no directory whose header passes is said to
// look like a core; a .zip refused is pointed to "Open a .zip".
async function list_image(page, file) {
  const { store, facts } = page;
  store.update('listing', begin_listing);
  const reading = console_header_of(page.module, file);  // while the image is listed
  const job = { kind: job_kind.list, name: file.name, files: [{ key: file.name, blob: file }] };
  const run = await page.runner.run('list', job, page.list_progress);
  const header = await reading;
  const core_like = run.kind === facts.failure.no_directory && !!header?.passes;
  const zip = !run.listed && await looks_like_zip(file);
  const end = run_end(run, facts, { lead: refusal_words(run, facts, { where: 'image', ...names() }),
                                    quote: () => message_text(run.listing), refused: () => !run.listed,
                                    notes: () => [...(core_like ? [() => words.looks_like_a_core] : []),
                                      ...(zip ? [() => words.zip_not_image(file.name)] : []),
                                      ...read_notes(run)] });
  if (!end) return;
  store.update('listing', set_listing, end.refusal ? { refusal: with_notes(end.refusal) }
    : { text: run.listing, name: file.name, titles: run.titles, layout: run.layout, image: file,
        console_title: console_title(header) });
  page.listing_view.bring_to_view();
}

// A drop the page cannot take, said in the result.
function refuse(page, text) {
  result(page, clear_result);
  refused(page, text);
}

// `given`: { store, runner, module (module.js's page_module), config
// (config.js's make_config), results_view, listing_view, build_progress,
// list_progress }.
export function make_actions(given) {
  // `checked_urls`: the download checked last, by link: its URL is let go
  // when the link is checked again.
  const page = { ...given, facts: given.module.facts, checked_urls: new WeakMap() };
  return {
    build_by_hand: () => build_by_hand(page),
    open_folder_entries: (list, options) => open_folder_entries(page, list, options),
    open_zip: (file) => open_zip(page, file),
    list_image: (file) => list_image(page, file),
    refuse: (text) => refuse(page, text),
    save: (which, event, link) => save(page, which, event, link),
    look: () => look(page),
  };
}
