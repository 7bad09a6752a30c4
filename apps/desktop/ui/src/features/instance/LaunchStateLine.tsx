// What stands between the heading and the tabs while a launch is prepared or after something failed.
import { Alert } from "../../components/Alert";
import { useLauncher } from "../../stores";
import { progressExtent } from "../activity/PreparationProgress";
import { useInstancePage } from "./useInstanceEditor";

export function LaunchStateLine() {
  const { instance, action } = useInstancePage();
  const { phase, message, progress, statusError } = useLauncher(({ statuses, statusError }) => ({
    phase: statuses[instance.id]?.phase,
    message: statuses[instance.id]?.message,
    progress: statuses[instance.id]?.progress,
    statusError,
  }));
  return (
    <div className="instance-state">
      {phase === "preparing" && (
        <div className="instance-progress" role="status">
          <span className="truncate">{progress?.label ?? "Preparing…"}</span>
          <progress aria-label="Launch progress" {...progressExtent(progress)} />
        </div>
      )}
      <Alert className="launch-failure">
        {phase === "failed" && (
          <>
            <strong>Launch failed</strong>
            {message && <span>{message}</span>}
          </>
        )}
      </Alert>
      <Alert>{statusError && `Cannot read instance status: ${statusError}`}</Alert>
      {/* The failure of a check of the files is the run status's, which the line above already gives. */}
      <Alert>{(phase !== "failed" || action.error !== message) && action.error}</Alert>
    </div>
  );
}
