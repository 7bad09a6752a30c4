import { chmodSync, copyFileSync, mkdirSync, readFileSync, statSync } from "node:fs";
import { join } from "node:path";

import { builtProgram } from "../rig/paths";
import { Updates } from "../stand-in/services/updates";
import { expect, test, waitFor } from "./rig";

test("a player restarts into the update that the window offers", async ({ app, sandbox, standIn }) => {
  const folder = join(sandbox.home, "app");
  mkdirSync(folder, { recursive: true });
  const program = join(folder, "velmor-test");
  copyFileSync(builtProgram("velmor-test"), program);
  chmodSync(program, 0o755);
  const body = readFileSync(builtProgram("velmor-test-next"));
  standIn.service(Updates).release({ body, version: "0.2.0", notes: "Faster starts" });
  app.program = program;

  const page = await app.start();
  expect((await page.command("plugin:app|version")).ok).toBe("0.1.5");
  await page.button("Update ready").click();
  const before = statSync(program).ino;
  await page.button("Restart to update").click();

  // While the process turns into the new program, it cannot be looked at.
  const runsNewProgram = () => {
    try {
      return statSync(`/proc/${app.pid}/exe`).ino === statSync(program).ino;
    } catch {
      return false;
    }
  };
  await waitFor(() => statSync(program).ino !== before && runsNewProgram(), "the launcher to restart");
  await app.attach();
  expect((await page.command("plugin:app|version")).ok).toBe("0.2.0");
  await page.button("Create an instance").shown();
  await page.button("Update ready").gone();
});
