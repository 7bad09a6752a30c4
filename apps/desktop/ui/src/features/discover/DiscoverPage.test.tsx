import { act, fireEvent, screen, within } from "@testing-library/react";
import { beforeEach, expect, test, vi } from "vitest";
import type { Project, Search } from "../../bridge";
import { deferred, passTime } from "../../testing/scriptedProgram";
import { makeInstance, makeProject as project } from "../../testing/launcher";

// The catalogue caches belong to their modules, so each test loads the whole page afresh.
let app: typeof import("../../testing/app");
beforeEach(async () => {
  vi.resetModules();
  app = await import("../../testing/app");
  // The test document lays nothing out, so there is nothing to observe.
  vi.stubGlobal(
    "ResizeObserver",
    class {
      observe() {}
      disconnect() {}
    },
  );
});

const answer = (hits: Project[]) => (): Search => ({ hits, total_hits: hits.length, offset: 0 });

function rowTitles(): string[] {
  const list = screen.queryByRole("list", { name: "Projects" });
  return list ? [...list.querySelectorAll(".result-title")].map((title) => title.textContent ?? "") : [];
}

test("one failing catalogue leaves the other's hits and is asked again after half a minute", async () => {
  let failing = true;
  const program = await app.openApp("/discover?type=mod", {
    curseforge_available: () => true,
    modrinth_discovery_details: () => [],
    curseforge_project_description: () => "",
    modrinth_versions: () => [],
    curseforge_versions: () => [],
    modrinth_search: answer([project("lamp", { title: "Lamp" })]),
    curseforge_search: () => {
      if (failing) throw "CurseForge is down.";
      return answer([project("cf:7", { title: "Torch" })])();
    },
  });
  expect(rowTitles()).toEqual(["Lamp"]);
  expect(document.querySelector(".filter-warning")?.textContent).toBe("CurseForge is down. Retrying automatically.");

  failing = false;
  const before = program.calls("curseforge_search").length;
  await app.settle(() => passTime(30_000));
  await app.settle();
  expect(program.calls("curseforge_search").length).toBeGreaterThan(before);
  expect(rowTitles()).toEqual(["Lamp", "Torch"]);
  expect(screen.queryByText(/Retrying automatically/)).toBeNull();
});

test("without CurseForge access the page searches Modrinth alone and says so once", async () => {
  const program = await app.openApp("/discover?type=mod", {
    curseforge_available: () => false,
    modrinth_search: answer([project("lamp", { title: "Lamp" })]),
  });
  expect(rowTitles()).toEqual(["Lamp"]);
  expect(screen.getByText("CurseForge isn’t configured in this build.")).toBeTruthy();
  expect(program.calls("curseforge_search")).toEqual([]);
  await app.settle(() => passTime(60_000));
  expect(program.calls("curseforge_search")).toEqual([]);
});

test("typing searches after a pause, and the bound page marks what the instance has", async () => {
  const instance = { ...makeInstance("one"), loader: { kind: "fabric" as const, version: "0.16" } };
  const program = await app.openApp("/instances/one/discover?type=mod", {
    instances: () => [instance],
    curseforge_available: () => false,
    modrinth_search: answer([project("lamp", { title: "Lamp" }), project("torch", { title: "Torch" })]),
    content_membership_stamp: () => "s1",
    content_membership: () => ({ projects: ["torch"], hashes: [] }),
  });
  const [lamp, torch] = screen.getAllByRole("listitem").filter((item) => item.classList.contains("result-row"));
  expect(within(lamp!).getByRole("button", { name: "Install" })).toBeTruthy();
  expect(within(torch!).getByRole("button", { name: "✓ Installed" }).hasAttribute("disabled")).toBe(true);

  const searchedFor = () => program.calls("modrinth_search").filter(({ query }) => query === "lam");
  await act(async () => {
    fireEvent.change(screen.getByRole("searchbox", { name: "Search mods" }), { target: { value: "lam" } });
  });
  expect(searchedFor()).toEqual([]);
  await app.settle(() => passTime(300));
  await app.settle();
  const [last] = searchedFor();
  expect(last?.options.game).toBe(instance.game_version);
  expect(last?.options.loaders).toEqual(["fabric"]);
});

test("pointing at a type tab warms the very search that choosing it opens", async () => {
  await app.openApp("/discover?type=modpack&providers=modrinth", {
    curseforge_available: () => true,
    modrinth_search: answer([project("lamp", { title: "Lamp" })]),
    curseforge_search: answer([]),
  });
  const { cleanSearch, peekSearch } = await import("../../stores/catalogue");
  const opened = cleanSearch({ type: "mod", providers: ["modrinth"] });
  expect(peekSearch(opened)).toBeUndefined();
  await app.settle(() => fireEvent.pointerEnter(screen.getByRole("tab", { name: "Mods" })));
  expect(peekSearch(opened)?.hits.map(({ title }) => title)).toEqual(["Lamp"]);
});

test("a vanilla instance's page offers no mod to install, marks what it has and points to its loader setting", async () => {
  await app.openApp("/instances/one/discover?type=mod", {
    instances: () => [makeInstance("one")],
    curseforge_available: () => false,
    modrinth_search: answer([project("lamp", { title: "Lamp" }), project("torch", { title: "Torch" })]),
    content_membership_stamp: () => "s1",
    content_membership: () => ({ projects: ["torch"], hashes: [] }),
  });
  const [lamp, torch] = screen.getAllByRole("listitem").filter((item) => item.classList.contains("result-row"));
  expect(within(lamp!).queryByRole("button", { name: /Install|Checking/ })).toBeNull();
  expect(within(torch!).getByRole("button", { name: "✓ Installed" })).toBeTruthy();
  const hint = screen.getByText(/Select a mod loader in/);
  expect(hint.textContent).toBe("Select a mod loader in instance settings to install mods.");
  expect(within(hint).getByRole("link", { name: "instance settings" }).getAttribute("href")).toBe(
    "/#/instances/one?tab=settings",
  );
});

test("a project missing from the stored first page waits for the catalogues before it is called gone", async () => {
  const { cleanSearch } = await import("../../stores/catalogue");
  const { storeFirstPage } = await import("./firstPageCache");
  const stored = [{ ...project("lamp", { title: "Lamp" }), provider: "modrinth" as const }];
  storeFirstPage(cleanSearch({ type: "mod" }), { hits: stored, total_hits: 1, offset: 0, providerErrors: {} });
  const search = deferred<Search>();
  await app.openApp("/discover?type=mod&project=torch", {
    curseforge_available: () => false,
    modrinth_search: () => search.promise,
    modrinth_discovery_details: () => [],
  });
  expect(document.querySelector(".project-missing")?.textContent).toBe("Loading project…");
  await app.settle(() => search.answer(answer([project("lamp"), project("torch", { title: "Torch" })])()));
  expect(screen.getByRole("heading", { level: 2 }).textContent).toBe("Torch");
});

test("when every catalogue fails the page offers to try again and gives no count of projects", async () => {
  await app.openApp("/discover?type=mod", {
    curseforge_available: () => true,
    modrinth_search: () => {
      throw "Modrinth is down.";
    },
    curseforge_search: () => {
      throw "CurseForge is down.";
    },
  });
  expect(screen.getByText("Projects unavailable")).toBeTruthy();
  expect(screen.getByRole("button", { name: "Try again" })).toBeTruthy();
  expect(document.querySelector(".discover-total")?.textContent).toBe("");
});
