import { beforeEach, expect, test, vi } from "vitest";
import type { ProjectDetails, ProjectMetadata } from "../../bridge";
import { startScriptedProgram } from "../../testing/scriptedProgram";
import type { Hit } from "../../stores/catalogue";

// The caches belong to the module, so each test gets a new one.
beforeEach(() => void vi.resetModules());

const REPOSITORY = "https://github.com/robin/lamp";

const modrinth = { provider: "modrinth", project_id: "m1", title: "Lamp", author: "robin" } as Hit;
const curseforge = {
  provider: "curseforge",
  project_id: "cf:7",
  title: "Lamp",
  author: "robin, sam",
  project_links: [
    "http://www.curseforge.com/minecraft/mc-mods/lamp",
    "https://www.curseforge.com/minecraft/mc-mods/lamp",
  ],
} as Hit;
const pair = { ...curseforge, alternate: modrinth };

const details: ProjectDetails = {
  id: "m1",
  body: "",
  gallery: [],
  source_url: REPOSITORY,
  issues_url: "http://bugs.example/lamp",
  wiki_url: "https://robin:secret@wiki.example/lamp",
  discord_url: "javascript:alert(1)",
  donation_urls: [
    { platform: "Other", url: "https://tips.example/robin" },
    { platform: "Buy me a coffee", url: "https://ko-fi.com/robin" },
    { platform: "patreon", url: "ftp://patreon.com/robin" },
  ],
  license: { id: "MIT", url: null },
};

const metadata: ProjectMetadata = {
  id: 7,
  gameId: 432,
  screenshots: [],
  links: {
    sourceUrl: `${REPOSITORY}/`,
    websiteUrl: "https://curseforge.com/minecraft/mc-mods/lamp",
    wikiUrl: "https://wiki.example/lamp",
    issuesUrl: null,
  },
  authors: [{ name: "robin", url: "javascript:alert(1)", avatarUrl: "https://media.forgecdn.net/avatars/1.png" }],
};

async function openData() {
  startScriptedProgram({
    modrinth_discovery_details: () => [details],
    curseforge_project_metadata: () => metadata,
    modrinth_project_members: () =>
      [
        "https://avatars.githubusercontent.com/u/1",
        "https://avatars.githubusercontent.com:8443/u/1",
        "https://pictures.example/robin.png",
        "http://cdn.modrinth.com/user/robin.png",
      ].map((avatar_url, index) => ({ user: { username: `user${index}`, avatar_url }, role: "Member" })),
  });
  return import("./projectData");
}

test("a pair lists the primary side's creators and the safe links of both sides, each address once", async () => {
  const data = await openData();
  const { creators, links } = await data.projectInformation(pair);
  expect(creators.map(({ avatarUrl }) => avatarUrl)).toEqual([
    "https://avatars.githubusercontent.com/u/1",
    null,
    null,
    null,
  ]);
  expect(links.map(({ name, url }) => `${name} ${url}`)).toEqual([
    `Source code ${REPOSITORY}`,
    "Donate https://tips.example/robin",
    "Donate via Ko-fi https://ko-fi.com/robin",
    "Wiki https://wiki.example/lamp",
  ]);
});

test("a CurseForge project offers no unsafe author page, and its catalogue page only over https", async () => {
  const data = await openData();
  const { creators } = await data.projectInformation(curseforge);
  expect(creators).toEqual([
    { name: "robin", role: "Author", url: null, avatarUrl: "https://media.forgecdn.net/avatars/1.png" },
  ]);
  expect(data.catalogueAddress(curseforge)).toBe("https://www.curseforge.com/minecraft/mc-mods/lamp");
  expect(data.catalogueAddress({ ...curseforge, project_links: ["https://a:b@www.curseforge.com/minecraft/x"] })).toBe(
    "https://www.curseforge.com/projects/7",
  );
});
