// Bytes and text: the configuration's lines and the image's names are bytes,
// which the page shows as text.
export const encoder = new TextEncoder();
export const text_of = (bytes) => new TextDecoder().decode(bytes);

// The stored bytes of a name as text. A name cut inside a character loses
// the cut character's bytes, which a stream decoder holds back.
export const stored_name = (bytes) => new TextDecoder().decode(bytes, { stream: true });

// Bytes as a string of one character a byte, for a Map's key.
export function byte_string(bytes) {
  let text = '';
  for (const b of bytes) text += String.fromCharCode(b);
  return text;
}

// What an error says: its message, or the error itself as text.
export const error_text = (error) => String(error?.message || error);
