import { expect, test } from "vitest";
import type { SocialSnapshot } from "../bridge";
import { deferred, passTime } from "../testing/scriptedProgram";
import { makeSession, startLauncher } from "../testing/launcher";

function snapshot(online: number): SocialSnapshot {
  const privacy = { visible: true, requests: true };
  return { privacy, availability: null, friends: [], incoming: [], outgoing: [], blocked: [], online };
}

test("without an account only the count is asked for, less often after failures", async () => {
  const { launcher, program } = await startLauncher({
    account_state: () => makeSession(),
    account: () => makeSession(),
    social_count: () => Promise.reject("Unavailable"),
  });
  async function expectNextPollAfter(seconds: number) {
    const polls = program.calls("social_count").length;
    await passTime(seconds * 1000 - 1);
    expect(program.calls("social_count")).toHaveLength(polls);
    await passTime(1);
    expect(program.calls("social_count")).toHaveLength(polls + 1);
  }

  await expectNextPollAfter(60);
  await expectNextPollAfter(120);
  expect(launcher().social.unavailable).toBe(true);
  program.script.social_count = () => 12;
  await expectNextPollAfter(120);
  await expectNextPollAfter(30);
  expect(launcher().social).toMatchObject({ unavailable: false, count: 12, data: undefined, signedIn: false });
});

test("one account's late snapshot is not shown for the next", async () => {
  const late = deferred<SocialSnapshot>();
  const { launcher } = await startLauncher({
    social_snapshot: ({ account }) => (account === "a" ? late.promise : snapshot(2)),
    select_account: ({ uuid }) => makeSession(uuid),
  });
  launcher().auth.select("b");
  await passTime();
  await late.answer(snapshot(1));
  expect(launcher().social).toMatchObject({ account: "b", data: { online: 2 } });
});

test("actions run one at a time and return with the new snapshot", async () => {
  let online = 1;
  const { launcher } = await startLauncher({
    social_snapshot: () => snapshot(online),
    social_change: () => {
      online++;
      return null;
    },
  });
  const request = () => launcher().social.change({ type: "request", name: "Robin" });
  const first = request();
  await expect(request()).rejects.toThrow("Wait for the current account action.");
  await first;
  expect(launcher().social).toMatchObject({ busy: false, count: 2 });
});
