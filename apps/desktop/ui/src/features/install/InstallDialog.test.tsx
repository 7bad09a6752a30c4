import { fireEvent, screen, within } from "@testing-library/react";
import { beforeEach, expect, test, vi } from "vitest";
import type { Instance, Version } from "../../bridge";
import { makeInstance, makeProject } from "../../testing/launcher";

// The catalogue caches and the shared version answers belong to their modules, so each test loads the page afresh.
let app: typeof import("../../testing/app");
beforeEach(async () => {
  vi.resetModules();
  app = await import("../../testing/app");
});

const lamp = makeProject("lamp", { title: "Lamp" });

const release = {
  id: "v1",
  name: "Lamp 1.0",
  version_number: "1.0",
  version_type: "release",
  loaders: ["fabric"],
  game_versions: ["1.21.1"],
  dependencies: [],
} as unknown as Version;

function instance(id: string, name: string, loader: Instance["loader"] = { kind: "fabric", version: "0.16" }) {
  return { ...makeInstance(id), name, loader };
}

test("the instances that cannot take the project say why inside the picker, and one that has it is never chosen", async () => {
  const instances = [
    instance("has", "Has it"),
    instance("plain", "Plain", { kind: "vanilla" }),
    // Its own game version, so that it does not share the answer of the one that fits.
    { ...instance("old", "Old"), game_version: "1.20.1" },
    instance("fits", "Fits"),
  ];
  // Played most recently first: the one that has the project, then the vanilla one, then the one nothing fits.
  const times = { has: 4000, plain: 3000, old: 2000, fits: 1000 };
  const program = await app.openApp("/discover?type=mod", {
    instances: () => instances,
    curseforge_available: () => false,
    modrinth_search: () => ({ hits: [lamp], total_hits: 1, offset: 0 }),
    instance_last_played: () => times,
    indexed_project_matches: () => ({ has: true }),
    check_project_membership: () => false,
    content_versions: ({ id }) => (id === "fits" ? [release] : []),
  });

  await app.press("Install");
  const dialog = screen.getByRole("dialog", { name: "Install mod" });
  expect(within(dialog).getByRole("combobox", { name: "Install into" }).textContent).toContain("Fits");
  expect(program.calls("content_versions").map(({ id }) => id)).toEqual(["old", "fits"]);
  expect(program.calls("check_project_membership").map(({ id }) => id)).toEqual(["plain", "old", "fits"]);

  fireEvent.click(within(dialog).getByRole("combobox", { name: "Install into" }));
  await app.settle();
  const option = (name: string) => screen.getAllByRole("option").find((each) => each.textContent?.startsWith(name))!;
  expect(option("Fits").getAttribute("aria-disabled")).not.toBe("true");
  expect(option("Has it").getAttribute("aria-disabled")).toBe("true");
  expect(within(option("Has it")).getByRole("img", { name: "Lamp is already installed in Has it." })).toBeTruthy();
  expect(
    within(option("Plain")).getByRole("img", { name: "No compatible version for Minecraft 1.21.1 / Vanilla." }),
  ).toBeTruthy();
  expect(
    within(option("Old")).getByRole("img", { name: "No compatible version for Minecraft 1.20.1 / Fabric." }),
  ).toBeTruthy();
  expect(screen.getAllByRole("option").map((each) => each.textContent?.split("1.")[0])).toEqual([
    "Fits",
    "Plain",
    "Old",
    "Has it",
  ]);
});
