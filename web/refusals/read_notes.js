// What the page says beside a "Cannot read" message when the browser, not
// the file, is why a read failed: the worker records each refused read with
// the name of the browser's error (worker.js).
import { words } from '../words/words.js';

// The notes for a run's refused reads, one a file, each made in the
// language in use when it is shown.
export function read_notes(run) {
  const seen = new Set();
  const notes = [];
  for (const { key, error } of run.unread ?? []) {
    if (seen.has(key)) continue;
    seen.add(key);
    const name = key.slice(key.lastIndexOf('/') + 1);
    notes.push(() => (error === 'NotFoundError' ? words.read_gone(name) : words.read_refused(name, error)));
  }
  return notes;
}
