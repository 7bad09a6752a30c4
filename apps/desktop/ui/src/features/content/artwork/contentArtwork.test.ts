import { act, renderHook } from "@testing-library/react";
import { expect, onTestFinished, test } from "vitest";
import { deferred, passTime, startScriptedProgram, type Deferred } from "../../../testing/scriptedProgram";
import { ContentArtworkLoader, type FileAccess } from "./contentArtwork";
import { useContentArtwork } from "./useContentArtwork";

const noFile: FileAccess = { embeddedIcon: async () => null, digest: async () => null };
const accept = async (address: string) => (address.includes("broken") ? Promise.reject(new Error("bad")) : address);

test("at most four network loads run at once, and the fifth starts when one ends", async () => {
  const answers: Deferred<string | null>[] = [];
  startScriptedProgram({
    provider_project_icon: () => {
      const answer = deferred<string | null>();
      answers.push(answer);
      return answer.promise;
    },
  });
  const loader = new ContentArtworkLoader(accept);
  const loads = Array.from({ length: 6 }, (_, index) =>
    loader.loadArtwork(`one:mod:${index}`, { key: String(index), project: `p${index}` }, noFile),
  );
  await passTime(10);
  expect(answers).toHaveLength(4);
  await answers[0]!.answer("https://cdn.modrinth.com/icon.png");
  await passTime(10);
  expect(answers).toHaveLength(5);
  for (const answer of answers.slice(1)) await answer.answer(null);
  await passTime(10);
  await answers[5]?.answer(null);
  expect(await Promise.all(loads)).toEqual(["https://cdn.modrinth.com/icon.png", null, null, null, null, null]);
});

test.each([
  [
    "an undecodable own icon falls back to the project's",
    { own: "https://broken/own.png", project: "abc" },
    "https://cdn/abc.png",
    [1, 0],
  ],
  [
    "a CurseForge file without an icon takes the Modrinth project found by its digest",
    { project: "cf:1" },
    "https://cdn/mr.png",
    [2, 1],
  ],
  ["a Modrinth file whose lookup fails gets nothing and no digest lookup", { project: "missing" }, undefined, [1, 0]],
] as const)("%s", async (_, { own, project }: { own?: string; project: string }, picture, [icons, lookups]) => {
  const program = startScriptedProgram({
    provider_project_icon: ({ project: id }) => {
      if (id === "missing") throw new Error("gone");
      return id === "cf:1" ? null : id === "mr" ? "https://cdn/mr.png" : `https://cdn/${id}.png`;
    },
    identify_modrinth_projects: () => ({ deadbeef: "mr" }),
  });
  const loader = new ContentArtworkLoader(accept);
  const files: FileAccess = { embeddedIcon: async () => own ?? null, digest: async () => "deadbeef" };
  const result = await loader.loadArtwork("one:mod:a", { key: "a", project }, files).catch(() => undefined);
  expect(result).toBe(picture);
  expect([program.calls("provider_project_icon").length, program.calls("identify_modrinth_projects").length]).toEqual([
    icons,
    lookups,
  ]);
});

test("two screens asking for the same picture at once cause one load", async () => {
  const program = startScriptedProgram({ provider_project_icon: () => "https://cdn/x.png" });
  const loader = new ContentArtworkLoader(accept);
  await Promise.all([loader.loadProjectArtwork("k", "x"), loader.loadProjectArtwork("k", "x")]);
  expect(program.calls("provider_project_icon")).toHaveLength(1);
});

test("another instance's picture never stands in for an item of the same name", async () => {
  // The page's own decoder, which jsdom lacks.
  Object.defineProperty(HTMLImageElement.prototype, "decode", { value: async () => undefined, configurable: true });
  onTestFinished(() => void delete (HTMLImageElement.prototype as { decode?: unknown }).decode);
  startScriptedProgram({
    provider_project_icon: ({ project }) => (project === "a" ? "https://cdn/a.png" : new Promise(() => {})),
  });
  const { result, rerender } = renderHook(
    ({ instance }) => useContentArtwork(instance, [{ key: "lamp.jar", project: instance === "one" ? "a" : "b" }]),
    { initialProps: { instance: "one" } },
  );
  await act(() => passTime(50));
  expect(result.current["lamp.jar"]).toBe("https://cdn/a.png");
  rerender({ instance: "two" });
  expect(result.current["lamp.jar"]).toBeUndefined();
});
