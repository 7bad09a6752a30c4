import { fireEvent, screen } from "@testing-library/react";
import { expect, test } from "vitest";
import type { ContentKind, ContentListing } from "../../bridge";
import { deferred, passTime } from "../../testing/scriptedProgram";
import { openApp, press, settle } from "../../testing/app";
import { makeContentFile, makeInstance, makeStatus } from "../../testing/launcher";

const file = (filename: string) => makeContentFile(filename, { size: 2048 });

const modded = { ...makeInstance("one"), loader: { kind: "fabric", version: "0.16.10" } } as const;

// The test window scrolls nothing.
Element.prototype.scrollTo ??= () => {};

function openContent(kind: ContentKind, listing: () => ContentListing, script: Parameters<typeof openApp>[1] = {}) {
  return openApp(`/instances/one?tab=mods&content=${kind}`, {
    instances: () => [modded],
    status: () => makeStatus(),
    content_listing: listing,
    ...script,
  });
}

test("a mod keeps one row, its busy mark and its details while it is disabled and enabled again", async () => {
  let disabled = false;
  const change = deferred<null>();
  const program = await openContent(
    "mod",
    () => {
      const filename = disabled ? "alpha.jar.disabled" : "alpha.jar";
      return {
        files: [file(filename)],
        details: [{ filename, name: "Alpha", version: "1.2.0", file_key: "k" }],
      };
    },
    { change_content: () => change.promise },
  );
  const rows = () => document.querySelectorAll(".content-row");

  fireEvent.click(screen.getByRole("switch", { name: "Enable alpha.jar" }));
  await settle();
  expect(rows()).toHaveLength(1);
  expect(rows()[0]!.getAttribute("aria-busy")).toBe("true");
  expect(screen.getByRole("switch", { name: "Enable alpha.jar" }).getAttribute("aria-checked")).toBe("false");
  expect(screen.getByText("Alpha")).toBeTruthy();
  expect(program.calls("change_content")).toEqual([
    { id: "one", kind: "mod", filename: "alpha.jar", action: "disable" },
  ]);

  disabled = true;
  await change.answer(null);
  await settle();
  expect(rows()).toHaveLength(1);
  expect(rows()[0]!.getAttribute("aria-busy")).toBeNull();
  expect(screen.getByText("1.2.0")).toBeTruthy();

  program.script.change_content = () => ((disabled = false), null);
  await press("Enable alpha.jar", "switch");
  expect(program.calls("change_content").at(-1)).toMatchObject({ filename: "alpha.jar.disabled", action: "enable" });
  expect(screen.getByRole("switch", { name: "Enable alpha.jar" }).getAttribute("aria-checked")).toBe("true");
  expect(rows()).toHaveLength(1);
});

test.for([
  { kind: "mod" as const, finishes: 1 },
  { kind: "resourcepack" as const, finishes: 0 },
])(
  "a $kind removal is undone once however often Undo is pressed, and is finished only when it expires",
  async ({ kind, finishes }) => {
    let refuse = (_failure: string) => {};
    const undo = new Promise<string[]>((_, reject) => (refuse = reject));
    const filename = kind === "mod" ? "alpha.jar" : "pack.zip";
    const program = await openContent(kind, () => ({ files: [file(filename)], details: [] }), {
      remove_content: () => ({ batch: "b1", filenames: [filename], managed_dependencies: [] }),
      undo_content_removal: () => undo,
      finish_mod_removal: () => null,
    });
    await press(`Remove ${filename}`);
    expect(screen.getByText(`Removed ${filename}`)).toBeTruthy();
    // Toasts outlive a test: the newest is this one's.
    const undoButton = screen.getAllByRole("button", { name: "Undo" }).at(-1)!;
    fireEvent.click(undoButton);
    fireEvent.click(undoButton);
    await settle(() => refuse("The removed files are gone."));
    expect(program.calls("undo_content_removal")).toHaveLength(1);
    expect(screen.getByText("Couldn’t undo removal")).toBeTruthy();

    // Nothing is finished while the failed undo can still be retried; its toast going away ends that.
    expect(program.calls("finish_mod_removal")).toHaveLength(0);
    await passTime(11_000);
    await settle();
    expect(program.calls("finish_mod_removal")).toHaveLength(finishes);
  },
);
