// A click in a full form changes only the nodes of the title it is in (and
// the announcement of what it did): the views are keyed by title and tape.
// browsers: chromium firefox webkit
import assert from 'node:assert/strict';
import { test, browser_per_file, load } from './support.mjs';

const session = browser_per_file();

test("a click changes only its title's nodes", async (t) => {
  const { page } = await session(t);
  await load(page);

  const title = (n) => page.getByRole('group', { name: `Title ${n}`, exact: true });
  for (let n = 1; n <= 4; ++n) {
    await page.getByRole('button', { name: 'Add title' }).click();
    await title(n).getByLabel('Tape images', { exact: true }).setInputFiles(['a', 'b', 'c'].map((name) =>
      ({ name: `${name}${n}.tape`, mimeType: 'application/octet-stream', buffer: Buffer.from(name) })));
  }

  // The nodes each action changed, outside title 3 and the announcement.
  const changed_elsewhere = async (action) => {
    await page.evaluate(() => {
      window.changed = [];
      window.observer = new MutationObserver((records) => window.changed.push(...records));
      window.observer.observe(document.body, { subtree: true, childList: true, attributes: true,
                                               characterData: true });
    });
    await action();
    return page.evaluate(() => {
      window.changed.push(...window.observer.takeRecords());
      window.observer.disconnect();
      const home = document.querySelectorAll('fieldset.title')[2];
      const announce = document.getElementById('announce');
      const where = (node) => (node.nodeType === Node.ELEMENT_NODE ? node : node.parentNode);
      return window.changed.map((record) => where(record.target))
        .filter((node) => !home.contains(node) && !announce.contains(node))
        .map((node) => node.outerHTML.slice(0, 80));
    });
  };

  const third = title(3);
  const tape = (name) => third.getByRole('listitem').filter({ hasText: name });
  const actions = {
    'Move down': () => tape('a3.tape').getByRole('button', { name: 'Move down' }).click(),
    'Move up': () => tape('c3.tape').getByRole('button', { name: 'Move up' }).click(),
    Remove: () => tape('b3.tape').getByRole('button', { name: 'Remove' }).click(),
    'a key picked': async () => {
      await third.getByRole('button', { name: 'Keys for L' }).click();
      await third.getByRole('group', { name: /^Key for L/ }).getByRole('button', { name: 'SPACE' }).click();
    },
    'a key chosen': async () => {
      await third.getByLabel('START', { exact: true }).focus();
      await third.getByLabel('START', { exact: true }).selectOption('CR');
    },
    'a name typed': () => third.getByLabel('Name', { exact: true }).fill('Third'),
  };
  for (const [name, action] of Object.entries(actions)) {
    assert.deepEqual(await changed_elsewhere(action), [], name);
  }
  assert.deepEqual((await third.getByRole('listitem').allTextContents()).map((text) => text.split(',')[0]),
    ['c3.tape', 'a3.tape']);
  assert.equal(await third.getByLabel('L', { exact: true }).inputValue(), 'SPACE');
});
