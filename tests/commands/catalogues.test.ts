import type { Instance } from "../../apps/desktop/ui/src/bridge/types/instances";
import { createInstance, expect, sampleTest, test, writeFiles, type Drive } from "../rig";
import { CURSEFORGE_KEY, hosts, json, sample, sampleJson, sha512, type Request } from "../stand-in";
import { Catalogue } from "../stand-in/catalogue";

const MODRINTH = hosts.modrinth_api;
const CURSEFORGE = hosts.curseforge_api;

async function fabricInstance(drive: Drive, gameVersion = "1.21.1"): Promise<Instance> {
  const instance = await createInstance(drive, "Modded", gameVersion);
  const loader = { kind: "fabric", version: "0.16.10" };
  return drive.call<Instance>("save_instance", { instance: { ...instance, loader } });
}

/** A record's shape on the page: a key with `null` is written as null when absent, one with `undefined` left out. */
type Shape = { [key: string]: null | undefined | "" | true | Shape | [Shape] };

function inShape(value: unknown, shape: Shape | true): unknown {
  if (shape === true || value === null || typeof value !== "object") return value;
  const source = value as Record<string, unknown>;
  const written: Record<string, unknown> = {};
  for (const [key, part] of Object.entries(shape)) {
    const present = source[key];
    if (present === undefined || present === null) {
      if (part === null || part === "") written[key] = part;
    } else if (Array.isArray(part)) {
      written[key] = (present as unknown[]).map((item) => inShape(item, part[0]));
    } else {
      written[key] = typeof part === "object" && part !== null ? inShape(present, part) : present;
    }
  }
  return written;
}

const ARTIFACT: Shape = { filename: true, url: true, hashes: true, size: true, primary: true };
const DEPENDENCY: Shape = { project_id: null, version_id: null, dependency_type: true };
const VERSION: Shape = {
  id: true,
  project_id: true,
  name: true,
  version_number: true,
  game_versions: true,
  loaders: true,
  files: [ARTIFACT],
  dependencies: [DEPENDENCY],
  version_type: true,
  date_published: true,
  downloads: null,
  environment: "",
};
const HIT: Shape = {
  project_id: true,
  slug: true,
  source_url: undefined,
  project_links: undefined,
  latest_hashes: undefined,
  title: true,
  description: true,
  author: true,
  downloads: true,
  icon_url: null,
  categories: true,
  display_categories: true,
  follows: true,
  date_modified: true,
  date_created: true,
  client_side: true,
  server_side: true,
};
const DETAILS: Shape = {
  id: true,
  source_url: null,
  wiki_url: null,
  issues_url: null,
  discord_url: null,
  donation_urls: [{ platform: true, url: true }],
  license: { id: true, url: null },
  body: true,
  gallery: [{ url: true, title: null, description: null, featured: true }],
};

/** What the page receives of each Modrinth document, for the command that fetches it. */
const MODRINTH_SAMPLES: [string, string, string, object, (document: never) => unknown][] = [
  [
    "api-search.json",
    "/v2/search",
    "modrinth_search",
    { query: "", kind: "mod", offset: 0 },
    (page: { hits: object[] }) => ({
      hits: page.hits.map((hit) => inShape(hit, HIT)),
      total_hits: (page as never as { total_hits: number }).total_hits,
      offset: (page as never as { offset: number }).offset,
    }),
  ],
  [
    "api-project-versions-lithium.json",
    "/v2/project/gvQqBUqZ/version",
    "modrinth_versions",
    { project: "gvQqBUqZ" },
    (versions: { date_published: string }[]) =>
      versions
        .toSorted((a, b) => (a.date_published < b.date_published ? 1 : a.date_published > b.date_published ? -1 : 0))
        .map((version) => inShape(version, VERSION)),
  ],
  [
    "api-projects-bulk.json",
    "/v2/projects",
    "modrinth_discovery_details",
    { ids: ["gvQqBUqZ"] },
    (projects: object[]) => projects.map((project) => inShape(project, DETAILS)),
  ],
  [
    "api-project-members.json",
    "/v2/project/gvQqBUqZ/members",
    "modrinth_project_members",
    { project: "gvQqBUqZ" },
    (members: object[]) =>
      members.map((member) => inShape(member, { user: { username: true, avatar_url: null }, role: true })),
  ],
  [
    "api-tag-category.json",
    "/v2/tag/category",
    "modrinth_categories",
    {},
    (categories: object[]) =>
      categories.map((category) =>
        inShape(category, { title: undefined, name: true, project_type: true, header: true, icon: true }),
      ),
  ],
];

