/** Getting a launcher signed in, for the tests and benchmarks that are about something else. */
import type { StandIn } from "../stand-in";
import { Microsoft, Players } from "../stand-in/services/accounts";
import { FIRST_PLAYER, type Player, type PlayerName } from "../stand-in/services/accounts/players";
import type { Drive } from "./drive";

/** Goes through the whole sign-in. It outlasts a restart only with the `keyring` fixture. */
export async function signIn(drive: Drive, standIn: StandIn, name: PlayerName = FIRST_PLAYER): Promise<Player> {
  standIn.service(Microsoft).choice = name;
  if (!(await drive.call("begin_sign_in"))) throw new Error("The sign-in window was closed");
  return standIn.service(Players).named(name);
}
