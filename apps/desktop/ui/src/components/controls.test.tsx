import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { useState } from "react";
import { afterEach, beforeEach, expect, test, vi } from "vitest";
import { InstanceArtwork } from "./Artwork";
import { IconButton } from "./Button";
import { LoadingCrossfade } from "./Crossfade";
import { NumberField } from "./forms/NumberField";
import { InlineSearch } from "./InlineSearch";
import { TooltipProvider } from "./Tooltip";

beforeEach(() => {
  vi.useFakeTimers();
  vi.stubGlobal("IS_REACT_ACT_ENVIRONMENT", true);
});

afterEach(() => {
  cleanup();
  vi.useRealTimers();
  vi.unstubAllGlobals();
  document.documentElement.removeAttribute("data-keyboard-navigation");
});

const passTime = (milliseconds: number) => act(() => vi.advanceTimersByTimeAsync(milliseconds));

test.each([
  ["a click", false],
  ["the keyboard", true],
])("focus given by %s shows the tooltip: %s", async (_, byKeyboard) => {
  if (byKeyboard) document.documentElement.setAttribute("data-keyboard-navigation", "true");
  render(
    <TooltipProvider>
      <IconButton aria-label="Refresh" tooltip>
        R
      </IconButton>
    </TooltipProvider>,
  );
  act(() => screen.getByRole("button", { name: "Refresh" }).focus());
  await passTime(1000);
  expect(screen.queryByText("Refresh") !== null).toBe(byKeyboard);
});

function Search({ initial }: { initial: string }) {
  const [value, setValue] = useState(initial);
  return (
    <>
      <InlineSearch label="Search instances" value={value} onValueChange={setValue}>
        <h2>Instances</h2>
      </InlineSearch>
      <button type="button">Elsewhere</button>
    </>
  );
}

test.each([
  ["with text stays open", "sky", "true"],
  ["emptied collapses", "", "false"],
])("an inline search left %s", async (_, initial, stillOpen) => {
  render(
    <TooltipProvider>
      <Search initial={initial} />
    </TooltipProvider>,
  );
  const input = screen.getByRole("textbox", { name: "Search instances" });
  if (!initial) fireEvent.click(screen.getByRole("button", { name: "Search instances" }));
  expect(document.activeElement).toBe(input);

  const elsewhere = screen.getByRole("button", { name: "Elsewhere" });
  act(() => elsewhere.focus());
  expect(document.querySelector(".inline-search")?.getAttribute("data-open")).toBe(stillOpen);
  expect(document.activeElement).toBe(elsewhere);
});

test("a crossfade that loads again keeps the earlier content underneath the placeholder", () => {
  const view = (loading: boolean, items: string) => (
    <LoadingCrossfade loading={loading} placeholder={<p>Loading…</p>}>
      <p>{items}</p>
    </LoadingCrossfade>
  );
  const { rerender } = render(view(false, "Two results"));
  rerender(view(true, ""));
  const content = document.querySelector(".loading-crossfade-content");
  expect(content?.textContent).toBe("Two results");
  expect(content?.hasAttribute("inert")).toBe(true);
  rerender(view(false, "Three results"));
  expect(content?.textContent).toBe("Three results");
});

test("a number field shows 0 as empty and reports an emptied field as 0", () => {
  const changes: number[] = [];
  const { rerender } = render(<NumberField label="Width" value={0} onChange={(value) => changes.push(value)} />);
  const input = screen.getByRole<HTMLInputElement>("textbox", { name: "Width" });
  expect(input.value).toBe("");

  rerender(<NumberField label="Width" value={854} onChange={(value) => changes.push(value)} />);
  expect(input.value).toBe("854");
  fireEvent.change(input, { target: { value: "" } });
  expect(changes.at(-1)).toBe(0);
});

test.each([
  ["https://cdn.modrinth.com/data/abc/icon.png", true],
  ["https://tracker.example/icon.png", false],
  ["http://cdn.modrinth.com/data/abc/icon.png", false],
])("the artwork %s is requested: %s", (address, requested) => {
  render(
    <InstanceArtwork src={address}>
      <span>fallback</span>
    </InstanceArtwork>,
  );
  expect(document.querySelector("img")?.getAttribute("src") ?? null).toBe(requested ? address : null);
  expect(screen.queryByText("fallback") === null).toBe(requested);
});