sampleTest.for(MODRINTH_SAMPLES)(
  "Modrinth's %s reaches the page in its shape",
  async ([name, path, command, args, shape], { drive, standIn }) => {
    const document = sampleJson(`modrinth/${name}`);
    standIn.routes.get(MODRINTH, path, () => json(document));
    const answer = await drive.call(command, args);
    expect(answer).toEqual(shape(document as never));
  },
);

interface CurseForgeFile {
  id: number;
  modId: number;
  displayName: string;
  fileName: string;
  fileLength: number;
  fileDate: string;
  downloadCount: number;
  downloadUrl: string;
  gameVersions: string[];
  hashes: { value: string; algo: number }[];
}

interface CurseForgeMod {
  id: number;
  slug: string;
  name: string;
  summary: string;
  downloadCount: number;
  dateModified: string;
  dateReleased: string;
  logo: { url: string } | null;
  authors: { name: string }[];
  categories: { name: string }[];
  links: Record<string, string | null>;
  screenshots: { url: string; title: string; description: string }[];
}

sampleTest("CurseForge's documents reach the page in the shape of Modrinth's", async ({ drive, standIn }) => {
  const { data: hits } = sampleJson<{ data: CurseForgeMod[] }>("curseforge/api-search-one-hit.json");
  const { data: categories } = sampleJson<{ data: { id: number; name: string; isClass?: boolean }[] }>(
    "curseforge/api-categories.json",
  );
  const { data: pack } = sampleJson<{ data: CurseForgeMod }>("curseforge/api-mod-atm7.json");
  const { data: file } = sampleJson<{ data: CurseForgeFile }>("curseforge/api-file-jei-4644453-templated-url.json");
  standIn.routes.file(`${CURSEFORGE}/v1/mods/search`, sample("curseforge/api-search-one-hit.json"));
  standIn.routes.file(`${CURSEFORGE}/v1/categories`, sample("curseforge/api-categories.json"));
  standIn.routes.file(`${CURSEFORGE}/v1/mods/${pack.id}`, sample("curseforge/api-mod-atm7.json"));
  const pagination = { index: 0, pageSize: 50, resultCount: 1, totalCount: 1 };
  standIn.routes.get(CURSEFORGE, `/v1/mods/${file.modId}/files`, () => json({ data: [file], pagination }));

  const search = await drive.call<{ hits: object[] }>("curseforge_search", {
    query: "",
    kind: "mod",
    offset: 0,
    options: {},
  });
  const hit = hits[0]!;
  expect(search.hits).toEqual([
    expect.objectContaining({
      project_id: `cf:${hit.id}`,
      slug: hit.slug,
      title: hit.name,
      description: hit.summary,
      author: hit.authors.map(({ name }) => name).join(", "),
      downloads: Math.floor(hit.downloadCount),
      icon_url: hit.logo?.url ?? null,
      categories: hit.categories.map(({ name }) => name),
      date_modified: hit.dateModified,
      date_created: hit.dateReleased,
    }),
  ]);

  const listed = await drive.call<{ name: string; title: string }[]>("curseforge_categories", { kind: "mod" });
  expect(listed.length).toBeGreaterThan(0);
  for (const category of listed) {
    expect(categories.find(({ id }) => String(id) === category.name)?.name).toBe(category.title);
  }

  const metadata = await drive.call<{ screenshots: object[]; links: object }>("curseforge_project_metadata", {
    project: `cf:${pack.id}`,
  });
  expect(metadata.screenshots).toEqual(
    pack.screenshots.map(({ url, title, description }) => expect.objectContaining({ url, title, description })),
  );
  expect(metadata.links).toEqual(
    expect.objectContaining({ websiteUrl: pack.links.websiteUrl, sourceUrl: pack.links.sourceUrl }),
  );

  const sha1 = file.hashes.find(({ algo }) => algo === 1)?.value;
  expect(await drive.call("curseforge_versions", { project: `cf:${file.modId}` })).toEqual([
    {
      id: `cf:${file.id}`,
      project_id: `cf:${file.modId}`,
      name: file.displayName,
      version_number: file.displayName,
      game_versions: file.gameVersions,
      loaders: ["forge"],
      files: [
        { filename: file.fileName, url: file.downloadUrl, hashes: { sha1 }, size: file.fileLength, primary: true },
      ],
      dependencies: [],
      version_type: "beta",
      date_published: file.fileDate,
      downloads: file.downloadCount,
      environment: "",
    },
  ]);
});

