// Pictures for the printer stream comparisons.

// The dots (1 prints, row by row, top row first) as a 1-bit bitmap: palette black, white;
// rows bottom-up, padded to 4 bytes; a set bit is white.
export function bmp1(dots, width, height) {
  const stride = ((Math.ceil(width / 8) + 3) >> 2) << 2;
  const offset = 14 + 40 + 8;
  const file = Buffer.alloc(offset + stride * height);
  file.write('BM', 0, 'latin1');
  file.writeUInt32LE(file.length, 2);
  file.writeUInt32LE(offset, 10);
  file.writeUInt32LE(40, 14);
  file.writeInt32LE(width, 18);
  file.writeInt32LE(height, 22);
  file.writeUInt16LE(1, 26);
  file.writeUInt16LE(1, 28);
  file.writeUInt32LE(stride * height, 34);
  file.writeUInt32LE(2, 46);
  Buffer.from([0, 0, 0, 0, 255, 255, 255, 0]).copy(file, 54);
  for (let y = 0; y < height; y++) {
    const row = offset + (height - 1 - y) * stride;
    for (let x = 0; x < width; x++) {
      if (!dots[y * width + x]) file[row + (x >> 3)] |= 0x80 >> (x & 7);
    }
  }
  return file;
}
