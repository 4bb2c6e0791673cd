// The few DOM helpers the views share.
import { words } from '../words/words.js';

export const by_id = (id) => document.getElementById(id);

// An element with its properties (or attributes, for ARIA and role) and children.
export function el(tag, props = {}, ...children) {
  const node = document.createElement(tag);
  for (const [name, value] of Object.entries(props)) {
    if (name in node && !name.startsWith('aria') && name !== 'role') node[name] = value;
    else node.setAttribute(name, value);
  }
  node.append(...children);
  return node;
}

// A file input behind a button of our own words; the input keeps its label.
export function chooser(input, text) {
  return el('span', { className: 'chooser' }, el('span', { className: 'chooser-face', 'aria-hidden': 'true' },
    text), input);
}

// A node's text, set only when it is another: a live region reads out every change.
export function set_text(node, text) {
  if (node.textContent !== text) node.textContent = text;
}

// A text the page shows after a run: a string, a function that gives it in
// the page's language now, or a refusal { lead, quote, notes }: the page's
// words (a string or such a function), then the message as the command line
// gives it, quoted and marked as English, then the notes (each a string or
// such a function), each on a line of its own.
export function say(node, text) {
  if (typeof text === 'function') text = text();
  if (typeof text === 'string') {
    set_text(node, text);
    return;
  }
  const now = (t) => (typeof t === 'function' ? t() : t ?? '');
  const lead = now(text.lead);
  const notes = (text.notes ?? []).map(now);
  const said = `${words.command_line_says} `;
  const plain = [...(lead ? [lead] : []), said + text.quote, ...notes].join('\n');
  if (node.textContent === plain) return;
  node.replaceChildren(...(lead ? [lead, '\n'] : []), said, el('span', { lang: 'en', className: 'quote' }, text.quote),
    ...notes.flatMap((note) => ['\n', note]));
}
