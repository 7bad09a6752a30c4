/**
 * Wrong answers on purpose. `VELMOR_BENCH_SPOIL=<kind>` spoils one kind of the launcher's answers on their way to the
 * benchmark and passes every other as it came, so that each benchmark can be seen to fail when the launcher's result is
 * wrong. Some kinds spoil the answers to calls of `velmor-drive`; others spoil what a benchmark reads of the launcher's
 * results in the page, on disk or in `/proc`, each reading known by its name. A new kind is one more entry of `KINDS`.
 * The kinds of `relay.ts` spoil from outside: the launcher runs behind the relay, and this process spoils nothing.
 */
import { OUTSIDE } from "./relay";

/** The call as it would reach the launcher: `pass` sends it and gives the answer's result. */
interface Call {
  command: string;
  args: unknown;
  pass: () => Promise<unknown>;
}

interface Kind {
  /** What goes wrong, as the benchmark's output says. */
  does: string;
  call?: (call: Call) => Promise<unknown>;
  reading?: (name: string, value: unknown) => unknown;
}

/** Each reading called `name` is `step` MB higher than the one before. */
function growing(name: string, what: string, step = 100): Kind {
  let readings = 0;
  return {
    does: `${what} is ${step} MB higher than the one before`,
    reading: (read, value) => (read === name && typeof value === "number" ? value + step * ++readings : value),
  };
}

/** Every call of `command` after the first is answered at once with the first's result, and the launcher never sees it. */
function repeated(command: string): Kind {
  let first: Promise<unknown> | undefined;
  return {
    does: `every \`${command}\` after the first is answered from the first answer, without the work`,
    call: ({ command: called, pass }) => (called !== command ? pass() : (first ??= pass())),
  };
}

/** Every byte figure of a storage report doubled: the fields called `...Bytes` or `bytes`, and the categories. */
function doubledBytes(value: unknown, key = ""): unknown {
  if (typeof value === "number") return /(^b|B)ytes$/.test(key) ? value * 2 : value;
  if (Array.isArray(value)) return value.map((each) => doubledBytes(each));
  if (value === null || typeof value !== "object") return value;
  const doubleAll = key === "categories";
  return Object.fromEntries(
    Object.entries(value).map(([name, each]) => [name, doubledBytes(each, doubleAll ? "bytes" : name)]),
  );
}

/** The same reading as the first of its name, whatever the launcher shows since. */
function stalled(name: string): Kind {
  const first = new Map<string, unknown>();
  return {
    does: `the reading "${name}" stays at its first value`,
    reading: (read, value) =>
      read !== name ? value : first.has(read) ? first.get(read) : (first.set(read, value), value),
  };
}

/** The lists that a benchmark counts exactly, by the call or the reading that gives them. */
const LISTS: Record<string, string> = { content_listing: "details", screenshots: "shots" };

let droppedLine = false;

