// Opens a page in Chromium as a person does (from file://), opens a folder
// with "Open a folder" and saves the image it offers for download:
//   node pack_folder.mjs PAGE FOLDER IMAGE
// with QUENTARO_CHROMIUM naming the browser. Fails, saying what the page
// showed, when the page offers no image. Used by the package checks.
import { writeFileSync } from 'node:fs';
import { readFile } from 'node:fs/promises';
import { pathToFileURL } from 'node:url';
import { chromium } from 'playwright-core';

const [page_path, folder, image_path] = process.argv.slice(2);
if (!image_path || !process.env.QUENTARO_CHROMIUM) {
  console.error('usage: QUENTARO_CHROMIUM=... node pack_folder.mjs PAGE FOLDER IMAGE');
  process.exit(2);
}

const browser = await chromium.launch({
  executablePath: process.env.QUENTARO_CHROMIUM,
  args: ['--disable-background-networking', '--disable-component-update', '--no-first-run'],
  timeout: 60000,
});
try {
  const context = await browser.newContext({ acceptDownloads: true, locale: 'en-US' });
  context.setDefaultTimeout(60000);
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(String(error)));
  await page.goto(pathToFileURL(page_path).href);
  await page.locator('body[data-ready=true]').waitFor();
  await page.getByLabel('Open a folder').setInputFiles(folder);
  const link = page.getByRole('link', { name: 'Download QUENTARO.GBA', exact: true });
  const alert = page.getByRole('alert');
  // The folder is packed when the image is offered, refused when the alert shows.
  await link.or(alert).first().waitFor();
  if (!(await link.isVisible())) {
    throw new Error(`the page did not pack ${folder}: ${await alert.textContent()} ${errors.join(' ')}`);
  }
  const [download] = await Promise.all([page.waitForEvent('download'), link.click()]);
  writeFileSync(image_path, await readFile(await download.path()));
} finally {
  await browser.close();
}
