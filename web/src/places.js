// Places in the source as the translator gives them (lines and byte
// columns from 1) and the editor's offsets (UTF-16 code units).

// Line and byte column (from 1), as the translator counts, to an offset in
// the editor's document. A line past the last is the end of the source.
export function offsetAt(doc, line, column) {
  if (line > doc.lines) return doc.length;
  const l = doc.line(Math.max(1, line));
  let bytes = 0;
  let i = 0;
  while (i < l.text.length && bytes < column - 1) {
    const cp = l.text.codePointAt(i);
    bytes += cp < 0x80 ? 1 : cp < 0x800 ? 2 : cp < 0x10000 ? 3 : 4;
    i += cp > 0xffff ? 2 : 1;
  }
  return l.from + i;
}

// The marked range: the diagnostic's span; an empty one (the end of the
// input, a name the parse stopped before) marks the word there, or one
// character, so that it shows.
export function rangeOf(doc, d) {
  const from = offsetAt(doc, d.line, d.column);
  let to = Math.max(offsetAt(doc, d.endLine ?? d.line, d.endColumn), from);
  if (to === from) {
    const lineEnd = d.line > doc.lines ? doc.length : doc.line(d.line).to;
    const rest = doc.sliceString(from, lineEnd);
    to = from + (/^[A-Za-z0-9]+/.exec(rest)?.[0].length ?? Math.min(1, rest.length));
  }
  return { from, to };
}
