import { fireEvent, screen, within } from "@testing-library/react";
import { beforeEach, expect, test, vi } from "vitest";
import { openApp, press, settle } from "../../testing/app";
import { stubLayoutParts } from "../../testing/controls";
import { makeInstance } from "../../testing/launcher";

beforeEach(stubLayoutParts);

const instances = () => ["a", "b", "c", "d", "e"].map(makeInstance);
const section = () => within(screen.getByRole("region", { name: "Quick Play" }));
const cards = () =>
  section()
    .queryAllByRole("article")
    .map((card) => card.getAttribute("aria-label"));
const handle = () => screen.getByRole("separator", { name: "Quick Play entries" });

test("the handle shows whole rows, steps by a row and remembers the count", async () => {
  localStorage.setItem("velmor-quick-play-view", "grid");
  localStorage.setItem("velmor-quick-play-entries", "3");
  await openApp("/", { instances });
  expect(cards()).toEqual(["Instance a", "Instance b", "Instance c", "Instance d"]);
  expect(handle().getAttribute("aria-valuetext")).toBe("4 entries");

  handle().focus();
  fireEvent.keyDown(handle(), { key: "ArrowUp" });
  await settle();
  expect(localStorage.getItem("velmor-quick-play-entries")).toBe("2");
  expect(cards()).toHaveLength(2);
  fireEvent.keyDown(handle(), { key: "End" });
  await settle();
  expect(cards()).toHaveLength(5);
  expect(localStorage.getItem("velmor-quick-play-entries")).toBe("5");

  await press("Switch to list view");
  expect(localStorage.getItem("velmor-quick-play-view")).toBe("list");
});

test("a drag follows the pointer by rows, a drag called off keeps the count, and a search hides the handle", async () => {
  vi.spyOn(HTMLElement.prototype, "offsetHeight", "get").mockReturnValue(64);
  Object.assign(HTMLElement.prototype, { setPointerCapture() {} });
  localStorage.setItem("velmor-quick-play-entries", "2");
  await openApp("/", { instances });
  const drag = (rows: number) => {
    fireEvent.pointerDown(handle(), { button: 0, pointerId: 1, clientY: 100 });
    fireEvent.pointerMove(handle(), { pointerId: 1, clientY: 100 + rows * 64 + 10 });
  };

  drag(2);
  fireEvent.pointerUp(handle(), { pointerId: 1 });
  await settle();
  expect(cards()).toHaveLength(4);
  expect(localStorage.getItem("velmor-quick-play-entries")).toBe("4");

  drag(-1);
  await settle();
  expect(cards()).toHaveLength(3);
  fireEvent.keyDown(handle(), { key: "Escape" });
  await settle();
  expect(cards()).toHaveLength(4);
  expect(localStorage.getItem("velmor-quick-play-entries")).toBe("4");

  await press("Search quick play");
  fireEvent.change(screen.getByRole("textbox", { name: "Search quick play" }), { target: { value: "instance c" } });
  await settle();
  expect(cards()[0]).toBe("Instance c");
  expect(screen.queryByRole("separator", { name: "Quick Play entries" })).toBeNull();
  fireEvent.change(screen.getByRole("textbox", { name: "Search quick play" }), { target: { value: "qqqq" } });
  await settle();
  expect(cards()).toEqual([]);
  await press("Clear search");
  expect(cards()).toHaveLength(4);
  expect(handle().tabIndex).toBe(0);
});

test("a failed history keeps the instances playable", async () => {
  await openApp("/", {
    instances,
    recent_plays: () => {
      throw "The history is unreadable.";
    },
  });
  expect(section().getByRole("alert").textContent).toBe("Couldn’t load recent games. The history is unreadable.");
  expect(cards()).toHaveLength(4);
});

test("a grid view that the window stacks into one column counts and steps by single cards", async () => {
  const computed = window.getComputedStyle;
  vi.spyOn(window, "getComputedStyle").mockImplementation((element) => {
    const style = computed(element);
    if (!(element as HTMLElement).classList?.contains("quick-play-grid")) return style;
    return Object.assign(Object.create(style), { gridTemplateColumns: "420px" });
  });
  localStorage.setItem("velmor-quick-play-view", "grid");
  localStorage.setItem("velmor-quick-play-entries", "3");
  await openApp("/", { instances });
  expect(cards()).toHaveLength(3);
  handle().focus();
  fireEvent.keyDown(handle(), { key: "ArrowUp" });
  await settle();
  expect(localStorage.getItem("velmor-quick-play-entries")).toBe("2");
  expect(cards()).toHaveLength(2);
});
