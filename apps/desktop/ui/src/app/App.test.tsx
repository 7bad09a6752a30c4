import { screen } from "@testing-library/react";
import { expect, test } from "vitest";
import type { Instance } from "../bridge";
import { makeInstance } from "../testing/launcher";
import { fill, openApp, press, pressKey, settle } from "../testing/app";
import { deferred, passTime } from "../testing/scriptedProgram";

test.each([
  ["/account", "#/settings"],
  ["/instances/one?tab=files&content=shader", "#/instances/one?content=shader"],
])("the address %s ends as %s", async (route, cleaned) => {
  await openApp(route);
  expect(location.hash).toBe(cleaned);
});

test.each(["/nowhere", "/instances/removed"])("%s is not found and leads back to the library", async (route) => {
  await openApp(route);
  await press("Back to your library", "link");
  expect(document.title).toBe("Library · Project Velmor");
});

// The list is polled every thirty seconds: an instance made outside the window since then is missing from it.
test.for([
  ["/instances/made", "Instance made"],
  ["/instances/made/discover", "Browse content for Instance made"],
] as const)("%s, an instance that the list lacks, waits for a fresh list and is shown", async ([route, shown]) => {
  const fresh = deferred<Instance[]>();
  const lists = [[makeInstance("one")]];
  const { calls } = await openApp(route, { instances: () => lists.shift() ?? fresh.promise });
  expect(calls("instances")).toHaveLength(2);
  expect(screen.getByText("Loading instance…")).toBeTruthy();
  expect(screen.queryByText("Page not found")).toBeNull();

  await settle(() => fresh.answer([makeInstance("one"), makeInstance("made")]));
  expect(screen.queryByText("Loading instance…")).toBeNull();
  expect(screen.getAllByText(shown).length).toBeGreaterThan(0);
  expect(screen.queryByRole("tab", { name: "Modpacks" })).toBeNull();
});

test.for(["/instances/gone", "/instances/gone/discover"])(
  "%s, an instance that a fresh list lacks too, is not found and asks no more",
  async (route) => {
    const { calls } = await openApp(route, { instances: () => [makeInstance("one")] });
    expect(calls("instances")).toHaveLength(2);
    expect(screen.getByText("Page not found")).toBeTruthy();
    expect(screen.queryByRole("tab")).toBeNull();
    await passTime(10_000);
    expect(calls("instances")).toHaveLength(2);
  },
);

test.for(["/instances/made", "/instances/made/discover"])(
  "%s, whose fresh list fails, says why and finds the instance when tried again",
  async (route) => {
    let failing = true;
    const lists = [[makeInstance("one")]];
    const { calls } = await openApp(route, {
      instances: () => {
        const first = lists.shift();
        if (first) return first;
        if (failing) throw "The library file is unreadable.";
        return [makeInstance("one"), makeInstance("made")];
      },
    });
    expect(calls("instances")).toHaveLength(2);
    expect(screen.queryByText("Page not found")).toBeNull();
    expect(screen.getByText("Couldn’t load your instances")).toBeTruthy();
    expect(screen.getByText("The library file is unreadable.")).toBeTruthy();

    failing = false;
    await press("Try again");
    expect(calls("instances")).toHaveLength(3);
    expect(screen.queryByText("Couldn’t load your instances")).toBeNull();
    expect(screen.getAllByText(/Instance made/).length).toBeGreaterThan(0);
  },
);

test("an address not found asks again on a later visit, and finds an instance made meanwhile", async () => {
  const lists = [[makeInstance("one")], [makeInstance("one")]];
  const { calls } = await openApp("/instances/made", {
    instances: () => lists.shift() ?? [makeInstance("one"), makeInstance("made")],
  });
  expect(screen.getByText("Page not found")).toBeTruthy();
  await press("Back to your library", "link");
  expect(calls("instances")).toHaveLength(2);

  await settle(() => (location.hash = "#/instances/made"));
  expect(calls("instances")).toHaveLength(3);
  expect(screen.queryByText("Page not found")).toBeNull();
  expect(screen.getAllByText("Instance made").length).toBeGreaterThan(0);
});

test("an instance that the list holds is shown without asking again", async () => {
  const { calls } = await openApp("/instances/one/discover");
  expect(screen.getByText("Browse content for Instance one")).toBeTruthy();
  expect(calls("instances")).toHaveLength(1);
});

test.each([
  ["cf:123", "Project details"],
  ["../secret", "Discover"],
])("the project %s gives the title %s", async (project, title) => {
  await openApp(`/discover?project=${project}`);
  expect(screen.getByRole("navigation", { name: "Breadcrumb" }).lastChild?.textContent).toBe(title);
});

test("a project opened by its address goes back to the results of the same search", async () => {
  await openApp("/discover?q=sky&project=abc");
  await press("Go back");
  expect(location.hash).toContain("q=sky");
  expect(location.hash).not.toContain("project");
});

test("Ctrl+K searches the library from another screen, and the search can be cleared", async () => {
  await openApp("/activity", { instances: () => [makeInstance("one"), { ...makeInstance("two"), name: "Skyblock" }] });
  await pressKey("k", { ctrlKey: true });
  await fill("Search your instances", " skyblok ");
  await press("Search");
  expect(location.hash).toBe("#/?q=skyblok");
  expect([...document.querySelectorAll(".instance-tile strong")].map((name) => name.textContent)).toEqual(["Skyblock"]);

  await fill("Search instances", "zzzz");
  await press("Clear search");
  expect(location.hash).toBe("#/");
});

// The start-up screen waits for the library, so a window that asks for it only once it has rendered renders twice.
test.for([
  [false, undefined],
  [true, "Instance one"],
] as const)("a window started before its first render (%s) shows there: %s", async ([startFirst, shown]) => {
  const { firstRender } = await openApp("/", {}, { startFirst });
  const library = firstRender.querySelector(".library");
  expect(library?.querySelector("[role=status], .instance-tile strong")?.textContent).toBe(shown);
  expect(document.querySelector(".instance-tile strong")?.textContent).toBe("Instance one");
});
