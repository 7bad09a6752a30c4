/** The forgiving search of the library and other short lists. It forgives typos in words, never in numbers. */
import Fuse from "fuse.js";

const TOLERANCE = { ignoreDiacritics: true, ignoreLocation: true, threshold: 0.34 };

const NUMBER = /^\d+(\.\d+)*$/;
const LETTERS_THEN_DIGITS = /^(\p{L}+)(\d+)$/u;

interface SearchTexts {
  name: string;
  initials: string;
  details: string;
}

/** "modern pvp 2" gives "mp2". */
function initialsOf(name: string): string {
  return [...name.matchAll(/(\p{L})\p{L}*|\d+/gu)].map(([run, firstLetter]) => firstLetter ?? run).join("");
}

/** A fuzzy match alone would take 1.20 for 1.21, and "mc13" for "mc12". */
function hasNumberOf(token: string, { name, initials, details }: SearchTexts): boolean {
  if (NUMBER.test(token)) return name.includes(token) || details.includes(token);

  const [, letters, digits] = LETTERS_THEN_DIGITS.exec(token) ?? [];
  if (!letters || !digits) return true;
  return [...`${initials} ${name} ${details}`.matchAll(/(\p{L}+)(\d+)/gu)].some(
    ([, ownLetters = "", ownDigits = ""]) =>
      ownDigits.startsWith(digits) && Fuse.match(letters, ownLetters, TOLERANCE).isMatch,
  );
}

/** The matching items, best first. `details` gives the text that is searched besides an item's name. */
export function fuzzyFilter<Item extends { name: string }>(
  items: Item[],
  query: string,
  details: (item: Item) => string,
): Item[] {
  const wanted = query.trim().toLowerCase();
  if (!wanted) return items;

  const tokens = wanted.split(/\s+/);
  const candidates = items
    .map((item) => {
      const name = item.name.toLowerCase();
      return { item, name, initials: initialsOf(name), details: details(item).toLowerCase() };
    })
    .filter((texts) => tokens.every((token) => hasNumberOf(token, texts)));

  const ranking = new Fuse(candidates, {
    ...TOLERANCE,
    keys: [{ name: "name", weight: 2 }, "initials", "details"],
    useTokenSearch: true,
    tokenMatch: "all",
  });
  return ranking.search(wanted).map((match) => match.item.item);
}
