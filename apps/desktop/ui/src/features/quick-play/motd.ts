/**
 * A server's message of the day, from the game's chat format or its legacy colour codes into styled runs of text.
 * The message comes from any server on the internet, so the work it can cause is bounded and the result is text only.
 */

interface MotdSpan {
  text: string;
  color?: string;
  bold?: boolean;
  italic?: boolean;
  underlined?: boolean;
  strikethrough?: boolean;
}

type Style = Omit<MotdSpan, "text">;

const COLORS: Record<string, string> = {
  black: "#000000",
  dark_blue: "#0000aa",
  dark_green: "#00aa00",
  dark_aqua: "#00aaaa",
  dark_red: "#aa0000",
  dark_purple: "#aa00aa",
  gold: "#ffaa00",
  gray: "#aaaaaa",
  dark_gray: "#555555",
  blue: "#5555ff",
  green: "#55ff55",
  aqua: "#55ffff",
  red: "#ff5555",
  light_purple: "#ff55ff",
  yellow: "#ffff55",
  white: "#ffffff",
};
const CODE_COLORS = Object.values(COLORS);
const FLAG_CODES: Record<string, keyof Style> = { l: "bold", o: "italic", n: "underlined", m: "strikethrough" };
const FLAGS = ["bold", "italic", "underlined", "strikethrough"] as const;

const MAX_CHARACTERS = 2048;
const MAX_VISITS = 256;
const MAX_DEPTH = 16;
const MAX_CHILDREN = 256;
const MAX_READ = 8192;
const HEX_COLOR = /^#[0-9a-fA-F]{6}$/;
const SECTION = "§";

function isControl(character: string): boolean {
  if (character === "\n" || character === "\t") return false;
  const code = character.charCodeAt(0);
  return code < 0x20 || (code >= 0x7f && code < 0xa0);
}

class MotdParser {
  readonly spans: MotdSpan[] = [];
  #characters = 0;
  #visits = 0;

  get #spent(): boolean {
    return this.#characters >= MAX_CHARACTERS || this.#visits >= MAX_VISITS;
  }

  component(value: unknown, inherited: Style, depth: number): Style {
    if (depth > MAX_DEPTH || this.#spent) return inherited;
    this.#visits++;
    if (typeof value === "string") {
      this.legacy(value, inherited);
      return inherited;
    }
    if (Array.isArray(value)) {
      let style = inherited;
      value.slice(0, MAX_CHILDREN).forEach((element, index) => {
        const returned = this.component(element, style, depth + 1);
        // The first element is the parent of the rest.
        if (index === 0) style = returned;
      });
      return style;
    }
    if (value === null || typeof value !== "object") return inherited;
    return this.object(value as Record<string, unknown>, inherited, depth);
  }

  object(value: Record<string, unknown>, inherited: Style, depth: number): Style {
    const style: Style = value.color === "reset" ? {} : { ...inherited };
    if (typeof value.color === "string") {
      const color = COLORS[value.color] ?? (HEX_COLOR.test(value.color) ? value.color.toLowerCase() : undefined);
      if (color) style.color = color;
    }
    for (const flag of FLAGS) if (typeof value[flag] === "boolean") style[flag] = value[flag];
    const text = [value.text, value.fallback, value.translate].find((each) => typeof each === "string");
    if (typeof text === "string") this.legacy(text, style);
    if (Array.isArray(value.extra))
      for (const child of value.extra.slice(0, MAX_CHILDREN)) this.component(child, style, depth + 1);
    return style;
  }

  /** Reads `§` codes, which change the style from where they stand. */
  legacy(source: string, start: Style): void {
    const text = source.slice(0, MAX_READ);
    let style: Style = { ...start };
    let run = "";
    const close = () => {
      if (run) this.spans.push({ text: run, ...style });
      run = "";
    };
    for (let index = 0; index < text.length; index++) {
      const character = text[index]!;
      if (character === SECTION && index + 1 < text.length) {
        close();
        const code = text[++index]!.toLowerCase();
        const colour = "0123456789abcdef".indexOf(code);
        if (colour >= 0) style = { color: CODE_COLORS[colour] };
        else if (code === "r") style = {};
        else if (FLAG_CODES[code]) style = { ...style, [FLAG_CODES[code]]: true };
        else if (code === "x") {
          const digits = hexDigits(text, index + 1);
          if (digits) {
            style = { ...style, color: `#${digits.toLowerCase()}` };
            index += 12;
          }
        }
        continue;
      }
      if (isControl(character)) continue;
      if (this.#characters >= MAX_CHARACTERS) break;
      run += character;
      this.#characters++;
    }
    close();
  }
}

/** The six digits of "§x§r§r§g§g§b§b" starting at `from`, or none. */
function hexDigits(text: string, from: number): string | null {
  let digits = "";
  for (let pair = 0; pair < 6; pair++) {
    const at = from + pair * 2;
    if (text[at] !== SECTION || !/^[0-9a-fA-F]$/.test(text[at + 1] ?? "")) return null;
    digits += text[at + 1];
  }
  return digits;
}

export function parseMotd(description: unknown): MotdSpan[] {
  const parser = new MotdParser();
  parser.component(description, {}, 0);
  return parser.spans;
}
