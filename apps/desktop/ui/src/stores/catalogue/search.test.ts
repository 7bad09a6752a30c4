import { beforeEach, describe, expect, test, vi } from "vitest";
import type { Category, Project, Search, Version } from "../../bridge";
import { startScriptedProgram, type Script } from "../../testing/scriptedProgram";
import type { ResultPage } from ".";

const SAME_FILE = "ab".repeat(20);
const TWINS = { title: "Lamp", author: "Robin" };

// The caches belong to the modules, so each test gets new modules.
beforeEach(() => void vi.resetModules());

function project(project_id: string, fields: Partial<Project> = {}): Project {
  const slug = project_id.replace("cf:", "cf-");
  return { project_id, slug, title: project_id, author: "", downloads: 0, ...fields } as Project;
}

function pagesOf(projects: Project[]) {
  return ({ offset, options }: { offset: number; options: { limit?: number | null } }): Search => ({
    hits: projects.slice(offset, offset + (options.limit ?? 20)),
    total_hits: projects.length,
    offset,
  });
}

async function openCatalogues(modrinth: Project[], curseforge: Project[], script: Script = {}) {
  const program = startScriptedProgram({
    curseforge_available: () => true,
    modrinth_search: pagesOf(modrinth),
    curseforge_search: pagesOf(curseforge),
    modrinth_discovery_details: () => [],
    curseforge_project_description: () => "",
    modrinth_versions: ({ project }) => [{ project_id: project, files: [{ hashes: { sha1: SAME_FILE } }] } as Version],
    curseforge_versions: () => [],
    ...script,
  });
  const catalogue = await import(".");
  const request = (fields: object = {}) => catalogue.cleanSearch({ type: "mod", ...fields });
  return { program, catalogue, request, search: (fields?: object) => catalogue.searchAll(request(fields)) };
}

const rows = ({ hits }: ResultPage) =>
  hits.map(({ project_id, alternate }) => (alternate ? `${project_id}+${alternate.project_id}` : project_id));

test.each([
  ["downloads", ["cf:1", "m1", "m2", "cf:2"]],
  ["relevance", ["m1", "cf:1", "m2", "cf:2"]],
  ["updated", ["m1", "m2", "cf:1", "cf:2"]],
])("sorted by %s the catalogues merge as %j", async (sort, order) => {
  const { search } = await openCatalogues(
    [project("m1", { downloads: 4000, date_modified: "2024-01-01T00:00:00Z" }), project("m2", { downloads: 7 })],
    [project("cf:1", { downloads: 5000 }), project("cf:2", { downloads: 7 })],
  );
  expect(rows(await search({ sort }))).toEqual(order);
});

describe("pairing", () => {
  const sameFile = { ...TWINS, latest_hashes: [SAME_FILE.toUpperCase()] };
  const linked = { project_links: ["https://modrinth.com/mod/m1"] };

  test.each<[string, Partial<Project>[], string[]]>([
    ["a shared file", [sameFile], ["m1+cf:1"]],
    ["a shared file, with the owner among several authors", [{ ...sameFile, author: "Sam,  robin" }], ["m1+cf:1"]],
    ["a link", [linked], ["m1+cf:1"]],
    ["a like title alone", [TWINS], ["m1", "cf:1"]],
    ["a shared file alone", [{ latest_hashes: [SAME_FILE] }], ["m1", "cf:1"]],
    ["a file against a link", [linked, sameFile], ["m1+cf:2", "cf:1"]],
    ["two shared files, which no link can settle", [sameFile, sameFile, linked], ["m1", "cf:1", "cf:2", "cf:3"]],
  ])("%s", async (_name, others, expected) => {
    const curseforge = others.map((fields, index) => project(`cf:${index + 1}`, fields));
    const page = await (await openCatalogues([project("m1", TWINS)], curseforge)).search();
    expect(rows(page)).toEqual(expected);
    expect(page.total_hits).toBe(expected.length);
  });

  test("a pair found later is worked into the pages served before", async () => {
    const modrinth = Array.from({ length: 45 }, (_, index) => project(`m${index}`, { downloads: 100 - index }));
    const { search, program } = await openCatalogues(modrinth, [project("cf:1", { downloads: 500 })], {
      curseforge_project_description: () => '<p><a href="https://modrinth.com/mod/m42">Get it on Modrinth</a></p>',
    });
    const first = await search();
    expect([rows(first)[0], first.total_hits]).toEqual(["cf:1", 46]);

    const [third, second] = await Promise.all([search({ page: 3 }), search({ page: 2 })]);
    expect([rows(first)[0], first.total_hits]).toEqual(["cf:1+m42", 45]);
    expect(rows(second)[0]).toBe("m19");
    expect(rows(third)).toEqual(["m39", "m40", "m41", "m43", "m44"]);
    expect(program.calls("modrinth_discovery_details").map(({ ids }) => ids.length)).toEqual([40, 5]);
  });
});

test("a project that moves between two batches shows once", async () => {
  const modrinth = Array.from({ length: 41 }, (_, index) => project(`m${index % 40}`));
  const { search } = await openCatalogues(modrinth, []);
  expect(rows(await search({ page: 3 }))).toEqual([]);
});

test("one failing catalogue leaves the other's hits; two fail the search until it is forgotten", async () => {
  const { search, program, catalogue, request } = await openCatalogues([project("m1")], [], {
    curseforge_available: () => false,
  });
  const curseforge = catalogue.CURSEFORGE_NOT_CONFIGURED;
  expect(await search()).toMatchObject({ hits: [{ provider: "modrinth" }], providerErrors: { curseforge } });
  expect(program.calls("modrinth_discovery_details")).toEqual([]);

  program.script.modrinth_search = () => Promise.reject("Offline");
  await expect(search({ q: "lamp" })).rejects.toMatchObject({ providerErrors: { modrinth: "Offline", curseforge } });
  program.script.modrinth_search = pagesOf([project("m2")]);
  catalogue.forgetSearch(request({ q: "lamp" }));
  expect(rows(await search({ q: "lamp" }))).toEqual(["m2"]);
});

test("categories merge by slug and are translated for each catalogue that has them", async () => {
  const category = (name: string, title?: string) => ({ name, title, project_type: "mod" }) as Category;
  const { search, program, catalogue } = await openCatalogues([], [], {
    modrinth_categories: () => [category("world-gen"), category("magic")],
    curseforge_categories: () => [category("406", "World Gen")],
  });
  expect(await catalogue.mergedCategories(catalogue.PROVIDERS, "datapack")).toMatchObject([
    { name: "world-gen", title: "World Gen", sources: { modrinth: "world-gen", curseforge: "406" } },
    { name: "magic", project_type: "datapack" },
  ]);

  await search({ categories: ["world-gen"] });
  await search({ categories: ["magic"] });
  expect(program.calls("curseforge_search")).toMatchObject([{ options: { categories: ["406"] } }]);
  expect(program.calls("modrinth_search")).toHaveLength(2);
});
