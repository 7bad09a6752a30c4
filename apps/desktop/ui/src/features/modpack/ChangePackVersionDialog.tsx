// Moving a linked instance to another version of its pack, which runs as a pack install of its own.
import { useEffect, useState } from "react";
import { chooseFile, failureMessage, type Instance, type Version } from "../../bridge";
import { Button } from "../../components/Button";
import { DialogFrame } from "../../components/dialogs/DialogFrame";
import { SelectControl } from "../../components/forms/SelectControl";
import { versionOptionText } from "../../lib/versionLabels";
import { useLauncher } from "../../stores";
import type { Provider } from "../../stores/catalogue";
import { preselectedVersion } from "../install/installTargets";
import { projectVersions } from "../project/projectData";

export function ChangePackVersionDialog({ instance, onClose }: { instance: Instance; onClose: () => void }) {
  const link = instance.pack!;
  const provider = (
    link.provider === "modrinth" || link.provider === "curseforge" ? link.provider : null
  ) as Provider | null;
  const start = useLauncher(({ packInstalls }) => packInstalls.start);
  const [open, setOpen] = useState(true);
  const [answer, setAnswer] = useState<{ versions?: Version[]; error?: string }>();
  const [round, setRound] = useState(0);
  const [chosen, setChosen] = useState<string>();
  const [archive, setArchive] = useState<string>();

  useEffect(() => {
    if (!provider || !link.project_id) return;
    let live = true;
    setAnswer(undefined);
    projectVersions(provider, link.project_id).then(
      (versions) => live && setAnswer({ versions }),
      (failure: unknown) => live && setAnswer({ error: failureMessage(failure) }),
    );
    return () => {
      live = false;
    };
  }, [provider, link.project_id, round]);

  const versions = answer?.versions ?? [];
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

  const loading = provider !== null && !answer;
  return (
    <DialogFrame open={open} title="Change modpack version" onClose={() => setOpen(false)} onClosed={onClose}>
      <p className="muted">
        {link.name}
        {link.version && ` · Installed: ${link.version}`}
      </p>
      {provider ? (
        <>
          <SelectControl
            label="Modpack version"
            showLabel
            searchable
            disabled={versions.length === 0}
            value={selected ?? ""}
            options={
              versions.length > 0
                ? versions.map((each) => ({ value: each.id, label: versionOptionText(each, "modpack") }))
                : [{ value: "", label: loading ? "Loading versions…" : "No versions available", disabled: true }]
            }
            onChange={setChosen}
          />
          {answer?.error && (
            <p className="error">
              {answer.error}{" "}
              <Button variant="text" onClick={() => setRound((count) => count + 1)}>
                Retry
              </Button>
            </p>
          )}
        </>
      ) : (
        <Button
          onClick={async () => {
            const path = await chooseFile({ filters: [{ name: "Modpack", extensions: ["mrpack", "zip"] }] });
            if (path) setArchive(path);
          }}
        >
          {archive ? archive.split(/[\\/]/).pop() : "Choose modpack archive…"}
        </Button>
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
