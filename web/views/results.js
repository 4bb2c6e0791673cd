// The result of a build or of a folder packed: its own state, changed by the
// operations below, and one render that brings the result's nodes to it,
// touching only what changed. Bringing the outcome into view and focus is
// the one thing done apart, once a run has ended.
import { config_name, image_name } from '../module/default_names.js';
import { by_id, el, say, set_text } from './dom.js';
import { same_control } from '../form/form.js';
import { picture } from './picture.js';

// `shown`: the result's section is shown once any run has begun. The status,
// the alert, the notes and the renames are texts as dom.js's `say` takes them.
// `invalid`: the control a refusal is about (form.js's `control`); the
// alert, with its notes, stands beside it; `also`: the other controls it is
// about, marked too. `downloads`: { image_url, config_url, config_text,
// renames: [text] }. `zip`: { url, name, note }. `changed`: the notes that picked
// files have changed since the build. `saving`: saving.js's check of the
// downloads. `generation` counts the results, so that what comes later (the
// .zip) goes only to the result it was made for.
export const empty_result = () => ({
  shown: false, status: '', alert: '', invalid: null, also: [], notes: [], downloads: null, picture: null, zip: null,
  changed: [], saving: null, urls: [], generation: 0,
});

// A new result: the links of the last one are let go.
export function clear_result(result) {
  for (const url of result.urls) URL.revokeObjectURL(url);
  Object.assign(result, { ...empty_result(), shown: true, generation: result.generation + 1 });
  return { result: true };
}

export function set_status(result, status) {
  result.status = status;
  return { result: true };
}

// A refusal's message, and the controls it is about if any.
export function set_alert(result, text, invalid = null, also = []) {
  result.alert = text;
  result.invalid = invalid;
  result.also = also;
  return { result: true };
}

export function set_notes(result, notes) {
  result.notes = notes;
  return { result: true };
}

// The image and its configuration offered: `image` and `config` are Blobs,
// `config_text` the configuration as text, `renames` what to save picked
// files as, `layout` and `titles` for the picture.
export function set_built(result, { status, image, config, config_text, renames, layout, titles, saving }) {
  const image_url = URL.createObjectURL(image);
  const config_url = URL.createObjectURL(config);
  result.urls.push(image_url, config_url);
  result.downloads = { image_url, config_url, config_text, renames };
  result.status = status;
  result.picture = { layout, titles };
  result.saving = saving;
  return { result: true };
}

// Notes that picked files have changed since the build of result
// `generation`: `changed` as texts, each file's once.
export function set_changed(result, generation, changed) {
  if (generation !== result.generation || changed.length === result.changed.length) return null;
  result.changed = changed;
  return { result: true };
}

// A download refused because a file it would hold has changed: the
// downloads are withdrawn and the status no longer says what was built.
export function set_unsaved(result, generation, text) {
  if (generation !== result.generation) return null;
  Object.assign(result, { downloads: null, zip: null, saving: null, status: '', alert: text, invalid: null,
                          also: [] });
  return { result: true };
}

// The .zip offered beside the image of result `generation`, if that is still the result.
export function set_zip(result, generation, archive, name, note) {
  if (generation !== result.generation) return null;
  const url = URL.createObjectURL(archive);
  result.urls.push(url);
  result.zip = { url, name, note };
  return { result: true };
}

const said = (tag, text) => {
  const node = el(tag);
  say(node, text);
  return node;
};

const set_link = (link, url) => {
  if (url) link.href = url;
  else link.removeAttribute('href');
};

const mark = (node, invalid) => {
  if (invalid) node.setAttribute('aria-invalid', 'true');
  else node.removeAttribute('aria-invalid');
  node.parentElement?.classList.toggle('invalid', invalid && node.parentElement.classList.contains('chooser'));
};

// Each function below takes the result's view, as make_results_view makes it.

// The controls' nodes marked invalid, and the alert with its notes beside
// the first (after the list, for a tape of a title's list), or in the
// result when the refusal is about no control.
function render_invalid(view, invalid, also) {
  const { nodes, shown } = view;
  const node = view.form_view?.node_of(invalid) ?? null;
  const also_nodes = also.map((which) => view.form_view?.node_of(which)).filter((n) => n);
  const same = invalid === shown.invalid || same_control(invalid, shown.invalid);
  if (same && node === shown.invalid_node && also_nodes.length === shown.also_nodes.length &&
      also_nodes.every((n, i) => n === shown.also_nodes[i])) return;
  for (const was of [shown.invalid_node, ...shown.also_nodes]) if (was) mark(was, false);
  shown.invalid = invalid;
  shown.invalid_node = node;
  shown.also_nodes = also_nodes;
  for (const now of [node, ...also_nodes]) if (now) mark(now, true);
  if (node) (node.closest('.pick, .field, ol, .actions') ?? node).after(nodes.alert);
  else nodes.status.after(nodes.alert);
  nodes.alert.after(nodes.notes);
}

