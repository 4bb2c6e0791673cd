// What the page does when asked: build the form's image, pack a folder's
// files and fill the form from them, list an image. Each runs the module
// through the runner and changes the state through the store; the views
// show it.
import { config_name, image_name } from './config.js';
import { console_header_of, console_title } from './console_header.js';
import { files_zip, taken_from_image } from './files_zip.js';
import { fill_form, folder_form } from './form.js';
import { habit_notes, head_size } from './habits.js';
import { begin_listing, set_listing } from './listing.js';
import { hand_refusal, is_folder, message_text, refusal_words, run_end, subject_control, with_notes }
  from './refusal.js';
import { clear_result, set_alert, set_built, set_changed, set_notes, set_status, set_unsaved, set_zip }
  from './results.js';
import { make_save_check } from './saving.js';
import { nearly } from './nearly.js';
import { read_notes } from './read_notes.js';
import { text_of } from './text.js';
import { words } from './words.js';

// The first `count` bytes of a Blob; none for no Blob or one that cannot be read.
async function first_bytes(blob, count) {
  try {
    return blob ? new Uint8Array(await blob.slice(0, count).arrayBuffer()) : new Uint8Array();
  } catch (error) {
    return new Uint8Array();
  }
}

// `ctx`: { store, runner, module (module.js's page_module), config
// (config.js's make_config), results_view, listing_view, build_progress,
// list_progress }.
export function make_actions(ctx) {
  const { store, runner, config, results_view, listing_view } = ctx;
  const { facts } = ctx.module;
  const names = { config: config_name, image: image_name };
  const result = (operation, ...args) => store.update('result', operation, ...args);

  // The outcome of a run that could not finish, or of a refusal, shown:
  // `text` as dom.js's `say` takes it.
  function refused(text, invalid = null) {
    result(set_alert, text, invalid);
    results_view.bring_to_view();
  }

  // A run's refusal (refusal.js's run_end) in the result: its notes (or a
  // promise of them), its message beside the control it is about.
  async function show_refusal({ text, control, notes }) {
    const generation = store.state.result.generation;
    const all = await notes;
    if (store.state.result.generation !== generation) return;  // another run has begun
    result(set_notes, all);
    refused(text, control);
  }

  // A pack of `files`: with each file's CRC-32 made as it is read where
  // some of them were taken from an image, for the .zip offered beside it.
  const pack_job = (files) => ({ type: 'pack', files, with_crc: files.some((f) => taken_from_image(f.blob)) });

  // After a build: the image and its configuration offered, and the .zip
  // when files of it came from an image; each is what the build read
  // (run.built), and `config_blob` the configuration's own where the page
  // made it.
  async function offer(run, config_blob, files, status, renames = [], shown = new Map()) {
    const built = run.built ?? files.map(({ key, blob }) => ({ key, file: blob, blob, sums: null, crc: null }));
    const config = config_blob ?? built.find((entry) => entry.key === config_name).blob;
    const config_text = text_of(new Uint8Array(await config.arrayBuffer()));
    const generation = store.state.result.generation;
    const stopped = () => store.state.result.generation !== generation;
    const zip_of = (of) => files_zip(config, run.sources, of, stopped);
    zip_of(built).then((zip) => { if (zip) result(set_zip, generation, zip.archive, zip.name, zip.note); });
    const saving = make_save_check({ built, image_parts: run.image_parts ?? [run.image],
      sources: run.sources.map((source) => source.key), config_key: config_name, shown,
      zip_of: async (of) => (await zip_of(of))?.archive ?? null, check: runner.check,
      progress: ctx.build_progress });
    result(set_built, { status, image: run.image, config, config_text, renames,
                        layout: run.layout, titles: run.titles, saving: { check: saving, status } });
    results_view.bring_to_view();
  }

  // What the page can tell of the picked files since the build, said beside
  // the result.
  async function look() {
    const { saving, generation } = store.state.result;
    if (!saving) return;
    const changed = await saving.check.changed();
    result(set_changed, generation, changed.map(({ name, kept }) =>
      (kept ? () => words.changed_since_build(name) : () => words.changed_not_kept(name))));
  }

  // The download checked last, by link: its URL is let go when the link
  // is checked again.
  const checked_urls = new WeakMap();

  // A download's click: saved at once where the downloads hold the build's
  // copy; otherwise the files it holds that the build did not keep are read
  // once, and it is saved, made of what that read found, only if they are
  // still what the build read.
  async function save(which, event, link) {
    if (link.checked_click) {
      link.checked_click = false;
      return;
    }
    look();
    const { saving, generation } = store.state.result;
    if (!saving?.check.needs_check(which)) return;
    event.preventDefault();
    const stopped = () => store.state.result.generation !== generation;
    result(set_status, () => words.checking);
    const saved = await saving.check.saved(which, stopped);
    if (stopped()) return;
    if (saved === null || saved.failed !== undefined) {
      result(set_status, saving.status);
      if (saved) refused(() => words.run_failed(saved.failed));
      return;
    }
    if (saved.refused) {
      const saved_as = link.getAttribute('download');
      result(set_unsaved, generation, () => words.not_saved(saved_as, saved.refused));
      results_view.bring_to_view();
      return;
    }
    result(set_status, saving.status);
    const url = URL.createObjectURL(saved.blob);
    if (checked_urls.has(link)) URL.revokeObjectURL(checked_urls.get(link));
    checked_urls.set(link, url);
    store.state.result.urls.push(url);
    link.href = url;
    link.checked_click = true;
    link.click();
  }

  async function build_by_hand() {
    result(clear_result);
    const same = await config.same_files(store.state.form);
    const made = config.form_config(store.state.form, same);
    if (made.problem) {
      refused(made.problem.text, made.problem.control);
      return;
    }
    result(set_status, () => words.building);
    const run = await runner.run('build', pack_job(made.files), ctx.build_progress);
    // In the form's terms alone: the command line's message speaks of a
    // configuration the user never wrote.
    const end = run_end(run, facts, {
      lead: refusal_words(run, facts, { where: 'form', form: store.state.form, files: new Map(made.files.map(
        (f) => [f.key, f.blob])), ...names }),
      quote: null,
      control: () => hand_refusal(run, made, store.state.form, facts).control,
    });
    if (!end) return;
    result(set_status, '');
    if (end.refusal) {
      await show_refusal(end.refusal);
      return;
    }
    const renames = made.renames.map((item) => () => words.save_as(item.label, item.entry.name,
      item.entry.file.size, item.name));
    // The form shows a renamed file under its own name.
    const shown = new Map(made.renames.map((item) => [item.name, item.entry.name]));
    await offer(run, made.config, made.files, () => words.built(image_name, run.image.size), renames, shown);
  }

  // What the page knows of a folder's refusal beyond its message: the
  // habits its configuration shows; for a file it cannot find, a name in the
  // folder nearly that one, or else, where the name is neither a folder nor
  // a file of 0 bytes there, that the browser may have left it out; and the
  // reads it refused.
  async function folder_notes(run, found, files) {
    const head = await first_bytes(found.get(config_name), head_size);
    const notes = habit_notes(run, { head, paths: files.map((f) => f.key), facts });
    const not_found = [facts.failure.cannot_find, facts.failure.core_not_found].includes(run.kind);
    if (notes.length === 0 && not_found && !found.has(run.text)) {
      const near = nearly(run.text, found.keys());
      const folder = is_folder(run.text, found.keys());
      if (near !== null) notes.push(() => words.did_you_mean(run.text, near));
      else if (!folder && run.kind === facts.failure.cannot_find) notes.push(() => words.not_given_by_browser(run.text));
    }
    notes.push(...read_notes(run));
    return notes;
  }

  // Packs a folder's files, given by their paths inside it with '/', and
  // fills the form from its configuration. The folder picker, a dropped
  // folder and an image opened for editing all come this way: entries are
  // { path, file, from_image }, and `what` names them in the status (an
  // image opened for editing is no folder): the name of its word.
  async function open_folder_entries(list, { what = 'the_folder' } = {}) {
    result(clear_result);
    const files = list.map(({ path, file }) => ({ key: path, blob: file }));
    const marks = new Map(list.map(({ path, from_image }) => [path, !!from_image]));
    const found = new Map(files.map((f) => [f.key, f.blob]));
    result(set_status, () => words.packing(words[what]));
    // The image is made while a second run, which reads only the
    // configuration, gives it for the form: the form is filled meanwhile.
    // The pack is asked first, so that its worker reads the first files
    // while the page learns the sizes of the others (in Chromium, one call
    // to the browser that waits for its answer for each).
    const packing = runner.run('build', pack_job(files), ctx.build_progress);
    const checking = runner.run('check', { type: 'check', files, reads: [config_name] });
    const checked = await checking;
    if (checked.stopped) return;
    const check_passed = checked.failed === undefined && checked.kind === facts.failure.none;
    if (checked.failed === undefined) store.update('form', fill_form, folder_form(checked, found, marks, facts.role));
    if (!check_passed) runner.stop('build');
    const run = check_passed ? await packing : checked;
    const end = run_end(run, facts, {
      lead: refusal_words(run, facts, { where: 'folder', form: store.state.form, files: found, ...names }),
      control: () => subject_control(run.refusal, store.state.form, facts),
      notes: () => folder_notes(run, found, files),
    });
    if (!end) return;
    result(set_status, '');
    if (end.refusal) {
      await show_refusal(end.refusal);
      return;
    }
    await offer(run, null, files, () => words.packed(words[what], image_name, run.image.size));
  }

  // An image begins with its core: its console title is shown beside the
  // listing, and a file with no directory whose header passes is said to
  // look like a core.
  async function list_image(file) {
    store.update('listing', begin_listing);
    const reading = console_header_of(ctx.module, file);  // while the image is listed
    const job = { type: 'list', name: file.name, files: [{ key: file.name, blob: file }] };
    const run = await runner.run('list', job, ctx.list_progress);
    const header = await reading;
    const core_like = run.kind === facts.failure.no_directory && !!header?.passes;
    const end = run_end(run, facts, { lead: refusal_words(run, facts, { where: 'image', ...names }),
                                      quote: () => message_text(run.listing), refused: () => !run.listed,
                                      notes: () => [...(core_like ? [() => words.looks_like_a_core] : []),
                                        ...read_notes(run)] });
    if (!end) return;
    store.update('listing', set_listing, end.refusal ? { refusal: with_notes(end.refusal) }
      : { text: run.listing, titles: run.titles, layout: run.layout, image: file,
          console_title: console_title(header) });
    listing_view.bring_to_view();
  }

  // A drop the page cannot take, said in the result.
  function refuse(text) {
    result(clear_result);
    refused(text);
  }

  return { build_by_hand, open_folder_entries, list_image, refuse, save, look };
}
