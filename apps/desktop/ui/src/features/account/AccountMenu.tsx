// Switches between accounts. It comes in two dresses: for the top bar, and as the nameplate above the player's figure.
import { useOpenSettings } from "../../app/settingsContext";
import { Alert } from "../../components/Alert";
import { classNames } from "../../components/classNames";
import { ActionIcon } from "../../components/icons/ActionIcon";
import {
  MenuItem,
  MenuPopup,
  MenuRadioGroup,
  MenuRadioItem,
  MenuRoot,
  MenuSeparator,
  MenuTrigger,
} from "../../components/menus/Menu";
import { PRESENCE_LABELS, useLauncher, type AccountReadiness } from "../../stores";
import { AccountAvatar } from "./AccountAvatar";
import { availabilityOf, PresenceDot, PresenceSubmenu } from "./PresenceSubmenu";
import { useAccountChoices, type AccountChoice } from "./useAccountChoices";
import "./account.css";

const READINESS_LABELS: Record<AccountReadiness, string> = {
  pending: "Checking sign-in",
  ready: "Signed in",
  error: "Account needs attention",
  "signed-out": "Signed out",
};

function AccountTrigger({ nameplate }: { nameplate: boolean }) {
  const { choices, shown, readiness } = useAccountChoices();
  const restoring = useLauncher(({ auth }) => auth.restoring);
  const availability = useLauncher(({ social }) => (readiness === "ready" ? availabilityOf(social) : undefined));
  const description = availability ? PRESENCE_LABELS[availability] : READINESS_LABELS[readiness];
  const emptyLabel = choices.length > 0 ? "Choose account" : "Sign in";
  return (
    <MenuTrigger
      className={nameplate ? "nameplate" : "account-trigger"}
      aria-label={shown ? `Account menu for ${shown.name}` : "Account menu"}
      aria-description={nameplate ? description : undefined}
    >
      {nameplate ? (
        <PresenceDot readiness={readiness} availability={availability} />
      ) : (
        <AccountAvatar skinUrl={shown?.skinUrl} previewAvatar={shown?.previewAvatar} />
      )}
      <span className="truncate">{shown?.name ?? (restoring ? "Loading account…" : emptyLabel)}</span>
      <ActionIcon name="chevronDown" size={14} />
    </MenuTrigger>
  );
}

function AccountSummary({ account }: { account: AccountChoice }) {
  const detail = account.needsSignIn ? "Sign in again" : account.sessionOnly && "This session only";
  return (
    <>
      <AccountAvatar skinUrl={account.skinUrl} previewAvatar={account.previewAvatar} />
      <span className="account-choice">
        <span className="account-name truncate">{account.name}</span>
        {detail && <small data-expired={account.needsSignIn || undefined}>{detail}</small>}
      </span>
    </>
  );
}

function AccountItems({ nameplate }: { nameplate: boolean }) {
  const auth = useLauncher((launcher) => launcher.auth);
  const { choices, shown, select } = useAccountChoices();
  const openSettings = useOpenSettings();
  const busy = auth.busy || auth.restoring;
  const signIn = () => void auth.begin();
  return (
    <>
      <MenuRadioGroup aria-label="Minecraft accounts" value={shown?.uuid ?? ""}>
        {!nameplate && (
          <p className="menu-note" aria-hidden>
            Minecraft accounts
          </p>
        )}
        {choices.map((account) => (
          <MenuRadioItem
            key={account.uuid}
            value={account.uuid}
            disabled={account.needsSignIn ? busy : auth.selectionBlocked}
            afterClose={account.needsSignIn ? signIn : () => select(account.uuid)}
          >
            <AccountSummary account={account} />
          </MenuRadioItem>
        ))}
        {choices.length === 0 && <p className="menu-note account-none">No accounts added yet.</p>}
      </MenuRadioGroup>
      {nameplate && <PresenceSubmenu accountBusy={busy} />}
      <MenuSeparator />
      <MenuItem icon="plus" disabled={busy} afterClose={signIn}>
        Add account
      </MenuItem>
      <MenuItem icon="settings" aria-haspopup="dialog" afterClose={openSettings}>
        Manage accounts
      </MenuItem>
      <Alert>{!auth.adding && auth.error}</Alert>
    </>
  );
}

export function AccountMenu({ nameplate = false }: { nameplate?: boolean }) {
  return (
    <MenuRoot>
      <AccountTrigger nameplate={nameplate} />
      <MenuPopup
        className={classNames("account-menu", nameplate && "nameplate-menu")}
        align={nameplate ? "center" : "end"}
        sideOffset={nameplate ? 3 : 8}
      >
        <AccountItems nameplate={nameplate} />
      </MenuPopup>
    </MenuRoot>
  );
}
