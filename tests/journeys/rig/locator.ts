/**
 * Things on the page, named as a player would name them. A locator is a description and is looked up afresh by every
 * action, which waits until it can be done: re-rendering and animations then need no care in a journey.
 */
import { waitFor } from "../../rig/wait";
import type { Desktop, Rectangle } from "./desktop";
import { findAll, sendable, type Query, type Text } from "./queries";
import { WebDriverError, type Action, type ElementReference, type Session } from "./webdriver";

interface Point {
  x: number;
  y: number;
}

const moveTo = ({ x, y }: Point): Action => ({ type: "pointerMove", x: Math.round(x), y: Math.round(y), duration: 0 });
const DOWN: Action = { type: "pointerDown", button: 0 };
const UP: Action = { type: "pointerUp", button: 0 };
const RIGHT_BUTTON = 3;
const DRAG_STEPS = 12;

export abstract class Scope {
  constructor(
    protected readonly session: () => Session,
    protected readonly desktop: Desktop,
    protected readonly queries: Query[] = [],
  ) {}

  role(role: string, name?: Text): Locator {
    return this.narrow({ by: "role", role, text: name && sendable(name) });
  }

  button(name: Text): Locator {
    return this.role("button", name);
  }

  label(text: Text): Locator {
    return this.narrow({ by: "label", text: sendable(text) });
  }

  text(text: Text): Locator {
    return this.narrow({ by: "text", text: sendable(text) });
  }

  /** For what has no name, such as a canvas or a resize edge. */
  css(selector: string): Locator {
    return this.narrow({ by: "css", selector });
  }

  protected narrow(query: Query): Locator {
    return new Locator(this.session, this.desktop, [...this.queries, query]);
  }
}

/** Where several elements match, actions and readings take the first. */
export class Locator extends Scope {
  containing(text: Text): Locator {
    return this.narrow({ by: "containing", text: sendable(text) });
  }

  /** Counted from 0, or from the end when negative. */
  nth(index: number): Locator {
    return this.narrow({ by: "position", index });
  }

  async count(): Promise<number> {
    return (await findAll(this.session(), this.queries)).length;
  }

  async shown(): Promise<void> {
    await waitFor(() => this.count(), `${this} to show`);
  }

  async gone(): Promise<void> {
    await waitFor(async () => (await this.count()) === 0, `${this} to go`);
  }

  /** Calls `work` in the page with the element, once it shows. */
  evaluate<T, Args extends unknown[]>(work: (element: HTMLElement, ...args: Args) => T, ...args: Args) {
    return this.retry("show", async (element) => ({ value: await this.session().call(work, [element, ...args]) }));
  }

  innerText(): Promise<string> {
    return this.evaluate((element) => element.innerText);
  }

  value(): Promise<string> {
    return this.evaluate((element) => (element as HTMLInputElement).value);
  }

  attribute(name: string): Promise<string | null> {
    return this.evaluate((element, name) => element.getAttribute(name), name);
  }

  rectangle(): Promise<Rectangle> {
    return this.evaluate((element) => element.getBoundingClientRect().toJSON());
  }

  async hover(): Promise<void> {
    await this.reach({ enabled: false });
  }

  async click(): Promise<void> {
    await this.reach();
    await this.session().pointer(DOWN, UP);
  }

  /**
   * A click that ends the page, as closing the window does: the driver may lose the page before it answers. Whether
   * the click took is for the caller to see, by what it ended.
   */
  async clickToClose(): Promise<void> {
    await this.reach();
    await this.session()
      .pointer(DOWN, UP)
      .catch(() => {});
  }

  async doubleClick(): Promise<void> {
    await this.reach();
    await this.session().pointer(DOWN, UP, DOWN, UP);
  }

  /** With the real pointer: WebKit's driver can release only the left button, and would leave this one down. */
  async rightClick(): Promise<void> {
    const { x, y } = await this.onScreen();
    await this.session().call(watchFor, ["contextmenu"]);
    await this.desktop.xdotool("mousemove", x, y, "click", RIGHT_BUTTON);
    await this.session().call(watchedEvent, []);
  }

