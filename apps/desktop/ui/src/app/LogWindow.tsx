// The root of a log window. It follows one instance and shares nothing with the main window.
import { Alert } from "../components/Alert";
import { TooltipProvider } from "../components/Tooltip";
import { LogViewer } from "../features/logs/LogViewer";
import { useDetachedRunStatus } from "../stores";
import { useKeyboardNavigation } from "./keyboardNavigation";
import { useStartupProgress } from "./startupProgress";
import "./LogWindow.css";

export function LogWindow({ instanceId }: { instanceId: string }) {
  const { status, error } = useDetachedRunStatus(instanceId);
  useStartupProgress(1);
  useKeyboardNavigation();
  return (
    <TooltipProvider>
      <main className="detached-logs" aria-label="Instance logs">
        <Alert>{error}</Alert>
        <LogViewer instanceId={instanceId} status={status} active />
      </main>
    </TooltipProvider>
  );
}
