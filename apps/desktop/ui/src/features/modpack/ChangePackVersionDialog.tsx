// Moving a linked instance to another version of its pack, which runs as a pack install of its own.
import { useState } from "react";
import { chooseFile, failureMessage, type Instance, type Version } from "../../bridge";
import { RetryableFailure } from "../../components/Alert";
import { Button } from "../../components/Button";
import { DialogFrame } from "../../components/dialogs/DialogFrame";
import { SearchableSelect } from "../../components/forms/SearchableSelect";
import { LoaderIcon } from "../../components/icons/LoaderIcon";
import { useAnswer } from "../../components/useAnswer";
import { formatCatalogueName } from "../../lib/format";
import { versionLabel, versionOptionText } from "../../lib/versionLabels";
import { useLauncher } from "../../stores";
import type { Provider } from "../../stores/catalogue";
import { preselectedVersion } from "../install/installTargets";
import { projectVersions } from "../project/projectData";

const MARKED_LOADERS = ["fabric", "forge", "neoforge"] as const;
type MarkedLoader = (typeof MARKED_LOADERS)[number];
const isMarked = (loader: string): loader is MarkedLoader => (MARKED_LOADERS as readonly string[]).includes(loader);

/** A row of the picker: the name, the loaders with their marks, and the type. */
function PackVersion({ version }: { version: Version }) {
  const loaders = [...new Set(version.loaders.map((loader) => loader.toLowerCase()))];
  return (
    <span className="pack-version-option">
      <span className="truncate">{versionLabel(version, "modpack")}</span>
      {loaders.map((loader) => (
        <span key={loader} className="pack-version-loader">
          {isMarked(loader) && <LoaderIcon loader={loader} />}
          {formatCatalogueName(loader)}
        </span>
      ))}
      <span className="version-type" data-type={version.version_type}>
        {formatCatalogueName(version.version_type)}
      </span>
    </span>
  );
}

export function ChangePackVersionDialog({ instance, onClose }: { instance: Instance; onClose: () => void }) {
  const link = instance.pack!;
  const provider = (
    link.provider === "modrinth" || link.provider === "curseforge" ? link.provider : null
  ) as Provider | null;
  const start = useLauncher(({ packInstalls }) => packInstalls.start);
  const [open, setOpen] = useState(true);
  const answer = useAnswer(
    provider && link.project_id ? () => projectVersions(provider, link.project_id!) : null,
    `${provider}:${link.project_id}`,
  );
  const [chosen, setChosen] = useState<string>();
  const [archive, setArchive] = useState<string>();
  const [choiceError, setChoiceError] = useState("");

  const versions = answer.value ?? [];
  const selected = preselectedVersion(versions, chosen);
  const version = versions.find(({ id }) => id === selected);
  const installed = Boolean(selected && selected === link.release_id);

  function confirm() {
    const source = provider ? { [provider]: selected! } : { local: archive! };
    start({
      target: instance.id,
      title: instance.name,
      icon: instance.icon_url,
      version: version?.name ?? null,
      source: source as never,
    });
    setOpen(false);
  }

  const loading = provider !== null && answer.loading;
  return (
    <DialogFrame open={open} title="Change modpack version" onClose={() => setOpen(false)} onClosed={onClose}>
      <p className="muted">
        {link.name}
        {link.version && ` · Installed: ${link.version}`}
      </p>
      {provider ? (
        <>
          <SearchableSelect
            label="Modpack version"
            showLabel
            disabled={versions.length === 0}
            value={selected ?? ""}
            placeholder={loading ? "Loading versions…" : "No versions available"}
            options={versions.map((each) => ({
              value: each.id,
              label: versionOptionText(each, "modpack"),
              content: <PackVersion version={each} />,
            }))}
            onChange={setChosen}
          />
          <RetryableFailure error={answer.error} onRetry={answer.retry} />
        </>
      ) : (
        <>
          <Button
            onClick={() =>
              chooseFile({ filters: [{ name: "Modpack", extensions: ["mrpack", "zip"] }] }).then(
                (path) => path && setArchive(path),
                (failure: unknown) => setChoiceError(failureMessage(failure)),
              )
            }
          >
            {archive ? archive.split(/[\\/]/).pop() : "Choose modpack archive…"}
          </Button>
          {choiceError && <p className="error">{choiceError}</p>}
        </>
      )}
      <div className="dialog-actions">
        <Button onClick={() => setOpen(false)}>Cancel</Button>
        <Button
          variant="primary"
          disabled={installed || loading || (provider ? !selected : !archive)}
          onClick={confirm}
        >
          {installed ? "Already installed" : "Change version"}
        </Button>
      </div>
    </DialogFrame>
  );
}
