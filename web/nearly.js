// A name nearly the one asked for, among those there are: the same but for
// its letters' case, or one or two letters off (added, dropped, changed or
// two swapped), which a person types by mistake; one only for a name of
// fewer than `long_name` letters, in which two would make most names near.
// A name that is not text (its bytes not UTF-8) is nearly none: its bytes,
// not its letters, are what went wrong.
const long_name = 8;
const most_off = 2;

// How many letters `a` and `b` are apart, counting a swap of two as one;
// more than `most_off` as most_off + 1.
function letters_apart(a, b) {
  if (Math.abs(a.length - b.length) > most_off) return most_off + 1;
  let before = null;
  let last = Array.from({ length: b.length + 1 }, (_, j) => j);
  for (let i = 1; i <= a.length; ++i) {
    const row = [i];
    for (let j = 1; j <= b.length; ++j) {
      const same = a[i - 1] === b[j - 1] ? 0 : 1;
      let best = Math.min(last[j] + 1, row[j - 1] + 1, last[j - 1] + same);
      if (before && i > 1 && j > 1 && a[i - 1] === b[j - 2] && a[i - 2] === b[j - 1]) {
        best = Math.min(best, before[j - 2] + 1);
      }
      row.push(best);
    }
    before = last;
    last = row;
  }
  return Math.min(last[b.length], most_off + 1);
}

// The name of `names` nearest to `asked`, or null where none is near.
export function nearly(asked, names) {
  if (asked.includes('\uFFFD')) return null;
  let found = null;
  let off = asked.length < long_name ? most_off : most_off + 1;
  for (const name of names) {
    if (name === asked) continue;
    const apart = name.toLowerCase() === asked.toLowerCase() ? 0 : letters_apart(asked, name);
    if (apart < off) {
      found = name;
      off = apart;
    }
  }
  return found;
}
