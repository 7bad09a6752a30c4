// What both update dialogs end with: a preview of what comes along, the files to fetch by hand, and applying it.
import { useState, type ReactNode } from "react";
import { useLiveEffect } from "../../lib/useLiveEffect";
import { failureMessage, invokeCommand, type ModUpdateSelection, type UpdatePreview } from "../../bridge";
import { RetryableFailure } from "../../components/Alert";
import { Button } from "../../components/Button";
import { CollapsibleSection } from "../../components/CollapsibleSection";
import { DialogFrame } from "../../components/dialogs/DialogFrame";
import { notify } from "../../lib/notify";
import { emitPageEvent } from "../../lib/pageEvents";
import { DependencyList } from "../content/artwork/useContentArtwork";
import { ManualDownloadList } from "../notifications/ManualDownloadList";

const PREVIEW_DELAY = 100;
const CHECKING_DELAY = 200;

interface Review {
  preview?: UpdatePreview;
  error: string;
  checking: boolean;
  applying: boolean;
  canApply: boolean;
  retry(): void;
  apply(success: string): Promise<boolean>;
  markImported(id: string): void;
}

export function useReview(instance: string, selection: readonly ModUpdateSelection[], open: boolean): Review {
  const key = JSON.stringify(selection);
  const [answer, setAnswer] = useState<{ key: string; preview?: UpdatePreview; error?: string }>();
  const [slow, setSlow] = useState(false);
  const [applying, setApplying] = useState(false);
  const [applyError, setApplyError] = useState("");
  const [round, setRound] = useState(0);

  useLiveEffect(
    (live) => {
      if (!open || selection.length === 0) return;
      setSlow(false);
      setApplyError("");
      const slowTimer = window.setTimeout(() => live() && setSlow(true), CHECKING_DELAY);
      const timer = window.setTimeout(() => {
        invokeCommand("preview_mod_updates", { id: instance, selected: [...selection] }).then(
          (preview) => live() && setAnswer({ key, preview }),
          (failure: unknown) => live() && setAnswer({ key, error: failureMessage(failure) }),
        );
      }, PREVIEW_DELAY);
      return () => {
        window.clearTimeout(timer);
        window.clearTimeout(slowTimer);
      };
    },
    [instance, key, open, round],
  );

  const current = answer?.key === key ? answer : undefined;
  const preview = current?.preview;
  const verified = preview ? preview.manual.every((file) => file.verified) : false;

  return {
    preview,
    error: applyError || current?.error || "",
    checking: selection.length > 0 && !current && slow,
    applying,
    canApply: Boolean(preview) && verified && !applying && selection.length > 0 && !applyError,
    retry: () => {
      setAnswer(undefined);
      setApplyError("");
      setRound((count) => count + 1);
    },
    async apply(success) {
      if (!preview) return false;
      setApplying(true);
      try {
        await invokeCommand("apply_mod_updates", {
          id: instance,
          selected: [...selection],
          dependencies: preview.dependencies.map(({ id }) => id),
        });
        emitPageEvent("velmor-mods-changed", instance);
        notify(success, { type: "success" });
        return true;
      } catch (failure) {
        setApplyError(failureMessage(failure));
        return false;
      } finally {
        setApplying(false);
      }
    },
    markImported(id) {
      if (!current?.preview) return;
      const manual = current.preview.manual.map((file) => (file.id === id ? { ...file, verified: true } : file));
      setAnswer({ ...current, preview: { ...current.preview, manual } });
    },
  };
}

function ReviewDetails({ instance, review }: { instance: string; review: Review }) {
  const dependencies = review.preview?.dependencies ?? [];
  return (
    <div className="update-review">
      {review.checking && (
        <p className="muted" role="status">
          Checking dependencies…
        </p>
      )}
      {dependencies.length > 0 && (
        <CollapsibleSection title={`Required dependencies (${dependencies.length})`} group defaultOpen={false}>
          <DependencyList
            instance={instance}
            kind="mod"
            items={dependencies.map((dependency) => ({
              id: dependency.id,
              name: dependency.name,
              artwork: { key: dependency.project_id, project: dependency.project_id },
            }))}
          />
        </CollapsibleSection>
      )}
      <ManualDownloadList files={review.preview?.manual ?? []} onImported={review.markImported} />
      <RetryableFailure error={review.error} onRetry={review.retry} />
    </div>
  );
}

interface ReviewDialogProps {
  open: boolean;
  title: string;
  instance: string;
  review: Review;
  /** What the apply button says while it is not applying. */
  applyLabel: string;
  onApply: () => void;
  onOpenChange: (open: boolean) => void;
  onClosed: () => void;
  children: ReactNode;
}

/** The frame of both update dialogs: what to change, the review, and the buttons. It stays open while applying. */
export function ReviewDialog({
  open,
  title,
  instance,
  review,
  applyLabel,
  onApply,
  onOpenChange,
  onClosed,
  children,
}: ReviewDialogProps) {
  return (
    <DialogFrame
      open={open}
      title={title}
      className="mod-updates-dialog"
      onClose={() => (review.applying ? false : onOpenChange(false))}
      onClosed={onClosed}
    >
      {children}
      <ReviewDetails instance={instance} review={review} />
      <div className="dialog-actions">
        <Button disabled={review.applying} onClick={() => onOpenChange(false)}>
          Cancel
        </Button>
        <Button variant="primary" disabled={!review.canApply} onClick={onApply}>
          {review.applying ? "Applying…" : applyLabel}
        </Button>
      </div>
    </DialogFrame>
  );
}
