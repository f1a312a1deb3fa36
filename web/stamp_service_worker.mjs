// Writes the service worker of a built page: the list of every file of the site
// and a version, a hash of their names and contents, that names the cache. A new
// build thus brings a new service worker, which the browser installs beside the
// old one and which takes over at the next load.
//   node stamp_service_worker.mjs SITE service_worker.js OUT
import { createHash } from 'node:crypto';
import { readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { basename, join } from 'node:path';

const [site, templatePath, outPath] = process.argv.slice(2);
const own = basename(outPath);
const files = readdirSync(site, { withFileTypes: true })
  .filter((entry) => entry.isFile() && entry.name !== own && !entry.name.startsWith('.'))
  .map((entry) => entry.name)
  .sort();
const hash = createHash('sha256');
for (const name of files) hash.update(name).update('\0').update(readFileSync(join(site, name)));
const template = readFileSync(templatePath, 'utf8');
const stamped = template
  .replace("const version = 'unstamped';", `const version = '${hash.digest('hex').slice(0, 16)}';`)
  .replace('const files = [];', `const files = ${JSON.stringify(['./', ...files])};`);
if (stamped === template) throw new Error(`${templatePath}: nothing to stamp`);
writeFileSync(outPath, stamped);
