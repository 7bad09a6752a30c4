// The three kinds of row on the activity page.
import { Link } from "@tanstack/react-router";
import type { ReactNode } from "react";
import type { Instance, RunPhase, RunStatus } from "../../bridge";
import { ActivityArt, InstanceIcon } from "../../components/Artwork";
import { Button, IconButton } from "../../components/Button";
import { classNames } from "../../components/classNames";
import { ContentCrossfade } from "../../components/Crossfade";
import { ActionIcon } from "../../components/icons/ActionIcon";
import { ProviderBadge } from "../../components/icons/ProviderIcon";
import { Tooltip } from "../../components/Tooltip";
import { useLauncher, type Job, type JobKind, type PackInstall } from "../../stores";
import { PROVIDERS } from "../../stores/catalogue/vocabulary";
import { isPreparing } from "../instance-actions/launchState";
import { PackControlButton } from "./PackControlButton";
import { packFiguresText, packPercent, packPhaseText } from "./packFigures";
import { PackProgressBar } from "./PackProgressBar";
import { PreparationProgress } from "./PreparationProgress";

const KIND_LABELS: Record<JobKind, string> = {
  launch: "Launch",
  stop: "Stop",
  prepare: "Verify files",
  install: "Content install",
  pack: "Modpack install",
  update: "Modpack update",
};

const STATE_LABELS = { working: "In progress", paused: "Paused", failed: "Failed" };

const PHASE_LABELS: Partial<Record<RunPhase, string>> = {
  preparing: "Preparing",
  starting: "Preparing",
  ready: "Ready to play",
  running: "Playing",
  stopping: "Stopping",
  stopped: "Stopped",
  exited: "Game closed",
  failed: "Launch failed",
};

function instancePage(instanceId: string) {
  return { to: "/instances/$instanceId", params: { instanceId } } as const;
}

function RowTitle({ instanceId, children }: { instanceId?: string; children: string }) {
  if (!instanceId) return <strong className="activity-title truncate">{children}</strong>;
  return (
    <Link className="activity-title truncate" {...instancePage(instanceId)}>
      {children}
    </Link>
  );
}

interface ActivityRowProps {
  state: string;
  art: ReactNode;
  title: string;
  /** The instance whose page the title opens. */
  instanceId?: string;
  /** What stands under the title. */
  children: ReactNode;
  actions: ReactNode;
  /** What spans the row's whole width below. */
  details?: ReactNode;
  className?: string;
}

function ActivityRow({ state, art, title, instanceId, children, actions, details, className }: ActivityRowProps) {
  return (
    <li className={classNames("activity-row", className)} data-state={state}>
      {art}
      <div className="activity-copy">
        <RowTitle instanceId={instanceId}>{title}</RowTitle>
        {children}
      </div>
      <div className="activity-actions">{actions}</div>
      {details && <div className="activity-details">{details}</div>}
    </li>
  );
}

export function PackInstallRow({ pack }: { pack: PackInstall }) {
  const percent = packPercent(pack);
  const phaseText = packPhaseText(pack);
  return (
    <ActivityRow
      className="activity-transfer"
      state={pack.state}
      art={<ActivityArt src={pack.icon} fallback="download" />}
      title={pack.title}
      instanceId={pack.id}
      actions={
        <>
          <span className="activity-percent">{percent.value}%</span>
          <PackControlButton pack={pack} />
        </>
      }
      details={
        <>
          <PackProgressBar meter={percent} paused={pack.state !== "working"} />
          <div className="activity-caption hint">
            <ContentCrossfade value={phaseText}>{phaseText}</ContentCrossfade>
            <span>{packFiguresText(pack)}</span>
          </div>
          {pack.state === "failed" && pack.error && <span className="activity-message">{pack.error}</span>}
          {pack.progress.waiting_for_files && <Link {...instancePage(pack.id)}>Review required files</Link>}
        </>
      }
    >
      <span className="activity-byline">
        <ProviderBadge provider={PROVIDERS.find((provider) => provider in pack.source)} />
        {pack.version && <span className="truncate">{pack.version}</span>}
      </span>
    </ActivityRow>
  );
}

export function InstanceRow({ instance, status }: { instance: Instance; status: RunStatus }) {
  return (
    <ActivityRow
      state={status.phase}
      art={<ActivityArt src={instance.icon_url} fallback="play" />}
      title={instance.name}
      instanceId={instance.id}
      actions={
        <>
          <span className="activity-state">{PHASE_LABELS[status.phase] ?? status.phase}</span>
          <Tooltip content="Open logs">
            <Link
              className="button icon-button"
              aria-label={`Open logs for ${instance.name}`}
              {...instancePage(instance.id)}
              search={{ tab: "logs" }}
            >
              <ActionIcon name="terminal" />
            </Link>
          </Tooltip>
        </>
      }
      details={isPreparing(status.phase) && <PreparationProgress progress={status.progress} />}
    >
      <span className="activity-message">{status.message}</span>
    </ActivityRow>
  );
}

function JobActions({ job }: { job: Job }) {
  const { setReviewKey, installContent, dismissJob } = useLauncher(({ setReviewKey, installContent, dismissJob }) => ({
    setReviewKey,
    installContent,
    dismissJob,
  }));
  const { key, state, title, content } = job;
  return (
    <>
      {state === "paused" && job.manualFiles && (
        <Button variant="primary" onClick={() => setReviewKey(key)}>
          Review files
        </Button>
      )}
      {state === "failed" && content && (
        <Button onClick={() => installContent(content, title, job.projectIcon)}>Retry</Button>
      )}
      {state !== "done" && !job.missingFiles && <span className="activity-state">{STATE_LABELS[state]}</span>}
      {state !== "working" && (
        <IconButton aria-label={`Dismiss ${title} result`} tooltip="Dismiss" onClick={() => dismissJob(key)}>
          <ActionIcon name="close" />
        </IconButton>
      )}
    </>
  );
}

export function JobRow({ job }: { job: Job }) {
  const instance = useLauncher(({ instances }) => instances.find(({ id }) => id === job.instanceId));
  const isInstall = job.kind === "install";
  return (
    <ActivityRow
      state={job.state}
      art={
        isInstall ? (
          <ActivityArt src={job.projectIcon} badge="download" />
        ) : (
          <ActivityArt
            src={instance?.icon_url}
            fallback={job.kind === "launch" || job.kind === "stop" ? "play" : "download"}
          />
        )
      }
      title={job.title}
      instanceId={instance?.id}
      actions={<JobActions job={job} />}
    >
      <span className="activity-byline">
        <span>{KIND_LABELS[job.kind]}</span>
        {instance && (isInstall || instance.name !== job.title) && (
          <span className="activity-instance">
            <InstanceIcon id={instance.id} src={instance.icon_url} size={14} />
            <span className="truncate">{instance.name}</span>
          </span>
        )}
      </span>
      <span className="activity-message">{job.message}</span>
    </ActivityRow>
  );
}
