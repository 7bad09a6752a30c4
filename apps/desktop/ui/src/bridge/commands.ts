/** The table of everything the page can ask of the program, and the one function that asks. */
import { call } from "./transport";
import type { AccountCommands } from "./types/accounts";
import type { BuiltInCommands } from "./types/builtIn";
import type { CatalogueCommands } from "./types/catalogue";
import type { ContentCommands } from "./types/content";
import type { GameCommands } from "./types/game";
import type { InstanceCommands } from "./types/instances";
import type { LauncherCommands } from "./types/launcher";
import type { PackCommands } from "./types/packs";
import type { SocialCommands } from "./types/social";
import type { UpdateCommands } from "./types/updates";

interface Commands
  extends
    AccountCommands,
    BuiltInCommands,
    CatalogueCommands,
    ContentCommands,
    GameCommands,
    InstanceCommands,
    LauncherCommands,
    PackCommands,
    SocialCommands,
    UpdateCommands {}

export type CommandName = keyof Commands;
export type CommandArguments<Name extends CommandName> = Commands[Name]["arguments"];
export type CommandAnswer<Name extends CommandName> = Commands[Name]["answer"];

/** Rejects with the failure value unchanged; `failureText` makes it readable. */
export function invokeCommand<Name extends CommandName>(
  name: Name,
  ...[args]: CommandArguments<Name> extends void ? [] : [CommandArguments<Name>]
): Promise<CommandAnswer<Name>> {
  return call(name, args ?? {}) as Promise<CommandAnswer<Name>>;
}
