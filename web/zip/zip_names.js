// The names in a .zip as the system that wrote them reads them. A name
// flagged UTF-8 (general purpose bit 11) is UTF-8; one with Info-ZIP's
// Unicode Path field whose sum matches the stored name is that field's
// UTF-8; any other is its bytes as they are, which are UTF-8 where they
// are valid as such (Linux, macOS), else in the code page of Japanese
// Windows (932, Shift_JIS) where they read cleanly in it, as Explorer there
// writes them, else in the DOS code page (437) that the format names.
import { crc32_of } from '../reading/crc32.js';
import { utf8_flag } from './zip_format.js';

const unicode_path_field = 0x7075;

// Code page 437 from 0x80 on; below it is ASCII.
const cp437_high = 'ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒáíóúñÑªº¿⌐¬½¼¡«»░▒▓│┤╡╢╖╕╣║╗╝╜╛┐' +
  '└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00a0';

const strict = (label) => new TextDecoder(label, { fatal: true });
const utf8_strict = strict('utf-8');
const shift_jis_strict = strict('shift_jis');
const utf8_lenient = new TextDecoder();

// `bytes` as text in `decoder`, or null where they are not valid in it.
function decoded(decoder, bytes) {
  try {
    return decoder.decode(bytes);
  } catch (error) {
    return null;
  }
}

// The UTF-8 name of Info-ZIP's Unicode Path field among `fields` (the
// entry's extra fields, [{ id, bytes }]) for the stored name `raw`, or null
// where there is none, or its sum is not that of `raw`.
function unicode_path(fields, raw) {
  const field = fields.find(({ id }) => id === unicode_path_field);
  if (!field || field.bytes.length < 5 || field.bytes[0] !== 1) return null;
  const view = new DataView(field.bytes.buffer, field.bytes.byteOffset, 5);
  if (view.getUint32(1, true) !== crc32_of(raw)) return null;
  return decoded(utf8_strict, field.bytes.subarray(5));
}

// How an entry's stored name `raw` reads: { text, code_page }, `code_page`
// 'utf-8', 'shift_jis' or 'ibm437' for how the stored bytes were read
// ('utf-8' where the flag or the Unicode Path field said so).
export function entry_text(raw, flags, fields) {
  if (flags & utf8_flag) return { text: utf8_lenient.decode(raw), code_page: 'utf-8' };
  const from_field = unicode_path(fields, raw);
  const utf8 = decoded(utf8_strict, raw);
  const shift_jis = utf8 === null ? decoded(shift_jis_strict, raw) : null;
  const code_page = utf8 !== null ? 'utf-8' : shift_jis !== null ? 'shift_jis' : 'ibm437';
  const text = from_field ?? utf8 ?? shift_jis ?? cp437_text(raw);
  return { text, code_page };
}

// Bytes in code page 437.
function cp437_text(bytes) {
  let text = '';
  for (const b of bytes) text += b < 0x80 ? String.fromCharCode(b) : cp437_high[b - 0x80];
  return text;
}

// Whether `b` begins a character of two bytes in code page 932.
const lead_932 = (b) => (b >= 0x81 && b <= 0x9f) || (b >= 0xe0 && b <= 0xfc);

// The parts of a stored name read in code page 932, split at its '/' (and
// its '\' where `backslash`) as Windows splits it, where a byte after a
// lead byte is never a separator; no empty part, and no ".".
export function stored_parts(raw, backslash) {
  const parts = [];
  let start = 0;
  for (let i = 0; i < raw.length; ++i) {
    if (lead_932(raw[i])) {
      ++i;
    } else if (raw[i] === 0x2f || (backslash && raw[i] === 0x5c)) {
      parts.push(raw.subarray(start, i));
      start = i + 1;
    }
  }
  parts.push(raw.subarray(start));
  return parts.filter((part) => part.length > 0 && !(part.length === 1 && part[0] === 0x2e));
}
