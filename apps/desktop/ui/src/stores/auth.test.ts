import { expect, test } from "vitest";
import type { AccountErrorRecord, AccountState } from "../bridge";
import { deferred, passTime } from "../testing/scriptedProgram";
import { signInRetryDelay } from "./signInRules";
import { makeSession, startLauncher } from "../testing/launcher";

function refusal(kind: AccountErrorRecord["kind"], retry_after_seconds: number | null = null): AccountErrorRecord {
  return { kind, message: `Failed: ${kind}`, retry_after_seconds };
}

test.each([
  [refusal("rate_limited", 20), 0, 20_000],
  [refusal("rate_limited", 20), 3, 30_000],
  [refusal("rate_limited", 301), 0, undefined],
  [refusal("sign_in_required"), 0, undefined],
  ["A plain failure", 0, undefined],
])("%j at attempt %d is retried after %s ms", (failure, attempt, delay) => {
  expect(signInRetryDelay(failure, attempt)).toBe(delay);
});

test("the restore gives up after four retries, and can be started over", async () => {
  const { launcher, program } = await startLauncher({
    account_state: () => ({ ...makeSession("a"), account: null }),
    account: () => Promise.reject(refusal("network")),
  });
  await passTime(2000 + 6000 + 15_000 + 29_999);
  expect(launcher().auth).toMatchObject({ initialLoading: false, reconnecting: true, readiness: "pending" });
  await passTime(1);
  expect(program.calls("account")).toHaveLength(5);
  expect(launcher().auth).toMatchObject({ reconnecting: false, readiness: "error", error: "Failed: network" });

  program.script.account = () => makeSession("a");
  await launcher().auth.restore();
  expect(launcher().auth).toMatchObject({ readiness: "ready", error: "" });
});

test("while the restore runs a sign-in is ignored, and a switch wins over the restore's late answer", async () => {
  const restored = deferred<AccountState>();
  const { launcher, program } = await startLauncher({
    account: () => restored.promise,
    select_account: ({ uuid }) => makeSession(uuid),
  });
  await launcher().auth.begin();
  expect(program.calls("begin_sign_in")).toEqual([]);

  launcher().auth.select("b");
  await passTime();
  await restored.answer(makeSession("a"));
  expect(launcher().auth).toMatchObject({ account: { uuid: "b" }, readiness: "ready" });
});

test("a failed sign-in keeps its dialog open; cancelling during a wait ends the retries", async () => {
  const { launcher, program } = await startLauncher({
    begin_sign_in: () => Promise.reject(refusal("other")),
    cancel_sign_in: () => null,
  });
  await launcher().auth.begin("settings");
  expect(launcher().auth).toMatchObject({ adding: "settings", error: "Failed: other", busy: false });

  program.script.begin_sign_in = () => Promise.reject(refusal("service"));
  void launcher().auth.begin();
  await passTime();
  expect(launcher().auth).toMatchObject({ retryingLogin: true, error: "", selectionBlocked: true });
  await launcher().auth.cancelSignIn();
  await passTime(60_000);
  expect(program.calls("begin_sign_in")).toHaveLength(2);
  expect(launcher().auth).toMatchObject({ adding: null, retryingLogin: false, busy: false });
});

test("switches run one after another, skipping those overtaken while they wait", async () => {
  const [toB, toD] = [deferred<AccountState>(), deferred<AccountState>()];
  const { launcher, program } = await startLauncher({
    select_account: ({ uuid }) => (uuid === "b" ? toB : toD).promise,
  });
  const { select, waitForSwitch, remove } = launcher().auth;
  ["a", "b"].forEach(select);
  const switched = waitForSwitch();
  ["c", "d"].forEach(select);
  expect(await remove("a")).toBe(false);
  expect(program.calls("select_account")).toEqual([{ uuid: "b" }]);

  await toB.answer(makeSession("b"));
  expect(launcher().auth).toMatchObject({ account: { uuid: "b" }, profile: { uuid: "d" }, readiness: "pending" });
  await toD.answer(makeSession("d"));
  expect(await switched).toBe(true);
  expect(launcher().auth).toMatchObject({ account: { uuid: "d" }, switching: null, busy: false });
  expect(program.calls("select_account")).toEqual([{ uuid: "b" }, { uuid: "d" }]);
});

test("a failed command shows its reason and the state that it left behind", async () => {
  const { launcher, program } = await startLauncher({ remove_account: () => Promise.reject("Could not save") });
  program.script.account_state = () => makeSession();
  expect(await launcher().auth.logout()).toBe(false);
  expect(launcher().auth).toMatchObject({ error: "Could not save", account: null, busy: false });
});