const WORDS = "a+b & c/d?e=f ü";

test("a search arrives as asked, and an instance's game and loader replace the page's filters", async ({
  drive,
  standIn,
}) => {
  const { id } = await fabricInstance(drive);
  const options = { game: "1.20.1", loaders: ["forge"], categories: ["magic"], index: "downloads", limit: 5 };
  await drive.call("modrinth_search", { query: WORDS, kind: "mod", id, offset: 10, options });
  await drive.call("modrinth_search", {
    query: "",
    kind: "resourcepack",
    id,
    offset: 0,
    options: ["1.20.1", ["forge"]],
  });
  const [mod, pack] = standIn.requests(`${MODRINTH}/v2/search`) as [Request, Request];
  expect(mod.target).not.toMatch(/[+ ]/);
  expect(Object.fromEntries(mod.query)).toEqual({
    query: WORDS,
    facets: JSON.stringify([["project_type:mod"], ["versions:1.21.1"], ["categories:fabric"], ["categories:magic"]]),
    index: "downloads",
    limit: "5",
    offset: "10",
  });
  expect(JSON.parse(pack.query.get("facets") ?? "")).toEqual([["project_type:resourcepack"], ["versions:1.21.1"]]);

  const curseforgeOptions = { ...options, categories: ["cf:406"], loaders: ["fabric"], game: "1.21.1" };
  await drive.call("curseforge_search", { query: WORDS, kind: "mod", offset: 10, options: curseforgeOptions });
  const [curseforge] = standIn.requests(`${CURSEFORGE}/v1/mods/search`) as [Request];
  expect(curseforge.target).not.toMatch(/[+ ]/);
  expect(Object.fromEntries(curseforge.query)).toEqual({
    gameId: "432",
    classId: "6",
    searchFilter: WORDS,
    sortField: "6",
    sortOrder: "desc",
    index: "10",
    pageSize: "5",
    modLoaderTypes: "[4]",
    categoryIds: "[406]",
    gameVersion: "1.21.1",
  });
});

const bad = (options: object, kind = "mod") => ({ query: "", kind, offset: 0, options });

