// A line that shows a file being read in a run, with a bar, before `before`
// in `container`: { show({ name, done, total, word }), hide() }, as runner.js's
// run takes it; `word` names what is done to the file, 'reading' (as a run
// does) unless said.
import { el } from './dom.js';
import { words } from '../words/words.js';

export function make_progress(container, before) {
  const label = el('span', { id: `${container.id}-progress` });
  const bar = el('progress', { max: 1, value: 0, 'aria-labelledby': label.id });
  const box = el('div', { className: 'progress', hidden: true }, label, ' ', bar);
  before.before(box);
  return {
    show({ name, done, total, word = 'reading' }) {
      box.hidden = false;
      label.textContent = words[word](name, done, total);
      bar.max = total;
      bar.value = done;
    },
    hide() { box.hidden = true; },
  };
}
