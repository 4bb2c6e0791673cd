// The picture of an image's place in the cartridge space: a bar of its
// regions to scale, a legend, and a summary that says whether it fits.
import { el } from './dom.js';
import { text_of } from '../module/text.js';
import { words } from '../words/words.js';

function region_list(layout, titles) {
  const regions = [];
  if (layout.core_size >= 0) {
    regions.push({ kind: 'core', label: words.emulator_core, size: layout.core_size });
    regions.push({ kind: 'rom', label: words.ipl_rom, size: layout.ipl_rom_size });
  } else {
    regions.push({ kind: 'core-rom', label: words.core_and_rom, size: layout.directory_at });
  }
  regions.push({ kind: 'directory', label: words.directory, size: layout.directory_size });
  titles.forEach((title, k) => regions.push({
    kind: `title-${k}`, label: words.region_title(k + 1, text_of(title.name)), size: title.size,
  }));
  return regions;
}

// `layout` and `titles` as a run reports them; `cartridge_space` in bytes.
export function picture(layout, titles, cartridge_space) {
  const regions = region_list(layout, titles);
  const size = layout.image_size;
  const scale = Math.max(size, cartridge_space);
  const bar = el('div', { className: 'bar', role: 'img' });
  for (const region of regions) {
    const part = el('span', { className: `region-${region.kind}`, title: words.region(region.label, region.size) });
    part.style.width = `${(region.size / scale) * 100}%`;
    bar.append(part);
  }
  const too_large = size > cartridge_space;
  if (too_large) {
    const limit = el('span', { className: 'limit', title: words.console_space });
    limit.style.left = `${(cartridge_space / scale) * 100}%`;
    bar.append(limit);
  }
  const summary = too_large ? words.too_large(size, cartridge_space) : words.fits(size, cartridge_space);
  bar.setAttribute('aria-label', summary);
  const legend = el('ul', {}, ...regions.map((region) => el('li', {},
    el('span', { className: `swatch region-${region.kind}`, 'aria-hidden': 'true' }),
    words.region(region.label, region.size))));
  if (!too_large) {
    legend.append(el('li', {}, el('span', { className: 'swatch region-free', 'aria-hidden': 'true' }),
      words.free(cartridge_space - size)));
  }
  return el('figure', { className: 'picture' },
    el('figcaption', { className: too_large ? 'too-large' : '' }, summary), bar, legend);
}