test.for<[string, object, string]>([
  ["modrinth_search", bad({}, "plugin"), "Unsupported project type"],
  ["modrinth_search", bad({ index: "stars" }), "Invalid search sorting"],
  ["modrinth_search", bad({ limit: 0 }), "Invalid page size"],
  ["modrinth_search", bad({ limit: 101 }), "Invalid page size"],
  ["modrinth_search", bad({ game: "1.21/../x" }), "Invalid version identifier"],
  ["modrinth_search", bad({ loaders: ["fabric", "forge", "neoforge", "fabric"] }), "Too many loaders"],
  ["modrinth_search", bad({ loaders: ["rift"] }), "Unsupported loader"],
  ["modrinth_search", bad({ categories: ["Magic"] }), "Invalid category"],
  ["modrinth_search", { ...bad({}), id: "00000000-0000-4000-8000-000000000000" }, "Instance not found"],
  ["modrinth_versions", { project: "../version" }, "Invalid version identifier"],
  ["modrinth_project_members", { project: "a".repeat(200) }, "Invalid version identifier"],
  [
    "modrinth_discovery_details",
    { ids: Array.from({ length: 101 }, (_, n) => `p${n}`) },
    "Too many discovery projects",
  ],
  ["identify_modrinth_projects", { hashes: ["ab".repeat(63)] }, "Invalid content hashes"],
  ["curseforge_search", bad({ limit: 51 }), "CurseForge page is outside its supported range"],
  ["curseforge_search", { ...bad({ limit: 50 }), offset: 9951 }, "CurseForge page is outside its supported range"],
  [
    "curseforge_search",
    bad({ categories: Array.from({ length: 11 }, (_, n) => `${n + 1}`) }),
    "CurseForge supports up to 10 category filters",
  ],
  ["curseforge_search", bad({ loaders: ["vanilla"] }, "resourcepack"), "Unsupported CurseForge loader"],
  ["curseforge_search", bad({ categories: ["cf:x"] }), "Invalid CurseForge ID"],
  ["curseforge_search", bad({ index: "follows" }), "Unsupported CurseForge sorting"],
  ["curseforge_versions", { project: "CF:12" }, "Invalid CurseForge ID"],
  ["curseforge_project_description", { project: "0" }, "Invalid CurseForge ID"],
])("%s with bad input fails with %j and sends nothing", async ([command, args, failure], { drive, standIn }) => {
  expect(await drive.failure(command, args)).toBe(failure);
  expect(standIn.requests((request) => [MODRINTH, CURSEFORGE].includes(request.host))).toEqual([]);
});

test("the edges of what a search accepts are sent", async ({ drive, standIn }) => {
  await drive.call("curseforge_search", { ...bad({ limit: 50 }), offset: 9950 });
  await drive.call("modrinth_search", bad({ loaders: ["fabric", "forge", "neoforge", "fabric"] }, "shader"));
  await drive.call("modrinth_search", bad({ limit: 100, categories: ["magic"] }));
  await drive.call("modrinth_search", bad({ limit: 1 }));
  expect(standIn.requests((request) => [MODRINTH, CURSEFORGE].includes(request.host))).toHaveLength(4);
});

test("a vanilla instance is refused before either catalogue is asked", async ({ drive, standIn }) => {
  const { id } = await createInstance(drive);
  for (const [command, args] of [
    ["modrinth_search", bad({}, "shader")],
    ["modrinth_versions", { project: "swiftmere" }],
    ["curseforge_versions", { project: "cf:900001" }],
  ] as const) {
    expect(await drive.failure(command, { ...args, id })).toBe("Select and save a mod loader before installing mods");
  }
  expect(standIn.requests((request) => [MODRINTH, CURSEFORGE].includes(request.host))).toEqual([]);
});

test.for<[string | undefined, string]>([
  ["12", "12"],
  ["soon", "soon"],
  ["", ""],
  [undefined, "60"],
])("a Modrinth rate limit with a reset of %j reads %j", async ([reset, shown], { drive, standIn }) => {
  const headers: Record<string, string> = reset === undefined ? {} : { "x-ratelimit-reset": reset };
  standIn.faults.status(`${MODRINTH}/v2/*`, 429, { headers });
  expect(await drive.failure("modrinth_search", bad({}))).toBe(
    `Modrinth rate limit reached. Retry in ${shown} seconds`,
  );
});

