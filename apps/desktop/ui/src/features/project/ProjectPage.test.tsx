import { cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import { beforeEach, expect, onTestFinished, test, vi } from "vitest";
import type { Version } from "../../bridge";
import { startScriptedProgram, type Script } from "../../testing/scriptedProgram";
import { settle, StillObserver } from "../../testing/app";
import type { Hit } from "../../stores/catalogue";
import { makeProject } from "../../testing/launcher";

// The page's caches belong to its modules, so each test loads it afresh.
beforeEach(() => void vi.resetModules());

const modrinth = {
  ...makeProject("m1", { title: "Lamp", author: "robin", categories: ["fabric", "decoration"] }),
  provider: "modrinth",
} as Hit;
const curseforge = {
  ...makeProject("cf:7", { title: "Lamp (CF)", author: "sam", categories: ["cf-only"] }),
  provider: "curseforge",
} as Hit;
// The merged search may keep the CurseForge hit as the row, with Modrinth's as its alternate.
const pair: Hit = { ...curseforge, alternate: modrinth };

const version = (id: string): Version =>
  ({
    id,
    name: id,
    version_type: "release",
    game_versions: ["1.21.1"],
    loaders: ["fabric"],
    date_published: "2026-01-01T00:00:00Z",
    downloads: 5,
    files: [],
    dependencies: [],
    project_id: "m1",
  }) as unknown as Version;

async function openProject(script: Script = {}) {
  startScriptedProgram({
    modrinth_discovery_details: () => [
      {
        id: "m1",
        body: "",
        gallery: [],
        source_url: "https://github.com/robin/lamp",
        wiki_url: null,
        issues_url: null,
        discord_url: null,
        donation_urls: null,
        license: null,
      },
    ],
    curseforge_project_description: () => "",
    curseforge_project_metadata: () => ({
      id: 7,
      gameId: 432,
      screenshots: [],
      links: { websiteUrl: "", sourceUrl: null, wikiUrl: null, issuesUrl: null },
      authors: [],
    }),
    modrinth_project_members: () => [],
    project_version_changelog: () => "",
    curseforge_version_downloads: () => [],
    ...script,
  });
  vi.stubGlobal("IS_REACT_ACT_ENVIRONMENT", true);
  vi.stubGlobal("ResizeObserver", StillObserver);
  vi.stubGlobal("IntersectionObserver", StillObserver);
  vi.stubGlobal("scrollTo", () => {});
  vi.stubGlobal("matchMedia", () => Object.assign(new EventTarget(), { matches: false }));
  // Nothing is laid out or animated, so nothing scrolls and no popup waits for its opening.
  Element.prototype.scrollTo ??= () => {};
  for (const owner of [Document.prototype, Element.prototype])
    if (!("getAnimations" in owner)) Object.assign(owner, { getAnimations: () => [] });
  onTestFinished(() => {
    cleanup();
    vi.unstubAllGlobals();
  });
  const { ProjectPage } = await import("./ProjectPage");
  const page = (hit: Hit) => (
    <ProjectPage hit={hit} searching={false} installState="installable" onInstall={() => {}} />
  );
  const { rerender } = render(page(pair));
  await settle();
  return { showAgain: (hit: Hit) => settle(() => rerender(page(hit))) };
}

async function click(element: HTMLElement) {
  await settle(() => fireEvent.click(element));
}

test("a project in both catalogues describes itself by its Modrinth side", async () => {
  await openProject();
  const aside = screen.getByRole("complementary", { name: "Project information" });
  expect(screen.getByRole("heading", { level: 2 }).textContent).toBe("Lamp");
  expect(within(aside).getByText("robin")).toBeTruthy();
  expect(within(aside).queryByText("sam")).toBeNull();
  expect(within(aside).getByText("Decoration")).toBeTruthy();
  expect(within(aside).queryByText("Cf Only")).toBeNull();
});

test("each catalogue's versions keep their own page when the other catalogue is looked at", async () => {
  const many = Array.from({ length: 30 }, (_, index) => version(`v${index}`));
  await openProject({ modrinth_versions: () => many, curseforge_versions: () => [version("cf:1")] });
  await click(screen.getByRole("tab", { name: "Versions" }));
  await click(screen.getByRole("button", { name: "Next page" }));
  expect(screen.getByText("Page 2 of 2")).toBeTruthy();
  const choose = async (provider: string) => {
    await click(screen.getByRole("combobox", { name: "Version provider" }));
    const option = screen.getByRole("option", { name: provider });
    // The list takes a choice from a whole press of the pointer, not from a bare click.
    await settle(() => {
      fireEvent.pointerDown(option, { pointerType: "mouse" });
      fireEvent.mouseDown(option);
      fireEvent.pointerUp(option, { pointerType: "mouse" });
      fireEvent.mouseUp(option);
      fireEvent.click(option);
    });
  };
  await choose("CurseForge");
  expect(screen.getByText("Page 1 of 1")).toBeTruthy();
  await choose("Modrinth");
  expect(screen.getByText("Page 2 of 2")).toBeTruthy();
});

test.each([
  ["the desktop program opens it in the browser, and says so when that fails", true],
  ["the browser preview follows it as a link", false],
])("a link of the side panel: %s", async (_, desktop) => {
  await openProject({
    "plugin:opener|open_url": () => {
      throw "no browser";
    },
  });
  if (!desktop) delete window.__VELMOR_SHELL__;
  const link = screen.getByRole("link", { name: "Source code" });
  // Seen last, after the page had its say; the test document cannot navigate, so it is held back here.
  let followed = false;
  const look = (event: Event) => {
    followed = !event.defaultPrevented;
    event.preventDefault();
  };
  document.addEventListener("click", look, { once: true });
  await settle(() => fireEvent.click(link));
  expect(followed).toBe(!desktop);
  expect(Boolean(screen.queryByText("Couldn’t open the link in your browser."))).toBe(desktop);
});

test("with the keyboard in use the page takes the focus when it opens, and keeps off it when its results are re-read", async () => {
  document.documentElement.setAttribute("data-keyboard-navigation", "");
  onTestFinished(() => document.documentElement.removeAttribute("data-keyboard-navigation"));
  const { showAgain } = await openProject();
  expect(document.activeElement).toBe(screen.getByRole("article"));
  screen.getByRole("tab", { name: "Gallery" }).focus();
  await showAgain({ ...pair });
  expect(document.activeElement).toBe(screen.getByRole("tab", { name: "Gallery" }));
});

test("the versions table names each loader of a version once, the known ones beside their marks", async () => {
  const mixed = { ...version("v1"), loaders: ["Fabric", "fabric", "quilt", "neoforge"] } as Version;
  await openProject({ modrinth_versions: () => [mixed], curseforge_versions: () => [] });
  await click(screen.getByRole("tab", { name: "Versions" }));
  const [, row] = screen.getAllByRole("row");
  const cell = within(row!).getAllByRole("cell")[3]!;
  expect([...cell.querySelectorAll(".version-loaders > *")].map((each) => each.textContent)).toEqual([
    "Fabric",
    "Quilt",
    "NeoForge",
  ]);
  expect(cell.querySelectorAll(".version-loader img")).toHaveLength(2);
});
