// Installing a project: into the instance it fits best, with what it brings along, or as a new modpack instance.
import { Link, useNavigate } from "@tanstack/react-router";
import { useEffect, useMemo, useState } from "react";
import { useLiveEffect } from "../../lib/useLiveEffect";
import { failureMessage, invokeCommand, isDesktopShell, type Instance, type Version } from "../../bridge";
import { Button } from "../../components/Button";
import { CollapsibleSection } from "../../components/CollapsibleSection";
import { DialogFrame, DialogSummary } from "../../components/dialogs/DialogFrame";
import { SearchableSelect, type SearchableOption } from "../../components/forms/SearchableSelect";
import { SelectControl } from "../../components/forms/SelectControl";
import { InstanceIcon } from "../../components/Artwork";
import { LoaderIcon } from "../../components/icons/LoaderIcon";
import { useAnswer } from "../../components/useAnswer";
import { ExpiringCache } from "../../lib/expiringCache";
import { formatCatalogueName } from "../../lib/format";
import { onPageEvent } from "../../lib/pageEvents";
import { SECOND } from "../../lib/time";
import { versionOptionText } from "../../lib/versionLabels";
import { instanceBusyReason, useLauncher } from "../../stores";
import { alternatesOf, providerName, type Hit, type Provider, type SearchRequest } from "../../stores/catalogue";
import { DependencyList } from "../content/artwork/useContentArtwork";
import { ProjectIcon } from "../discover/ProjectIcon";
import { projectVersions } from "../project/projectData";
import {
  defaultTarget,
  isInstalledIn,
  lastPlayedTimes,
  needsPlan,
  packVersions,
  playOrder,
  preselectedVersion,
  recentPlayTimes,
  rankInstancesForInstall,
  type Compatibility,
  type Examined,
} from "./installTargets";
import "./install.css";

export interface InstallTarget {
  hit: Hit;
  /** A version chosen in the versions table; it fixes the catalogue and the version. */
  release?: { provider: Provider; version: string };
}

interface InstallDialogProps {
  target: InstallTarget;
  search: Pick<SearchRequest, "type" | "game" | "loaders">;
  boundInstance?: string;
  onClose: () => void;
}

const NOUNS = {
  mod: "mod",
  modpack: "modpack",
  resourcepack: "resource pack",
  datapack: "data pack",
  shader: "shader",
};
const WORKERS = 4;

/** Instances with the same game version and, for mods, the same loader are offered the same versions. */
const sharedVersions = new ExpiringCache<Version[]>(60 * SECOND, 32);

function versionsFor(instance: Instance, side: Hit, kind: SearchRequest["type"]): Promise<Version[]> {
  const loader = kind === "mod" ? instance.loader.kind : "any";
  const key = `${side.provider}:${side.project_id}:${kind}:${instance.game_version}:${loader}`;
  return sharedVersions.get(key, () =>
    invokeCommand("content_versions", {
      id: instance.id,
      project: side.project_id,
      curseforge: side.provider === "curseforge",
      kind: kind as "mod",
    }),
  );
}

interface ExaminationInput {
  candidates: Instance[];
  /** The recent plays' times; the program's own record is read with each examination. */
  played: Record<string, number>;
  side: Hit | undefined;
  projects: string[];
  kind: SearchRequest["type"];
  release: string | undefined;
  /** The global page asks the program when the instances were played. */
  askPlayed: boolean;
  active: boolean;
}

/**
 * Finds out, four instances at a time and the likeliest target first, whether each candidate has the project and
 * which of its versions fit. Returns the order of play it examined them in.
 */