test("Modrinth and CurseForge's website fail on error statuses alone, and read every other answer", async ({
  drive,
  standIn,
}) => {
  const WEBSITE = hosts.curseforge_website;
  const stats = [{ id: 7, projectId: 12, totalDownloads: 3, dateCreated: "2024-05-01T00:00:00Z" }];
  let code = 302;
  standIn.routes.get(MODRINTH, "/v2/version/v1", () => json({ changelog: "notes" }, code));
  standIn.routes.get(WEBSITE, "/api/v1/mods/12/files", () => json({ data: stats }, code));
  const changelog = () => drive.call("project_version_changelog", { project: "p1", version: "v1" });
  const downloads = () => drive.call("curseforge_version_downloads", { project: "cf:12", page: 0 });

  expect([await changelog(), await downloads()]).toEqual(["notes", stats]);
  for (const [status, kind] of [
    [404, "client"],
    [503, "server"],
  ] as const) {
    code = status;
    expect(await drive.failure("project_version_changelog", { project: "p1", version: "v1" })).toBe(
      `HTTP status ${kind} error (${status}) for url (https://${MODRINTH}/v2/version/v1)`,
    );
    expect(await drive.failure("curseforge_version_downloads", { project: "cf:12", page: 0 })).toBe(
      `HTTP status ${kind} error (${status}) for url (https://${WEBSITE}/api/v1/mods/12/files` +
        "?pageIndex=0&pageSize=50&sort=dateCreated&sortDescending=true)",
    );
  }
});

test("an icon lookup refused with 429 reads as a plain status failure", async ({ drive, standIn }) => {
  standIn.faults.status(`${MODRINTH}/v2/*`, 429, { headers: { "x-ratelimit-reset": "12" } });
  const failure = await drive.failure("provider_project_icon", { project: "AANobbMI" });
  expect(failure).toMatch(/^HTTP status client error \(429\)/);
});

test("CurseForge's failures are sentences that never show the key", async ({ drive, standIn }) => {
  for (const [code, sentence] of [
    [429, "CurseForge is busy. Please try again shortly."],
    [403, "CurseForge access was denied. The launcher API key may need approval."],
    [404, "This CurseForge project or file is no longer available."],
    [302, "CurseForge request failed (302). Please try again."],
  ] as const) {
    const fault = standIn.faults.status(`${CURSEFORGE}/v1/*`, code);
    const failure = await drive.failure("curseforge_search", bad({}));
    expect(failure).toBe(sentence);
    fault.release();
  }

  drive.env.VELMOR_CURSEFORGE_API_KEY = `  ${CURSEFORGE_KEY}\t `;
  await drive.restart();
  await drive.call("curseforge_search", bad({}));
  expect(standIn.requests(CURSEFORGE).at(-1)?.header("x-api-key")).toBe(CURSEFORGE_KEY);

  drive.env.VELMOR_CURSEFORGE_API_KEY = `${CURSEFORGE_KEY}\nsecret`;
  await drive.restart();
  expect(await drive.call("curseforge_available")).toBe(true);
  expect(await drive.failure("curseforge_search", bad({}))).toBe("Invalid CurseForge API key");

  drive.env.VELMOR_CURSEFORGE_API_KEY = "   ";
  await drive.restart();
  expect(await drive.call("curseforge_available")).toBe(false);
  expect(await drive.failure("curseforge_search", bad({}))).toBe(
    "CurseForge access is not configured for this build yet. Use Modrinth for now.",
  );
  expect(drive.stderr).not.toContain(CURSEFORGE_KEY);
});

