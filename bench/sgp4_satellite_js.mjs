// satellite.js on the sets that satastro_sgp4_states writes, at the same
// moments (0, 1, ... MOMENTS-1 minutes from each set's epoch), one thread:
// the wall time of the evaluations (after one untimed pass, so that the
// compiler has optimised them) and its ns a state, and the same sum of x.
// satellite.js is no dependency of the project: install it in a scratch
// folder and point NODE_PATH there,
//   (cd /tmp/sjs && npm install satellite.js)
//   NODE_PATH=/tmp/sjs/node_modules node bench/sgp4_satellite_js.mjs /tmp/near.tle 1440
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';

const require = createRequire(import.meta.url);
const satellite = require(process.env.NODE_PATH ? `${process.env.NODE_PATH}/satellite.js` : 'satellite.js');
const [file, momentsText] = process.argv.slice(2);
const moments = Number(momentsText);
const lines = readFileSync(file, 'utf8').split('\n').filter((l) => l.length > 0);
const sets = [];
for (let k = 0; k + 1 < lines.length; k += 2) sets.push(satellite.twoline2satrec(lines[k], lines[k + 1]));

function run() {
  let sum = 0;
  let failed = 0;
  for (const s of sets) {
    for (let m = 0; m < moments; ++m) {
      const pv = satellite.sgp4(s, m);
      if (pv && pv.position && typeof pv.position === 'object') sum += pv.position.x;
      else ++failed;
    }
  }
  return [sum, failed];
}
run();
const t0 = process.hrtime.bigint();
const [sum, failed] = run();
const wall = Number(process.hrtime.bigint() - t0) * 1e-9;
console.log(`satellite.js: ${sets.length} sets x ${moments} moments on 1 thread: ${wall.toFixed(4)} s, ` +
            `${(1e9 * wall / (sets.length * moments)).toFixed(1)} ns a state; sum x ${sum.toFixed(6)}, ${failed} failed`);
