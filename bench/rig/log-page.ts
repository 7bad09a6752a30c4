/**
 * What the log benchmarks read in the page. Each exported function runs there on its own, as the driver sends its
 * text; `installLogReadings` puts in the page those that its own changes call.
 */

/** The number after the last flood line built, which stands at the end of a region that follows its end; 0 before one is. */
export function lastFloodLine(): number {
  const texts = [...document.querySelectorAll(".log-region .log-text")].map(({ textContent }) => textContent ?? "");
  const last = texts.findLast((text) => /Flood line \d+$/.test(text));
  return last ? Number(/(\d+)$/.exec(last)![1]) + 1 : 0;
}

/**
 * The entries that stand in the view of the log region, in order: the box of each, from the top of the view, and the
 * number of each flood line among their lines. With them, whether the view stands at the log's start or its end, where the
 * region's padding lies between the view's edge and the rows.
 */
export function rowsInView(): {
  boxes: { top: number; bottom: number }[];
  numbers: number[];
  atStart: boolean;
  atEnd: boolean;
  height: number;
} {
  const region = document.querySelector<HTMLElement>(".log-region");
  if (!region) throw new Error("No log is open");
  const view = region.getBoundingClientRect();
  const rows = [...region.querySelectorAll<HTMLElement>(".log-entry")]
    .map((row) => ({ row, box: row.getBoundingClientRect() }))
    .filter(({ box }) => box.bottom > view.top + 0.5 && box.top < view.bottom - 0.5)
    .toSorted((a, b) => a.box.top - b.box.top);
  return {
    boxes: rows.map(({ box }) => ({ top: box.top - view.top, bottom: box.bottom - view.top })),
    numbers: rows.flatMap(({ row }) =>
      [...row.querySelectorAll(".log-text")].flatMap(({ textContent }) => {
        const number = /Flood line (\d+)$/.exec(textContent ?? "");
        return number ? [Number(number[1])] : [];
      }),
    ),
    atStart: region.scrollTop <= 32,
    atEnd: region.scrollHeight - region.scrollTop - region.clientHeight <= 32,
    height: view.height,
  };
}

/** Less than half a line's height, which an unbuilt row would leave empty, in pixels. */
const SLACK = 8;

/** Why the rows in view fail to fill it with lines that run on, or nothing when they do. */
export function rowsFault({ boxes, numbers, atStart, atEnd, height }: ReturnType<typeof rowsInView>): string | null {
  if (boxes.length === 0) return "no row stands in view";
  // A row that is not built leaves its line's height empty, between two rows or at an edge of the view; the rows'
  // places, laid out from the heights of rows measured and of those estimated, may stray from each other by a pixel.
  if (!atStart && boxes[0]!.top > SLACK) return `the view is empty above ${boxes[0]!.top.toFixed(0)} px`;
  if (!atEnd && boxes.at(-1)!.bottom < height - SLACK)
    return `the view is empty below ${boxes.at(-1)!.bottom.toFixed(0)} px of ${height.toFixed(0)}`;
  for (let row = 1; row < boxes.length; row++)
    if (boxes[row]!.top - boxes[row - 1]!.bottom > SLACK)
      return `the view is empty from ${boxes[row - 1]!.bottom.toFixed(0)} to ${boxes[row]!.top.toFixed(0)} px`;
  const skip = numbers.findIndex((number, row) => row > 0 && number !== numbers[row - 1]! + 1);
  if (skip > 0) return `flood line ${numbers[skip]} follows ${numbers[skip - 1]} in view`;
  return null;
}

/** The flood numbers in `texts`, which must run from 0 to `count` - 1, in order, each once; why they do not, or nothing. */
export function floodFault(texts: string[], count: number): string | null {
  const numbers = texts.flatMap((text) => {
    const number = /Flood line (\d+)$/.exec(text);
    return number ? [Number(number[1])] : [];
  });
  const wrong = numbers.findIndex((number, index) => number !== index);
  if (wrong >= 0) return `flood line ${numbers[wrong]} stands where ${wrong} is due`;
  if (numbers.length !== count) return `${numbers.length} flood lines stand, not ${count}`;
  return null;
}

declare global {
  interface Window {
    logReadings?: {
      /**
       * The entries that the log region in front shows, as the page's own view holds them: their count, the texts of
       * the first and the last, and of the first 20, every text when there are at most `all`, and with a `needle`, how
       * many hold no match of it in any case.
       */
      shown(
        all: number,
        needle: string | null,
      ): {
        shown: number;
        first: string;
        last: string;
        head: string[];
        texts: string[];
        foreign: number;
      };
      /**
       * The least that a search for `needle` costs in the page's engine, one of `SEARCH_WAYS`: one pass over the same
       * texts that the page's search looks through, those of the store of every line read, all at once, each text
       * matched in any case as the page's search matches them. Counts the texts that match, and times itself.
       */
      search(needle: string, way: string): { took: number; matches: number };
    };
  }
}

