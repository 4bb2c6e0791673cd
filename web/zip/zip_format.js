// The .zip's format, as the page's reader and writer share it: each
// record's signature and the size of its fixed part (before its name and
// extra fields), the widths a field fills where its value is in the ZIP64
// records, and the numbers of the fields the page reads or writes.
export const signature = { local: 0x04034b50, central: 0x02014b50, end: 0x06054b50, end64: 0x06064b50,
                           locator64: 0x07064b50 };
export const record_size = { local: 30, central: 46, end: 22, end64: 56, locator64: 20 };

// A field of 16 or 32 bits full of ones: its value is in the ZIP64 records.
export const max16 = 0xffff;
export const max32 = 0xffffffff;
// The extra field that holds an entry's ZIP64 values.
export const zip64_field = 1;

// General purpose bit 0, the entry is encrypted; bit 11, its name is UTF-8.
export const encrypted_flag = 1;
export const utf8_flag = 1 << 11;

export const method = { stored: 0, deflated: 8 };

// The systems an entry says it was made on: those whose names separate
// folders by '\' (MS-DOS, NTFS, VFAT), and those whose entries hold a Unix
// mode (Unix, macOS), Unix first.
export const backslash_hosts = [0, 11, 14];
export const unix_hosts = [3, 19];
