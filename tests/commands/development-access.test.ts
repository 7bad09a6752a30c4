import { expect, signIn, test } from "../rig";
import { hosts, json, status } from "../stand-in";
import { Backend } from "../stand-in/services/accounts";

const ACCESS = `${hosts.backend}/api/v1/development/access`;
const NO_ACCESS = "Development access is not available for the selected Minecraft account.";

test("the development channel opens only to an account that the backend grants it to now", async ({
  drive,
  standIn,
}) => {
  const stable = { settings: await drive.call<object>("launcher_settings") };
  const development = { settings: { ...stable.settings, updateChannel: "development" } };
  const refusal = () => drive.failure("save_launcher_settings", development);
  expect(await refusal()).toBe(NO_ACCESS);

  const player = await signIn(drive, standIn);
  const { developers } = standIn.service(Backend);
  developers.add(player);
  const answers = [
    [status(503), "Development access is temporarily unavailable"],
    [json({ uuid: "1".repeat(32), token: "another-players", expires_in: 600 }), "Invalid development access response"],
  ] as const;
  for (const [reply, message] of answers) {
    standIn.faults.reply(ACCESS, reply, { times: 1 });
    expect(await refusal()).toBe(message);
  }

  await drive.call("save_launcher_settings", development);
  await drive.call("save_launcher_settings", stable);
  developers.delete(player);
  expect(await refusal()).toBe(NO_ACCESS);
});
