import { screen } from "@testing-library/react";
import { expect, test } from "vitest";
import type { PendingPackInstall, Version } from "../../bridge";
import { deferred } from "../../testing/scriptedProgram";
import { openApp, press, settle } from "../../testing/app";
import { makeInstance } from "../../testing/launcher";

function pending(id: string, fields: Partial<PendingPackInstall> = {}): PendingPackInstall {
  return {
    id,
    source: { modrinth: "v2" },
    title: "Skyblock",
    update: null,
    version: "2.0",
    icon: null,
    checkpoint: { bytes: 10, total: 100 },
    last_requested_ms: 0,
    ...fields,
  };
}

test("an interrupted pack install shows as paused on its instance's route, and resumes from there", async () => {
  const install = deferred<never>();
  const program = await openApp("/instances/new", {
    pending_pack_installs: () => [pending("new")],
    install_pack: () => install.promise,
  });
  expect(screen.getByRole("heading", { name: "Skyblock" })).toBeTruthy();
  expect(screen.getByText("· 2.0")).toBeTruthy();
  expect(screen.queryByRole("button", { name: "Pause installation" })).toBeNull();

  await press("Resume installation");
  const [resumed] = program.calls("install_pack");
  expect(resumed?.request).toMatchObject({ id: "new", source: { modrinth: "v2" }, title: "Skyblock", version: "2.0" });
  expect(resumed?.request.update ?? null).toBeNull();
  await press("More instance actions");
  expect(screen.getByRole("menuitem", { name: "Remove" }).getAttribute("aria-disabled")).toBe("true");
});

test("a version change cannot be confirmed for the release already installed", async () => {
  const linked = {
    ...makeInstance("one"),
    pack: { name: "Skyblock", provider: "modrinth", project_id: "sky", release_id: "v1", version: "1.0" },
  };
  const versions = [
    { id: "v1", name: "1.0", version_type: "release", loaders: ["fabric"], game_versions: ["1.21.1"] },
    { id: "v0", name: "0.9", version_type: "beta", loaders: ["fabric"], game_versions: ["1.21.1"] },
  ] as Version[];
  await openApp("/", { instances: () => [linked], modrinth_versions: () => versions });
  const { ChangePackVersionDialog } = await import("./ChangePackVersionDialog");
  const { render } = await import("@testing-library/react");
  const { LauncherProvider } = await import("../../stores");
  render(
    <LauncherProvider>
      <ChangePackVersionDialog instance={linked} onClose={() => {}} />
    </LauncherProvider>,
  );
  await settle();
  expect(screen.getByText("Skyblock · Installed: 1.0")).toBeTruthy();
  expect(screen.getByRole("button", { name: "Already installed" }).hasAttribute("disabled")).toBe(true);
});

test.for([
  { link: { provider: "modrinth", project_id: "sky" }, button: "Change modpack version, currently 1.0" },
  { link: { provider: null, project_id: null }, button: "Change modpack version, currently 1.0" },
  { link: { provider: "curseforge", project_id: null }, button: null },
])("the heading of a pack from $link.provider offers the version change: $button", async ({ link, button }) => {
  const linked = {
    ...makeInstance("one"),
    pack: { name: "Skyblock", release_id: "v1", version: "1.0", ...link },
  };
  await openApp("/instances/one", { instances: () => [linked], modrinth_versions: () => [] });
  expect(screen.getByRole("button", { name: "Unlink Skyblock" })).toBeTruthy();
  if (button) {
    await press(button);
    expect(screen.getByRole("dialog", { name: "Change modpack version" })).toBeTruthy();
  } else {
    expect(screen.queryByRole("button", { name: /^Change modpack version/ })).toBeNull();
    expect(screen.getByText("Pack 1.0")).toBeTruthy();
  }
});

test("cancelling a version change that failed returns to the instance page, still in the library", async () => {
  const linked = {
    ...makeInstance("one"),
    pack: { name: "Skyblock", provider: "modrinth", project_id: "sky", release_id: "v1", version: "1.0" },
  };
  const program = await openApp("/instances/one", {
    instances: () => [linked],
    pending_pack_installs: () => [pending("one", { update: {} })],
    install_pack: () => Promise.reject("The pack archive is damaged."),
    dismiss_pack_install: () => null,
  });
  await press("Resume installation");
  expect(screen.getByText("Installation failed")).toBeTruthy();

  await press("More instance actions");
  await press("Cancel version change", "menuitem");
  expect(program.calls("dismiss_pack_install")).toEqual([{ id: "one" }]);
  expect(location.hash).toBe("#/instances/one");
  expect(screen.getByRole("heading", { name: "Instance one" })).toBeTruthy();
  expect(screen.queryByRole("heading", { name: "Skyblock" })).toBeNull();
});