function useExamination({ candidates, played, side, projects, kind, release, askPlayed, active }: ExaminationInput) {
  const [examined, setExamined] = useState<{ order: Instance[]; examined: Examined }>();
  const [round, setRound] = useState(0);
  const identity = JSON.stringify([
    candidates.map(({ id, name, game_version, loader }) => [id, name, game_version, loader.kind, played[id] ?? 0]),
    side?.provider,
    side?.project_id,
    kind,
    release,
    askPlayed,
  ]);

  useEffect(() => onPageEvent("velmor-mods-changed", () => setRound((count) => count + 1)), []);

  useLiveEffect(
    (live) => {
      if (!active || !side) return;
      setExamined(undefined);
      const kindName = kind as "mod";
      async function examine(instance: Instance, indexed: Record<string, boolean>): Promise<Compatibility> {
        const known = indexed[instance.id] === true;
        const vanillaMod = kind === "mod" && instance.loader.kind === "vanilla";
        const versions = known || vanillaMod ? Promise.resolve([]) : versionsFor(instance, side!, kind);
        const installed = known
          ? Promise.resolve(true)
          : invokeCommand("check_project_membership", { id: instance.id, kind: kindName, projects });
        const [found, holds] = await Promise.allSettled([versions, installed]);
        if (holds.status === "rejected") return { versions: [], error: failureMessage(holds.reason) };
        if (found.status === "rejected") {
          return holds.value
            ? { versions: [], installed: true }
            : { versions: [], error: failureMessage(found.reason) };
        }
        const fitting = release ? found.value.filter(({ id }) => id === release) : found.value;
        return { versions: fitting, installed: holds.value };
      }
      async function run() {
        const [recorded, indexed] = await Promise.all([
          askPlayed ? invokeCommand("instance_last_played").catch(() => ({})) : {},
          invokeCommand("indexed_project_matches", { kind: kindName, projects }).catch(() => ({})),
        ]);
        if (!live()) return;
        const order = playOrder(candidates, lastPlayedTimes(played, recorded));
        setExamined({ order, examined: {} });
        const queue = [...order];
        async function worker() {
          for (let next = queue.shift(); next && live(); next = queue.shift()) {
            const instance = next;
            const outcome = await examine(instance, indexed);
            if (live()) {
              setExamined(
                (previous) => previous && { ...previous, examined: { ...previous.examined, [instance.id]: outcome } },
              );
            }
          }
        }
        await Promise.all(Array.from({ length: Math.min(WORKERS, queue.length) }, worker));
      }
      void run();
      // The identity stands for the candidates, their times of play, the side, the type and the release.
    },
    [identity, round, active],
  );

  return {
    order: examined?.order ?? playOrder(candidates, played),
    examined: examined?.examined ?? {},
    retry: () => setRound((count) => count + 1),
  };
}

function instanceOption(instance: Instance): string {
  return [instance.name, instance.game_version, formatCatalogueName(instance.loader.kind)].join(" · ");
}

function usePlan(instance: string | undefined, version: Version | undefined, side: Hit | undefined, kind: string) {
  const needed = Boolean(instance && version && side && needsPlan(version));
  const answer = useAnswer(
    needed
      ? () =>
          invokeCommand("content_install_plan", {
            id: instance!,
            version: version!.id,
            kind: kind as "mod",
            curseforge: side!.provider === "curseforge",
          })
      : null,
    needed ? `${instance}:${version!.id}:${side!.provider}:${kind}` : "",
  );
  return {
    needed,
    loading: needed && answer.loading,
    plan: answer.value ?? [],
    error: answer.error,
    retry: answer.retry,
  };
}