test("the CurseForge key reaches its API and download hosts and nothing else, and ids go out fifty at a time", async ({
  drive,
  standIn,
}) => {
  const catalogue = standIn.service(Catalogue);
  const libraries = Array.from({ length: 119 }, (_, n) => catalogue.add(`shelf-${n}`).project);
  const mod = catalogue.add("bookcase", { requires: libraries });
  const { id } = await fabricInstance(drive);

  expect(await drive.call("install_content", { id, kind: "mod", version: mod.curseforge.id, curseforge: true })).toBe(
    120,
  );
  await drive.call("curseforge_version_downloads", { project: mod.project.curseforge.id, page: 0 });
  await drive.call("modrinth_search", bad({}));

  // The first request reads the chosen file alone, before its dependencies are known.
  const [, ...batches] = standIn
    .requests(`${CURSEFORGE}/v1/mods/files`)
    .map((request) => request.json<{ fileIds: number[] }>());
  expect(batches.map(({ fileIds }) => fileIds.length)).toEqual([50, 50, 20]);
  expect(new Set(batches.flatMap(({ fileIds }) => fileIds)).size).toBe(120);

  const keyed = [CURSEFORGE, hosts.curseforge_edge, hosts.curseforge_media, hosts.curseforge_media_files];
  const requests = standIn.requests();
  expect(requests.filter(({ host }) => host === hosts.curseforge_edge)).toHaveLength(120);
  expect(requests.filter(({ host }) => host === hosts.curseforge_media_files)).toHaveLength(120);
  expect(requests.filter(({ host }) => host === hosts.curseforge_website)).toHaveLength(1);
  for (const request of requests) {
    expect([request.host, request.header("x-api-key")]).toEqual([
      request.host,
      keyed.includes(request.host) ? CURSEFORGE_KEY : undefined,
    ]);
  }
});

test("two callers asking about the same 150 files look each up once, and the answers outlast a restart", async ({
  drive,
  standIn,
}) => {
  const catalogue = standIn.service(Catalogue);
  const known = Array.from({ length: 3 }, (_, n) => catalogue.add(`known-${n}`).modrinth);
  const hashes = [
    ...known.map(({ sha512 }) => sha512),
    ...Array.from({ length: 147 }, (_, n) => sha512(`unknown ${n}`)),
  ];
  const expected = Object.fromEntries(known.map(({ sha512, projectId }) => [sha512, projectId]));
  const LOOKUP = `${MODRINTH}/v2/version_files`;
  const asked = () => standIn.requests(LOOKUP).flatMap((request) => request.json<{ hashes: string[] }>().hashes);

  const stall = standIn.faults.stall(LOOKUP);
  const answers = [
    drive.call("identify_modrinth_projects", { hashes }),
    drive.call("identify_modrinth_projects", { hashes: hashes.toReversed() }),
  ];
  await stall.reached(2);
  stall.release();
  expect(await Promise.all(answers)).toEqual([expected, expected]);
  expect(asked().toSorted()).toEqual(hashes.toSorted());

  await drive.restart();
  expect(await drive.call("identify_modrinth_projects", { hashes })).toEqual(expected);
  expect(asked()).toHaveLength(150);
});

sampleTest("Modrinth's single release is read for a plan and for its changelog", async ({ drive, standIn }) => {
  const release = sampleJson<{ id: string; project_id: string; changelog: string }>(
    "modrinth/api-version-lithium.json",
  );
  standIn.routes.file(`${MODRINTH}/v2/version/${release.id}`, sample("modrinth/api-version-lithium.json"));
  const { id } = await fabricInstance(drive, "1.16.4");
  const plan = { id, kind: "mod", version: release.id, curseforge: false };
  expect(await drive.call("content_install_plan", plan)).toEqual([]);
  const changelog = { project: release.project_id, version: release.id };
  expect(await drive.call("project_version_changelog", changelog)).toBe(release.changelog);
});

