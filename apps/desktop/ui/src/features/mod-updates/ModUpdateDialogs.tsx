// "Mod updates" for several mods at once, and "Change mod version" for one: both preview before they apply.
import { useState } from "react";
import {
  invokeCommand,
  type ContentDetails,
  type InstalledModVersions,
  type ModUpdate,
  type ModUpdateSelection,
} from "../../bridge";
import { RetryableFailure } from "../../components/Alert";
import { DialogSummary } from "../../components/dialogs/DialogFrame";
import { SelectControl } from "../../components/forms/SelectControl";
import { useAnswer } from "../../components/useAnswer";
import { formatCatalogueName } from "../../lib/format";
import { versionLabel, versionOptionText } from "../../lib/versionLabels";
import { ModArt } from "../content/artwork/useContentArtwork";
import { baseName } from "../content/contentRows";
import { ReviewDialog, useReview } from "./ReviewAndApply";
import { changedPieces } from "./versionChange";
import "./modUpdates.css";

function VersionChange({ installed, target }: { installed: string; target: string }) {
  return (
    <span className="mod-version-target">
      {changedPieces(installed, target).map((piece, index) =>
        piece.changed ? (
          <strong key={index} className="mod-version-number-change">
            {piece.text}
          </strong>
        ) : (
          piece.text
        ),
      )}
    </span>
  );
}

/** The recommended version where it is offered, else the one installed. */
function suggestedVersion({ versions, recommended, installed }: InstalledModVersions): string {
  return versions.some(({ id }) => id === recommended) ? recommended! : installed.id;
}

function displayName(filename: string, details?: ContentDetails): string {
  return details?.name || baseName(filename).replace(/\.jar$/, "");
}

interface UpdatesDialogProps {
  instance: string;
  updates: readonly ModUpdate[];
  details: Record<string, ContentDetails | undefined>;
  pictures: Record<string, string | null | undefined>;
  onClose: () => void;
}

export function ModUpdatesDialog({ instance, updates, details, pictures, onClose }: UpdatesDialogProps) {
  const [ticked, setTicked] = useState(() => new Set(updates.map(({ filename }) => filename)));
  const [targets, setTargets] = useState<Record<string, string>>(() =>
    Object.fromEntries(updates.map(({ filename, to }) => [filename, to])),
  );
  const [open, setOpen] = useState(true);
  const selection: ModUpdateSelection[] = updates
    .filter(({ filename }) => ticked.has(filename))
    .map(({ filename, from }) => ({ filename, from, to: targets[filename]! }));
  const review = useReview(instance, selection, open);
  const all = selection.length === updates.length;
  const label = all ? "Update all" : selection.length > 0 ? `Update selected (${selection.length})` : "Update selected";

  async function apply() {
    const success = selection.length === 1 ? "Mod updated" : `${selection.length} mods updated`;
    if (await review.apply(success)) setOpen(false);
  }

  return (
    <ReviewDialog
      open={open}
      title="Mod updates"
      instance={instance}
      review={review}
      applyLabel={label}
      onApply={() => void apply()}
      onOpenChange={setOpen}
      onClosed={onClose}
    >
      <table className="data-table">
        <thead>
          <tr>
            <th>Mod</th>
            <th>Current version</th>
            <th>New version</th>
          </tr>
        </thead>
        <tbody>
          {updates.map((update) => {
            const name = displayName(update.filename, details[update.filename]);
            const chosen = update.versions.find(({ id }) => id === targets[update.filename]);
            const checked = ticked.has(update.filename);
            return (
              <tr key={update.filename}>
                <td>
                  <label className="mod-update-name">
                    <input
                      type="checkbox"
                      aria-label={`Update ${name}`}
                      checked={checked}
                      onChange={() => {
                        const next = new Set(ticked);
                        if (checked) next.delete(update.filename);
                        else next.add(update.filename);
                        setTicked(next);
                      }}
                    />
                    <ModArt src={pictures[update.filename]} />
                    {name}
                  </label>
                </td>
                <td className="muted">{update.current}</td>
                <td>
                  <span className="mod-update-target">
                    <span aria-hidden>→</span>
                    {update.versions.length > 1 ? (
                      <SelectControl
                        label={`Target version for ${name}`}
                        disabled={!checked}
                        value={targets[update.filename]!}
                        options={update.versions.map((version) => ({
                          value: version.id,
                          label: `${version.label} · ${formatCatalogueName(version.version_type)}`,
                        }))}
                        onChange={(to) => setTargets({ ...targets, [update.filename]: to })}
                      />
                    ) : (
                      <VersionChange installed={update.current} target={chosen?.label ?? update.available} />
                    )}
                  </span>
                </td>
              </tr>
            );
          })}
        </tbody>
      </table>
    </ReviewDialog>
  );
}

interface ChangeVersionProps {
  instance: string;
  filename: string;
  details?: ContentDetails;
  picture?: string | null;
  onClose: () => void;
}

export function ChangeVersionDialog({ instance, filename, details, picture, onClose }: ChangeVersionProps) {
  const [open, setOpen] = useState(true);
  const answer = useAnswer(
    () => invokeCommand("installed_mod_versions", { id: instance, filename }),
    `${instance}:${filename}`,
  );
  const [picked, setPicked] = useState<string>();

  const installed = answer.value?.installed;
  const others = (answer.value?.versions ?? []).filter(({ id }) => id !== installed?.id);
  const chosen = picked ?? (answer.value && suggestedVersion(answer.value));
  const selection: ModUpdateSelection[] =
    installed && chosen && chosen !== installed.id ? [{ filename, from: installed.id, to: chosen }] : [];
  const review = useReview(instance, selection, open);
  const name = displayName(filename, details);
  const installedText = details?.version || installed?.version_number || installed?.name || "";

  async function apply() {
    const success = details?.name ? `${details.name} version changed` : "Mod version changed";
    if (await review.apply(success)) setOpen(false);
  }

  return (
    <ReviewDialog
      open={open}
      title="Change mod version"
      instance={instance}
      review={review}
      applyLabel="Change version"
      onApply={() => void apply()}
      onOpenChange={setOpen}
      onClosed={onClose}
    >
      <DialogSummary
        picture={<ModArt src={picture} />}
        name={name}
        detail={installedText && `Installed ${installedText}`}
      />
      <SelectControl
        label="Version"
        showLabel
        disabled={!installed}
        value={chosen ?? ""}
        options={
          installed
            ? [
                { value: installed.id, label: `${versionOptionText(installed)} · Currently installed` },
                ...others.map((version) => ({ value: version.id, label: versionOptionText(version) })),
              ]
            : [{ value: "", label: answer.error ? "Versions unavailable" : "Loading versions…", disabled: true }]
        }
        onChange={setPicked}
      />
      <RetryableFailure error={answer.error} onRetry={answer.retry} />
      {installed && others.length === 0 && <p className="muted">No other compatible versions available.</p>}
      {installed && chosen && chosen !== installed.id && (
        <p className="mod-update-target">
          {versionLabel(installed)} →{" "}
          <VersionChange
            installed={versionLabel(installed)}
            target={versionLabel(others.find(({ id }) => id === chosen)!)}
          />
        </p>
      )}
    </ReviewDialog>
  );
}