export function InstallDialog({ target, search, boundInstance, onClose }: InstallDialogProps) {
  const { hit, release } = target;
  const kind = search.type;
  const pack = kind === "modpack";
  const noun = NOUNS[kind];
  const native = isDesktopShell();
  const sides = alternatesOf(hit);
  const [chosenProvider, setChosenProvider] = useState<Provider>(release?.provider ?? sides[0]!.provider);
  const side = sides.find(({ provider }) => provider === chosenProvider) ?? sides[0]!;
  const projects = sides.map(({ project_id }) => project_id);
  const { instances, entries, statuses, statusError, jobs, installContent, packInstalls } = useLauncher((launcher) => ({
    instances: launcher.instances,
    entries: launcher.recent.entries,
    statuses: launcher.statuses,
    statusError: launcher.statusError,
    jobs: launcher.jobs,
    installContent: launcher.installContent,
    packInstalls: launcher.packInstalls,
  }));
  const navigate = useNavigate();
  const candidates = useMemo(
    () => (boundInstance ? instances.filter(({ id }) => id === boundInstance) : instances),
    [instances, boundInstance],
  );
  const played = useMemo(() => recentPlayTimes(entries), [entries]);
  const { order, examined, retry } = useExamination({
    candidates,
    played,
    side,
    projects,
    kind,
    release: release?.version,
    askPlayed: !boundInstance && candidates.length >= 2,
    active: native && !pack,
  });
  const shown = rankInstancesForInstall(order, examined);
  const [picked, setPicked] = useState<string>();
  const automatic = defaultTarget(order, examined);
  const targetId = boundInstance ?? (picked && !isInstalledIn(examined[picked]) ? picked : (automatic ?? undefined));
  const compatibility = targetId ? examined[targetId] : undefined;
  const everywhere = shown.length > 0 && shown.every(({ id }) => isInstalledIn(examined[id]));

  const packAnswer = usePackVersions(pack, side);
  const offered = pack
    ? release
      ? (packAnswer.versions ?? []).filter(({ id }) => id === release.version)
      : packVersions(packAnswer.versions ?? [], search.game, search.loaders)
    : compatibility && !isInstalledIn(compatibility)
      ? compatibility.versions
      : [];
  const [pickedVersion, setPickedVersion] = useState<string>();
  const versionId = preselectedVersion(offered, pickedVersion);
  const version = offered.find(({ id }) => id === versionId);
  const plan = usePlan(pack ? undefined : targetId, version, side, kind);
  const busyTitle = jobs.find((job) => job.state === "working" && job.instanceId === targetId)?.title;
  const busy = targetId ? instanceBusyReason(statuses[targetId]?.phase, statusError, busyTitle) : null;

  let status: React.ReactNode = null;
  if (!pack) {
    if (isInstalledIn(compatibility)) status = "Already installed in this instance.";
    else if (everywhere) status = "Already installed in every instance.";
    else if (!targetId) status = "Checking compatible instances…";
    else if (!compatibility) status = "Loading versions…";
    else if (plan.loading) status = "Checking dependencies…";
    else if (busy) status = busy;
    else if ("error" in compatibility)
      status = (
        <>
          Couldn’t load versions: {compatibility.error}{" "}
          <Button variant="text" onClick={retry}>
            Retry
          </Button>
        </>
      );
    else if (offered.length === 0) status = "No compatible versions for this instance.";
    else if (plan.error)
      status = (
        <>
          {plan.error}{" "}
          <Button variant="text" onClick={plan.retry}>
            Retry
          </Button>
        </>
      );
  }

  const canInstall = pack
    ? Boolean(version)
    : Boolean(version && targetId && native && !busy && !plan.loading && !plan.error && !isInstalledIn(compatibility));

  function install() {
    if (!version) return;
    if (pack) {
      const source = side.provider === "modrinth" ? { modrinth: version.id } : { curseforge: version.id };
      const id = packInstalls.start({ source, title: hit.title, icon: hit.icon_url, version: version.name });
      onClose();
      void navigate({ to: "/instances/$instanceId", params: { instanceId: id } });
      return;
    }
    const request = {
      kind: kind as "mod",
      curseforge: side.provider === "curseforge",
      id: targetId!,
      version: version.id,
      projects,
    };
    void installContent(request, hit.title, hit.icon_url, true);
    onClose();
  }

  /** An instance as "Install into" offers it, with what its examination found. */
  const targetOption = (instance: Instance, each: Compatibility | undefined): SearchableOption => {
    const option = {
      value: instance.id,
      label: instanceOption(instance),
      content: (
        <span className="install-target">
          <span className="truncate">{instance.name}</span>
          <LoaderIcon loader={instance.loader.kind} />
          <span className="muted">{instance.game_version}</span>
        </span>
      ),
    };
    if (!each) return option;
    if ("error" in each) return { ...option, warning: `Couldn’t check compatibility: ${each.error}` };
    if (each.installed)
      return { ...option, disabled: true, info: `${hit.title} is already installed in ${instance.name}.` };
    if (each.versions.length > 0) return option;
    const warning = release
      ? "This release is incompatible with this instance."
      : `No compatible version for Minecraft ${instance.game_version} / ${formatCatalogueName(instance.loader.kind)}.`;
    return { ...option, disabled: true, warning };
  };

  const body = !native ? (
    <p className="notice">Open the desktop app to install this project.</p>
  ) : !pack && instances.length === 0 ? (
    <p className="notice">
      {kind === "mod" ? "Create a modded instance to install mods." : "Create an instance to install content."}{" "}
      <Link to="/" onClick={onClose}>
        Go to library
      </Link>
    </p>
  ) : (
    <>
      {sides.length > 1 && (
        <SelectControl
          label="Provider"
          showLabel
          disabled={Boolean(release)}
          value={side.provider}
          options={sides.map(({ provider }) => ({ value: provider, label: providerName(provider) }))}
          onChange={(provider) => {
            setChosenProvider(provider);
            setPickedVersion(undefined);
          }}
        />
      )}
      {!pack && !boundInstance && (
        <div className="install-targets">
          <SearchableSelect
            label="Install into"
            showLabel
            value={targetId ?? ""}
            placeholder={everywhere ? "Already installed" : "Checking compatibility…"}
            options={shown.map((instance) => targetOption(instance, examined[instance.id]))}
            renderOptionIcon={(id) => {
              const instance = shown.find((each) => each.id === id);
              return instance && <InstanceIcon id={instance.id} src={instance.icon_url} size={20} />;
            }}
            onChange={(id) => {
              setPicked(id);
              setPickedVersion(undefined);
            }}
          />
        </div>
      )}
      <SelectControl
        label="Version"
        showLabel
        disabled={Boolean(release) || offered.length === 0}
        value={versionId ?? ""}
        options={
          offered.length > 0
            ? offered.map((each) => ({ value: each.id, label: versionOptionText(each, pack ? "modpack" : "instance") }))
            : [
                {
                  value: "",
                  label: isInstalledIn(compatibility)
                    ? "Already installed"
                    : (pack ? packAnswer.loading : !compatibility)
                      ? "Loading versions…"
                      : packAnswer.error || (compatibility && "error" in compatibility)
                        ? "Couldn’t load versions"
                        : "No compatible versions",
                  disabled: true,
                },
              ]
        }
        onChange={setPickedVersion}
      />
      {pack && packAnswer.error && <p className="error">{packAnswer.error}</p>}
      {status && (
        <p className="install-status" role="status">
          {status}
        </p>
      )}
      {/* Hidden rather than removed while a status shows, so that a passing status does not fold it again. */}
      {plan.plan.length > 0 && (
        <div hidden={Boolean(status)}>
          <CollapsibleSection
            title={`Required ${plan.plan.length === 1 ? "dependency" : "dependencies"} (${plan.plan.length})`}
            group
            defaultOpen={false}
          >
            <DependencyList
              instance={targetId ?? ""}
              kind={kind as "mod"}
              items={plan.plan.map((dependency) => ({
                id: dependency.id,
                name: dependency.name,
                artwork: { key: dependency.project_id, project: dependency.project_id },
              }))}
            />
          </CollapsibleSection>
        </div>
      )}
      {kind === "datapack" && (
        <p className="muted">
          Staged in the instance’s datapacks folder. Copy it into a world’s datapacks folder to use it.
        </p>
      )}
      {kind === "shader" && (
        <p className="muted">Select it in Minecraft using a compatible shader loader, such as Iris or OptiFine.</p>
      )}
    </>
  );

  return (
    <DialogFrame open title={`Install ${noun}`} onClose={onClose} className="install-dialog">
      <DialogSummary picture={<ProjectIcon hit={hit} />} name={hit.title} detail={`by ${hit.author}`} />
      <div className="install-fields">{body}</div>
      <div className="dialog-actions">
        <Button onClick={onClose}>Cancel</Button>
        <Button variant="primary" disabled={!canInstall} onClick={install}>
          {pack ? (packAnswer.loading ? "Loading versions…" : "Create pack instance") : `Install ${noun}`}
        </Button>
      </div>
    </DialogFrame>
  );
}

function usePackVersions(pack: boolean, side: Hit) {
  const answer = useAnswer(
    pack ? () => projectVersions(side.provider, side.project_id) : null,
    `${side.provider}:${side.project_id}`,
  );
  return { versions: answer.value, error: answer.error, loading: pack && answer.loading };
}
