// The accounts as the menu lists them: the player's own, or samples in the design preview.
import type { AccountView } from "../../bridge";
import { isDesignPreview } from "../../lib/pageMode";
import { SAMPLE_ACCOUNTS } from "../../lib/previewSamples";
import { useLauncher, type AccountReadiness } from "../../stores";

export interface AccountChoice {
  uuid: string;
  name: string;
  skinUrl?: string;
  previewAvatar?: string;
  needsSignIn?: boolean;
  sessionOnly?: boolean;
}

interface AccountChoices {
  choices: AccountChoice[];
  shown?: AccountChoice;
  readiness: AccountReadiness;
  select: (uuid: string) => void;
}

function choiceOf({ uuid, name, skin }: AccountView): AccountChoice {
  return { uuid, name, skinUrl: skin?.url };
}

export function useAccountChoices(): AccountChoices {
  const auth = useLauncher((launcher) => launcher.auth);
  if (isDesignPreview()) {
    const shown = SAMPLE_ACCOUNTS.find(({ uuid }) => uuid === auth.previewAccount) ?? SAMPLE_ACCOUNTS[0];
    return { choices: SAMPLE_ACCOUNTS, shown, readiness: "ready", select: auth.setPreviewAccount };
  }

  const choices = auth.accounts.map(({ profile, needs_sign_in, remembered }) => ({
    ...choiceOf(profile),
    needsSignIn: needs_sign_in,
    sessionOnly: !remembered,
  }));
  const selected = auth.profile ? choiceOf(auth.profile) : undefined;
  const shown = choices.find(({ uuid }) => uuid === selected?.uuid) ?? selected;
  return { choices, shown, readiness: auth.readiness, select: auth.select };
}
