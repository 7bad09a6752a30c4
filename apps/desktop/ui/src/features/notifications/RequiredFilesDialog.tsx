// "Required files": the files that hold up one install, opened from wherever the review key was set.
import { DialogFrame } from "../../components/dialogs/DialogFrame";
import { useLauncher } from "../../stores";
import { ManualDownloadList } from "./ManualDownloadList";

export function RequiredFilesDialog() {
  const { jobs, reviewKey, setReviewKey, markFileImported, installContent, packs } = useLauncher((launcher) => ({
    jobs: launcher.jobs,
    reviewKey: launcher.reviewKey,
    setReviewKey: launcher.setReviewKey,
    markFileImported: launcher.markFileImported,
    installContent: launcher.installContent,
    packs: launcher.packInstalls.packs,
  }));
  const job = jobs.find(({ key }) => key === reviewKey);
  const pack = !job?.content
    ? packs.find(({ id, state }) => `pack:${id}` === reviewKey && state === "working")
    : undefined;
  const files = job?.manualFiles ?? pack?.progress.manual_files ?? [];
  const open = job !== undefined && files.some(({ verified }) => !verified);

  function imported(id: string) {
    if (!job?.content) return;
    markFileImported(job.key, id);
    if (files.every((file) => file.verified || file.id === id)) {
      void installContent(job.content, job.title, job.projectIcon);
    }
  }

  return (
    <DialogFrame
      open={open}
      title={job ? `Required files for ${job.title}` : "Required files"}
      onClose={() => setReviewKey(null)}
      onClosed={() => reviewKey && !open && setReviewKey(null)}
    >
      <ManualDownloadList files={files} watching={pack !== undefined} onImported={imported} />
    </DialogFrame>
  );
}
