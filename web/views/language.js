// The page's language: the one chosen with its control and remembered where
// the browser lets a page keep it (localStorage, from file:// too), else the
// browser's own (Japanese for ja, ja-JP and the like, English for the rest);
// and the template's words, shown from the catalogue.
import { config_name, image_name } from '../module/default_names.js';
import { by_id, el } from './dom.js';
import { catalogues, language, use_language, words } from '../words/words.js';

const remembered_as = 'quentaro-pack.language';

// localStorage may be missing or throw (storage turned off, a sandbox): the
// page then goes by the browser's language and forgets a choice.
function remembered() {
  try {
    return window.localStorage.getItem(remembered_as);
  } catch {
    return null;
  }
}

function remember(lang) {
  try {
    window.localStorage.setItem(remembered_as, lang);
  } catch {
    // Not kept: the choice holds until the page is closed.
  }
}

export function browser_language() {
  const first = navigator.languages?.[0] || navigator.language || '';
  return /^ja(-|$)/i.test(first) ? 'ja' : 'en';
}

// A text of the template's catalogue, with each `name` in backquotes as code.
function rich(text) {
  return text.split('`').map((part, i) => (i % 2 ? el('code', {}, part) : part)).filter((part) => part !== '');
}

const text_of_word = (name) => {
  const word = words[name];
  return typeof word === 'function' ? word({ config: config_name, image: image_name }) : word;
};

// The template's words: data-word names the node's text, data-word-label its
// aria-label; shown again once the module has given the default names.
export function show_template() {
  document.documentElement.lang = words.lang;
  document.title = words.page_title;
  for (const node of document.querySelectorAll('[data-word]')) {
    node.replaceChildren(...rich(text_of_word(node.dataset.word)));
  }
  for (const node of document.querySelectorAll('[data-word-label]')) {
    node.setAttribute('aria-label', text_of_word(node.dataset.wordLabel));
  }
}

const other_language = () => Object.keys(catalogues).find((lang) => lang !== language());

// The button that switches to the other language, named in that language.
function show_control(button) {
  const other = catalogues[other_language()];
  button.lang = other.lang;
  button.textContent = other.language_name;
}

// Starts the page in its language. `relabel()` is called after a switch,
// for the views to show their words again.
export function start_language(relabel) {
  const chosen = remembered();
  use_language(Object.hasOwn(catalogues, chosen ?? '') ? chosen : browser_language());
  show_template();
  const button = by_id('language');
  show_control(button);
  button.onclick = () => {
    use_language(other_language());
    remember(language());
    show_template();
    show_control(button);
    relabel();
  };
}