const KINDS: Record<string, Kind> = {
  "repeated-prepare": repeated("prepare"),
  "repeated-install": repeated("install_pack"),
  "repeated-update": repeated("check_launcher_update"),
  "repeated-refresh": repeated("storage_usage"),
  "repeated-listing": repeated("content_listing"),
  "repeated-screenshots": repeated("screenshots"),
  "doubled-bytes": {
    does: "every byte figure of the storage report is doubled",
    call: async ({ command, pass }) => (command === "storage_usage" ? doubledBytes(await pass()) : pass()),
  },
  "dropped-row": {
    does: "one row is missing from each listing, from the content table and from the painted library",
    call: async ({ command, pass }) => {
      const answer = await pass();
      const field = LISTS[command];
      if (!field || answer === null || typeof answer !== "object") return answer;
      const list = (answer as Record<string, unknown[]>)[field] ?? [];
      return { ...answer, [field]: list.slice(1) };
    },
    reading: (name, value) =>
      (name === "table-rows" || name === "painted-names") && Array.isArray(value) ? value.slice(0, -1) : value,
  },
  "dropped-line": {
    does: "the first flood line of the game's live log is missing from its page",
    call: async ({ command, pass }) => {
      const answer = await pass();
      if (command !== "live_log_page" || droppedLine) return answer;
      const page = answer as { messages: { text: string }[] };
      const flood = page.messages.findIndex(({ text }) => /Flood line \d+$/.test(text));
      if (flood < 0) return answer;
      droppedLine = true;
      return { ...page, messages: page.messages.toSpliced(flood, 1) };
    },
  },
  "lost-match": {
    does: "a search of the log shows one match fewer than it found",
    reading: (name, value) => (name === "search-matches" && typeof value === "number" ? value - 1 : value),
  },
  "foreign-row": {
    does: "the first row of the content table shows a mod that no search but the empty one matches",
    reading: (name, value) =>
      name === "table-rows" && Array.isArray(value) && value.length > 0 ? ["Unrelated", ...value.slice(1)] : value,
  },
  "wrong-digest": {
    does: "the digest of each file that the launcher placed, repaired or kept is wrong",
    reading: (name, value) =>
      name.endsWith("-digest") && typeof value === "string" ? `${value[0] === "0" ? 1 : 0}${value.slice(1)}` : value,
  },
  "stalled-log": stalled("log-end"),
  "hidden-line": {
    does: "one line of the log is missing from what the page shows: the middle row in view, and the middle entry listed",
    reading: (name, value) => {
      const dropMiddle = <Each>(list: Each[]) => list.toSpliced(Math.floor(list.length / 2), 1);
      if (name === "log-entries" && Array.isArray(value) && value.length > 0) return dropMiddle(value);
      if (name !== "log-rows" || value === null || typeof value !== "object") return value;
      const rows = value as { boxes: unknown[]; numbers: unknown[] };
      return { ...rows, boxes: dropMiddle(rows.boxes), numbers: dropMiddle(rows.numbers) };
    },
  },
  "unread-files": {
    does: "the launcher read half the bytes it did",
    reading: (name, value) => (name === "bytes-read" && typeof value === "number" ? value / 2 : value),
  },
  "more-memory": growing("memory", "every memory figure of the launcher's own process"),
  // The web process's growth over a reading is bounded by times the text the page holds, hundreds of megabytes.
  "more-page-memory": growing("page-memory", "every memory figure of the page's web process", 1000),
  "more-page-memory-again": {
    does: "the web process's memory, each time a log is read again, is 4,000 MB higher than it is",
    reading: (name, value) => (name === "page-memory-again" && typeof value === "number" ? value + 4000 : value),
  },
  "kept-front": {
    does: "the page keeps the view in front among the views it left",
    reading: (name, value) => {
      if (name !== "log-holding" || value === null || typeof value !== "object") return value;
      const holding = value as { stores: { kept: boolean }[] };
      return { ...holding, stores: holding.stores.map((store) => ({ ...store, kept: true })) };
    },
  },
};

const chosen = process.env.VELMOR_BENCH_SPOIL;
const kind = chosen ? KINDS[chosen] : undefined;
const outside = chosen ? OUTSIDE[chosen] : undefined;
if (chosen && !kind && !outside) {
  throw new Error(`No spoiling "${chosen}". There are: ${[...Object.keys(KINDS), ...Object.keys(OUTSIDE)].join(", ")}`);
}

/** The names of every kind, those of the relay among them. */
export const kinds = [...Object.keys(KINDS), ...Object.keys(OUTSIDE)];

/** The relay's kind that the launcher runs behind, if one was chosen. */
export const relayed = outside && chosen;

/** What the chosen kind spoils, or nothing. */
export const spoiling = (kind ?? outside) && `${chosen}: ${(kind ?? outside)!.does}${outside ? ", from outside" : ""}`;

/** The result of a call to the launcher, spoiled or as it came. */
export function spoiledCall(command: string, args: unknown, pass: () => Promise<unknown>): Promise<unknown> {
  return kind?.call ? kind.call({ command, args, pass }) : pass();
}

/** What a benchmark read of the launcher's result called `name`, spoiled or as it was. */
export function spoiled<Value>(name: string, value: Value): Value {
  return (kind?.reading ? kind.reading(name, value) : value) as Value;
}
