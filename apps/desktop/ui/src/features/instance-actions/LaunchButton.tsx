// The play button: it launches, stops or asks for a sign-in, and holds no state of its own.
import type { Instance } from "../../bridge";
import { Button } from "../../components/Button";
import { ActionIcon } from "../../components/icons/ActionIcon";
import { AssetIcon } from "../../components/icons/AssetIcon";
import { MenuItem, MenuPopup, MenuRoot, MenuSeparator, MenuTrigger } from "../../components/menus/Menu";
import { useLauncher } from "../../stores";
import { openLogWindow } from "./instanceCommands";
import { launchState } from "./launchState";
import { useLaunch, type LaunchOptions } from "./useLaunch";
import "./instanceActions.css";

interface LaunchButtonProps extends Pick<LaunchOptions, "recentId" | "beforeLaunch"> {
  instance: Instance;
  disabled?: boolean;
  withMenu?: boolean;
}

export function LaunchButton({
  instance,
  recentId,
  beforeLaunch,
  disabled = false,
  withMenu = false,
}: LaunchButtonProps) {
  const native = useLauncher((launcher) => launcher.native);
  const { label, running, busy, recentBlocked, needsSignIn } = useLauncher((launcher) =>
    launchState(launcher, instance.id, recentId),
  );
  const { launch, stop } = useLaunch();

  const start = (options?: LaunchOptions) => launch(instance, { recentId, beforeLaunch, ...options });
  const showsStop = running && !recentBlocked;
  const inTransit = label === "Starting…" || label === "Stopping…";

  const button = (
    <Button
      variant="primary"
      className="launch-button"
      aria-label={`${label} ${instance.name}`}
      aria-haspopup={needsSignIn ? "dialog" : undefined}
      data-running={showsStop || undefined}
      data-compactable={label === "Play" || label === "Stop" || undefined}
      disabled={!native || recentBlocked || disabled}
      // On its way up or down it keeps the keyboard focus, which a disabled button would drop, so that the key that
      // started the game can stop it.
      aria-disabled={busy || undefined}
      data-disabled={busy || undefined}
      onClick={() => {
        if (busy) return;
        if (running) stop(instance);
        else start();
      }}
    >
      {!inTransit && <AssetIcon asset={showsStop ? "stop" : "play-filled"} />}
      <span className="launch-label">{label}</span>
    </Button>
  );
  if (!withMenu) return button;

  const cannotStart = disabled || busy || running;
  return (
    <div className="launch-split">
      {button}
      <MenuRoot>
        <MenuTrigger
          className="primary launch-options"
          aria-label={`Launch options for ${instance.name}`}
          disabled={!native}
        >
          <ActionIcon name="chevronDown" size={14} />
        </MenuTrigger>
        <MenuPopup>
          <MenuItem icon="terminal" disabled={cannotStart} onClick={() => start({ logs: true })}>
            Launch with log window
          </MenuItem>
          <MenuItem icon="terminal" onClick={() => openLogWindow(instance.id)}>
            Open log window
          </MenuItem>
          <MenuSeparator />
          <MenuItem icon="verify" disabled={cannotStart} onClick={() => start({ repair: true })}>
            Repair and launch
          </MenuItem>
        </MenuPopup>
      </MenuRoot>
    </div>
  );
}
