// Stamps a build of the page into SITE. The build's own files (the page's modules,
// styles, worker script, glue and cores) go into a folder named by the build's
// version, a hash of everything the site serves; index.html and the service
// worker, whose names stay, are written to name that folder. A page and every
// worker it starts so ask only for files of their own build, and a tab stays on
// its build while the next one is copied over the folder (the service worker
// keeps each build's files while a page of it is open). Each replacement is
// checked on its own: one that finds nothing to replace fails the build.
//   node stamp_site.mjs STAGE SITE INDEX SERVICE_WORKER --own=F,... [--on-demand=F,...] [--root=F,...]
//     STAGE           where the build made its own files (--own)
//     --on-demand     those of them the service worker caches only once a browser
//                     uses one (the two cores)
//     --root          the files beside index.html, in SITE already (manifest, icons)
import { createHash } from 'node:crypto';
import { copyFileSync, mkdirSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { parseArgs } from 'node:util';

const { values, positionals } = parseArgs({
  allowPositionals: true,
  options: { own: { type: 'string' }, 'on-demand': { type: 'string', default: '' }, root: { type: 'string', default: '' } },
});
const [stage, site, indexPath, workerPath] = positionals;
const list = (text = '') => text.split(',').filter((name) => name !== '').sort();
const own = list(values.own);
const onDemand = list(values['on-demand']);
const root = list(values.root);
if (!stage || !workerPath || own.length === 0) throw new Error('usage: STAGE SITE INDEX SERVICE_WORKER --own=F,...');
for (const name of onDemand) if (!own.includes(name)) throw new Error(`--on-demand ${name} is none of --own`);

// The version: every served file, by name and content. A file listed and not made fails here.
const hash = createHash('sha256');
const add = (name, path) => hash.update(name).update('\0').update(readFileSync(path)).update('\0');
for (const name of own) add(name, join(stage, name));
for (const name of root) add(`/${name}`, join(site, name));
add('/index.html', indexPath);
add('/service_worker.js', workerPath);
const version = hash.digest('hex').slice(0, 16);

// Each from -> to replaced where it stands exactly once.
function replaceOnce(text, what, from, to) {
  const count = text.split(from).length - 1;
  if (count !== 1) throw new Error(`${what}: "${from}" found ${count} times, not once`);
  return text.replace(from, () => to);
}

// index.html: each reference to a file of the build into its folder; a reference
// to a file the site does not have fails.
const template = readFileSync(indexPath, 'utf8');
const references = [...template.matchAll(/\b(?:href|src)="([^"#:]+)"/g)].map((match) => match[0]);
const unknown = references.map((r) => r.split('"')[1]).filter((name) => !own.includes(name) && !root.includes(name));
if (unknown.length) throw new Error(`${indexPath} names ${unknown.join(', ')}, which the build does not make`);
let index = template;
for (const reference of new Set(references)) {
  const [attribute, name] = reference.split('="');
  const file = name.slice(0, -1);
  if (own.includes(file)) index = index.split(reference).join(`${attribute}="${version}/${file}"`);
}
if (index === template) throw new Error(`${indexPath} names no file of the build`);

const inFolder = (names) => names.map((name) => `${version}/${name}`);
const installed = ['./', ...root, ...inFolder(own.filter((name) => !onDemand.includes(name)))];
let worker = readFileSync(workerPath, 'utf8');
worker = replaceOnce(worker, workerPath, "const version = 'unstamped';", `const version = '${version}';`);
worker = replaceOnce(worker, workerPath, 'const files = [];', `const files = ${JSON.stringify(installed)};`);
worker = replaceOnce(worker, workerPath, 'const onDemand = [];', `const onDemand = ${JSON.stringify(inFolder(onDemand))};`);

// The folder first, then the two files that name it. Earlier builds' folders and
// files of the build outside its folder (an older layout) go.
const folder = join(site, version);
for (const entry of readdirSync(site, { withFileTypes: true })) {
  const stale = entry.isDirectory() ? /^[0-9a-f]{16}$/.test(entry.name) && entry.name !== version : own.includes(entry.name);
  if (stale) rmSync(join(site, entry.name), { recursive: true, force: true });
}
mkdirSync(folder, { recursive: true });
for (const name of own) copyFileSync(join(stage, name), join(folder, name));
writeFileSync(join(site, 'index.html'), index);
writeFileSync(join(site, 'service_worker.js'), worker);
console.log(`the page's build ${version}`);
