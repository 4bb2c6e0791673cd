// A name nearly the one a refused line asks for, without a browser: what a
// person mistypes is near, what merely looks alike is not.
import { test } from 'node:test';
import assert from 'node:assert/strict';

import { nearly } from '../../web/nearly.js';

test('a name nearly the one asked for, or none', () => {
  const names = ['maze.tape', 'tapes/run.tape', 'QUENTARO.CFG', 'core.bin', 'ab.tape'];
  const cases = [
    ['maze2.tape', 'maze.tape'],  // a letter added
    ['Maze.TAPE', 'maze.tape'],  // its case
    ['mzae.tape', 'maze.tape'],  // two swapped
    ['mae.tape', 'maze.tape'],  // a letter dropped
    ['tapes/ran.tape', 'tapes/run.tape'],  // a letter changed, in a folder
    ['maze22.tape', 'maze.tape'],  // two letters off a long name
    ['ax.tape', 'ab.tape'],  // one off a short name
    ['xy.tape', null],  // two off a short one: too many to be a slip
    ['other.tape', null],
    ['maze.tape', null],  // the name itself is not "nearly"
    ['\uFFFD\uFFFD.tape', null],  // not UTF-8: its bytes went wrong, not a letter
  ];
  for (const [asked, near] of cases) assert.equal(nearly(asked, names), near, asked);
});
