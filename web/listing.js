// An image listed: its own state, its operations and one render, with the
// titles' table, the picture and the button that edits the image in the form.
import { by_id, el, say, set_text } from './dom.js';
import { show_console_title } from './console_header.js';
import { picture } from './picture.js';
import { text_of } from './text.js';
import { words } from './words.js';

// `text`: the listing as quentaro-list prints it; `refusal`: why the image
// was not listed, a text as dom.js's `say` takes it ('' for none); `titles`
// and `layout` as the run reports them, for an image that was listed;
// `image`: that image's File; `console_title`: the title in its core's
// console header, or null.
export const empty_listing = () => ({ shown: false, text: '', refusal: '', titles: null, layout: null,
                                      image: null, console_title: null });

// A run begins: what the last one showed is let go, but for the listing's place.
export function begin_listing(listing) {
  Object.assign(listing, { text: '', refusal: '', titles: null, layout: null, image: null, console_title: null });
  return { listing: true };
}

export function set_listing(listing, { text = '', refusal = '', titles = null, layout = null, image = null,
                                       console_title = null }) {
  Object.assign(listing, { shown: true, text, refusal, titles, layout, image, console_title });
  return { listing: true };
}

// `buttons`: the buttons' names, in slot order.
function titles_table(titles, buttons) {
  const head = el('tr', {}, ...[...words.table_heads, ...buttons]
    .map((text) => el('th', { scope: 'col' }, text)));
  const rows = titles.map((title, k) => el('tr', {},
    el('td', { className: 'number' }, String(k + 1)),
    el('td', {}, text_of(title.name)),
    el('td', { className: 'number' }, words.bytes(title.size)),
    el('td', { className: 'number' }, String(title.at)),
    ...buttons.map((_, slot) => el('td', {}, title.buttons[slot] ?? ''))));
  // Wider than a phone: the table scrolls in a region the keyboard reaches.
  return el('div', { className: 'table-scroll', role: 'region', tabIndex: 0, 'aria-labelledby': 'list-titles-caption' },
    el('table', { 'aria-labelledby': 'list-titles-caption' },
      el('caption', { id: 'list-titles-caption' }, words.titles), el('thead', {}, head),
      el('tbody', {}, ...rows)));
}

// `edit(image, button, at, console_title)`: "Edit in the form" was clicked
// for `image`, whose directory the listing found at `at`.
export function make_listing_view(store, { facts, edit }) {
  const listing = () => store.state.listing;
  const nodes = {
    section: by_id('list-section'),
    heading: by_id('listing-heading'),
    text: by_id('listing'),
    alert: by_id('list-alert'),
    titles: by_id('list-titles'),
    console_title: by_id('list-console-title'),
    picture: by_id('list-picture'),
  };
  const edit_button = el('button', { type: 'button', id: 'edit-image', hidden: true }, words.edit_in_form);
  edit_button.onclick = () => edit(listing().image, edit_button, listing().layout.directory_at,
    listing().console_title);
  nodes.titles.after(el('p', {}, edit_button));
  const shown = empty_listing();

  function render() {
    const now = listing();
    say(nodes.text, now.text);
    say(nodes.alert, now.refusal);
    nodes.heading.hidden = !now.shown;
    nodes.text.hidden = !now.shown || now.refusal !== '';
    nodes.alert.hidden = now.refusal === '';
    show_console_title(nodes.console_title, now.console_title);
    if (now.titles !== shown.titles) {
      shown.titles = now.titles;
      nodes.titles.replaceChildren(...(now.titles ? [titles_table(now.titles, facts.buttons)] : []));
      nodes.picture.replaceChildren(...(now.titles ? [picture(now.layout, now.titles,
        facts.limit.cartridge_space)] : []));
    }
    edit_button.hidden = now.image === null;
  }

  store.listen('listing', render);

  return {
    // In another language: the button, the table and the picture shown again.
    relabel() {
      edit_button.textContent = words.edit_in_form;
      shown.titles = undefined;
      render();
    },
    bring_to_view() {
      nodes.section.scrollIntoView({ block: 'start' });
      (listing().refusal === '' ? nodes.text : nodes.alert).focus({ preventScroll: true });
    },
  };
}