/**
 * The ways to match a needle in any case that `logReadings.search` knows. The last passes over the blocks of the
 * store whose marks of the pairs of letters side by side, made as the page read them, hold each pair of the needle.
 */
export const SEARCH_WAYS = [
  "lower-cased texts",
  "a pattern that ignores case",
  "a caseless run checked around",
  "a caseless run in the blocks whose letter pairs hold the needle's",
];

/** Installs `window.logReadings`, which knows the ways `names` (`SEARCH_WAYS`), and which the page keeps until it is loaded again. */
export function installLogReadings(names: readonly string[]): void {
  type Block = { texts: string[] | null; joined: string; starts: Uint32Array | null; pairs: Uint32Array | null };
  type Store = { blocks: Block[]; text(id: number): string; find(id: number): [Block, number] };
  type List = { length: number; store?: Store; ids: { array: Uint32Array } };
  type Fiber = { memoizedProps?: { entries?: List }; return: Fiber | null };
  const list = (): List => {
    const frame = document.querySelector(".log-region-frame:not([data-leaving])");
    const key = frame && Object.keys(frame).find((name) => name.startsWith("__reactFiber$"));
    let fiber = key ? (frame as unknown as Record<string, Fiber>)[key]! : null;
    while (fiber && !fiber.memoizedProps?.entries?.store) fiber = fiber.return;
    const entries = fiber?.memoizedProps?.entries;
    if (!entries?.store) throw new Error("No log region shows a list of entries");
    return entries;
  };

  // Each way gives the place of the first match in `text` from `from` on, or -1.
  const ways: ((needle: string) => { prepare: (text: string) => string; find: Finder })[] = [
    (needle) => ({
      prepare: (text) => text.toLowerCase(),
      find: (text, from) => text.indexOf(needle, from),
    }),
    (needle) => {
      const pattern = new RegExp(needle.replace(/[.*+?^${}()|[\]\\]/g, "\\$&"), "gi");
      return {
        prepare: (text) => text,
        find: (text, from) => {
          pattern.lastIndex = from;
          return pattern.exec(text)?.index ?? -1;
        },
      };
    },
    // The longest run of the needle that holds no letter is found by `indexOf`, and the letters around it compared.
    (needle) => {
      let [run, offset] = ["", 0];
      for (const each of needle.matchAll(/[^a-z]+/g))
        if (each[0].length > run.length) [run, offset] = [each[0], each.index];
      if (run === "") throw new Error(`"${needle}" holds no run without letters`);
      const codes = Array.from(needle, (character) => character.charCodeAt(0));
      const fits = (text: string, at: number) => {
        for (let index = 0; index < codes.length; index++) {
          let code = text.charCodeAt(at + index);
          if (code >= 65 && code <= 90) code |= 32;
          if (code !== codes[index]) return false;
        }
        return true;
      };
      return {
        prepare: (text) => text,
        find: (text, from) => {
          for (let at = text.indexOf(run, from + offset); at >= 0; at = text.indexOf(run, at + 1))
            if (at - offset >= from && fits(text, at - offset)) return at - offset;
          return -1;
        },
      };
    },
  ];
  type Finder = (text: string, from: number) => number;

  window.logReadings = {
    shown: (all, needle) => {
      const entries = list();
      const store = entries.store!;
      const text = (index: number) => store.text(entries.ids.array[index]!);
      const texts = entries.length <= all ? Array.from({ length: entries.length }, (_, index) => text(index)) : [];
      // Each text is looked at in place, in the joined texts of its block: a copy of each, lower-cased, would leave the
      // page with garbage for every match, which the benchmarks' readings of its memory would count against it.
      let foreign = 0;
      const pattern = needle === null ? null : new RegExp(needle.replace(/[.*+?^${}()|[\]\\]/g, "\\$&"), "gi");
      const holds = (id: number) => {
        const [block, index] = store.find(id);
        if (block.texts) return ((pattern!.lastIndex = 0), pattern!.test(block.texts[index]!));
        const [start, end] = [block.starts![index]!, block.starts![index + 1]! - 1];
        pattern!.lastIndex = start;
        return pattern!.test(block.joined) && pattern!.lastIndex <= end;
      };
      if (pattern)
        for (let index = 0; index < entries.length; index++) if (!holds(entries.ids.array[index]!)) foreign++;
      const [first, last] = entries.length > 0 ? [text(0), text(entries.length - 1)] : ["", ""];
      const head = Array.from({ length: Math.min(20, entries.length) }, (_, index) => text(index));
      return { shown: entries.length, first, last, head, texts, foreign };
    },
    search: (needle, way) => {
      const chosen = names.indexOf(way);
      if (chosen < 0) throw new Error(`No way to search called "${way}"`);
      // The last way is the one before it, over fewer blocks.
      const indexed = chosen === ways.length;
      const made = ways[Math.min(chosen, ways.length - 1)]!;
      const { blocks } = list().store!;
      const start = performance.now();
      const lower = needle.toLowerCase();
      const { prepare, find } = made(lower);
      // Each pair of the needle's characters side by side, its letters in lower case, as a bit of 2 ** 14.
      const wanted: [number, number][] = [];
      for (let index = 1; index < lower.length; index++) {
        const pair = ((lower.charCodeAt(index - 1) & 127) << 7) | (lower.charCodeAt(index) & 127);
        wanted.push([pair >> 5, 1 << (pair & 31)]);
      }
      const holds = (pairs: Uint32Array | null) => !pairs || wanted.every(([word, bit]) => (pairs[word]! & bit) !== 0);
      let matches = 0;
      // A text that matches counts once; in the joined texts of a block the search goes on after the text's line feed.
      for (const block of blocks) {
        if (indexed && !block.texts && !holds(block.pairs)) continue;
        if (block.texts) {
          for (const text of block.texts) if (find(prepare(text), 0) >= 0) matches++;
          continue;
        }
        const joined = prepare(block.joined);
        for (let at = find(joined, 0); at >= 0;) {
          matches++;
          const end = joined.indexOf("\n", at);
          at = end < 0 ? -1 : find(joined, end + 1);
        }
      }
      return { took: performance.now() - start, matches };
    },
  };
}