function render_downloads(view, downloads) {
  const { nodes } = view;
  nodes.downloads.hidden = !downloads;
  set_link(nodes.image, downloads?.image_url);
  set_link(nodes.config, downloads?.config_url);
  set_text(nodes.config_text, downloads?.config_text ?? '');
  nodes.renames.replaceChildren(...(downloads?.renames ?? []).map((text) => said('li', text)));
}

function render_zip(view, zip) {
  const { nodes } = view;
  set_link(nodes.zip, zip?.url);
  nodes.zip.download = zip?.name ?? '';
  nodes.zip.hidden = !zip;
  say(nodes.zip_note, zip?.note ?? '');
  nodes.zip_note.hidden = !zip?.note;
}

function render_result(view) {
  const { nodes, shown } = view;
  const now = view.store.state.result;
  nodes.section.hidden = !now.shown;
  say(nodes.status, now.status);
  render_invalid(view, now.invalid, now.also);
  say(nodes.alert, now.alert);
  nodes.alert.hidden = now.alert === '';
  if (now.notes !== shown.notes || now.changed !== shown.changed) {
    shown.notes = now.notes;
    shown.changed = now.changed;
    nodes.notes.replaceChildren(...[...now.notes, ...now.changed].map((note) => said('li', note)));
  }
  if (now.downloads !== shown.downloads) {
    shown.downloads = now.downloads;
    render_downloads(view, now.downloads);
  }
  if (now.zip !== shown.zip) {
    shown.zip = now.zip;
    render_zip(view, now.zip);
  }
  if (now.picture !== shown.picture) {
    shown.picture = now.picture;
    nodes.picture.replaceChildren(...(now.picture ? [picture(now.picture.layout, now.picture.titles,
      view.facts.limit.cartridge_space)] : []));
  }
}

// In another language: every part shown again.
function relabel(view) {
  Object.assign(view.shown, { invalid: undefined, notes: undefined, changed: undefined, downloads: undefined,
                              zip: undefined, picture: undefined });
  render_result(view);
}

// The outcome brought into view and given the focus: the control a refusal
// is about, or the result.
function bring_to_view({ nodes, shown }) {
  const target = shown.invalid_node;
  if (target) {
    target.scrollIntoView({ block: 'center' });
    target.focus({ preventScroll: true });
    return;
  }
  const focus = nodes.alert.hidden ? nodes.status : nodes.alert;
  nodes.section.scrollIntoView({ block: 'start' });
  focus.focus({ preventScroll: true });
}

// `form_view` gives the node of a control; `facts` the cartridge's space.
export function make_results_view(store, { form_view = null, facts = null } = {}) {
  const nodes = {
    section: by_id('result'),
    status: by_id('status'),
    alert: by_id('alert'),
    notes: by_id('notes'),
    downloads: by_id('downloads'),
    image: by_id('download-image'),
    config: by_id('download-config'),
    zip: by_id('download-files'),
    zip_note: by_id('files-note'),
    renames: by_id('renames'),
    config_text: by_id('config-text'),
    picture: by_id('build-picture'),
  };
  const view = { store, nodes, form_view, facts, on_save: null,
                 shown: { ...empty_result(), invalid_node: null, also_nodes: [] } };
  // A download's click, for the check before it is saved (actions.js).
  for (const [which, link] of [['image', nodes.image], ['config', nodes.config], ['zip', nodes.zip]]) {
    link.addEventListener('click', (event) => view.on_save?.(which, event, link));
  }
  store.listen('result', () => render_result(view));
  return {
    relabel: () => relabel(view),
    // Once the form and the module are there.
    attach({ form_view: known_view, facts: known }) {
      view.form_view = known_view;
      view.facts = known;
      nodes.image.download = image_name;
      nodes.config.download = config_name;
    },
    // `on_save(which, event, link)`: each download's click ('image',
    // 'config', 'zip'), before the browser saves it.
    on_save(heard) {
      view.on_save = heard;
    },
    bring_to_view: () => bring_to_view(view),
  };
}
