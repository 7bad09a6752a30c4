/** The wire of W3C WebDriver: just the requests, their errors and the names of keys. */

/** How an element travels as an argument or a result. */
const ELEMENT = "element-6066-11e4-a52e-4f735466cecf";
export type ElementReference = { [ELEMENT]: string };

export class WebDriverError extends Error {
  constructor(
    readonly code: string,
    message: string,
  ) {
    super(`${code}: ${message}`);
  }
}

async function request<T>(method: string, url: string, body?: object): Promise<T> {
  const response = await fetch(url, { method, body: body && JSON.stringify(body) });
  const { value } = await response.json();
  if (!response.ok) throw new WebDriverError(value.error, value.message);
  return value;
}

export type Action = { type: string } & Record<string, unknown>;

export class Session {
  private constructor(private readonly url: string) {}

  static async open(server: string, capabilities: object): Promise<Session> {
    const body = { capabilities: { alwaysMatch: capabilities } };
    const { sessionId } = await request<{ sessionId: string }>("POST", `${server}/session`, body);
    return new Session(`${server}/session/${sessionId}`);
  }

  get<T>(path: string): Promise<T> {
    return request("GET", this.url + path);
  }

  post<T = void>(path: string, body: object = {}): Promise<T> {
    return request("POST", this.url + path, body);
  }

  /** Runs a function body in the page. A promise that it returns is awaited. */
  execute<T>(script: string, args: unknown[] = []): Promise<T> {
    return this.post("/execute/sync", { script, args });
  }

  /** Calls `work` in the page. It travels as text, so it can use its arguments and nothing else from outside. */
  call<T>(work: (...args: never) => T, args: unknown[]): Promise<Awaited<T>> {
    // tsx wraps inner functions in a helper that names them.
    return this.execute(`const __name = (inner) => inner; return (${work})(...arguments);`, args);
  }

  pointer(...actions: Action[]): Promise<void> {
    return this.post("/actions", { actions: [{ type: "pointer", id: "mouse", actions }] });
  }

  /** Presses each chord in turn: "a", "Enter", "Shift+Tab". */
  keys(...chords: string[]): Promise<void> {
    const actions = chords.flatMap((chord) => {
      const values = chord.split(/\+(?=.)/).map((key) => KEYS[key] ?? key);
      return [
        ...values.map((value) => ({ type: "keyDown", value })),
        ...values.toReversed().map((value) => ({ type: "keyUp", value })),
      ];
    });
    return this.post("/actions", { actions: [{ type: "key", id: "keyboard", actions }] });
  }
}

const KEYS: Record<string, string> = {
  Backspace: "\uE003",
  Tab: "\uE004",
  Enter: "\uE006",
  Shift: "\uE008",
  Control: "\uE009",
  Alt: "\uE00A",
  Escape: "\uE00C",
  Space: "\uE00D",
  PageUp: "\uE00E",
  PageDown: "\uE00F",
  End: "\uE010",
  Home: "\uE011",
  ArrowLeft: "\uE012",
  ArrowUp: "\uE013",
  ArrowRight: "\uE014",
  ArrowDown: "\uE015",
  Delete: "\uE017",
  F10: "\uE03A",
};
