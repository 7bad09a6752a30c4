/**
 * The table of a whole run of scripts/bench, in the form of the README's, from the rows that each benchmark appended
 * to one file. A benchmark that failed has no row of its own, and the table says so.
 */
import { readFileSync } from "node:fs";

interface Row {
  name: string;
  measures: string;
  floorIs: string;
  target: number;
  unit: string;
  launcher: number;
  floor: number;
  ratio: string;
  remark?: string;
  rounds: number;
}

const [results = "", date = "", seconds = "", commit = "", ...names] = process.argv.slice(2);
const rows = readFileSync(results, "utf8")
  .split("\n")
  .filter(Boolean)
  .map((line) => JSON.parse(line) as Row);

const cell = (text: string) => text.replaceAll("|", "\\|");
const figure = (value: number, unit: string) => `${value.toFixed(1)} ${unit}`;
const [minutes, rest] = [Math.floor(Number(seconds) / 60), Number(seconds) % 60];
console.log(`\nThe run of ${date}, commit ${commit}, took ${minutes} min ${rest} s.\n`);
// A spoiled run's benchmarks keep no rows, and its table says why.
const spoil = process.env.VELMOR_BENCH_SPOIL;
if (spoil) console.log(`Spoiled on purpose with ${spoil}: no figure of this run is a result.\n`);
console.log("| benchmark | what is measured | floor | target | measured |");
console.log("| --- | --- | --- | --- | --- |");
// A benchmark of more than one figure names its further rows after itself and a word.
for (const name of names) {
  const own = rows.filter((row) => row.name === name || row.name.startsWith(`${name} `));
  if (own.length === 0) console.log(`| \`${name}\` | | | | ${spoil ? "spoiled, not kept" : "did not finish"} |`);
  for (const row of own) {
    const { measures, floorIs, target, unit, launcher, floor, ratio, remark, rounds } = row;
    const details = [
      `${figure(launcher, unit)} against ${figure(floor, unit)}`,
      `median of ${rounds} rounds`,
      remark ?? [],
    ];
    console.log(
      `| \`${row.name}\` | ${cell(measures)} | ${cell(floorIs)} | ${target} | ${ratio} (${details.flat().join("; ")}) |`,
    );
  }
}
