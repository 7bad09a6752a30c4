/** "3 hours ago", in the player's language. */
import { DAY, HOUR, MINUTE } from "./time";

const UNITS: [Intl.RelativeTimeFormatUnit, number][] = [
  ["year", 365 * DAY],
  ["month", 30 * DAY],
  ["week", 7 * DAY],
  ["day", DAY],
  ["hour", HOUR],
  ["minute", MINUTE],
];

let formatter: Intl.RelativeTimeFormat | undefined;

/** Empty for a time that does not parse. With `dayWords` the last two days read "Today" and "Yesterday". */
export function relativeTime(time: string, now = Date.now(), dayWords = false): string {
  const age = Math.max(0, now - Date.parse(time));
  if (Number.isNaN(age)) return "";
  if (dayWords && age < 2 * DAY) return age < DAY ? "Today" : "Yesterday";

  const fitting = UNITS.find(([, length]) => age >= length);
  if (!fitting) return "just now";
  const [unit, length] = fitting;
  formatter ??= new Intl.RelativeTimeFormat(undefined, { numeric: "auto" });
  return formatter.format(-Math.floor(age / length), unit);
}
