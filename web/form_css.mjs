// Writes the form's geometry as CSS, from the window's own form description, so
// that the page and the window cannot drift apart:
//   node form_css.mjs FORM.ui OUT.css
// Each widget gets its designed left, top, width and height as custom properties
// (in design pixels); style.css turns them into positions scaled to the screen.
import { readFileSync, writeFileSync } from 'node:fs';

const [formPath, outPath] = process.argv.slice(2);
const form = readFileSync(formPath, 'utf8');
const widget =
  /<widget class="(\w+)" name="(\w+)">\s*<property name="geometry">\s*<rect>\s*<x>(\d+)<\/x>\s*<y>(\d+)<\/y>\s*<width>(\d+)<\/width>\s*<height>(\d+)<\/height>/g;
const rules = [];
for (const [, kind, name, x, y, width, height] of form.matchAll(widget)) {
  // The form itself is placed by the page; only its size counts.
  const place = kind === 'QWidget' ? '' : `--x: ${x}; --y: ${y}; `;
  rules.push(`#${name} { ${place}--w: ${width}; --h: ${height}; }`);
}
if (rules.length < 2) throw new Error(`no widget geometry found in ${formPath}`);
writeFileSync(outPath, `/* Generated from ${formPath.split('/').pop()}. */\n${rules.join('\n')}\n`);
