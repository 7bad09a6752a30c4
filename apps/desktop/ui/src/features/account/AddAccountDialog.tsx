// Keeps the player company while the Microsoft window is open. Closing it cancels the sign-in.
import { Alert } from "../../components/Alert";
import { Button } from "../../components/Button";
import { DialogFrame } from "../../components/dialogs/DialogFrame";
import { useLauncher, type AuthState } from "../../stores";
import "./account.css";

function progressText({ retryingLogin, busy }: AuthState): string {
  if (retryingLogin) return "Couldn’t connect. Retrying sign-in…";
  return busy ? "Complete sign-in in the Microsoft window." : "";
}

/** Open during a sign-in that was started from `origin`. */
export function AddAccountDialog({ origin }: { origin: "launcher" | "settings" }) {
  const { auth, native } = useLauncher(({ auth, native }) => ({ auth, native }));
  const open = auth.adding === origin;
  return (
    <DialogFrame
      open={open}
      title="Add a Minecraft account"
      description="Sign in with Microsoft to add an account that owns Minecraft Java Edition."
      closeLabel="Cancel adding account"
      onClose={() => void auth.cancelSignIn()}
    >
      <p className="sign-in-status" role="status">
        {progressText(auth)}
      </p>
      <Alert>{auth.error}</Alert>
      {open && native && !auth.busy && (
        <div className="dialog-actions">
          <Button variant="primary" onClick={() => auth.begin(origin)}>
            Try again
          </Button>
        </div>
      )}
    </DialogFrame>
  );
}
