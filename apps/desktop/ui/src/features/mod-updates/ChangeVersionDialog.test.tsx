import { render, screen } from "@testing-library/react";
import { expect, test } from "vitest";
import type { InstalledModVersions, Version } from "../../bridge";
import { openApp, settle } from "../../testing/app";
import { LauncherProvider } from "../../stores";
import { ChangeVersionDialog } from "./ModUpdateDialogs";

const version = (id: string, version_number: string) =>
  ({
    id,
    name: `Lamp ${version_number}`,
    version_number,
    version_type: "release",
    loaders: ["fabric"],
    game_versions: ["1.21.1"],
  }) as Version;

test.for([
  { case: "the recommended version", recommended: "v2", chosen: "2.0" },
  { case: "the installed one when the recommendation is not among the offered", recommended: "gone", chosen: "1.0" },
])("changing a mod's version preselects $case", async ({ recommended, chosen }) => {
  const versions: InstalledModVersions = {
    installed: version("v1", "1.0"),
    versions: [version("v2", "2.0")],
    recommended,
  };
  await openApp("/", {
    installed_mod_versions: () => versions,
    preview_mod_updates: () => ({ dependencies: [], manual: [] }),
  });
  render(
    <LauncherProvider>
      <ChangeVersionDialog instance="one" filename="lamp.jar" onClose={() => {}} />
    </LauncherProvider>,
  );
  await settle();
  expect(screen.getByRole("combobox", { name: "Version" }).textContent).toContain(chosen);
});