/** What the page holds of its logs: the view in front and the views kept once left, each by its store. */
export interface LogHolding {
  /**
   * Each store once: the messages it holds, the characters of their texts, the bytes of its numbers, and the instances
   * whose views use it.
   */
  stores: {
    messages: number;
    characters: number;
    numbers: number;
    kept: boolean;
    open: boolean;
    instances: string[];
  }[];
  /** The views kept once left, by instance, and the messages each lists. */
  kept: { instance: string; messages: number }[];
}

/**
 * Reads what the page holds of its logs, through the view in front, which is that of instance `front`, and the keeper
 * of the views left that stands above it, as React holds them. The numbers are those of the typed arrays that a store
 * and its lists hold.
 */
export function logHolding(front: string): LogHolding {
  type Block = {
    count: number;
    texts: string[] | null;
    joined: string;
    starts: ArrayBufferView | null;
    stamps: ArrayBufferView | null;
    pairs: ArrayBufferView | null;
  };
  type Store = { blocks: Block[]; known: Uint32Array };
  type List = { length: number; store: Store; ids: { array: Uint32Array } };
  type Fiber = { memoizedProps?: { entries?: List; value?: unknown }; return: Fiber | null };
  const frame = document.querySelector(".log-region-frame:not([data-leaving])");
  const key = frame && Object.keys(frame).find((name) => name.startsWith("__reactFiber$"));
  let fiber = key ? (frame as unknown as Record<string, Fiber>)[key]! : null;
  let open: List | undefined;
  let keeper: Map<string, { entries: List }> | undefined;
  for (; fiber; fiber = fiber.return) {
    open ??= fiber.memoizedProps?.entries?.store ? fiber.memoizedProps.entries : undefined;
    const value = fiber.memoizedProps?.value;
    if (value instanceof Map && [...value.values()].every((view) => view?.entries?.store)) keeper = value;
  }
  const stores = new Map<Store, { lists: Set<Uint32Array>; kept: boolean; open: boolean; instances: Set<string> }>();
  const note = (list: List, kept: boolean, instance: string) => {
    const held = stores.get(list.store) ?? { lists: new Set(), kept: false, open: false, instances: new Set() };
    held.lists.add(list.ids.array);
    held.instances.add(instance);
    if (kept) held.kept = true;
    else held.open = true;
    stores.set(list.store, held);
  };
  if (open) note(open, false, front);
  for (const [instance, { entries }] of keeper ?? []) note(entries, true, instance);
  return {
    stores: [...stores].map(([store, { lists, kept, open: shown, instances }]) => {
      let [messages, characters, numbers] = [0, 0, store.known.byteLength];
      for (const block of store.blocks) {
        messages += block.count;
        characters += block.texts ? block.texts.reduce((sum, text) => sum + text.length + 1, 0) : block.joined.length;
        for (const array of [block.starts, block.stamps, block.pairs]) numbers += array?.byteLength ?? 0;
      }
      for (const ids of lists) numbers += ids.byteLength;
      return { messages, characters, numbers, kept, open: shown, instances: [...instances] };
    }),
    kept: [...(keeper ?? [])].map(([instance, { entries }]) => ({ instance, messages: entries.length })),
  };
}
