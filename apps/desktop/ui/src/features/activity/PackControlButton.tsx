import { IconButton } from "../../components/Button";
import { ActionIcon } from "../../components/icons/ActionIcon";
import { useLauncher, type PackInstall } from "../../stores";

const CONTROLS = {
  working: { action: "Pause", icon: "pause" },
  failed: { action: "Retry", icon: "restart" },
  paused: { action: "Resume", icon: "play" },
} as const;

export function PackControlButton({ pack }: { pack: PackInstall }) {
  const { pause, retry } = useLauncher(({ packInstalls: { pause, retry } }) => ({ pause, retry }));
  const { action, icon } = CONTROLS[pack.state === "done" ? "paused" : pack.state];
  const working = pack.state === "working";
  const cannotPause = !pack.progress.phase || pack.progress.phase === "saving" || pack.pauseRequested;
  return (
    <IconButton
      aria-label={`${action} ${pack.title}`}
      tooltip={action}
      disabled={working && cannotPause}
      onClick={() => (working ? pause(pack.id) : retry(pack))}
    >
      <ActionIcon name={icon} />
    </IconButton>
  );
}
