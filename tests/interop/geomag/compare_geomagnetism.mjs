// Compares our WMM2020 declination (mv_geomag_tool) with the npm package geomagnetism, which
// evaluates the same coefficients independently: 30 places over the globe at 5 dates.
// Usage: node compare_geomagnetism.mjs TOOL
import { execFileSync } from 'node:child_process';
import geomagnetism from 'geomagnetism';

const tool = process.argv[2];
const TOLERANCE_DEG = 0.05;

// Places spread evenly over the sphere (latitude from a uniform sine), up to 85 degrees, with
// heights from sea level to 4 km; a fixed seed keeps them the same on every run.
let seed = 20220312;
const rnd = () => ((seed = (seed * 1103515245 + 12345) >>> 0) / 2 ** 32);
const places = Array.from({ length: 30 }, () => ({
  lat: (Math.asin(2 * rnd() - 1) * 180) / Math.PI * (85 / 90),
  lon: 360 * rnd() - 180,
  heightM: Math.round(4000 * rnd()),
}));
// Within WMM2020's validity; 2022.19178... is 2022-03-12, the date of the program's query.
const years = [2020.05, 2021.0, 2022 + 70 / 365, 2023.5, 2024.75];

const cases = years.flatMap((year) => places.map((p) => ({ ...p, year })));
const input = cases.map((c) => `${c.lat} ${c.lon} ${c.heightM} ${c.year}`).join('\n') + '\n';
const ours = execFileSync(tool, [], { input }).toString().trim().split('\n').map(Number);
if (ours.length !== cases.length) {
  console.log(`expected ${cases.length} answers, got ${ours.length}`);
  process.exit(1);
}

// The package reads a date as whole year + fraction x 365 days.
const dateOf = (year) => {
  const whole = Math.floor(year);
  return new Date(Date.UTC(whole, 0, 1) + (year - whole) * 365 * 86400e3);
};
let failures = 0, worst = 0;
cases.forEach((c, i) => {
  const theirs = geomagnetism.model(dateOf(c.year)).point([c.lat, c.lon, c.heightM / 1000]).decl;
  const diff = Math.abs(ours[i] - theirs);
  worst = Math.max(worst, diff);
  if (!(diff <= TOLERANCE_DEG)) {
    console.log(`${c.year.toFixed(4)} ${c.lat.toFixed(4)},${c.lon.toFixed(4)} h=${c.heightM} m: ours ${ours[i]} theirs ${theirs}`);
    failures++;
  }
});
console.log(`${cases.length} declinations compared, largest difference ${worst.toFixed(6)} deg, ${failures} beyond ${TOLERANCE_DEG}`);
process.exit(failures ? 1 : 0);
