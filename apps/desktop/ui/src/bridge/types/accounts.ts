/** Accounts, the sign-in and the wardrobe. Skin images cross as arrays of byte values. */
import type { Command } from "./command";

export type SkinModel = "classic" | "slim";

export interface SkinView {
  url: string;
  model: SkinModel;
}

export interface CapeView {
  id: string;
  name: string;
  url: string;
  active: boolean;
}

export interface AccountView {
  name: string;
  uuid: string;
  skin: SkinView | null;
  capes: CapeView[];
}

export interface AccountSummary {
  profile: AccountView;
  remembered: boolean;
  needs_sign_in: boolean;
}

export interface AccountState {
  recent_skins: SkinView[];
  accounts: AccountSummary[];
  /** The selected account while it has a live sign-in. */
  account: AccountView | null;
  /** The selected account as best known, signed in or not. */
  profile: AccountView | null;
  remembered: boolean;
  remember_enabled: boolean;
  notice: string | null;
}

/** How `account`, `select_account` and `begin_sign_in` fail; every other command fails with a text. */
export interface AccountErrorRecord {
  kind: "network" | "service" | "rate_limited" | "sign_in_required" | "other";
  message: string;
  retry_after_seconds: number | null;
}

export type WardrobeChange =
  | { kind: "texture"; skin: SkinView }
  | { kind: "cape"; id: string | null }
  | { kind: "skin"; model: SkinModel; png: number[] };

export interface Player {
  id: string;
  name: string;
}

export interface AccountCommands {
  account_state: Command<void, AccountState>;
  account: Command<void, AccountState>;
  remember_account: Command<void, AccountState>;
  select_account: Command<{ uuid: string }, AccountState>;
  remove_account: Command<{ uuid: string }, AccountState>;
  sign_out: Command<void>;
  /** Answers null when the attempt was cancelled or its window closed. */
  begin_sign_in: Command<void, AccountState | null>;
  cancel_sign_in: Command<void>;
  lookup_skin: Command<{ username: string }, SkinView>;
  lookup_player: Command<{ username: string }, Player | null>;
  player_skin: Command<{ id: string }, SkinView | null>;
  skin_png: Command<{ skin: SkinView }, number[]>;
  change_wardrobe: Command<{ uuid: string; change: WardrobeChange }, AccountState>;
  export_skin_png: Command<{ name: string; model: SkinModel; png: number[] }>;
}
