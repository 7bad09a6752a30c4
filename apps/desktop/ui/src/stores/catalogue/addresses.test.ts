import { expect, test } from "vitest";
import { crossLinks } from "./crossLinks";
import { projectInAddress, repositoryKey } from "./projectAddress";

const THERE = "https://www.curseforge.com/minecraft/mc-mods/lamp";

test.each([
  ["https://www.modrinth.com/mod/lamp/", "modrinth", "datapack", "lamp"],
  ["https://modrinth.com/shader/lamp", "modrinth", "mod", undefined],
  ["https://modrinth.com/mod/lamp/versions", "modrinth", "mod", undefined],
  ["https://modrinth.com:8443/mod/lamp", "modrinth", "mod", undefined],
  ["http://curseforge.com/minecraft/texture-packs/Lamp", "curseforge", undefined, "lamp"],
  ["https://curseforge.com/projects/42", "curseforge", "mod", "42"],
  [THERE, "curseforge", "modpack", undefined],
  [THERE, "modrinth", "mod", undefined],
] as const)("%s names, in %s and for the type %s, the project %s", (address, provider, type, project) => {
  expect(projectInAddress(address, provider, type)).toBe(project);
});

test.each([
  ["https://www.github.com/Robin/Lamp.GIT/", "github.com/robin/lamp"],
  ["https://github.com/robin/lamp/issues", undefined],
  ["https://github.com/robin", undefined],
  ["https://gitlab.com/Group/Mods/Lamp", "gitlab.com/Group/Mods/Lamp"],
  ["https://example.test/robin/lamp", undefined],
])("%s is the repository %s", (address, key) => {
  expect(repositoryKey(address)).toBe(key);
});

test.each([
  [`[Download from CurseForge](${THERE})`, true],
  [`[![badge](https://img.shields.io/curseforge/dt/1)](${THERE} "Downloads")`, true],
  [`<A class=x href='${THERE}'><b><img alt="CurseForge page"></b></A>`, true],
  [`[Modrinth](https://modrinth.com/mod/lamp) [CurseForge](${THERE})`, true],
  [`<li><a href="https://modrinth.com/mod/wick">Wick</a></li><li><a href="${THERE}">CurseForge</a></li>`, true],
  [`Needs Wick: [Modrinth](https://modrinth.com/mod/wick) [CurseForge](${THERE})`, false],
  [`[My other CurseForge mod](${THERE})`, false],
])("%s offers the project elsewhere: %s", (description, offers) => {
  const hit = { provider: "modrinth", project_id: "AbC", slug: "lamp" } as const;
  expect(crossLinks(description, hit)).toEqual(offers ? [THERE] : []);
});
