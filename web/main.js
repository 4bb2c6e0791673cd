// The page: a form that stands for a configuration, and the results of the
// module's runs. Packing and listing are done by the tools' own C++ in a
// worker; the script only writes configuration text from the form, hands
// files over and shows what comes back. Whatever the C++ decides (the key
// table, what a line can carry, the failure kinds) it asks the module.
//
// This file starts the module and puts the parts together: one store of
// the page's state (store.js), the views that show it, and the actions
// that change it.
import { make_actions } from './actions/actions.js';
import { make_config } from './form/config.js';
import { add_tapes, file_entry, new_form, title_number } from './form/form.js';
import { make_store } from './form/store.js';
import { take_names } from './module/default_names.js';
import { compile_module, page_module } from './module/module.js';
import { error_text } from './module/text.js';
import { make_runner } from './runs/runner.js';
import { by_id } from './views/dom.js';
import { watch_drops } from './views/drop.js';
import { make_edit_dialog } from './views/edit.js';
import { make_form_view } from './views/form_view.js';
import { show_template, start_language } from './views/language.js';
import { empty_listing, make_listing_view } from './views/listing.js';
import { make_progress } from './views/progress.js';
import { clear_result, empty_result, make_results_view, set_alert } from './views/results.js';
import { words } from './words/words.js';
import { sum_with } from './zip/zip.js';

// The page's words first, in its language; a switch shows every view's again.
const views = [];
start_language(() => {
  for (const view of views) view.relabel();
});

const started = compile_module(by_id('module-hex').textContent.trim()).then(page_module);
const runner = make_runner(started, by_id('worker-source').textContent);
sum_with(runner.sums);
const store = make_store({ form: null, result: empty_result(), listing: empty_listing() });
const results_view = make_results_view(store);
views.push(results_view);
const build_progress = make_progress(by_id('result'), by_id('status'));
const list_progress = make_progress(by_id('list-section'), by_id('listing-heading'));

const announce = (text) => { by_id('announce').textContent = text; };

// The page's own file inputs and its button, each handed to its action: a
// picked file's input emptied, so that picking it again is a change.
function wire_inputs(actions) {
  by_id('build').onclick = () => actions.build_by_hand();
  const taken = (input, take) => {
    input.onchange = () => {
      const files = [...input.files];
      input.value = '';
      take(files);
    };
  };
  taken(by_id('folder'), (files) => actions.open_folder_entries(folder_entries(files)));
  taken(by_id('zip'), ([file]) => { if (file) actions.open_zip(file); });
  taken(by_id('open-image'), ([file]) => { if (file) actions.list_image(file); });
}

// Drops on the page and on a title's tapes (drop.js).
function wire_drops(form_view, actions) {
  watch_drops({
    form_view,
    add_tapes(title, files) {
      store.update('form', add_tapes, title, files.map((file) => file_entry(file, file.name)));
      announce(words.added_tapes(files.length, title_number(store.state.form, title)));
    },
    open_entries: (entries) => actions.open_folder_entries(entries),
    list_image: (file) => actions.list_image(file),
    open_zip: (file) => actions.open_zip(file),
    refuse: (text) => actions.refuse(text),
  });
}

// Coming back to the page, where a picked file may have been changed since
// (its look), and leaving it with a form changed since it was filled.
function wire_window(actions) {
  window.addEventListener('focus', () => actions.look());
  document.addEventListener('visibilitychange', () => {
    if (document.visibilityState === 'visible') actions.look();
  });
  window.addEventListener('beforeunload', (event) => {
    if (!store.state.form.changed) return;
    event.preventDefault();
    event.returnValue = '';
  });
}

// The views and the actions, made once the module has started: the form
// is made once the module has said how many buttons a title has.
function wire(module) {
  const { facts } = module;
  take_names(facts);
  show_template();
  store.state.form = new_form(facts.limit.buttons);
  const config = make_config(module);
  const form_view = make_form_view({ store, facts, module, config, announce });
  results_view.attach({ form_view, facts });
  // The form's view first: a refusal's alert may stand beside one of its controls.
  views.unshift(form_view);
  let actions = null;
  const edit = make_edit_dialog({ runner, facts, open_entries: (...args) => actions.open_folder_entries(...args) });
  const listing_view = make_listing_view(store, { facts, edit: (...args) => edit.open(...args) });
  views.push(listing_view);
  actions = make_actions({ store, runner, module, config, results_view, listing_view, build_progress,
                           list_progress });
  results_view.on_save((which, event, link) => actions.save(which, event, link));
  wire_inputs(actions);
  wire_drops(form_view, actions);
  wire_window(actions);
  return actions;
}

// A folder's files by their paths inside it, the folder's own name left out.
function folder_entries(list) {
  return list.map((file) => {
    const path = file.webkitRelativePath || file.name;
    const slash = path.indexOf('/');
    return { path: slash >= 0 ? path.slice(slash + 1) : path, file };
  });
}

const ready = started.then(wire);
// Ready once the workers the page keeps ready have started too (or failed
// to), so that nothing of the page's start is still under way after it.
ready.then(() => runner.settled.catch(() => {})).then(() => {
  document.body.dataset.ready = 'true';
}).catch((error) => {
  store.update('result', clear_result);
  store.update('result', set_alert, () => words.page_did_not_start(error_text(error)));
  for (const node of document.querySelectorAll('main input, main button')) node.disabled = true;
  document.body.dataset.ready = 'failed';
});

// For other scripts and for tests: a folder of files in memory, opened as
// "Open a folder" opens one; each entry is { path, file, fromImage }.
window.quentaro = {
  openFolderEntries: async (list, options) => (await ready).open_folder_entries(
    list.map(({ path, file, fromImage }) => ({ path, file, from_image: fromImage })), options),
};
