/** Numbers and catalogue words as the player reads them. */

const BYTE_UNITS = ["B", "KiB", "MiB", "GiB"];

/** Making a formatter costs far more than using one, and none is needed for the first frame. */
function lazyFormat(locale: string | undefined, options: Intl.NumberFormatOptions): (value: number) => string {
  let formatter: Intl.NumberFormat | undefined;
  return (value) => (formatter ??= new Intl.NumberFormat(locale, options)).format(value);
}

const noDecimal = lazyFormat(undefined, { maximumFractionDigits: 0 });
const optionalDecimal = lazyFormat(undefined, { maximumFractionDigits: 1 });
const oneDecimal = lazyFormat(undefined, { minimumFractionDigits: 1, maximumFractionDigits: 1 });

/** 1234 reads "1.2K". */
export const compactNumber = lazyFormat("en", { notation: "compact", maximumFractionDigits: 1 });

/** "fixed" always shows one decimal, so that a running figure does not jitter. */
export function formatBytes(bytes: number, style: "compact" | "fixed" = "compact"): string {
  const power = bytes < 1024 ? 0 : Math.min(Math.floor(Math.log2(bytes) / 10), BYTE_UNITS.length - 1);
  const compact = power === 0 ? noDecimal : optionalDecimal;
  const format = style === "fixed" ? oneDecimal : compact;
  return `${format(bytes / 1024 ** power)} ${BYTE_UNITS[power]}`;
}

/** "game-mechanics" reads "Game Mechanics", and the resolution "16x-" reads "16x or lower". */
export function formatCatalogueName(name: string): string {
  if (name === "neoforge") return "NeoForge";
  if (/^\d+x-$/.test(name)) return `${name.slice(0, -1)} or lower`;
  return name
    .split("-")
    .filter(Boolean)
    .map((word) => word.charAt(0).toUpperCase() + word.slice(1))
    .join(" ");
}
