// Writes the service worker of a built page: the list of the site's files, as the
// build names them, and a version, a hash of their names and contents, that names
// the cache. A new build thus brings a new service worker, which the browser
// installs beside the old one and which takes over at the next load.
//   node stamp_service_worker.mjs SITE service_worker.js OUT FILE...
import { createHash } from 'node:crypto';
import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

const [site, templatePath, outPath, ...names] = process.argv.slice(2);
if (names.length === 0) throw new Error('no files of the site given');
const files = [...names].sort();
const hash = createHash('sha256');
// A file the list names and the build did not make fails here.
for (const name of files) hash.update(name).update('\0').update(readFileSync(join(site, name)));
const template = readFileSync(templatePath, 'utf8');
const stamped = template
  .replace("const version = 'unstamped';", `const version = '${hash.digest('hex').slice(0, 16)}';`)
  .replace('const files = [];', `const files = ${JSON.stringify(['./', ...files])};`);
if (stamped === template) throw new Error(`${templatePath}: nothing to stamp`);
writeFileSync(outPath, stamped);
