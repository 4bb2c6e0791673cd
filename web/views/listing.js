// An image listed: its own state, its operations and one render: a summary
// and the titles' table in the page's words, the picture, the button that
// edits the image in the form, and quentaro-list's own text as a quote.
import { by_id, el, say, set_text } from './dom.js';
import { show_console_title } from './console_header.js';
import { picture } from './picture.js';
import { text_of } from '../module/text.js';
import { words } from '../words/words.js';

// `text`: the listing as quentaro-list prints it; `refusal`: why the image
// was not listed, a text as dom.js's `say` takes it ('' for none); `name`:
// what the listing calls the image; `titles` and `layout` as the run
// reports them, for an image that was listed; `image`: that image's File;
// `console_title`: the title in its core's console header, or null.
export const empty_listing = () => ({ shown: false, text: '', refusal: '', name: '', titles: null, layout: null,
                                      image: null, console_title: null });

// A run begins: what the last one showed is let go, but for the listing's place.
export function begin_listing(listing) {
  Object.assign(listing, { ...empty_listing(), shown: listing.shown });
  return { listing: true };
}

export function set_listing(listing, { text = '', refusal = '', name = '', titles = null, layout = null,
                                       image = null, console_title = null }) {
  Object.assign(listing, { shown: true, text, refusal, name, titles, layout, image, console_title });
  return { listing: true };
}

const hex = (byte) => byte.toString(16).toUpperCase().padStart(2, '0');

// A stored name as the module reads it: its text as text, and each byte that
// is not text by its value, marked.
function name_nodes(title) {
  return title.runs.map(({ text, at, length }) => {
    const bytes = title.name.subarray(at, at + length);
    if (text) return text_of(bytes);
    return el('span', { className: 'not-text', title: words.not_text }, ...[...bytes].map((byte) =>
      el('code', {}, hex(byte))));
  });
}

// `buttons`: the buttons' names, in slot order.
function titles_table(titles, buttons) {
  const head = el('tr', {}, ...[...words.table_heads, ...buttons]
    .map((text) => el('th', { scope: 'col' }, text)));
  const rows = titles.map((title, k) => el('tr', {},
    el('td', { className: 'number' }, String(k + 1)),
    el('td', {}, ...name_nodes(title)),
    el('td', { className: 'number' }, words.bytes(title.size)),
    el('td', { className: 'number' }, String(title.at)),
    ...buttons.map((_, slot) => el('td', {}, title.buttons[slot] ?? ''))));
  // Wider than a phone: the table scrolls in a region the keyboard reaches.
  return el('div', { className: 'table-scroll', role: 'region', tabIndex: 0, 'aria-labelledby': 'list-titles-caption' },
    el('table', { 'aria-labelledby': 'list-titles-caption' },
      el('caption', { id: 'list-titles-caption' }, words.titles), el('thead', {}, head),
      el('tbody', {}, ...rows)));
}

// What the listing found, in the page's words.
const summary_of = ({ name, titles, layout }) => words.listed(name, titles.length, layout.tape_size,
  layout.directory_at, layout.image_size);

// Each function below takes the listing's view, as make_listing_view makes it.

function render_listing(view) {
  const { nodes, shown, facts } = view;
  const now = view.store.state.listing;
  const listed = now.titles !== null;
  set_text(nodes.text, now.text);
  set_text(nodes.summary, listed ? summary_of(now) : '');
  say(nodes.alert, now.refusal);
  nodes.heading.hidden = !now.shown;
  nodes.summary.hidden = !listed;
  nodes.quote.hidden = !listed;
  nodes.alert.hidden = now.refusal === '';
  show_console_title(nodes.console_title, now.console_title);
  if (now.titles !== shown.titles) {
    shown.titles = now.titles;
    nodes.titles.replaceChildren(...(listed ? [titles_table(now.titles, facts.buttons)] : []));
    nodes.picture.replaceChildren(...(listed ? [picture(now.layout, now.titles,
      facts.limit.cartridge_space)] : []));
  }
  nodes.edit.hidden = now.image === null;
}

// In another language: the button, the summary, the table and the picture shown again.
function relabel(view) {
  view.nodes.edit.textContent = words.edit_in_form;
  view.shown.titles = undefined;
  render_listing(view);
}

function bring_to_view({ nodes, store }) {
  nodes.section.scrollIntoView({ block: 'start' });
  (store.state.listing.refusal === '' ? nodes.summary : nodes.alert).focus({ preventScroll: true });
}

// `edit(image, button, at, console_title)`: "Edit in the form" was clicked
// for `image`, whose directory the listing found at `at`.
export function make_listing_view(store, { facts, edit }) {
  const nodes = {
    section: by_id('list-section'),
    heading: by_id('listing-heading'),
    summary: by_id('listing-summary'),
    quote: by_id('listing-quote'),
    text: by_id('listing'),
    alert: by_id('list-alert'),
    titles: by_id('list-titles'),
    console_title: by_id('list-console-title'),
    picture: by_id('list-picture'),
    edit: el('button', { type: 'button', id: 'edit-image', hidden: true }, words.edit_in_form),
  };
  const view = { store, facts, nodes, shown: empty_listing() };
  const listing = () => store.state.listing;
  nodes.edit.onclick = () => edit(listing().image, nodes.edit, listing().layout.directory_at,
    listing().console_title);
  nodes.titles.after(el('p', {}, nodes.edit));
  store.listen('listing', () => render_listing(view));
  return {
    relabel: () => relabel(view),
    bring_to_view: () => bring_to_view(view),
  };
}
