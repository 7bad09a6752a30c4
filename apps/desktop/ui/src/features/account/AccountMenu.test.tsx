import { screen } from "@testing-library/react";
import { expect, test } from "vitest";
import { openApp, press } from "../../testing/app";
import { makeSession } from "../../testing/launcher";

test("an expired account starts a sign-in, which closing the dialog cancels; another is switched to", async () => {
  const session = makeSession("a");
  session.accounts = session.accounts.map((entry) => ({ ...entry, needs_sign_in: entry.profile.uuid === "b" }));
  // The library's aside has a second account menu, on the player's nameplate.
  const program = await openApp("/activity", {
    account_state: () => session,
    account: () => session,
    cancel_sign_in: () => null,
    select_account: ({ uuid }) => makeSession(uuid),
  });

  await press("Account menu for a");
  await press(/Sign in again/, "menuitemradio");
  expect(screen.queryByText("Complete sign-in in the Microsoft window.")).not.toBeNull();
  await press("Cancel adding account");
  expect(program.calls("cancel_sign_in")).toHaveLength(1);

  await press("Account menu for a");
  await press("c", "menuitemradio");
  expect(program.calls("select_account")).toEqual([{ uuid: "c" }]);
});
