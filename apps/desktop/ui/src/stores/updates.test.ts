import { expect, test } from "vitest";
import type { UpdateStatus } from "../bridge";
import { deferred, passTime } from "../testing/scriptedProgram";
import { makeSession, startLauncher } from "../testing/launcher";

const OFFER: UpdateStatus = {
  revision: 5,
  currentVersion: "1.0.0",
  channel: "preview",
  phase: "available",
  version: "2.0.0",
  notes: "News",
  downloaded: 0,
  total: null,
  error: null,
};

test("checks begin with the first status, which only moves forward and does not restart them", async () => {
  const first = deferred<UpdateStatus>();
  const { launcher, program } = await startLauncher({
    launcher_update_status: () => first.promise,
    check_launcher_update: () => null,
  });
  expect(program.calls("check_launcher_update")).toEqual([]);
  await first.answer(OFFER);

  program.emit("launcher-update", { ...OFFER, revision: 4, phase: "checking" });
  expect(launcher().updates.status?.phase).toBe("available");
  program.emit("launcher-update", { ...OFFER, phase: "ready" });
  expect(launcher().updates.status?.phase).toBe("ready");
  expect(program.calls("check_launcher_update")).toEqual([{ force: false }]);
});

test("the development channel shows only while the active account's access is confirmed", async () => {
  let access = deferred<boolean>();
  const { launcher, program } = await startLauncher({
    launcher_update_status: () => ({ ...OFFER, channel: "development" }),
    development_access: () => access.promise,
    select_account: ({ uuid }) => makeSession(uuid),
  });
  const pending = { status: { phase: "checking", version: null, notes: null }, error: null, accessPending: true };
  expect(launcher().updates).toMatchObject(pending);
  expect(program.calls("check_launcher_update")).toEqual([]);

  await access.answer(true);
  expect(launcher().updates).toMatchObject({ status: { version: "2.0.0" }, developmentAllowed: true });

  access = deferred();
  launcher().auth.select("b");
  await passTime();
  expect(launcher().updates).toMatchObject(pending);
  await access.answer(false);
  expect(launcher().updates).toMatchObject({
    status: { phase: "error", version: null },
    error: "Development access is unavailable for the selected Minecraft account.",
  });
});