test("Modrinth's answers are held to what was asked", async ({ drive, standIn }) => {
  const hashes = [sha512("one"), sha512("two")];
  const files = [{ filename: "a.jar", url: "", hashes: { sha1: "00" }, size: 1, primary: true }];
  const stranger = { id: "v1", project_id: "p1", name: "A", version_number: "1", game_versions: [], loaders: [] };
  const release = { ...stranger, files, dependencies: [], version_type: "release", date_published: "" };
  let answered = hashes[0]!;
  standIn.routes.post(MODRINTH, "/v2/version_files", () => json({ [answered]: release }));
  expect(await drive.failure("identify_modrinth_projects", { hashes })).toBe(
    "Modrinth returned a version that does not match the installed file",
  );
  answered = sha512("not asked");
  expect(await drive.call("identify_modrinth_projects", { hashes })).toEqual({});
  expect(await drive.call("identify_modrinth_projects", { hashes: [] })).toEqual({});

  expect(await drive.call("modrinth_discovery_details", { ids: [] })).toEqual([]);
  expect(standIn.requests(`${MODRINTH}/v2/projects`).map(({ query }) => query.get("ids"))).toEqual(["[]"]);
});

test("a remembered answer holds for thirty days, and an unknown file for an hour", async ({
  drive,
  standIn,
  sandbox,
}) => {
  const known = standIn.service(Catalogue).add("known").modrinth;
  const stale = standIn.service(Catalogue).add("stale").modrinth;
  const now = Math.floor(Date.now() / 1000);
  const [day, hour] = [24 * 3600, 3600];
  const version = await drive.call<object[]>("modrinth_versions", { project: known.projectId });
  const ages: [string, number, object | null][] = [
    [known.sha512, 29 * day, version[0]!],
    [stale.sha512, 30 * day, version[0]!],
    [sha512("unknown, recently"), hour - 60, null],
    [sha512("unknown, long ago"), hour, null],
    [sha512("from the future"), -60, null],
  ];
  await drive.stop();
  const entries = Object.fromEntries(
    ages.map(([digest, age, found]) => [digest, { checked: now - age, version: found }]),
  );
  writeFiles(sandbox.dataDir, { "cache/modrinth-identities.json": JSON.stringify(entries) });

  const hashes = ages.map(([digest]) => digest);
  expect(await drive.call("identify_modrinth_projects", { hashes })).toEqual({
    [known.sha512]: known.projectId,
    [stale.sha512]: stale.projectId,
  });
  const asked = standIn
    .requests(`${MODRINTH}/v2/version_files`)
    .flatMap((request) => request.json<{ hashes: string[] }>().hashes);
  expect(asked.toSorted()).toEqual([stale.sha512, sha512("unknown, long ago"), sha512("from the future")].toSorted());
});

test("an instance sees only the releases that it can run, newest first", async ({ drive, standIn }) => {
  const project = standIn.service(Catalogue).addProject("picky");
  const old = project.addRelease({ version: "1.0.0", published: new Date("2024-05-01T00:00:00Z") });
  const servers = project.addRelease({ version: "1.1.0", modrinthFields: { environment: "server_only" } });
  const newer = project.addRelease({ version: "1.2.0", published: new Date("2024-06-01T00:00:00Z") });
  const { id } = await fabricInstance(drive);
  const ids = async (args: object) =>
    (await drive.call<{ id: string }[]>("modrinth_versions", { project: project.modrinth.id, ...args })).map(
      (v) => v.id,
    );

  expect(await ids({ id })).toEqual([newer.modrinth.id, old.modrinth.id]);
  expect(await ids({ id: null })).toEqual([servers.modrinth.id, newer.modrinth.id, old.modrinth.id]);
  const [withInstance, without] = standIn.requests(`${MODRINTH}/v2/project/${project.modrinth.id}/version`) as [
    Request,
    Request,
  ];
  expect(Object.fromEntries(withInstance.query)).toEqual({
    include_changelog: "false",
    game_versions: '["1.21.1"]',
    loaders: '["fabric"]',
  });
  expect(Object.fromEntries(without.query)).toEqual({ include_changelog: "false" });
});