  /** The element's middle in the desktop's coordinates, for the real pointer. */
  async onScreen(): Promise<Point> {
    const point = await this.reach({ enabled: false });
    await this.session().call(watchFor, ["mousemove"]);
    await this.session().pointer(moveTo({ x: point.x + 1, y: point.y }), moveTo(point));
    return this.session().call(watchedEvent, []);
  }

  /** Replaces a field's text, key by key. */
  async fill(text: string): Promise<void> {
    await this.click();
    await this.session().keys("Control+a", "Backspace", ...text);
  }

  /** Drags to another element's middle, or by an offset. The pointer travels, as drag handlers expect of a hand. */
  async dragTo(target: Locator | Point): Promise<void> {
    const from = await this.reach();
    const by = target instanceof Locator ? offsetToMiddle(from, await target.rectangle()) : target;
    await this.session().pointer(DOWN);
    for (let step = 1; step <= DRAG_STEPS; step++) {
      const share = step / DRAG_STEPS;
      await this.session().pointer(moveTo({ x: from.x + by.x * share, y: from.y + by.y * share }));
      await this.session().call(() => new Promise(requestAnimationFrame), []);
    }
    await this.session().pointer(UP);
  }

  override toString(): string {
    return this.queries.map((query) => JSON.stringify(Object.values(query))).join(" > ");
  }

  /** Brings the pointer over the element, and waits until that is what a click would hit. */
  private reach({ enabled } = { enabled: true }): Promise<Point> {
    return this.retry("be still, uncovered and enabled", async (element) => {
      const point = await this.session().call(settledMiddle, [element]);
      if (!point) return undefined;
      await this.session().pointer(moveTo(point));
      return (await this.session().call(isHitAt, [element, point, enabled])) ? { value: point } : undefined;
    });
  }

  private async retry<T>(goal: string, attempt: (element: ElementReference) => Promise<{ value: T } | undefined>) {
    const outcome = await waitFor(async () => {
      const [element] = await findAll(this.session(), this.queries);
      return element && attempt(element).catch(ignoreReplacedElement);
    }, `${this} to ${goal}`);
    return outcome.value;
  }
}

function ignoreReplacedElement(error: unknown): undefined {
  const passing = ["stale element reference", "no such element", "move target out of bounds"];
  if (error instanceof WebDriverError && passing.includes(error.code)) return undefined;
  throw error;
}

function offsetToMiddle(from: Point, { x, y, width, height }: Rectangle): Point {
  return { x: x + width / 2 - from.x, y: y + height / 2 - from.y };
}

/** In the page: the element's middle, scrolled into view, or null while it moves. */
async function settledMiddle(element: HTMLElement): Promise<Point | null> {
  const middle = () => {
    const { x, y, width, height } = element.getBoundingClientRect();
    return { x: x + width / 2, y: y + height / 2 };
  };
  if (!element.contains(document.elementFromPoint(middle().x, middle().y))) {
    element.scrollIntoView({ block: "center", inline: "nearest", behavior: "instant" });
  }
  await new Promise(requestAnimationFrame);
  const before = middle();
  await new Promise(requestAnimationFrame);
  const after = middle();
  return before.x === after.x && before.y === after.y ? after : null;
}

/** In the page. A control counts as hit through its label, or through the button that it is the caption of. */
function isHitAt(element: HTMLElement, { x, y }: Point, mustBeEnabled: boolean): boolean {
  if (mustBeEnabled && element.closest(":disabled, [aria-disabled=true]")) return false;
  const control = element.closest("label, button, a") ?? element;
  return control.contains(document.elementFromPoint(x, y));
}

type Watching = Window & { watched?: Promise<Point> };

/** In the page: begins to wait for a mouse event, whose place on the screen `watchedEvent` then gives. */
function watchFor(type: "mousemove" | "contextmenu"): void {
  (window as Watching).watched = new Promise((resolve) => {
    addEventListener(type, ({ screenX, screenY }) => resolve({ x: screenX, y: screenY }), {
      capture: true,
      once: true,
    });
  });
}

function watchedEvent(): Promise<Point> {
  return (window as Watching).watched ?? Promise.reject(new Error("The page was replaced"));
}
