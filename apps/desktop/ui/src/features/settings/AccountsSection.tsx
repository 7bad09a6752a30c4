// The Microsoft accounts of the launcher: which one plays, adding one, and removing one.
import { useState } from "react";
import { Button, IconButton } from "../../components/Button";
import { ConfirmDialog } from "../../components/dialogs/ConfirmDialog";
import { ActionIcon } from "../../components/icons/ActionIcon";
import { notifyError } from "../../lib/notify";
import { useLauncher, useLauncherStore } from "../../stores";
import { AddAccountDialog } from "../account/AddAccountDialog";

export function AccountsSection({ native }: { native: boolean }) {
  const store = useLauncherStore();
  const auth = useLauncher((launcher) => launcher.auth);
  const running = useLauncher(({ statuses }) => Object.values(statuses).some(({ phase }) => phase === "running"));
  const [removing, setRemoving] = useState<{ uuid: string; name: string } | null>(null);
  if (!native) return <p className="muted">Microsoft sign-in is available in the desktop app.</p>;

  // Only an account that is signed in plays: one whose restore failed stays selected in the back end, not active.
  const active = auth.account?.uuid;
  const session = auth.session;
  const unsaved = !!session?.account && session.remember_enabled && !session.remembered;
  async function remove(uuid: string) {
    setRemoving(null);
    if (!(await auth.remove(uuid))) notifyError("Couldn’t remove account", store.get().auth.error);
  }

  return (
    <div className="settings-accounts" role="group" aria-label="Microsoft accounts">
      {running && <p className="muted">Running games keep their account.</p>}
      {auth.restoring && <p className="muted">Connecting {auth.profile?.name ?? "saved account"}…</p>}
      {auth.reconnecting && <p className="muted">Couldn’t connect. Retrying sign-in…</p>}
      {auth.accounts.length === 0 ? (
        <p className="muted">No accounts added yet.</p>
      ) : (
        <ul className="account-list" aria-label="Minecraft accounts">
          {auth.accounts.map(({ profile, needs_sign_in, remembered }) => (
            <li key={profile.uuid}>
              <Button
                variant="bare"
                className="settings-account"
                aria-pressed={profile.uuid === active}
                disabled={auth.busy}
                onClick={() => auth.select(profile.uuid)}
              >
                <strong>{profile.name}</strong>
                {needs_sign_in && <small>Sign in again to use this account</small>}
                {!needs_sign_in && !remembered && <small>This session only</small>}
              </Button>
              <IconButton
                aria-label={`Remove ${profile.name}`}
                tooltip
                disabled={auth.busy}
                onClick={() => setRemoving({ uuid: profile.uuid, name: profile.name })}
              >
                <ActionIcon name="delete" size={14} />
              </IconButton>
            </li>
          ))}
        </ul>
      )}
      <Button disabled={auth.busy} onClick={() => void auth.begin("settings")}>
        <ActionIcon name="plus" size={14} />
        Add account
      </Button>
      {session?.notice && <p className="muted">{session.notice}</p>}
      {unsaved && (
        <Button disabled={auth.busy} onClick={() => void auth.remember()}>
          Retry saving sign-in
        </Button>
      )}
      {auth.error && (
        <div className="settings-account-error" role="alert">
          <p className="error">{auth.error}</p>
          <Button disabled={auth.busy} onClick={() => void auth.restore()}>
            Retry connection
          </Button>
          <Button disabled={auth.busy} onClick={() => void auth.begin("settings")}>
            Sign in again
          </Button>
        </div>
      )}
      <ConfirmDialog
        open={removing !== null}
        title="Remove account?"
        description={`Remove ${removing?.name ?? ""} from Project Velmor? You can sign in again later.`}
        cancelLabel="Cancel"
        confirmLabel="Remove account"
        onCancel={() => setRemoving(null)}
        onConfirm={() => removing && void remove(removing.uuid)}
      />
      <AddAccountDialog origin="settings" />
    </div>
  );
}
