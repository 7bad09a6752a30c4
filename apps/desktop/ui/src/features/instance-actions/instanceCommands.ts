// Small actions on an instance whose only visible failure is a toast.
import { failureText, invokeCommand } from "../../bridge";
import { copyText } from "../../lib/clipboard";
import { notifyError } from "../../lib/notify";

export function openInstanceFolder(id: string): void {
  invokeCommand("open_instance_folder", { id }).catch((failure: unknown) =>
    notifyError("Couldn’t open folder", failureText(failure)),
  );
}

export function openLogWindow(id: string): void {
  invokeCommand("open_log_window", { id }).catch((failure: unknown) =>
    notifyError("Couldn’t open logs", failureText(failure)),
  );
}

export function copyInstancePath(directory: string): void {
  void copyText(directory, "Couldn’t copy path");
}
